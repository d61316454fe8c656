// Mailboxes read into records: fixtures from real clients, the same mails in three
// kinds of source, and mailboxes broken on purpose.
#include "mail/reader.h"

#include "tests/mail/test_mail.h"
#include "tests/support/cases.h"

#include "common/files.h"
#include "common/sha256.h"
#include "common/text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace qh3::mail {
namespace {

namespace fs = std::filesystem;
using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL
using test::FIXTURES;
using test::FORMS;
using test::read_all;
using test::summary;

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string lf(std::string text) {
    std::erase(text, '\r');
    return text;
}

// A form as a text part gives it: line ends LF.
std::string form_text(const std::string& name) {
    return lf(file_bytes(FORMS + "/" + name));
}

struct FixtureCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string file;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string expected; // the summaries of its mails, one after another
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    int form_part = -1; // the part whose content is a form, whole
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string form; // which one
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    bool form_as_text = true;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string appended; // what the client added at its end
};

class Fixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(Fixtures, GiveTheirRecords) {
    const auto& c = GetParam();
    const auto read = read_all(FIXTURES + "/" + c.file);
    ASSERT_TRUE(read.ok) << read.err;
    EXPECT_EQ(read.err, "");
    std::string all;
    for (const auto& m : read.mails) {
        all += summary(m);
    }
    EXPECT_EQ(all, c.expected);
    if (c.form_part >= 0) {
        ASSERT_GT(read.mails.front().parts.size(), static_cast<std::size_t>(c.form_part));
        const std::string form =
            c.form_as_text ? form_text(c.form) : file_bytes(FORMS + "/" + c.form);
        EXPECT_EQ(read.mails.front().parts[static_cast<std::size_t>(c.form_part)].content,
                  form + c.appended);
    }
}

