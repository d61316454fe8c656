// qh3tally inbox itself, on mailboxes of mails written here as mail programs send
// them (base64 and 8bit attachments, a reply's quoting, split encoded words), in
// an mbox and in a Maildir: the folder it writes, byte for byte, and what it says.
#include "tests/support/cases.h"
#include "tests/support/files.h"
#include "tests/support/form_edits.h"
#include "tests/support/run_program.h"
#include "tests/support/usage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

namespace fs = std::filesystem;

// Folder, given by the build, with the judges' blank forms named by ID and the QH3VOTER.DAT that
// InboxFolder copies.
const fs::path BLANK_FORMS = QH3_TALLY_FORMS;

std::string blank(const std::string& name) {
    return read_text(BLANK_FORMS / name);
}

// Fills the rows of ALPHA.MOD and BETA.S3M in the judge's blank form with one score in all five
// cells: "7" gives " 7 7 | 7 | 7 7 ". The inner call's result is the outer call's form, so both
// rows end up in one text. The score is what sets two forms of one judge apart, and so shows which
// mail's form was taken.
std::string form_of(const std::string& id, const std::string& score) {
    const std::string cells =
        " " + score + " " + score + " | " + score + " | " + score + " " + score + " ";
    return fill_row(fill_row(blank(id + ".FRM"), "ALPHA.MOD", cells), "BETA.S3M", cells);
}

// Splits the form into lines and joins them with LF, to match the line ends of the mail that it is
// put into.
std::string lf(const std::string& form) {
    return form_text(form_lines(form), "\n");
}

// LF line ends as CR LF.
std::string crlf(std::string_view text) {
    // Meant for LF text: a line that already ends in CR LF would come out with two CRs.
    std::string out;
    for (const char c : text) {
        out += c == '\n' ? "\r\n" : std::string(1, c);
    }
    return out;
}

// Encodes three bytes to four digits in lines of 76 characters, as MIME asks. A lone "A" (0x41)
// makes v = 0x410000; its top two groups of six bits are 16 and 16, both 'Q', and the rest is
// padding, so the result is "QQ==" and a line end.
std::string base64(std::string_view bytes) {
    static constexpr std::string_view digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned v = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            // Bytes past the end go in as zero bits. The cast matters where char is signed: a byte
            // of 0x80 or more would otherwise be widened with its sign and overwrite the bits
            // gathered before it.
            v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            // n bytes need n + 1 digits, hence k <= n: one byte gives two digits and two '=',
            // three bytes give four digits. The shift binds tighter than the &.
            out += k <= n ? digits[v >> (18 - 6 * k) & 63] : '=';
        }
        // 76 characters are 19 groups, or 57 bytes of input.
        if ((column += 4) == 76) {
            out += '\n';
            column = 0;
        }
    }
    // Ends the last line so that a boundary can follow. Input of a multiple of 57 bytes leaves an
    // empty line here, which base64 decoding passes over.
    return out + "\n";
}

// Stops after MIME-Version with no empty line, because the callers add their Content-Type and then
// the empty line that ends the headers. `id` is given bare and gets its angle brackets here.
std::string headers(const std::string& id, const std::string& date, const std::string& subject) {
    return "From: A Judge <judge@example.org>\nTo: votes@example.org\nSubject: " + subject +
           "\nDate: " + date + "\nMessage-ID: <" + id + ">\nMIME-Version: 1.0\n";
}

// 11111's first form, attached as base64 by a desktop mail program.
std::string first_mail() {
    // base64 ends its text with a line end, so the closing --b1-- starts a line of its own, as a
    // boundary must.
    return headers("first@example.org", "Mon, 01 Mar 2027 10:00:00 +0000", "form") +
           "Content-Type: multipart/mixed; boundary=\"b1\"\n\n--b1\nContent-Type: text/plain; "
           "charset=utf-8\n\nHere is my form.\n\n--b1\nContent-Type: application/octet-stream; "
           "name=\"11111.FRM\"\nContent-Disposition: attachment; filename=\"11111.FRM\"\n"
           "Content-Transfer-Encoding: base64\n\n" +
           base64(form_of("11111", "7")) + "--b1--\n";
}

