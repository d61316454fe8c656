// The letters' words, byte for byte: a reply for each form as the tally read it, a
// reminder for a judge whose form never came, the same inputs giving the same
// letters.
#include "tools/qh3tally/inputs.h"
#include "tools/qh3tally/letters.h"
#include "tools/qh3tally/outbox.h"

#include "tests/support/cases.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace qh3::tally {
namespace {

using test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

namespace fs = std::filesystem;

const fs::path EXAMPLES = QH3_EXAMPLE_FORMS;
const fs::path GOLDEN = QH3_GOLDEN_LETTERS;

// 2027-01-02 10:30 UTC.
constexpr std::int64_t MAILED = 1798885800;

const LetterRun RUN{"secretary@example.org", 1798900000, "Quaverholmsby 3", "July 11th, 1995"};

ContestImage sample_contest() {
    std::ostringstream err;
    const auto contest = read_contest(QH3_SAMPLE_DATA, err);
    EXPECT_TRUE(contest) << err.str();
    return contest.value_or(ContestImage{});
}

// Every field the writer is given, then the body: what the golden files hold.
std::string letter_dump(const LetterText& letter) {
    return "To: " + letter.to + "\nTo-Name: " + letter.to_name + "\nSubject: " + letter.subject +
           "\nIn-Reply-To: " + letter.in_reply_to + "\nReferences: " + letter.references +
           "\nDate: " + std::to_string(letter.date) + "\nMessage-ID: " + letter.message_id +
           "\n\n" + letter.body;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    if (!from.empty()) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

void expect_golden(const std::string& golden, const std::string& made) {
    const std::string expected =
        fs::exists(GOLDEN / golden) ? test::read_text(GOLDEN / golden) : std::string();
    EXPECT_EQ(made, expected) << golden;
    if (made != expected) {
        std::ofstream(fs::path(QH3_LETTERS_MADE) / golden, std::ios::binary) << made;
    }
}

struct ReplyCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string form; // of the example's forms
    std::string from; // an edit of the form's text
    std::string to;
    MailOrigin mail;
    Standing standing;
    std::string why;
    std::string golden;
};

std::vector<ReplyCase> reply_cases() {
    return {
        {"counts_as_it_stands",
         "10001.FRM",
         "",
         "",
         {"ana@example.org", "Ana Lind", "My form", "m1@mail.example.org", "<m0@example.org>",
          MAILED, "d1"},
         Standing::kept,
         "",
         "counts.txt"},
        // A bad score: the row is left out, the rest counts; the subject's own Re:s go.
        {"a_row_with_an_error",
         "20001.FRM",
         "9 | 8| 8.5",
         "9 | 11| 8.5",
         {"bo@example.org", "", "Re: RE:re: form again", "m2@mail.example.org", "", MAILED, "d2"},
         Standing::kept,
         "",
         "row_error.txt"},
        // No judge's: nothing of it counts.
        {"judge_id_not_five_digits",
         "10001.FRM",
         " Judge ID : 10001",
         " Judge ID : 10001x",
         {"ana@example.org", "", "", "", "", std::nullopt, "d3"},
         Standing::kept,
         "",
         "not_counted.txt"},
        {"superseded",
         "30001.FRM",
         "",
         "",
         {"cy@example.org", "Cy", "form", "m4@mail.example.org", "<a@x> <b@x>", MAILED, "d4"},
         Standing::superseded,
         "a later form of yours, in your mail of 2027-01-03 09:00 UTC, counts instead (the "
         "latest form of a judge counts).",
         "superseded.txt"},
        {"late",
         "10001.FRM",
         "",
         "",
         {"ana@example.org", "Ana Lind", "late form", "m5@mail.example.org", "", MAILED, "d5"},
         Standing::late,
         "its mail is dated 2027-01-02 10:30 UTC, after the due time, 2027-01-01 "
         "23:59 UTC.",
         "late.txt"},
    };
}

class LetterReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(LetterReply, SaysWhatWasReadAndWhetherItCounts) {
    const ReplyCase& c = GetParam();
    const ContestImage contest = sample_contest();
    SongBook book(contest);
    const std::string text = replaced(test::read_text(EXAMPLES / c.form), c.from, c.to);
    FormAnswer answer{c.mail, c.form, make_ballot(read_form(c.form, text), book), c.standing,
                      c.why};
    expect_golden(c.golden, letter_dump(reply_letter(answer, book, RUN)));
}

INSTANTIATE_TEST_SUITE_P(Replies, LetterReply, ::testing::ValuesIn(reply_cases()),
                         test::CaseName{});

TEST(LetterReminder, AsksTheJudgeForTheForm) {
    expect_golden("reminder.txt", letter_dump(reminder_letter("40001", "dag@example.org", RUN)));
}

// What judges type reaches the body only as the terminal would show it: no escape
// sequence, no bare CR, no line of the judge's own that reads as the letter's.
TEST(LetterReply, ShowsTheFormsTextEscaped) {
    const ContestImage contest = sample_contest();
    SongBook book(contest);
    const std::string text = replaced(test::read_text(EXAMPLES / "10001.FRM"), " Judge ID : 10001",
                                      " Judge ID : 1\x1B[2J\r\nThis form counts");
    const FormAnswer answer{{"ana@example.org", "", "s", "", "", MAILED, "d"},
                            "10001.FRM",
                            make_ballot(read_form("10001.FRM", text), book),
                            Standing::kept,
                            ""};
    const std::string body = reply_letter(answer, book, RUN).body;
    EXPECT_EQ(body.find('\x1B'), std::string::npos);
    EXPECT_EQ(body.find('\r'), std::string::npos);
    EXPECT_NE(body.find("10001.FRM:5: error: the Judge ID line says '"
                        "1\\x1B[2J'"),
              std::string::npos)
        << body;
}

// The same inputs, the same letter; any input changed, another Message-ID.
TEST(LetterReply, ItsMessageIdComesFromItsInputs) {
    const ContestImage contest = sample_contest();
    SongBook book(contest);
    const std::string text = test::read_text(EXAMPLES / "10001.FRM");
    const FormAnswer answer{{"ana@example.org", "", "s", "m@x", "", MAILED, "d1"},
                            "10001.FRM",
                            make_ballot(read_form("10001.FRM", text), book),
                            Standing::kept,
                            ""};
    FormAnswer copy = answer;
    copy.mail.digest = "d2";
    const LetterText first = reply_letter(answer, book, RUN);
    EXPECT_EQ(letter_dump(reply_letter(answer, book, RUN)), letter_dump(first));
    EXPECT_NE(reply_letter(copy, book, RUN).message_id, first.message_id);
    EXPECT_NE(reminder_letter("40001", "a@example.org", RUN).message_id,
              reminder_letter("40001", "b@example.org", RUN).message_id);
    EXPECT_TRUE(first.message_id.ends_with(".qh3tally@example.org")) << first.message_id;
}

struct SubjectCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string subject;
    std::string reply;
};