const std::vector<FixtureCase> FIXTURE_CASES{
    // Gmail: multipart/mixed, text and HTML beside a form as application/octet-stream
    {"GmailMixed", "gmail_mixed.eml",
     "from ana@example.org \"Ana Lind\"\n"
     "subject \"My form\"\n"
     "id CAF+gmail0001@mail.example.org\n"
     "date 1798877643\n"
     "part text/plain \"\" fwd=0: Here is my form.\n"
     "part text/html \"\" fwd=0: <div dir=\"ltr\">Here is my form.</div>\n"
     "part application/octet-stream \"10001.FRM\" attachment fwd=0: 5881 bytes, SHA-256 "
     "0304cec282766b97\n",
     2, "10001.FRM", false, ""},
    // Outlook: multipart/alternative, the form pasted, quoted-printable
    {"OutlookAlternative", "outlook_alternative.eml",
     "from bo@example.org \"Bo Strand\"\n"
     "subject \"Voting form\"\n"
     "id AM0PR01MB0001@AM0PR01MB0001.example.org\n"
     "date 1798884131\n"
     "part text/plain \"\" fwd=0: Quaverholmsby.]I[.Voting.Form...........\n"
     "part text/html \"\" fwd=0: <html><head><meta http-equiv=\"Content-Ty\n",
     0, "10001.FRM", true, ""},
    // Yahoo: an attachment with no name in Content-Type, and a Reply-To
    {"YahooOctetStream", "yahoo_octet_stream.eml",
     "from cy.replies@example.org \"Cy Berg\"\n"
     "subject \"form\"\n"
     "id 1234567.1.1798888845@mail.yahoo.example.org\n"
     "date 1798888845\n"
     "part text/plain \"\" fwd=0: Sent from my phone\n"
     "part application/octet-stream \"30001.FRM\" attachment fwd=0: 6977 bytes, SHA-256 "
     "4a6d279f84647951\n",
     1, "30001.FRM", false, ""},
    // Thunderbird: a reply with the form quoted after "> "
    {"ThunderbirdReply", "thunderbird_reply.eml",
     "from ana@example.org \"Ana Lind\"\n"
     "subject \"Re: Your voting form\"\n"
     "id 5f1e2d3c-0001@example.org\n"
     "date 1798887600\n"
     "part text/plain \"\" fwd=0: Filled in below.\n",
     -1, "", true, ""},
    // Thunderbird: a forward as message/rfc822
    {"ThunderbirdForward", "thunderbird_forward.eml",
     "from dag@example.org \"Dag Holm\"\n"
     "subject \"Fwd: My form\"\n"
     "id 5f1e2d3c-0002@example.org\n"
     "date 1798889400\n"
     "part text/plain \"\" fwd=0: Forwarding Ana's form, she could not rea\n"
     "part text/plain \"\" fwd=1: For the coordinator.\n"
     "part text/plain \"10001.FRM\" attachment fwd=1: Quaverholmsby.]I[.Voting.Form...........\n",
     2, "10001.FRM", true, ""},
    // Gmail: a forward inline
    {"GmailInlineForward", "gmail_inline_forward.eml",
     "from dag@example.org \"Dag Holm\"\n"
     "subject \"Fwd: Voting form\"\n"
     "id CAF+gmail0003@mail.example.org\n"
     "date 1798891500\n"
     "part text/plain \"\" fwd=0: Ana's form below.\n",
     -1, "", true, ""},
    // Apple Mail: format=flowed with DelSp
    {"AppleFlowed", "apple_flowed_delsp.eml",
     "from eva@example.org \"Eva Sund\"\n"
     "subject \"Form\"\n"
     "id A1B2C3D4-0001@example.org\n"
     "date 1798894800\n"
     "part text/plain \"\" fwd=0: Quaverholmsby.]I[.Voting.Form...........\n",
     -1, "", true, ""},
    // Outlook: a Windows-1252 text part and Subject
    {"OutlookWindows1252", "outlook_cp1252.eml",
     "from bo@example.org \"Bo Strand\"\n"
     "subject \"Formulär\"\n"
     "id 000001d9@example.org\n"
     "date 1798902000\n"
     "part text/plain \"\" fwd=0: Quaverholmsby.]I[.Voting.Form...........\n",
     -1, "", true, ""},
    // Thunderbird: an RFC 2231 file name in two sections, a From in RFC 2047, a raw UTF-8 Subject
    {"ThunderbirdRfc2231", "thunderbird_rfc2231.eml",
     "from fred@example.org \"Frédérique Ny\"\n"
     "subject \"Formulär\"\n"
     "id 5f1e2d3c-0003@example.org\n"
     "date 1798902000\n"
     "part text/plain \"\" fwd=0: Mit Formular.\n"
     "part application/octet-stream \"Ärger — Formulär für den Jury.FRM\" attachment fwd=0: 5881 "
     "bytes, SHA-256 0304cec282766b97\n",
     1, "10001.FRM", false, ""},
    // Outlook: winmail.dat
    {"OutlookWinmail", "outlook_winmail.eml",
     "from bo@example.org \"Bo Strand\"\n"
     "subject \"Form\"\n"
     "id 000002d9@example.org\n"
     "date 1798909200\n"
     "part text/plain \"\" fwd=0: See attached.\n"
     "part application/ms-tnef \"winmail.dat\" attachment fwd=0: 231 bytes, SHA-256 "
     "0c238b96660e42ef\n",
     -1, "", true, ""},
    // Gmail: a zip of forms
    {"GmailZip", "gmail_zip.eml",
     "from ana@example.org \"Ana Lind\"\n"
     "subject \"Both forms\"\n"
     "id CAF+gmail0004@mail.example.org\n"
     "date 1798909200\n"
     "part text/plain \"\" fwd=0: Zipped.\n"
     "part application/zip \"forms.zip\" attachment fwd=0: 5578 bytes, SHA-256 edca25bdf949fe10\n",
     -1, "", true, ""},
    // Thunderbird: multipart/signed
    {"Signed", "enigmail_signed.eml",
     "from ana@example.org \"Ana Lind\"\n"
     "subject \"Signed form\"\n"
     "id 5f1e2d3c-0004@example.org\n"
     "date 1798912800\n"
     "part text/plain \"\" fwd=0 signed: Signed, as ever.\n"
     "part text/plain \"10001.FRM\" attachment fwd=0 signed: "
     "Quaverholmsby.]I[.Voting.Form...........\n",
     1, "10001.FRM", false, ""},
    // Thunderbird: multipart/encrypted
    {"Encrypted", "enigmail_encrypted.eml",
     "from ana@example.org \"Ana Lind\"\n"
     "subject \"...\"\n"
     "id 5f1e2d3c-0005@example.org\n"
     "date 1798914600\n"
     "note it is encrypted (multipart/encrypted): its content cannot be read\n",
     -1, "", true, ""},
    // Gmail: HTML alone
    {"GmailHtmlOnly", "gmail_html_only.eml",
     "from ana@example.org \"Ana Lind\"\n"
     "subject \"form (from the web)\"\n"
     "id CAF+gmail0005@mail.example.org\n"
     "date 1798916400\n"
     "part text/html \"\" fwd=0: <div dir=\"ltr\"><div>Quaverholmsby.]I[.Vo\n",
     -1, "", true, ""},
    // Python's email package: a form under a name beyond ASCII, RFC 2231
    {"PythonEmail", "python_email.eml",
     "from asa@example.org \"Åsa Berg\"\n"
     "subject \"Bewertungsbogen der Jurorin Åsa Berg für den Wettbewerb, zweite und letzte "
     "Fassung\"\n"
     "id python-0001@example.org\n"
     "date 1798876800\n"
     "part text/plain \"\" fwd=0: Hej!\n"
     "part text/plain \"Åsa Berg 20001.FRM\" attachment fwd=0: "
     "Quaverholmsby.]I[.Voting.Form...........\n",
     1, "20001.FRM", true, ""},
    // Python's email package: the form pasted, an HTML copy beside
    {"PythonAlternative", "python_alternative.eml",
     "from cy@example.org \"Cy Berg\"\n"
     "subject \"Form\"\n"
     "id python-0002@example.org\n"
     "date 1798878600\n"
     "part text/plain \"\" fwd=0: Quaverholmsby.]I[.Voting.Form...........\n"
     "part text/html \"\" fwd=0: <html><body><pre>Quaverholmsby.]I[.Votin\n",
     0, "30001.FRM", true, "\n"},
    // mutt in batch mode through formail into an mbox
    {"Mutt", "mutt.mbox",
     "from ana@example.org \"Ana Lind\"\n"
     "subject \"My form\"\n"
     "id azk1_nfLK6E6_lBN@example.org\n"
     "date 1798911486\n"
     "part text/plain \"\" fwd=0: Here is my form.\n"
     "part application/vnd.ufdl \"10001.FRM\" attachment fwd=0: 5881 bytes, SHA-256 "
     "0304cec282766b97\n"
     "from ana@example.org \"Ana Lind\"\n"
     "subject \"Bewertung – zweite Fassung\"\n"
     "id azk1_uEWG21weLrR@example.org\n"
     "date 1798911486\n"
     "part text/plain \"\" fwd=0: Quaverholmsby.]I[.Voting.Form...........\n",
     -1, "", true, ""},
};