// 11111 again, later, its new form quoted in a reply (an hour later by its zone).
std::string second_mail() {
    std::string quoted;
    for (const std::string& line : form_lines(form_of("11111", "8"))) {
        // An empty line is quoted as a bare ">" and others as "> ", so the reader has to strip
        // both spellings to get the form back.
        quoted += line.empty() ? ">\n" : "> " + line + "\n";
    }
    // 12:30 at +0100 is 11:30 UTC. That is after first_mail's 10:00, so this form counts by
    // default, and after the 11:00 limit in the test of late forms. Leaving the zone out of
    // account would still order the two mails rightly, but not place this one against third_mail.
    return headers("second@example.org", "Mon, 01 Mar 2027 12:30:00 +0100", "Re: form") +
           "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n"
           "Here is the corrected one.\n\nOn Monday I wrote:\n" +
           quoted;
}

// 22222's form with a Subject and a file name in encoded words split in two, which
// Debian's GMime decodes to "Hello" alone.
std::string third_mail() {
    // By RFC 2047 the space between two adjacent encoded words is not part of the text; a test
    // below expects "Hello world" in the output. Neither the subject nor the file name holds an
    // ID, so 22222 can be learnt from the form alone.
    return headers("third@example.org", "Mon, 01 Mar 2027 11:00:00 +0000",
                   "=?UTF-8?B?SGVsbG8=?= =?UTF-8?B?IHdvcmxk?=") +
           "Content-Type: multipart/mixed; boundary=\"b3\"\n\n--b3\nContent-Type: text/plain; "
           "name=\"=?UTF-8?B?SGVsbG8=?= =?UTF-8?B?IHdvcmxk?=\"\nContent-Disposition: "
           "attachment; filename=\"=?UTF-8?B?SGVsbG8=?= =?UTF-8?B?IHdvcmxk?=\"\n"
           "Content-Transfer-Encoding: 8bit\n\n" +
           lf(form_of("22222", "9")) + "\n--b3--\n";
}

// A mail with no form.
std::string fourth_mail() {
    // Makes the counts differ: four mails read, three with a form.
    return headers("fourth@example.org", "Mon, 01 Mar 2027 09:00:00 +0000", "question") +
           "Content-Type: text/plain\n\nWhen is the form due?\n";
}

// Puts an envelope line before each mail and an empty line after it, which is how an mbox tells
// mails apart. Lines within a mail are not escaped, so none may begin with "From " and a space.
// The envelope date is the same throughout and says nothing of which mail is later.
std::string mbox_of(const std::vector<std::string>& mails) {
    std::string mbox;
    for (const std::string& mail : mails) {
        mbox += "From judge@example.org Mon Mar  1 10:00:00 2027\n" + mail + "\n";
    }
    return mbox;
}

// Writes the mails as a Maildir, which consists of the three folders cur, new and tmp. tmp stays
// empty.
void put_maildir(const fs::path& dir, const std::vector<std::string>& mails) {
    for (const char* sub : {"cur", "new", "tmp"}) {
        fs::create_directories(dir / sub);
    }
    for (std::size_t i = 0; i < mails.size(); ++i) {
        // Even places go to cur and odd ones to new, so both have to be read. The place is the
        // last digit of the number at the head of the name, which keeps names unique and, for up
        // to ten mails, sorted in the given order. ":2,S" is Maildir's mark for a mail that has
        // been seen.
        write_text(dir / (i % 2 == 0 ? "cur" : "new") /
                       ("170000000" + std::to_string(i) + ".M1P1.host:2,S"),
                   mails[i]);
    }
}

// Maps each regular file's path, relative to the folder and with forward slashes, to its content,
// so one comparison covers names and bytes. Empty folders leave no trace in it, and a folder that
// does not exist makes the iterator throw, which fails the test.
std::map<std::string, std::string> folder_of(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).generic_string()] = read_text(entry.path());
        }
    }
    return files;
}

// Runs the inbox command inside `folder`, so relative mailboxes and -o paths are resolved there.
// LC_ALL=C keeps the messages from depending on the locale of the machine.
ProgramRun inbox(const fs::path& folder, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "inbox");
    return run_program({.program = QH3TALLY_PROGRAM,
                        .arguments = std::move(arguments),
                        .folder = folder,
                        .environment = {"LC_ALL=C"}});
}

// The summary, from the policy on: the part that names no mailbox.
std::string summary_of(const std::string& out) {
    const std::size_t at = out.find("\nOf a judge's forms");
    // Without the policy line the whole output comes back, so the failing comparison shows what
    // was printed. The line end before "Of" stays in the result, which is why the expected summary
    // begins with one.
    return at == std::string::npos ? out : out.substr(at);
}

