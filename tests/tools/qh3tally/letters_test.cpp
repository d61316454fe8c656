// The letters' words, byte for byte: a reply for each form as the tally read it, a
// reminder for a judge whose form never came, the same inputs giving the same
// letters.
#include "mail/letter.h"
#include "mail/reader.h"
#include "tools/qh3tally/inputs.h"
#include "tools/qh3tally/letters.h"
#include "tools/qh3tally/outbox.h"
#include "tools/qh3tally/outbox_letters.h"

#include "tests/support/cases.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

// On MAILED's scale 1798900000 is 14:26:40 of the same day, almost four hours after the mails. The
// gap matters: a letter dated from a mail can be told from one dated from RUN.
const LetterRun RUN{"secretary@example.org", 1798900000, "Quaverholmsby 3", "July 11th, 1995"};

// Reads the sample contest afresh for each caller. The function returns a value, so GoogleTest's
// ASSERT macros cannot be used in it. A failed read is recorded by EXPECT_TRUE with the reader's
// message, and an empty ContestImage goes back so that no empty optional is dereferenced.
ContestImage sample_contest() {
    std::ostringstream err;
    const auto contest = read_contest(QH3_SAMPLE_DATA, err);
    EXPECT_TRUE(contest) << err.str();
    return contest.value_or(ContestImage{});
}

// The letter as the folder holds it.
std::string letter_dump(const mail::Letter& letter) {
    return mail::letter_bytes(letter);
}

// Swaps the first occurrence of from only. An empty from means no edit, which lets cases use an
// example form as it stands. If from is not found the test is marked failed but goes on with the
// unedited text, so a changed example form shows up here first and as a golden mismatch after
// that.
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

// Compares bytes, not lines, so a changed line end or a trailing blank counts. A golden file that
// does not exist is read as empty: a new case then fails, and its letter is left in
// QH3_LETTERS_MADE under the golden's name, ready to be read and compared.
void expect_golden(const std::string& golden, const std::string& made) {
    const std::string expected =
        fs::exists(GOLDEN / golden) ? test::read_text(GOLDEN / golden) : std::string();
    EXPECT_EQ(made, expected) << golden;
    if (made != expected) {
        // Binary mode keeps the line ends as they were made. The stream does not create folders,
        // so QH3_LETTERS_MADE has to exist already for the letter to be kept.
        std::ofstream(fs::path(QH3_LETTERS_MADE) / golden, std::ios::binary) << made;
    }
}

// One form, the mail it came in and what the tally decided about it, with the golden letter that
// should answer it. The standing and its reason are given by the case, not worked out, so a case
// can pair any form with any standing.
struct ReplyCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // Used three ways: to find the file under EXAMPLES, as the name given to read_form, and as the
    // form's name in the answer.
    std::string form; // of the example's forms
    // Empty when the form is used unedited; otherwise it must occur in the form, or replaced()
    // fails the test.
    std::string from; // an edit of the form's text
    std::string to;
    MailOrigin mail;
    Standing standing;
    // Empty in the cases that are kept; the superseded, refused and late ones give their reason
    // here.
    std::string why;
    std::string golden;
};