INSTANTIATE_TEST_SUITE_P(Mail, Fixtures, ::testing::ValuesIn(FIXTURE_CASES), qh3::test::CaseName{});

// Format=flowed with DelSp: the form comes back line for line, only the spaces
// that ended its lines gone (a sender trims them before it flows the text).
TEST(Flowed, AppleMailsFormComesBackLineForLine) {
    const auto read = read_all(FIXTURES + "/apple_flowed_delsp.eml");
    ASSERT_EQ(read.mails.size(), 1U);
    std::string expected;
    std::istringstream lines(form_text("10001.FRM"));
    for (std::string line; std::getline(lines, line);) {
        expected += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    EXPECT_EQ(read.mails[0].parts.at(0).content, expected);
}

// Gmail's HTML alone, the form's lines as <div>s with its spaces kept as &nbsp;:
// its text is the form, but for the spaces that ended lines, and the quote after
// "> ".
TEST(Html, GmailsHtmlOnlyMailGivesTheFormAsText) {
    const auto read = read_all(FIXTURES + "/gmail_html_only.eml");
    ASSERT_EQ(read.mails.size(), 1U);
    std::string expected;
    std::istringstream lines(form_text("10001.FRM"));
    for (std::string line; std::getline(lines, line);) {
        expected += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    EXPECT_EQ(text_of_html(read.mails[0].parts.at(0).content), expected + "> quoted\n> line\n");
}

// The same four mails as .eml files, as an mbox formail joined and as a Maildir
// formail split from it: the same records, digests and all, in the same order.
TEST(Sources, SameMailsGiveSameRecordsFromEveryKindOfSource) {
    const auto eml = read_all(FIXTURES + "/same/eml");
    ASSERT_TRUE(eml.ok) << eml.err;
    ASSERT_EQ(eml.mails.size(), 4U);
    for (const char* other : {"same/maildir", "same/joined.mbox"}) {
        const auto read = read_all(FIXTURES + "/" + other);
        ASSERT_TRUE(read.ok) << read.err;
        ASSERT_EQ(read.mails.size(), eml.mails.size()) << other;
        for (std::size_t i = 0; i < read.mails.size(); ++i) {
            const Message& a = eml.mails[i];
            const Message& b = read.mails[i];
            EXPECT_EQ(summary(b), summary(a)) << other << " mail " << i + 1;
            EXPECT_EQ(b.digest, a.digest) << other << " mail " << i + 1;
            EXPECT_EQ(b.number, i + 1) << other;
            ASSERT_EQ(b.parts.size(), a.parts.size());
            for (std::size_t p = 0; p < a.parts.size(); ++p) {
                EXPECT_EQ(b.parts[p].content, a.parts[p].content) << other << " mail " << i + 1;
            }
        }
    }
    const auto maildir = read_all(FIXTURES + "/same/maildir");
    EXPECT_EQ(maildir.mails[0].file, "new/1798876800.M0P1.example.org");
    EXPECT_EQ(maildir.mails[3].file, "cur/1798876803.M3P1.example.org:2,S");
    EXPECT_EQ(eml.mails[3].file, "4.eml");
    EXPECT_EQ(eml.mails[0].digest, sha256_hex(file_bytes(FIXTURES + "/same/eml/1.eml")));
}

// A Maildir is only read: no file renamed, touched or given a flag.
TEST(Sources, MaildirIsLeftAsItWas) {
    const fs::path dir = fs::path(testing::TempDir()) / "mail_maildir_untouched";
    fs::remove_all(dir);
    fs::copy(FIXTURES + "/same/maildir", dir, fs::copy_options::recursive);
    auto listing = [&] {
        std::string out;
        std::vector<std::string> names;
        std::transform(fs::recursive_directory_iterator(dir), fs::recursive_directory_iterator(),
                       std::back_inserter(names), [&](const fs::directory_entry& e) {
                           return fs::relative(e.path(), dir).string() + " " +
                                  std::to_string(e.last_write_time().time_since_epoch().count()) +
                                  " " + std::to_string(static_cast<int>(e.status().permissions()));
                       });
        std::sort(names.begin(), names.end());
        for (const auto& n : names) {
            out += n + "\n";
        }
        return out;
    };
    const std::string before = listing();
    const auto read = read_all(dir.string());
    EXPECT_EQ(read.mails.size(), 4U);
    EXPECT_EQ(listing(), before);
    fs::remove_all(dir);
}

struct SourceFault {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string source; // under the fixtures' folder
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string err; // after the source's path and ": "
};

class SourceFaults : public ::testing::TestWithParam<SourceFault> {};

TEST_P(SourceFaults, SayWhatAndWhere) {
    const auto& c = GetParam();
    const auto read = read_all(FIXTURES + "/" + c.source);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.err, FIXTURES + "/" + c.source + ": " + c.err + "\n");
    EXPECT_TRUE(read.mails.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Mail, SourceFaults,
    ::testing::Values(
        SourceFault{"Missing", "no-such-mailbox", "cannot be read: No such file or directory"},
        SourceFault{"FolderWithoutMail", "same/maildir/tmp",
                    "is neither a Maildir (no cur/ or new/) nor a folder of .eml files"}),
    qh3::test::CaseName{});

// A FIFO and a device are refused at once: reading one would wait for a writer.
TEST(Sources, FifoAndDeviceAreRefusedWithoutWaiting) {
    const fs::path fifo = fs::path(testing::TempDir()) / "mail_fifo.mbox";
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& source : {fifo.string(), std::string("/dev/null")}) {
        const auto read = read_all(source);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.err, source + ": is neither a mailbox file nor a folder\n");
    }
    fs::remove(fifo);
}