// A scratch folder with the data file and the same four mails twice: spread over a.mbox and
// b.mbox, and together in Maildir. In Maildir 11111's later mail stands before the earlier one, so
// going by place instead of date would pick the wrong form. The folder belongs to this object,
// which has to live until the last look at what a run wrote.
class InboxFolder {
  public:
    InboxFolder() {
        fs::copy_file(BLANK_FORMS / "QH3VOTER.DAT", path() / "QH3VOTER.DAT");
        write_text(path() / "a.mbox", mbox_of({first_mail(), fourth_mail()}));
        write_text(path() / "b.mbox", mbox_of({third_mail(), second_mail()}));
        put_maildir(path() / "Maildir", {second_mail(), first_mail(), fourth_mail(), third_mail()});
    }
    const fs::path& path() const { return dir_.path(); }

  private:
    ScratchDir dir_;
};

// What a run with the default policy must write: 11111's form with score 8 is dated later and
// counts, the one with 7 moves to superseded/ with a number behind its name, and 22222 has a
// single form. The map is built at the first call and shared from then on.
const std::map<std::string, std::string>& expected_folder() {
    static const std::map<std::string, std::string> folder{
        {"11111.FRM", form_of("11111", "8")},
        {"superseded/11111.FRM.1", form_of("11111", "7")},
        {"22222.FRM", form_of("22222", "9")},
    };
    return folder;
}

// The same mails as two mboxes in either order, or as one Maildir, give one folder.
TEST(InboxProgram, WritesOneFolderFromTheMailboxesInAnyOrderOrShape) {
    const InboxFolder folder;
    const std::array<std::vector<std::string>, 3> sources{{
        {"a.mbox", "b.mbox"},
        {"b.mbox", "a.mbox"},
        {"Maildir"},
    }};
    std::string first_summary;
    for (const std::vector<std::string>& given : sources) {
        // `given` refers to an element of the array itself, so the pointer difference is its index
        // and the runs write to forms-0, forms-1 and forms-2. A loop over copies would break this.
        const std::string out = "forms-" + std::to_string(&given - sources.data());
        std::vector<std::string> arguments = given;
        arguments.insert(arguments.end(), {"--data", "QH3VOTER.DAT", "-o", out});
        const ProgramRun run = inbox(folder.path(), arguments);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(folder_of(folder.path() / out), expected_folder()) << given.front();
        // The first run sets the summary that the other two must repeat; its wording is checked
        // once, after the loop.
        if (first_summary.empty()) {
            first_summary = summary_of(run.out);
        }
        EXPECT_EQ(summary_of(run.out), first_summary) << given.front();
    }
    // 11111 sent two forms and 22222 one, which makes three forms, one of them superseded. 33333
    // is the judge left over.
    EXPECT_EQ(first_summary, "\n"
                             "Of a judge's forms the latest counts (by the mail's Date:, then its "
                             "place in the mailbox);\n"
                             "the earlier ones are kept in superseded/.\n"
                             "mails read:                 4\n"
                             "mails with a form:          3\n"
                             "forms read:                 3\n"
                             "forms check passes:         3\n"
                             "forms with errors:          0\n"
                             "superseded:                 1\n"
                             "late:                       0\n"
                             "judges who sent no form:    1: 33333\n");
}