class LetterSubject : public ::testing::TestWithParam<SubjectCase> {};

TEST_P(LetterSubject, IsReOnce) {
    EXPECT_EQ(reply_subject(GetParam().subject), GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(Subjects, LetterSubject,
                         ::testing::ValuesIn(std::vector<SubjectCase>{
                             {"plain", "My form", "Re: My form"},
                             {"one_re", "Re: My form", "Re: My form"},
                             {"re_in_any_case_and_spacing", "RE:re:  Re: My form", "Re: My form"},
                             {"re_alone", "Re:", "Re: your voting form"},
                             {"empty", "", "Re: your voting form"},
                             {"a_word_starting_with_re", "Results", "Re: Results"},
                             {"re_without_colon", "Re form", "Re: Re form"},
                             {"letters_kept", "Re: L\xC3\xA5tar", "Re: L\xC3\xA5tar"},
                         }),
                         test::CaseName{});

TEST(LettersDate, IsTheNewestMailsDate) {
    const std::vector<std::optional<std::int64_t>> dates{5, std::nullopt, 9, 7};
    EXPECT_EQ(letters_date(dates), 9);
    const std::vector<std::optional<std::int64_t>> negative{-5, -9};
    EXPECT_EQ(letters_date(negative), -5);
    const std::vector<std::optional<std::int64_t>> none{std::nullopt};
    EXPECT_EQ(letters_date(none), 315532800);
}

struct NameCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::size_t number;
    std::size_t count;
    std::string judge;
    std::string file;
};

class LetterFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(LetterFileName, SortsInOrderAndNeverLeavesTheFolder) {
    const NameCase& c = GetParam();
    EXPECT_EQ(letter_file_name(c.number, c.count, c.judge, "reply"), c.file);
}

INSTANTIATE_TEST_SUITE_P(Names, LetterFileName,
                         ::testing::ValuesIn(std::vector<NameCase>{
                             {"first", 1, 3, "52001", "0001-52001-reply.eml"},
                             {"last_of_9999", 9999, 9999, "52001", "9999-52001-reply.eml"},
                             {"first_of_10000", 1, 10000, "52001", "00001-52001-reply.eml"},
                             {"no_judge", 2, 3, "", "0002-reply.eml"},
                             {"a_path_as_judge", 3, 3, "../../x", "0003-reply.eml"},
                             {"a_control_as_judge", 3, 3, "1\n2", "0003-reply.eml"},
                             {"judge_of_16", 3, 3, std::string(16, '7'),
                              "0003-7777777777777777-reply.eml"},
                             {"judge_of_17", 3, 3, std::string(17, '7'), "0003-reply.eml"},
                         }),
                         test::CaseName{});

std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

const std::vector<OutboxFile> TWO_LETTERS{{"0001-10001-reply.eml", "one"},
                                          {"0002-20001-reminder.eml", "two"}};

TEST(Outbox, IsMadeWholeInANewOrEmptyFolder) {
    const test::ScratchDir dir;
    for (const char* name : {"new", "empty"}) {
        if (std::string(name) == "empty") {
            fs::create_directory(dir.path() / name);
        }
        std::ostringstream err;
        ASSERT_TRUE(write_outbox((dir.path() / name).string(), TWO_LETTERS, err)) << err.str();
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(listing(dir.path() / name),
                  (std::vector<std::string>{"0001-10001-reply.eml", "0002-20001-reminder.eml"}));
        EXPECT_EQ(test::read_text(dir.path() / name / "0002-20001-reminder.eml"), "two");
    }
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"empty", "new"}));
}