// A mail saved with an mbox's "From " line before it reads as the mail alone.
TEST(Sources, EmlWithAnMboxFromLine) {
    const fs::path dir = fs::path(testing::TempDir()) / "mail_from_line";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string mail = file_bytes(FIXTURES + "/gmail_mixed.eml");
    std::ofstream(dir / "a.eml", std::ios::binary) << "From - Sat Jan  2 10:00:00 2027\n" << mail;
    const auto read = read_all(dir.string());
    const auto plain = read_all(FIXTURES + "/gmail_mixed.eml");
    ASSERT_EQ(read.mails.size(), 1U);
    EXPECT_EQ(summary(read.mails[0]), summary(plain.mails.at(0)));
    EXPECT_EQ(read.mails[0].digest, plain.mails[0].digest);
    fs::remove_all(dir);
}

// The bytes of an mbox, written out, as read.
test::Read read_mbox(const std::string& name, const std::string& bytes) {
    const fs::path path = fs::path(testing::TempDir()) / ("mail_" + name + ".mbox");
    std::ofstream(path, std::ios::binary) << bytes;
    auto read = read_all(path.string());
    fs::remove(path);
    return read;
}

struct MboxCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string mbox;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::vector<std::string> bodies; // each mail's first part
};

class MboxQuoting : public ::testing::TestWithParam<MboxCase> {};