// A mailbox read twice, and the same mails in an mbox and a Maildir, are read once;
// the Subject and file name of split encoded words leave 22222's form its judge's.
TEST(InboxProgram, ReadsTheSameMailOnceAndNamesTheJudgeByTheForm) {
    const InboxFolder folder;
    // 2 + 2 + 4 + 2 = 10 mails are given, four of them different, so 6 are left out. --keep first
    // turns the choice round: 11111's form with 7 counts and the one with 8 is superseded.
    const ProgramRun run = inbox(folder.path(), {"a.mbox", "b.mbox", "Maildir", "a.mbox", "--data",
                                                 "QH3VOTER.DAT", "-o", "forms", "--keep", "first"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("mails read:                 10 (6 read already, left out)\n"),
              std::string::npos)
        << run.out;
    // third_mail stands first in b.mbox, hence mail 1.
    EXPECT_NE(
        run.out.find("b.mbox: mail 1 (Message-ID <third@example.org>): Hello world: judge 22222: "
                     "counts, as forms/22222.FRM\n"),
        std::string::npos)
        << run.out;
    const std::map<std::string, std::string> folder_written = folder_of(folder.path() / "forms");
    // at throws for a file that was not written, which fails the test as a wrong content would.
    EXPECT_EQ(folder_written.at("11111.FRM"), form_of("11111", "7"));
    EXPECT_EQ(folder_written.at("superseded/11111.FRM.1"), form_of("11111", "8"));
}

// A late form is kept apart and listed; a form with an error makes the status 1.
TEST(InboxProgram, KeepsALateFormApartAndFailsOnAnError) {
    const InboxFolder folder;
    // 33333's form has 88 in the middle cell of DELTA.IT's row, the error that makes the status 1.
    // It is also dated a day after the limit, so the case shows that a late form is still checked.
    write_text(folder.path() / "c.mbox",
               mbox_of({headers("bad@example.org", "Tue, 02 Mar 2027 09:00:00 +0000", "x") +
                        "Content-Type: text/plain\n\n" +
                        lf(fill_row(form_of("33333", "8"), "DELTA.IT", " 8 8 | 88 | 8 8 "))}));
    // Against the limit of 11:00 UTC, first_mail (10:00) is in time, third_mail at exactly 11:00
    // still counts, and second_mail (11:30) is late. So 11111's earlier form counts here although
    // the later one would win without a limit.
    const ProgramRun run =
        inbox(folder.path(), {"a.mbox", "b.mbox", "c.mbox", "--data", "QH3VOTER.DAT", "-o", "forms",
                              "--due", "2027-03-01T11:00+00:00"});
    EXPECT_EQ(run.status, 1) << run.err;
    // The late form of 11111 does not supersede the one in time, so there is no superseded/
    // folder, and 33333's form is kept as sent, error and all.
    EXPECT_EQ(
        folder_of(folder.path() / "forms"),
        (std::map<std::string, std::string>{
            {"11111.FRM", form_of("11111", "7")},
            {"late/11111.FRM", form_of("11111", "8")},
            {"22222.FRM", form_of("22222", "9")},
            {"late/33333.FRM", fill_row(form_of("33333", "8"), "DELTA.IT", " 8 8 | 88 | 8 8 ")},
        }));
    EXPECT_NE(run.out.find("c.mbox: mail 1 (Message-ID <bad@example.org>): text:"),
              std::string::npos)
        << run.out;
    // The late forms are those of 11111 and 33333. A late form is still a form sent, so 33333 is
    // no longer listed as a judge without one.
    EXPECT_NE(run.out.find("late:                       2\n"
                           "judges who sent no form:    0\n"),
              std::string::npos)
        << run.out;
}

// A mailbox that cannot be read writes nothing.
TEST(InboxProgram, WritesNothingWhenAMailboxCannotBeRead) {
    const InboxFolder folder;
    // a.mbox can be read and holds a form, so it is the missing mailbox alone that keeps the
    // folder from being made.
    const ProgramRun run =
        inbox(folder.path(), {"a.mbox", "missing.mbox", "--data", "QH3VOTER.DAT", "-o", "forms"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("missing.mbox: nothing written to forms\n"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(folder.path() / "forms"));
}

// Mail that real clients made (the mail library's fixtures, around the sample
// contest's forms): each form lands as the judge's file, in that file's bytes where
// it came as bytes (an attachment of no text type), with CR LF line ends where it
// came as text; "" where what a client did to the text (HTML, format=flowed,
// another charset) leaves only its judge to compare.
struct FixtureCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // Paths below FIXTURES, given to one run together and in this order.
    std::vector<std::string> sources;
    std::vector<std::pair<std::string, std::string>> files; // path, "bytes", "text" or ""
    std::string says;                                       // within standard output
    // Cases that leave this out expect success.
    int status = 0;
};

const fs::path FIXTURES = QH3_MAIL_FIXTURES;
// One filled form for each judge, named by ID. The test passes them through crlf to get the text
// variant, so they must have LF line ends.
const fs::path EXAMPLE_FORMS = QH3_EXAMPLE_FORMS;

// A case lists all the files its run may write, since the test compares the complete list of
// names. In SameMailsThreeWays, three times four mails make the 12, and 8 of them are repeats;
// judge 10001 has three forms there, one that counts and two that are superseded, numbered 1 and
// 2.
const std::vector<FixtureCase> FIXTURE_CASES{
    {"MuttBatch",
     {"mutt.mbox"},
     {{"10001.FRM", "bytes"}, {"20001.FRM", "bytes"}},
     "mails with a form:          2\n"},
    {"GmailMixed",
     {"gmail_mixed.eml"},
     {{"10001.FRM", "bytes"}},
     "forms read:                 1\n"},
    {"GmailForwardInline",
     {"gmail_inline_forward.eml"},
     {{"10001.FRM", "text"}},
     "(Message-ID <CAF+gmail0003@mail.example.org>): text: judge 10001: counts"},
    {"GmailHtmlOnly",
     {"gmail_html_only.eml"},
     {{"10001.FRM", ""}},
     "(Message-ID <CAF+gmail0005@mail.example.org>): text: judge 10001: counts"},
    {"GmailZip",
     {"gmail_zip.eml"},
     {{"10001.FRM", "bytes"}, {"20001.FRM", "bytes"}},
     "(Message-ID <CAF+gmail0004@mail.example.org>): forms.zip/20001.FRM: judge 20001: counts"},
    {"OutlookAlternative",
     {"outlook_alternative.eml"},
     {{"10001.FRM", "text"}},
     "forms read:                 1\n"},
    {"OutlookCp1252", {"outlook_cp1252.eml"}, {{"10001.FRM", ""}}, "judge 10001: counts"},
    {"OutlookWinmail",
     {"outlook_winmail.eml"},
     {},
     "winmail.dat: Outlook's own format (TNEF), not read; ask the judge to send the form as "
     "plain text\n",
     1},
    {"PythonAttachment", {"python_email.eml"}, {{"20001.FRM", "bytes"}}, "judge 20001: counts"},
    {"PythonAlternative",
     {"python_alternative.eml"},
     {{"30001.FRM", "bytes"}},
     "judge 30001: counts"},
    {"YahooOctetStream",
     {"yahoo_octet_stream.eml"},
     {{"30001.FRM", "bytes"}},
     "judge 30001: counts"},
    {"ThunderbirdReply",
     {"thunderbird_reply.eml"},
     {{"10001.FRM", "text"}},
     "text: judge 10001: counts"},
    {"ThunderbirdForward",
     {"thunderbird_forward.eml"},
     {{"10001.FRM", "text"}},
     "judge 10001: counts"},
    {"ThunderbirdRfc2231",
     {"thunderbird_rfc2231.eml"},
     {{"10001.FRM", "bytes"}},
     "judge 10001: counts"},
    {"AppleFlowed", {"apple_flowed_delsp.eml"}, {{"10001.FRM", ""}}, "judge 10001: counts"},
    {"Signed", {"enigmail_signed.eml"}, {{"10001.FRM", "text"}}, "judge 10001: counts"},
    {"Encrypted", {"enigmail_encrypted.eml"}, {}, "forms read:                 0\n", 1},
    {"SplitEncodedWords",
     {"split_words.eml"},
     {{"10001.FRM", "bytes"}},
     "(Message-ID <split-0001@example.org>): 10001.FRM: judge 10001: counts"},
    // One folder from the same four mails as an mbox, a Maildir and .eml files, given
    // together: each read once.
    {"SameMailsThreeWays",
     {"same/maildir", "same/joined.mbox", "same/eml"},
     {{"10001.FRM", ""},
      {"20001.FRM", "bytes"},
      {"superseded/10001.FRM.1", "bytes"},
      {"superseded/10001.FRM.2", "text"}},
     "mails read:                 12 (8 read already, left out)\n"},
};

class InboxFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(InboxFixtureTest, WritesTheJudgesForms) {
    const FixtureCase& c = GetParam();
    const ScratchDir dir;
    std::vector<std::string> arguments;
    // The program runs in a scratch folder, so the sources are joined to FIXTURES, while the
    // relative "forms" lands in the scratch folder.
    std::ranges::transform(c.sources, std::back_inserter(arguments),
                           [](const std::string& source) { return (FIXTURES / source).string(); });
    arguments.insert(arguments.end(), {"--data", QH3_SAMPLE_DATA, "-o", "forms"});
    const ProgramRun run = inbox(dir.path(), arguments);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    // Throws if there is no forms folder, so even the cases with status 1 and no files need the
    // run to have made it.
    const std::map<std::string, std::string> written = folder_of(dir.path() / "forms");
    std::vector<std::string> names;
    names.reserve(written.size());
    // A std::map is walked in key order, so names comes out sorted.
    for (const auto& [name, bytes] : written) {
        names.push_back(name);
    }
    std::vector<std::string> expected_names;
    for (const auto& [name, how] : c.files) {
        expected_names.push_back(name);
        // The ID is the first five characters of the file name without its folder:
        // "superseded/10001.FRM.1" gives "10001", and so 10001.FRM as the form to compare with.
        const std::string form =
            read_text(EXAMPLE_FORMS / (fs::path(name).filename().string().substr(0, 5) + ".FRM"));
        if (how == "bytes") {
            EXPECT_EQ(written.at(name), form) << name;
        } else if (how == "text") {
            EXPECT_EQ(written.at(name), crlf(form)) << name;
        }
    }
    // The cases list their files in no set order, so they are sorted like names. Comparing the
    // full lists catches a file too many as well as one too few.
    std::ranges::sort(expected_names);
    EXPECT_EQ(names, expected_names);
}

INSTANTIATE_TEST_SUITE_P(InboxProgram, InboxFixtureTest, ::testing::ValuesIn(FIXTURE_CASES),
                         CaseName());

// The forms' bytes wait in a spool file beside the folder they go to, or in the
// system's temporary folder where that folder's parent is yet to be made: after
// a run, whether it wrote the folder, failed writing or failed reading, nothing
// is left of it in either.
struct SpoolCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // Just the mailboxes; the test adds the command, --data and -o.
    std::vector<std::string> arguments;
    std::string forms;      // the folder -o names, made by the run
    std::string in_the_way; // a file made there first, so that a write fails
    int status = 0;
    std::string says; // within standard error
};

// Between them the cases take the run to its end with the parent folder present and absent, and
// break it off while writing and while reading. The file placed at forms/superseded blocks a
// folder the run does need, because 11111 has an earlier form to put there.
const std::vector<SpoolCase> SPOOL_CASES{
    {"Written", {"a.mbox", "b.mbox"}, "forms", "", 0, ""},
    {"IntoAFolderYetToBeMade", {"a.mbox", "b.mbox"}, "new/forms", "", 0, ""},
    {"FailingToWrite",
     {"a.mbox", "b.mbox"},
     "forms",
     "forms/superseded",
     1,
     "forms/superseded: error: cannot be made"},
    {"FailingToRead", {"a.mbox", "missing.mbox"}, "forms", "", 1, "nothing written to forms\n"},
};

// Every path under `folder`, but those in `apart`.
std::set<std::string> paths_in(const fs::path& folder, const fs::path& apart) {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string path = fs::relative(entry.path(), folder).generic_string();
        // The slash in the prefix keeps `apart` itself in the result and drops what lies below it:
        // "forms" stays, "forms/11111.FRM" goes, and a neighbour whose name merely begins with
        // "forms" stays in view. Folders are listed too, unlike in folder_of.
        if (!path.starts_with(apart.generic_string() + "/")) {
            paths.insert(path);
        }
    }
    return paths;
}