// The three kept cases differ in what the form holds: sound, one bad row, no usable judge. The
// other three differ in standing. The mail's values stand in the order address, name, subject,
// Message-ID, references, date, digest. The case with a bad judge ID also leaves name, subject,
// ID, references and date out, so it covers a reply to a mail that gave little more than an
// address.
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
         "counts.eml"},
        // A bad score: the row is left out, the rest counts; the subject's own Re:s go.
        {"a_row_with_an_error",
         "20001.FRM",
         "9 | 8| 8.5",
         "9 | 11| 8.5",
         {"bo@example.org", "", "Re: RE:re: form again", "m2@mail.example.org", "", MAILED, "d2"},
         Standing::kept,
         "",
         "row_error.eml"},
        // No judge's: nothing of it counts.
        {"judge_id_not_five_digits",
         "10001.FRM",
         " Judge ID : 10001",
         " Judge ID : 10001x",
         {"ana@example.org", "", "", "", "", std::nullopt, "d3"},
         Standing::kept,
         "",
         "not_counted.eml"},
        {"superseded",
         "30001.FRM",
         "",
         "",
         {"cy@example.org", "Cy", "form", "m4@mail.example.org", "<a@x> <b@x>", MAILED, "d4"},
         Standing::superseded,
         "a later form of yours, in your mail of 2027-01-03 09:00 UTC, counts instead (the "
         "latest form of a judge counts).",
         "superseded.eml"},
        // Another contest's form: whatever it holds, it is not taken.
        {"refused",
         "10001.FRM",
         " Judge ID : 10001",
         " Judge ID : 70001",
         {"eve@example.org", "", "form", "m6@mail.example.org", "", MAILED, "d6"},
         Standing::refused,
         "judge 70001 is no judge of this contest; is it another contest's form?",
         "refused.eml"},
        {"late",
         "10001.FRM",
         "",
         "",
         {"ana@example.org", "Ana Lind", "late form", "m5@mail.example.org", "", MAILED, "d5"},
         Standing::late,
         "its mail is dated 2027-01-02 10:30 UTC, after the due time, 2027-01-01 "
         "23:59 UTC.",
         "late.eml"},
    };
}

// The plain TESTs further down share this suite name. GoogleTest runs the cases here as
// Replies/LetterReply and those as LetterReply, so a filter of LetterReply.* picks only the plain
// ones.
class LetterReply : public ::testing::TestWithParam<ReplyCase> {};

// Follows a form the whole way: edited text, read_form, make_ballot, the answer, reply_letter,
// then bytes against the golden. The ballot is made with the same book that reply_letter gets, and
// both rest on the one sample contest.
TEST_P(LetterReply, SaysWhatWasReadAndWhetherItCounts) {
    const ReplyCase& c = GetParam();
    const ContestImage contest = sample_contest();
    SongBook book(contest);
    const std::string text = replaced(test::read_text(EXAMPLES / c.form), c.from, c.to);
    FormAnswer answer{c.mail, c.form, make_ballot(read_form(c.form, text), book), c.standing,
                      c.why};
    expect_golden(c.golden, letter_dump(reply_letter(answer, book, RUN)));
}

// CaseName makes the test's name out of the case's name, and GoogleTest accepts only letters,
// digits and underscores there, with no name twice in a suite. New cases have to keep to that.
INSTANTIATE_TEST_SUITE_P(Replies, LetterReply, ::testing::ValuesIn(reply_cases()),
                         test::CaseName{});

// A reminder needs no contest, book or ballot: the judge's ID, an address and the run are its
// whole input.
TEST(LetterReminder, AsksTheJudgeForTheForm) {
    expect_golden("reminder.eml", letter_dump(reminder_letter("40001", "dag@example.org", RUN)));
}

// What judges type reaches the body only as the terminal would show it: no escape
// sequence, no bare CR, no line of the judge's own that reads as the letter's.
TEST(LetterReply, ShowsTheFormsTextEscaped) {
    const ContestImage contest = sample_contest();
    SongBook book(contest);
    // The edit puts two things into one field: an escape sequence after the 1, and a CR LF that
    // starts a new line with words the letter itself might use. The judge ID read from it is
    // therefore the 1 and the escape sequence, without the words after the line break.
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
    // The backslash is doubled in the source, so the body must hold the four visible characters
    // \x1B in place of the one control byte. The 5 is the line of the form on which the judge ID
    // stands.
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
    // The copy differs in the digest alone, with address, subject, Message-ID and date unchanged.
    // A different ID for it shows that the digest takes part, so two mails that look alike in
    // their headers still get replies with different IDs.
    FormAnswer copy = answer;
    copy.mail.digest = "d2";
    const mail::Letter first = reply_letter(answer, book, RUN);
    // Comparing whole letters rather than IDs also rules out a clock reading or a random value
    // anywhere in the bytes.
    EXPECT_EQ(letter_dump(reply_letter(answer, book, RUN)), letter_dump(first));
    EXPECT_NE(reply_letter(copy, book, RUN).message_id, first.message_id);
    EXPECT_NE(reminder_letter("40001", "a@example.org", RUN).message_id,
              reminder_letter("40001", "b@example.org", RUN).message_id);
    // The domain is the one in RUN's sender address. The ID is held without angle brackets, or it
    // could not end in example.org.
    EXPECT_TRUE(first.message_id.ends_with(".qh3tally@example.org")) << first.message_id;
}