TEST_P(MboxQuoting, SplitsAndUnquotesAsWritten) {
    const auto& c = GetParam();
    const auto read = read_mbox(c.name, c.mbox);
    ASSERT_TRUE(read.ok) << read.err;
    std::vector<std::string> bodies;
    std::transform(
        read.mails.begin(), read.mails.end(), std::back_inserter(bodies),
        [](const Message& m) { return m.parts.empty() ? "(no part)" : m.parts[0].content; });
    EXPECT_EQ(bodies, c.bodies);
}

const std::string HEAD_A = "From ana@example.org Sat Jan  2 10:00:00 2027\nFrom: ana@example.org\n"
                           "Subject: a\n\n";
const std::string HEAD_B = "From bo@example.org Sat Jan  2 11:00:00 2027\nFrom: bo@example.org\n"
                           "Subject: b\n\n";

INSTANTIATE_TEST_SUITE_P(
    Mail, MboxQuoting,
    ::testing::Values(
        MboxCase{"Mboxo",
                 HEAD_A + "one\n>From here on\n\n" + HEAD_B + "two\n",
                 {"one\nFrom here on\n", "two\n"}},
        MboxCase{"Mboxrd",
                 HEAD_A + ">>From here on\n>>>From there\n\n" + HEAD_B + "two\n",
                 {">From here on\n>>From there\n", "two\n"}},
        MboxCase{"QuoteMidLineStays",
                 HEAD_A + "one >From here\n> From there\n",
                 {"one >From here\n> From there\n"}},
        // An unquoted "From " line that follows no blank line parts nothing.
        MboxCase{"UnquotedFromInsideBody",
                 HEAD_A + "one\nFrom here on\n\n" + HEAD_B + "two\n",
                 {"one\nFrom here on\n", "two\n"}},
        MboxCase{"BlankLinesKeptButTheSeparators",
                 HEAD_A + "one\n\n\n\n" + HEAD_B + "two\n\n",
                 {"one\n\n\n", "two\n"}},
        MboxCase{"CrLf",
                 "From ana@example.org Sat Jan  2 10:00:00 2027\r\nFrom: ana@example.org\r\n\r\n"
                 "one\r\n>From here\r\n\r\nFrom bo@example.org Sat Jan  2 11:00:00 2027\r\n"
                 "From: bo@example.org\r\n\r\ntwo\r\n",
                 {"one\nFrom here\n", "two\n"}},
        MboxCase{"Empty", "", {}}),
    qh3::test::CaseName{});