class InboxSpoolTest : public ::testing::TestWithParam<SpoolCase> {};

TEST_P(InboxSpoolTest, LeavesNothingBehind) {
    const SpoolCase& c = GetParam();
    const InboxFolder folder;
    // Made before the paths are listed, and named as TMPDIR for the run, so that a file left in
    // the temporary folder is seen as well.
    fs::create_directory(folder.path() / "tmp");
    if (!c.in_the_way.empty()) {
        // A file needs its folder, so in this case forms exists before the run starts.
        fs::create_directories((folder.path() / c.in_the_way).parent_path());
        write_text(folder.path() / c.in_the_way, "");
    }
    // Has to be taken after the setup and before the run, since it is the state that the run must
    // leave outside its own folder.
    std::set<std::string> expected = paths_in(folder.path(), c.forms);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--data", "QH3VOTER.DAT", "-o", c.forms});
    arguments.insert(arguments.begin(), "inbox");
    // Calls run_program directly because inbox has no way to pass TMPDIR.
    const ProgramRun run =
        run_program({.program = QH3TALLY_PROGRAM,
                     .arguments = arguments,
                     .folder = folder.path(),
                     .environment = {"LC_ALL=C", "TMPDIR=" + (folder.path() / "tmp").string()}});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // A failed run may leave the folder partly written, so its content is compared after success
    // alone.
    if (run.status == 0) {
        EXPECT_EQ(folder_of(folder.path() / c.forms), expected_folder());
    }
    // Adds the output folder and the parents that the run made, as far as they exist: "new/forms"
    // gives "new/forms" and then "new", whose parent path is empty and ends the loop. c.forms must
    // be relative, because the parent of a root folder is that root again and the loop would not
    // end.
    for (fs::path made = c.forms; !made.empty(); made = made.parent_path()) {
        if (fs::exists(folder.path() / made)) {
            expected.insert(made.generic_string());
        }
    }
    // Equality works both ways: a leftover spool file is a path too many, a mailbox that was
    // removed is one too few.
    EXPECT_EQ(paths_in(folder.path(), c.forms), expected);
}

