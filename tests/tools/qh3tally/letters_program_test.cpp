// qh3tally inbox --letters, the real program on a mailbox: the folder of letters
// byte for byte, the same for the same mails in any order, and nothing written for
// options that cannot be used.
#include "tests/support/cases.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

namespace fs = std::filesystem;

const fs::path EXAMPLES = QH3_EXAMPLE_FORMS;
const fs::path GOLDEN = QH3_GOLDEN_OUTBOX;
const fs::path GOLDEN_CLIENTS = QH3_GOLDEN_OUTBOX "_clients";

// As mutt sends a form: a line of text, then the form attached as text/plain.
std::string attached(const std::string& form) {
    return "From ana@example.org Sat Jan  2 10:30:00 2027\n"
           "Date: Sat, 02 Jan 2027 10:30:00 +0000\n"
           "From: Ana Lind <ana@example.org>\n"
           "To: secretary@example.org\n"
           "Subject: My form\n"
           "Message-ID: <a1@mail.example.org>\n"
           "MIME-Version: 1.0\n"
           "Content-Type: multipart/mixed; boundary=\"XyZ\"\n"
           "\n"
           "--XyZ\n"
           "Content-Type: text/plain; charset=us-ascii\n"
           "\n"
           "Here it is.\n"
           "\n"
           "--XyZ\n"
           "Content-Type: text/plain; charset=us-ascii\n"
           "Content-Disposition: attachment; filename=\"10001.FRM\"\n"
           "Content-Transfer-Encoding: 8bit\n"
           "\n" +
           form +
           "\n"
           "--XyZ--\n"
           "\n";
}

// A form pasted into the body of a reply, as webmail sends plain text.
std::string pasted(const std::string& form) {
    std::string body = form;
    std::erase(body, '\r');
    return "From bo@example.org Sat Jan  2 11:00:00 2027\n"
           "Date: Sat, 02 Jan 2027 11:00:00 +0000\n"
           "From: bo@example.org\n"
           "To: secretary@example.org\n"
           "Subject: Re: RE: the form\n"
           "Message-ID: <b1@mail.example.org>\n"
           "References: <r0@example.org>\n"
           "In-Reply-To: <r0@example.org>\n"
           "MIME-Version: 1.0\n"
           "Content-Type: text/plain; charset=utf-8\n"
           "Content-Transfer-Encoding: 8bit\n"
           "\n" +
           body + "\n\n"; // the form has no line end of its own; then the blank line an mbox keeps
}

class LettersRun : public ::testing::Test {
  protected:
    void SetUp() override {
        write_text(dir_.path() / "one.mbox", attached(read_text(EXAMPLES / "10001.FRM")));
        write_text(dir_.path() / "two.mbox", pasted(read_text(EXAMPLES / "20001.FRM")));
        fs::copy_file(QH3_SAMPLE_DATA, dir_.path() / "QH3VOTER.DAT");
    }

    ProgramRun inbox(std::vector<std::string> arguments) const {
        std::vector<std::string> all{"inbox", "--data", "QH3VOTER.DAT", "-o", "forms"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return run_program({.program = QH3TALLY_PROGRAM, .arguments = all, .folder = dir_.path()});
    }

    // A folder's file names, sorted; a relative folder is the run's.
    std::vector<std::string> listing(const fs::path& folder) const {
        std::vector<std::string> names;
        if (fs::exists(dir_.path() / folder)) {
            std::ranges::transform(
                fs::directory_iterator(dir_.path() / folder), fs::directory_iterator(),
                std::back_inserter(names),
                [](const fs::directory_entry& e) { return e.path().filename().string(); });
        }
        std::ranges::sort(names);
        return names;
    }

    const fs::path& path() const { return dir_.path(); }

  private:
    ScratchDir dir_;
};

const std::vector<std::string> LETTERS{"0001-10001-reply.eml", "0002-20001-reply.eml",
                                       "0003-10002-reminder.eml", "0004-30001-reminder.eml"};

TEST_F(LettersRun, WritesTheOutboxByteForByte) {
    const ProgramRun run = inbox({"one.mbox", "two.mbox", "--letters", "out", "--from",
                                  "secretary@example.org", "--contest", QH3_SAMPLE_DESCRIPTION});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\nLetters: 2 replies and 2 reminders in out, none sent\n"
                           "No address for judges 20002, 30002, 40000, 90001, 90002: no "
                           "reminder written (an email key in a judge's [[judge]] of the "
                           "description, given with --contest, gives one)\n"),
              std::string::npos)
        << run.out;
    ASSERT_EQ(listing("out"), LETTERS);
    for (const std::string& name : LETTERS) {
        const std::string made = read_text(path() / "out" / name);
        const std::string golden = fs::exists(GOLDEN / name) ? read_text(GOLDEN / name) : "";
        EXPECT_EQ(made, golden) << name;
        if (made != golden) {
            fs::create_directories(QH3_OUTBOX_MADE);
            write_text(fs::path(QH3_OUTBOX_MADE) / name, made);
        }
    }

    // The same mails in the other order, as an mbox of both: the same letters.
    write_text(path() / "both.mbox",
               read_text(path() / "two.mbox") + read_text(path() / "one.mbox"));
    fs::remove_all(path() / "forms");
    const ProgramRun again = inbox({"both.mbox", "--letters", "again", "--from",
                                    "secretary@example.org", "--contest", QH3_SAMPLE_DESCRIPTION});
    EXPECT_EQ(again.status, 0) << again.err;
    ASSERT_EQ(listing("again"), LETTERS);
    for (const std::string& name : LETTERS) {
        EXPECT_EQ(read_text(path() / "again" / name), read_text(path() / "out" / name)) << name;
    }
}