// The mutt fixture cut at three places: the mails before the cut whole, the one
// cut given as far as it goes, with notes.
struct CutCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::size_t keep; // bytes of the mbox kept
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string last; // the cut mail's summary
};

class TruncatedMbox : public ::testing::TestWithParam<CutCase> {};

TEST_P(TruncatedMbox, GivesWhatIsThereWithNotes) {
    const auto& c = GetParam();
    const std::string whole = file_bytes(FIXTURES + "/mutt.mbox");
    const auto full = read_all(FIXTURES + "/mutt.mbox");
    ASSERT_EQ(full.mails.size(), 2U);
    const auto read = read_mbox(c.name, whole.substr(0, whole.find("\nFrom ana") + c.keep));
    ASSERT_TRUE(read.ok) << read.err;
    ASSERT_EQ(read.mails.size(), 2U);
    EXPECT_EQ(summary(read.mails[0]), summary(full.mails[0]));
    EXPECT_EQ(read.mails[0].parts.at(1).content, form_text("10001.FRM"));
    EXPECT_EQ(summary(read.mails[1]), c.last);
}

const std::vector<CutCase> CUT_CASES{
    CutCase{"InTheDateHeader", 70,
            "from  \"\"\n"
            "subject \"\"\n"
            "id \n"
            "date none\n"
            "note it holds no mail that can be read\n"
            "note the mailbox ends inside this mail's headers: the header cut short is left out\n"},
    CutCase{"InTheMessageIdHeader", 203,
            "from ana@example.org \"Ana Lind\"\n"
            "subject \"Bewertung – zweite Fassung\"\n"
            "id \n"
            "date 1798911486\n"
            "part text/plain \"\" fwd=0: \n"
            "note it is cut short\n"
            "note the mailbox ends inside this mail's headers: the header cut short is left out\n"},
    CutCase{"InTheBody", 400,
            "from ana@example.org \"Ana Lind\"\n"
            "subject \"Bewertung – zweite Fassung\"\n"
            "id azk1_uEWG21weLrR@example.org\n"
            "date 1798911486\n"
            "part text/plain \"\" fwd=0: Quaverholmsby.]I[.Voting.Form...........\n"
            "note the mailbox ends inside this mail's last line: it is cut short\n"},
};

INSTANTIATE_TEST_SUITE_P(Mail, TruncatedMbox, ::testing::ValuesIn(CUT_CASES),
                         qh3::test::CaseName{});

TEST(TruncatedMbox, MultipartCutInItsAttachment) {
    const std::string whole = file_bytes(FIXTURES + "/mutt.mbox");
    const auto read =
        read_mbox("cut_attachment", whole.substr(0, whole.find("Quaverholmsby") + 200));
    ASSERT_EQ(read.mails.size(), 1U);
    const Message& m = read.mails[0];
    ASSERT_EQ(m.parts.size(), 2U);
    EXPECT_EQ(m.parts[1].content, form_text("10001.FRM").substr(0, m.parts[1].content.size()));
    EXPECT_GT(m.parts[1].content.size(), 100U);
    ASSERT_EQ(m.notes.size(), 2U) << summary(m);
    EXPECT_EQ(m.notes[0].substr(0, 14), "its boundary \"");
    EXPECT_EQ(m.notes[1], "the mailbox ends inside this mail's last line: it is cut short");
}