struct OutboxCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string standing; // what stands at the folder's name: "letters" or "file"
    std::vector<OutboxFile> files;
    std::string message; // after the folder's name
};

class OutboxRefused : public ::testing::TestWithParam<OutboxCase> {};

// An earlier run's letters would go out again beside these; a letter that cannot be
// written takes the others with it.
TEST_P(OutboxRefused, LeavesNothingBehind) {
    const OutboxCase& c = GetParam();
    const test::ScratchDir dir;
    const fs::path folder = dir.path() / "outbox";
    if (c.standing == "letters") {
        fs::create_directory(folder);
        test::write_text(folder / "0001-10001-reply.eml", "earlier");
    } else if (c.standing == "file") {
        test::write_text(folder, "a file");
    }
    const std::vector<std::string> before = listing(dir.path());
    std::ostringstream err;
    EXPECT_FALSE(write_outbox(folder.string(), c.files, err));
    EXPECT_EQ(err.str(), folder.string() + c.message);
    EXPECT_EQ(listing(dir.path()), before);
    if (c.standing == "letters") {
        EXPECT_EQ(listing(folder), (std::vector<std::string>{"0001-10001-reply.eml"}));
        EXPECT_EQ(test::read_text(folder / "0001-10001-reply.eml"), "earlier");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, OutboxRefused,
    ::testing::ValuesIn(std::vector<OutboxCase>{
        {"earlier_letters", "letters", TWO_LETTERS,
         ": error: cannot be the letters' folder: it holds files already; give a new or "
         "empty folder\n"},
        {"a_file", "file", TWO_LETTERS,
         ": error: cannot be the letters' folder: it is no folder\n"},
        {"second_letter_fails",
         "",
         {{"0001-10001-reply.eml", "one"}, {"0001-10001-reply.eml", "again"}},
         "/0001-10001-reply.eml: error: cannot be written: File exists\n"},
    }),
    test::CaseName{});

} // namespace
} // namespace qh3::tally