// Without the description no judge has an address: the replies alone.
TEST_F(LettersRun, WithoutTheDescriptionListsEveryJudgeWithNoForm) {
    const ProgramRun run =
        inbox({"one.mbox", "two.mbox", "--letters", "out", "--from", "secretary@example.org"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\nLetters: 2 replies and 0 reminders in out, none sent\n"
                           "No address for judges 10002, 20002, 30001, 30002, 40000, 90001, "
                           "90002: no reminder"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(listing("out"),
              (std::vector<std::string>{"0001-10001-reply.eml", "0002-20001-reply.eml"}));
}

// An earlier run's letters would be sent twice: refused, and kept as they were.
TEST_F(LettersRun, RefusesAnOutboxThatHoldsLetters) {
    fs::create_directory(path() / "out");
    write_text(path() / "out" / "0001-10001-reply.eml", "earlier");
    const ProgramRun run =
        inbox({"one.mbox", "--letters", "out", "--from", "secretary@example.org"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "out: error: cannot be the letters' folder: it holds files already; give "
                       "a new or empty folder\nout: no letters written\n");
    EXPECT_EQ(listing("out"), (std::vector<std::string>{"0001-10001-reply.eml"}));
    EXPECT_EQ(read_text(path() / "out" / "0001-10001-reply.eml"), "earlier");
}

// The mail real clients made, every fixture at once: a reply to each form, judge by
// judge, then the reminders; byte for byte.
TEST_F(LettersRun, AnswersTheMailOfRealClients) {
    const ProgramRun run = inbox({QH3_MAIL_FIXTURES, "--letters", "out", "--from",
                                  "secretary@example.org", "--contest", QH3_SAMPLE_DESCRIPTION});
    // 1: an encrypted mail and winmail.dat may hold forms that were not read.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find("\nLetters: 16 replies and 1 reminder in out, none sent\n"),
              std::string::npos)
        << run.out;
    const std::vector<std::string> made = listing("out");
    EXPECT_EQ(made.size(), 17u);
    EXPECT_EQ(made, listing(GOLDEN_CLIENTS));
    for (const std::string& name : made) {
        const std::string letter = read_text(path() / "out" / name);
        const std::string golden =
            fs::exists(GOLDEN_CLIENTS / name) ? read_text(GOLDEN_CLIENTS / name) : "";
        EXPECT_EQ(letter, golden) << name;
        if (letter != golden) {
            fs::create_directories(fs::path(QH3_OUTBOX_MADE) / "clients");
            write_text(fs::path(QH3_OUTBOX_MADE) / "clients" / name, letter);
        }
    }
}

// The same mails as .eml files and as formail's Maildir give the same letters.
TEST_F(LettersRun, AreTheSameFromAMaildirAsFromItsFiles) {
    const fs::path same = fs::path(QH3_MAIL_FIXTURES) / "same";
    const ProgramRun eml = inbox(
        {(same / "eml").string(), "--letters", "from-eml", "--from", "secretary@example.org"});
    fs::remove_all(path() / "forms");
    const ProgramRun maildir = inbox({(same / "maildir").string(), "--letters", "from-maildir",
                                      "--from", "secretary@example.org"});
    EXPECT_EQ(eml.status, maildir.status) << eml.err << maildir.err;
    const std::vector<std::string> names = listing("from-eml");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(listing("from-maildir"), names);
    for (const std::string& name : names) {
        EXPECT_EQ(read_text(path() / "from-maildir" / name), read_text(path() / "from-eml" / name))
            << name;
    }
}

struct UsageCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::vector<std::string> arguments;
    std::string err;
};

class LettersUsageRun : public LettersRun, public ::testing::WithParamInterface<UsageCase> {};

// Status 2, and neither the forms' folder nor the letters' made.
TEST_P(LettersUsageRun, WritesNothing) {
    const UsageCase& c = GetParam();
    std::vector<std::string> arguments{"one.mbox"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = inbox(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(listing("."), (std::vector<std::string>{"QH3VOTER.DAT", "one.mbox", "two.mbox"}));
}

INSTANTIATE_TEST_SUITE_P(
    Options, LettersUsageRun,
    ::testing::ValuesIn(std::vector<UsageCase>{
        {"letters_without_from",
         {"--letters", "out"},
         "--letters needs --from ADDRESS: the address the letters come from\n"},
        {"from_without_letters",
         {"--from", "secretary@example.org"},
         "--from is for the letters: give --letters OUTBOX_DIR too\n"},
        {"from_no_address",
         {"--letters", "out", "--from", "secretary"},
         "--from 'secretary' is no address: it has no '@'; give one local@domain, such as "
         "secretary@example.org\n"},
        {"from_with_a_second_header",
         {"--letters", "out", "--from", "secretary@example.org\r\nBcc: all@example.org"},
         "--from 'secretary@example.org\\x0D\\x0ABcc: all@example.org' is no address: it holds "
         "a line break; give one local@domain, such as secretary@example.org\n"},
    }),
    CaseName{});

} // namespace
} // namespace qh3::test