const std::string MAIL_HEAD = "From: ana@example.org\nSubject: s\nMIME-Version: 1.0\n";

// The same mail as an MDA, formail's split and a Windows program save it: one
// digest, that of its bytes with LF line ends.
TEST(Digest, LineEndsAndTrailingBlankLinesAreTheMailboxs) {
    const std::string mail = MAIL_HEAD + "\nbody\n";
    const std::string digest = read_message(mail).digest;
    EXPECT_EQ(digest, sha256_hex(mail));
    EXPECT_EQ(read_message(mail + "\n\n").digest, digest);
    std::string crlf;
    for (const char c : mail) {
        crlf += c == '\n' ? "\r\n" : std::string(1, c);
    }
    EXPECT_EQ(read_message(crlf).digest, digest);
    EXPECT_EQ(read_message(mail.substr(0, mail.size() - 1)).digest, digest);
    EXPECT_NE(read_message(MAIL_HEAD + "\nbody.\n").digest, digest);
}

TEST(Boundary, ThatNeverClosesGivesItsPartsAndANote) {
    const Message m = read_message(MAIL_HEAD + "Content-Type: multipart/mixed; boundary=\"b\"\n\n"
                                               "--b\nContent-Type: text/plain\n\nfirst\n--b\n"
                                               "Content-Type: text/plain\n\nsecond\n");
    EXPECT_EQ(summary(m), "from ana@example.org \"\"\nsubject \"s\"\nid \ndate none\n"
                          "part text/plain \"\" fwd=0: first\n"
                          "part text/plain \"\" fwd=0: second\n"
                          "note its boundary \"b\" never closes: the mail may be cut short\n");
    const Message closed =
        read_message(MAIL_HEAD + "Content-Type: multipart/mixed; boundary=\"b\"\n\n"
                                 "--b\nContent-Type: text/plain\n\nfirst\n--b--\n");
    EXPECT_TRUE(closed.notes.empty()) << summary(closed);
}

// 100 multiparts, each inside the one before, each with a text: the texts of the
// first 32 levels, a note, and the stack whole.
TEST(Nesting, HundredLevelsStopAtThirtyTwoWithANote) {
    std::string mail = MAIL_HEAD + "Content-Type: multipart/mixed; boundary=\"b0\"\n\n";
    for (int level = 0; level < 100; ++level) {
        append_format(mail,
                      "--b%d\nContent-Type: text/plain\n\nlevel %d\n--b%d\n"
                      "Content-Type: multipart/mixed; boundary=\"b%d\"\n\n",
                      level, level, level, level + 1);
    }
    for (int level = 100; level >= 0; --level) {
        append_format(mail, "--b%d--\n", level);
    }
    const Message m = read_message(mail);
    ASSERT_EQ(m.parts.size(), 32U);
    // The line end before a boundary is the boundary's.
    EXPECT_EQ(m.parts.front().content, "level 0");
    EXPECT_EQ(m.parts.back().content, "level 31");
    EXPECT_EQ(m.notes, std::vector<std::string>{"its parts nest deeper than 32 levels: those below "
                                                "are left out"});
}