struct SubjectCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read by the test through GetParam()
    std::string subject;
    // cppcheck-suppress unusedStructMember ; read by the test through GetParam()
    std::string reply;
};

class LetterSubject : public ::testing::TestWithParam<SubjectCase> {};

// Leading Re: marks are taken off in any case and number, then one is put back: "RE:re:  Re: My
// form" loses three and becomes "Re: My form". Without a colon nothing is taken off, so Results
// and Re form stay whole. When nothing is left, the words "your voting form" stand in.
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

// Mails without a date are passed over, so 5, none, 9 and 7 give 9. The negative pair guards
// against a maximum that starts from 0, which would give 0 instead of -5. With no date at all the
// result is a fixed 315532800, 1980-01-01 00:00 UTC, and not the present time, so the letters stay
// repeatable.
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
    // How many letters the run has; it sets the width of the number, not its value.
    std::size_t count;
    std::string judge;
    std::string file;
};

class LetterFileName : public ::testing::TestWithParam<NameCase> {};

// The number has at least four digits and as many as the count needs: letter 1 of 3 is 0001,
// letter 1 of 10000 is 00001. Sorting the names as text thus gives the order of sending. A judge
// that is empty, longer than 16 characters, or holds path or control characters is dropped whole
// rather than cleaned, and the number alone still keeps the names apart.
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

// The header part of a letter's bytes, each folded line joined to its header.
std::vector<std::string> header_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = bytes.find('\n', at);
        // An empty line, where the next line end is found at once, closes the headers. Running out
        // of line ends stops the loop too, so a last line without one is not returned.
        if (end == std::string::npos || end == at) {
            return lines;
        }
        const std::string line = bytes.substr(at, end - at);
        // The empty line was dealt with above, so line[0] exists. A continuation keeps its leading
        // blank when joined: "Subject: a" and " b" become "Subject: a b". With no header before
        // it, such a line is stored by itself and then fails the check of names.
        if ((line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
            lines.back() += line;
        } else {
            lines.push_back(line);
        }
        at = end + 1;
    }
}

struct HostileCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string from_name;
    std::string subject;
    std::string message_id;
    std::string references;
    // May name a header other than the one under attack from the case, which shows that it came
    // through intact beside it.
    std::string seen;         // a header line the letter must have, whole, its folds joined
    std::string subject_read; // the subject as a mail program reads the letter back
};

class LetterHeaders : public ::testing::TestWithParam<HostileCase> {};