INSTANTIATE_TEST_SUITE_P(InboxProgram, InboxSpoolTest, ::testing::ValuesIn(SPOOL_CASES),
                         CaseName());

#ifdef QH3TALLY_KIT_PROGRAM
// The judge kit's qh3tally, linked statically, reads no mail.
TEST(InboxProgram, IsNoCommandOfTheKitsTally) {
    const InboxFolder folder;
    const ProgramRun run =
        run_program({.program = QH3TALLY_KIT_PROGRAM,
                     .arguments = {"inbox", "a.mbox", "--data", "QH3VOTER.DAT", "-o", "forms"},
                     .folder = folder.path()});
    // The braces build a Usage with name, arguments, status and message. The arguments are empty
    // because the run has already been made above.
    EXPECT_TRUE(answers(run, {"kit",
                              {},
                              2,
                              "unknown command 'inbox'; the commands are check and results\n"
                              "Run with --help for more information.\n"}));
    EXPECT_FALSE(fs::exists(folder.path() / "forms"));
}
#endif

class InboxUsageTest : public ::testing::TestWithParam<Usage> {};

// Wrong usage is status 2 with nothing written.
TEST_P(InboxUsageTest, WritesNothing) {
    // The folder holds all that a good run needs, so a case can go wrong by its arguments alone.
    const InboxFolder folder;
    const ProgramRun run = inbox(folder.path(), GetParam().arguments);
    EXPECT_TRUE(answers(run, GetParam()));
    EXPECT_FALSE(fs::exists(folder.path() / "forms"));
}