// 50 MB of random bytes, base64 in 76-column lines: back byte for byte.
TEST(Size, FiftyMegabyteAttachment) {
    constexpr std::size_t SIZE = 50U * 1024 * 1024;
    std::string bytes(SIZE, '\0');
    std::mt19937_64 random(7);
    for (std::size_t i = 0; i < SIZE; i += 8) {
        const auto r = random();
        std::memcpy(bytes.data() + i, &r, 8);
    }
    static constexpr std::string_view ALPHABET =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string mail = MAIL_HEAD + "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\n"
                                   "Content-Type: application/octet-stream; name=\"big.bin\"\n"
                                   "Content-Transfer-Encoding: base64\n\n";
    mail.reserve(mail.size() + SIZE / 3 * 4 + SIZE / 57 + 100);
    for (std::size_t i = 0; i < SIZE; i += 3) {
        const std::size_t n = std::min<std::size_t>(3, SIZE - i);
        unsigned v = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            v = (v << 8U) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0U);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            mail += k <= n ? ALPHABET[(v >> (18 - 6 * k)) & 0x3FU] : '=';
        }
        if ((i / 3 + 1) % 19 == 0) {
            mail += '\n';
        }
    }
    mail += "\n--b--\n";
    const Message m = read_message(mail);
    ASSERT_EQ(m.parts.size(), 1U);
    EXPECT_EQ(m.parts[0].file_name, "big.bin");
    EXPECT_EQ(m.parts[0].content.size(), SIZE);
    EXPECT_TRUE(m.parts[0].content == bytes);
    EXPECT_TRUE(m.notes.empty());
}

// The Subject, sender's name and file name of Debian's GMime 3.2.13 bug, each two
// encoded words of one text: read whole.
TEST(SplitWords, SubjectNameAndFileNameReadWhole) {
    const auto read = read_all(FIXTURES + "/split_words.eml");
    ASSERT_EQ(read.mails.size(), 1U);
    const Message& m = read.mails[0];
    EXPECT_EQ(m.subject, "Hello world");
    EXPECT_EQ(m.from_name, "Hello world");
    ASSERT_EQ(m.parts.size(), 2U);
    EXPECT_EQ(m.parts[1].file_name, "10001.FRM");
}

TEST(Encrypted, SMimeEnvelopeIsANote) {
    const Message m = read_message(MAIL_HEAD + "Content-Type: application/pkcs7-mime; "
                                               "smime-type=enveloped-data; name=smime.p7m\n"
                                               "Content-Transfer-Encoding: base64\n\nMIAGCSqG\n");
    EXPECT_TRUE(m.parts.empty());
    EXPECT_EQ(m.notes, std::vector<std::string>{"it is encrypted with S/MIME "
                                                "(application/pkcs7-mime): its content cannot be "
                                                "read"});
}

struct CharsetCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string charset;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string encoded; // the part's bytes, quoted-printable
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string text;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::size_t notes;
};

class Charsets : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(Charsets, TextPartsBecomeUtf8) {
    const auto& c = GetParam();
    const Message m = read_message(MAIL_HEAD + "Content-Type: text/plain; charset=" + c.charset +
                                   "\nContent-Transfer-Encoding: quoted-printable\n\n" + c.encoded);
    ASSERT_EQ(m.parts.size(), 1U);
    EXPECT_EQ(m.parts[0].content, c.text);
    EXPECT_EQ(m.notes.size(), c.notes) << summary(m);
    if (c.notes > 0) {
        EXPECT_EQ(m.notes[0],
                  "a text in the unknown charset \"" + c.charset + "\" is read as UTF-8");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mail, Charsets,
    ::testing::Values(CharsetCase{"Windows1252", "windows-1252", "caf=E9 =80 =96=\n ok\r\n",
                                  "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93 ok\n", 0},
                      CharsetCase{"Latin1", "\"ISO-8859-1\"", "=C5sa\n", "\xC3\x85sa\n", 0},
                      CharsetCase{"Utf8", "utf-8", "=C3=85sa\n", "\xC3\x85sa\n", 0},
                      CharsetCase{"Utf8Invalid", "utf-8", "a=FFb\n",
                                  "a\xEF\xBF\xBD"
                                  "b\n",
                                  0},
                      CharsetCase{"Unknown", "x-no-such", "a=C3=85b\n",
                                  "a\xC3\x85"
                                  "b\n",
                                  1},
                      CharsetCase{"CrAlone", "us-ascii", "a\rb\r\n", "a\nb\n", 0}),
    qh3::test::CaseName{});

} // namespace
} // namespace qh3::mail