// What the mail gave (the sender's name, the subject, its IDs) stays inside the one
// header it belongs to, whatever it holds, and reads back as it was meant.
TEST_P(LetterHeaders, NeverGainAHeaderFromTheMail) {
    const HostileCase& c = GetParam();
    const ContestImage contest = sample_contest();
    SongBook book(contest);
    const std::string text = test::read_text(EXAMPLES / "10001.FRM");
    const FormAnswer answer{
        {"ana@example.org", c.from_name, c.subject, c.message_id, c.references, MAILED, "d"},
        "10001.FRM",
        make_ballot(read_form("10001.FRM", text), book),
        Standing::kept,
        ""};
    // Checks the finished bytes and not the Letter's fields, since a line break does its harm only
    // once the headers are written out.
    const std::string bytes = mail::letter_bytes(reply_letter(answer, book, RUN));
    const std::vector<std::string> headers = header_lines(bytes);
    EXPECT_NE(std::ranges::find(headers, c.seen), headers.end())
        << ::testing::PrintToString(headers);
    // The full set of names a reply may have. A header let in by the mail, such as Bcc, is not
    // among them and fails by name.
    static const std::vector<std::string> OURS{"Content-Transfer-Encoding",
                                               "Content-Type",
                                               "Date",
                                               "From",
                                               "In-Reply-To",
                                               "MIME-Version",
                                               "Message-Id",
                                               "References",
                                               "Subject",
                                               "To"};
    std::vector<std::string> names;
    for (const std::string& line : headers) {
        names.push_back(line.substr(0, line.find(':')));
        EXPECT_NE(std::ranges::find(OURS, names.back()), OURS.end()) << line;
    }
    // adjacent_find sees only neighbours, so the names are sorted first. This catches what the
    // list above cannot: a second To or Subject, whose name is allowed but which may stand only
    // once.
    std::ranges::sort(names);
    EXPECT_EQ(std::ranges::adjacent_find(names), names.end()) << ::testing::PrintToString(names);
    for (const char ch : bytes) {
        // Holds for headers and body alike: printable ASCII and LF, so no CR and no tab. A byte of
        // 0x80 or more fails whether char is signed, being then below 0x20, or unsigned, being
        // then above 0x7F.
        EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << static_cast<int>(ch);
    }
    // Folding and encoding must undo themselves on reading: the subject of 2000 characters comes
    // back whole, and the encoded one as its UTF-8 bytes.
    EXPECT_EQ(mail::read_message(bytes).subject, c.subject_read);
}

// CR and LF each turn into a blank, which is why two blanks stand before Bcc in the expected
// lines. The name that then holds a colon is put in quotes. Only the word beyond ASCII is encoded,
// so Lind stays readable. For the long subject the case looks at In-Reply-To and leaves the
// subject itself to the reading back.
INSTANTIATE_TEST_SUITE_P(
    Mails, LetterHeaders,
    ::testing::ValuesIn(std::vector<HostileCase>{
        {"name_with_crlf", "Ana\r\nBcc: all@example.org", "s", "m@x", "",
         "To: \"Ana  Bcc: all@example.org\" <ana@example.org>", "Re: s"},
        {"subject_with_crlf", "", "form\r\nBcc: all@example.org", "m@x", "",
         "Subject: Re: form  Bcc: all@example.org", "Re: form  Bcc: all@example.org"},
        {"subject_of_2000", "", std::string(2000, 'x'), "m@x", "", "In-Reply-To: <m@x>",
         "Re: " + std::string(2000, 'x')},
        {"name_beyond_ascii", "\xC3\x85sa Lind", "L\xC3\xA5tar", "m@x", "",
         "To: =?UTF-8?b?w4VzYQ==?= Lind <ana@example.org>", "Re: L\xC3\xA5tar"},
        {"subject_beyond_ascii", "", "L\xC3\xA5tar", "m@x", "",
         "Subject: Re: =?UTF-8?B?TMOldGFy?=", "Re: L\xC3\xA5tar"},
        {"message_id_with_crlf", "", "s", "m@x>\r\nBcc: all@example.org", "", "Subject: Re: s",
         "Re: s"},
        {"references_with_crlf", "", "s", "m@x", "<a@x>\r\nBcc: all@example.org",
         "In-Reply-To: <m@x>", "Re: s"},
    }),
    test::CaseName{});

// A directory is walked in no set order, so the names are sorted before they are compared. The
// folder must exist: the iterator throws otherwise.
std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    std::ranges::transform(
        fs::directory_iterator(folder), fs::directory_iterator(), std::back_inserter(names),
        [](const fs::directory_entry& e) { return e.path().filename().string(); });
    std::ranges::sort(names);
    return names;
}