// The two --due cases fail for different reasons: one has no zone and so names no single instant,
// the other has the right shape but February has no 30th day. Both give the same message. The last
// case names an existing mailbox as the folder to write, which must be refused before anything is
// put into it.
INSTANTIATE_TEST_SUITE_P(
    InboxProgram, InboxUsageTest,
    ::testing::Values(
        Usage{"NoSource",
              {"--data", "QH3VOTER.DAT", "-o", "forms"},
              2,
              "SOURCE is required\nRun with --help for more information.\n"},
        Usage{"NoFolder",
              {"a.mbox", "--data", "QH3VOTER.DAT"},
              2,
              "-o is required\nRun with --help for more information.\n"},
        Usage{"NoData",
              {"a.mbox", "-o", "forms"},
              2,
              "--data is required\nRun with --help for more information.\n"},
        Usage{"DueWithoutZone",
              {"a.mbox", "--data", "QH3VOTER.DAT", "-o", "forms", "--due", "2027-03-01T18:00"},
              2,
              "--due 2027-03-01T18:00: no date and time with its zone; give one as "
              "2027-03-01T18:00Z or 2027-03-01T19:00+01:00\n"},
        Usage{"DueNoDate",
              {"a.mbox", "--data", "QH3VOTER.DAT", "-o", "forms", "--due", "2027-02-30T18:00Z"},
              2,
              "--due 2027-02-30T18:00Z: no date and time with its zone; give one as "
              "2027-03-01T18:00Z or 2027-03-01T19:00+01:00\n"},
        Usage{"KeepOther",
              {"a.mbox", "--data", "QH3VOTER.DAT", "-o", "forms", "--keep", "last"},
              2,
              "--keep: last not in {first,latest}\nRun with --help for more information.\n"},
        Usage{"TheFolderIsTheMailbox",
              {"Maildir", "--data", "QH3VOTER.DAT", "-o", "Maildir"},
              2,
              "-o Maildir is the mailbox Maildir, which is only ever read\n"}),
    CaseName());

} // namespace
} // namespace qh3::test