const std::vector<OutboxFile> TWO_LETTERS{{"0001-10001-reply.eml", "one"},
                                          {"0002-20001-reminder.eml", "two"}};

// Covers both folders that are accepted: one that does not exist yet and one that stands empty.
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
    // Nothing but the two folders may be left beside them, so whatever the writing needs on the
    // way has to be gone by the end.
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"empty", "new"}));
}

struct OutboxCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // Empty when nothing stands there.
    std::string standing; // what stands at the folder's name: "letters" or "file"
    std::vector<OutboxFile> files;
    // Starts directly after the path, so it opens with a colon when the folder is at fault and
    // with a slash and a file name when one letter is.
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
    // Taken after the case has set up its folder or file. Where nothing stood there it is empty,
    // so the comparison below also demands that a folder begun for the letters is gone again.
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

// The last case gives two letters the same name. The second must fail with File exists instead of
// replacing the first, and the first, already acceptable by itself, must not remain.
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

// A run of three mails: judge 20001's form, then two of judge 10001 (the earlier
// superseded), and one from a sender with no address to answer.
InboxRun three_mails(const ContestImage& contest, bool reversed) {
    InboxRun run;
    const auto mail = [](const std::string& from, const std::string& id, std::int64_t date) {
        mail::Message m;
        m.from = from;
        m.subject = "form";
        m.message_id = id;
        m.date = date;
        m.digest = id;
        return m;
    };
    run.mails = {mail("ana@example.org", "a1@x", MAILED), mail("bo@example.org", "b1@x", MAILED),
                 mail("ana@example.org", "a2@x", MAILED + 60), mail("nobody", "n1@x", MAILED)};
    // The order has to be settled before the forms are made, because they hold pointers into
    // run.mails. Reversing or growing the mails later would leave those pointers on the wrong mail
    // or on none.
    if (reversed) {
        std::ranges::reverse(run.mails);
    }
    // The ID must belong to a mail in the run, since the result of find is dereferenced unchecked.
    // Looking up by ID and not by position keeps the forms right in both orders.
    const auto of = [&run](const std::string& id) {
        return &*std::ranges::find(run.mails, id, &mail::Message::message_id);
    };
    SongBook book(contest);
    const auto ballot = [&book](const std::string& form) {
        return make_ballot(read_form(form, test::read_text(EXAMPLES / form)), book);
    };
    run.forms.push_back({of("a1@x"), "10001.FRM", "", "", "10001", ballot("10001.FRM"),
                         Fate::superseded, "a later form of yours counts instead.", ""});
    run.forms.push_back(
        {of("b1@x"), "text", "", "", "20001", ballot("20001.FRM"), Fate::counted, "", ""});
    run.forms.push_back(
        {of("a2@x"), "10001.frm", "", "", "10001", ballot("10001.FRM"), Fate::counted, "", ""});
    // This form counts, but its sender, nobody, has no @ and so cannot be answered. The text "box:
    // mail 4" is what the test expects to find in the list of unanswered mails.
    run.forms.push_back({of("n1@x"), "30001.FRM", "box: mail 4", "", "30001", ballot("30001.FRM"),
                         Fate::counted, "", ""});
    if (reversed) {
        // Moves the forms only; the mails stay where they are, so the pointers still hold.
        std::ranges::reverse(run.forms);
    }
    run.missing_judges = {"40001", "50001"};
    return run;
}

TEST(OutboxLetters, AreNumberedByJudgeThenMailWhateverTheMailboxesOrder) {
    const ContestImage contest = sample_contest();
    // 40001 has an address and gets a reminder, while 50001 has none and is reported. 10001 has
    // one too but sent forms, so being in this map does not by itself bring a reminder.
    const std::map<std::string, std::string> addresses{{"40001", "dag@example.org"},
                                                       {"10001", "ana@example.org"}};
    const OutboxLetters letters =
        outbox_letters(three_mails(contest, false), contest, addresses, RUN);
    std::vector<std::string> names;
    std::ranges::transform(letters.files, std::back_inserter(names), &OutboxFile::name);
    // Judge 10001's two replies follow their mails, 10:30 before 10:31, then 20001's, and the
    // reminder comes last. The form of judge 30001 cannot be answered and takes no number, so the
    // count runs from 0001 to 0004 without a gap.
    EXPECT_EQ(names, (std::vector<std::string>{"0001-10001-reply.eml", "0002-10001-reply.eml",
                                               "0003-20001-reply.eml", "0004-40001-reminder.eml"}));
    EXPECT_EQ(letters.replies, 3u);
    EXPECT_EQ(letters.reminders, 1u);
    EXPECT_EQ(letters.unaddressed, (std::vector<std::string>{"50001"}));
    EXPECT_EQ(letters.unanswered, (std::vector<std::string>{"box: mail 4"}));
    // The earlier mail's letter first: it says its form does not count.
    EXPECT_NE(letters.files[0].bytes.find("In-Reply-To: <a1@x>"), std::string::npos);
    EXPECT_NE(letters.files[0].bytes.find("This form does not count: a later form"),
              std::string::npos);
    // A form in the mail's text is named as the judge saves it.
    EXPECT_NE(letters.files[2].bytes.find("your voting form 20001.FRM came"), std::string::npos)
        << letters.files[2].bytes;
    // Every letter dated by the newest mail.
    for (const OutboxFile& file : letters.files) {
        // The newest mail is a2@x, at MAILED + 60, which is 10:31:00. RUN's own 1798900000 would
        // have given 14:26:40, so the date must come from the mails even though RUN is handed in.
        EXPECT_NE(file.bytes.find("Date: Sat, 02 Jan 2027 10:31:00 +0000"), std::string::npos);
    }

    const OutboxLetters again = outbox_letters(three_mails(contest, true), contest, addresses, RUN);
    // Stops here on a difference in size, as the loop uses one index for both lists.
    ASSERT_EQ(again.files.size(), letters.files.size());
    for (std::size_t i = 0; i < again.files.size(); ++i) {
        EXPECT_EQ(again.files[i].name, letters.files[i].name);
        EXPECT_EQ(again.files[i].bytes, letters.files[i].bytes) << again.files[i].name;
    }
}

struct UsageCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::optional<std::string> letters;
    std::optional<std::string> from;
    // Without a line end, which the expected texts do not have either.
    std::string fault; // empty: usable
};

class LettersUsage : public ::testing::TestWithParam<UsageCase> {};

// No fault comes back as an empty optional, which value_or turns into the empty text the usable
// cases expect.
TEST_P(LettersUsage, NeedsOneAddressToSendFrom) {
    const UsageCase& c = GetParam();
    EXPECT_EQ(letters_usage_fault(c.letters, c.from).value_or(""), c.fault);
}

// Giving neither option is fine, as a run need not write letters; giving one without the other is
// not. In the last case the line break is shown as \x0A, so the message itself stays on one line.
INSTANTIATE_TEST_SUITE_P(
    Options, LettersUsage,
    ::testing::ValuesIn(std::vector<UsageCase>{
        {"neither", std::nullopt, std::nullopt, ""},
        {"both", "out", "secretary@example.org", ""},
        {"letters_alone", "out", std::nullopt,
         "--letters needs --from ADDRESS: the address the letters come from"},
        {"from_alone", std::nullopt, "secretary@example.org",
         "--from is for the letters: give --letters OUTBOX_DIR too"},
        {"from_no_address", "out", "secretary",
         "--from 'secretary' is no address: it has no '@'; give one local@domain, such as "
         "secretary@example.org"},
        {"from_with_a_header", "out", "s@example.org\nBcc: all@example.org",
         "--from 's@example.org\\x0ABcc: all@example.org' is no address: it holds a line "
         "break; give one local@domain, such as secretary@example.org"},
    }),
    test::CaseName{});

} // namespace
} // namespace qh3::tally
