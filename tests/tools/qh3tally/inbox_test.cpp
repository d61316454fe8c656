// The forms of a mailbox, found in mail records made here as the mail reader gives
// them: each way a mail program sends a form, each kind of bad mail, which of a
// judge's forms counts, and the folder written, byte for byte.
#include "tests/support/cases.h"
#include "tests/support/files.h"
#include "tests/support/form_edits.h"

#include "common/sha256.h"
#include "contest/records.h"
#include "tools/qh3tally/inbox.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL
using tally::decide_inbox;
using tally::Fate;
using tally::InboxRun;
using tally::KeepPolicy;

namespace fs = std::filesystem;

// Must stay above POLICIES, which fills in forms while the program's static objects are being
// initialized. Within one source file that runs in order of definition, so a later place would
// have blank() join names to a path not yet built.
const fs::path BLANK_FORMS = QH3_TALLY_FORMS;

std::string blank(const std::string& name) {
    return read_text(BLANK_FORMS / name);
}

// The contest these mails are judged against. It knows judges 11111, 22222 and 33333: with forms
// from the first two, the tests expect 33333 alone to be missing, and 77777 serves as a stranger.
ContestImage contest() {
    const std::vector<std::uint8_t> bytes = read_bytes(BLANK_FORMS / "QH3VOTER.DAT");
    return decode_image(bytes).image;
}

// The judges' forms as the judge program wrote them (CR LF), filled in.
std::string form_of(const std::string& id, const std::string& score = "8") {
    // Five scores in three groups: a score of 7 gives " 7 7 | 7 | 7 7 ". The test of the rewrapped
    // form searches for "| 8 8", so the spacing here matters to it.
    const std::string cells =
        " " + score + " " + score + " | " + score + " | " + score + " " + score + " ";
    std::string form = blank(id + ".FRM");
    // Both songs get the same cells, so one digit is enough to tell two forms of a judge apart in
    // the folder written.
    for (const std::string_view song : {"ALPHA.MOD", "BETA.S3M"}) {
        form = fill_row(form, std::string(song), cells);
    }
    return form;
}

// With LF line ends, as a mail program gives a text part.
std::string lf(const std::string& form) {
    // Splits and joins again, so only the line ends change. Tests that send this text still expect
    // the CR LF form back, which shows that the line ends are restored.
    return form_text(form_lines(form), "\n");
}

std::string quoted(const std::string& text, const std::string& mark) {
    std::string out;
    for (const std::string& line : form_lines(text)) {
        // An empty line gets the mark without its trailing blanks, as reply quoting does: "> > "
        // becomes "> >". A reader that looks for the full mark, blank included, would stumble on
        // the form's empty lines.
        out += line.empty() ? mark.substr(0, mark.find_last_not_of(' ') + 1) : mark + line;
        out += '\n';
    }
    return out;
}

mail::Part attachment(const std::string& name, const std::string& type,
                      const std::string& content) {
    mail::Part part;
    part.content_type = type;
    part.file_name = name;
    part.attachment = true;
    part.content = content;
    return part;
}

// An inline part: it has no file name, and the attachment flag is left as the record sets it. A
// nonzero forwarded marks text that came inside a forwarded message.
mail::Part text(const std::string& content, std::size_t forwarded = 0) {
    mail::Part part;
    part.content_type = "text/plain";
    part.content = content;
    part.forwarded = forwarded;
    return part;
}

mail::Message mail_of(std::size_t number, const std::string& id, std::optional<std::int64_t> date,
                      std::vector<mail::Part> parts, const std::string& source = "inbox.mbox") {
    mail::Message mail;
    mail.source = source;
    mail.number = number;
    mail.message_id = id;
    mail.from = "judge@example.org";
    mail.subject = "My form";
    mail.date = date;
    mail.parts = std::move(parts);
    // The digest covers the Message-ID and each part's type, name and content, but not source,
    // number, date or subject. A copy placed in another mailbox thus keeps its digest, and a test
    // that wants a differing one must set it afterwards.
    std::string all = id;
    // Reads mail.parts, since the parameter was moved from just above and can no longer be relied
    // on.
    for (const mail::Part& part : mail.parts) {
        all += part.content_type + part.file_name + part.content;
    }
    mail.digest = sha256_hex(all);
    return mail;
}

// Every file under the folder, by its path inside it.
std::map<std::string, std::string> folder_of(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            // generic_string puts forward slashes in the key on any platform, so that it matches
            // expected names such as "superseded/11111.FRM.1".
            files[fs::relative(entry.path(), folder).generic_string()] = read_text(entry.path());
        }
    }
    return files;
}

// Writes the run into a fresh folder and reads it back. The subfolder "forms" does not exist
// beforehand, and the directory iterator throws on a missing one, so write_inbox has to create it
// even when no form is to be written.
std::map<std::string, std::string> written(const InboxRun& run) {
    const ScratchDir dir;
    std::ostringstream err;
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and so
    // cannot stand in a function that returns a map.
    EXPECT_TRUE(tally::write_inbox(run, (dir.path() / "forms").string(), err)) << err.str();
    return folder_of(dir.path() / "forms");
}

struct ZipEntry {
    std::string name;
    std::string bytes;
    std::uint32_t crc_off_by = 0; // a damaged checksum
};

// Appends the low `size` bytes of value, lowest first, as zip stores its numbers: 0x04034b50 in 4
// bytes becomes 50 4b 03 04, which begins with "PK". The size must be at most 4, since a shift by
// 32 bits or more is undefined for this type.
void put_number(std::string& out, std::uint32_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        out += static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

// A zip archive of stored entries, as a zip program writes one.
std::string zip_of(const std::vector<ZipEntry>& entries) {
    std::string zip;
    // The central directory is gathered beside the archive in the same pass, because it has to
    // follow the last entry but repeats each one's checksum, sizes and offset.
    std::string directory;
    for (const ZipEntry& entry : entries) {
        // The true CRC-32 of the content plus the entry's crc_off_by. The sum wraps as unsigned,
        // so any nonzero value gives a wrong checksum in both headers while the content stays
        // whole.
        const auto crc =
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()),
                                             static_cast<uInt>(entry.bytes.size()))) +
            entry.crc_off_by;
        const auto size = static_cast<std::uint32_t>(entry.bytes.size());
        // Taken before anything of this entry is appended, as the directory must point at the
        // start of its local header. That header is 30 bytes, so after a first entry named
        // 11111.FRM the second starts at 30 + 9 + the form's size.
        const auto offset = static_cast<std::uint32_t>(zip.size());
        put_number(zip, 0x04034b50, 4);
        put_number(zip, 20, 2); // version
        put_number(zip, 0, 2);  // flags
        put_number(zip, 0, 2);  // stored
        put_number(zip, 0, 4);  // time and date
        put_number(zip, crc, 4);
        // Compressed size, then uncompressed size: equal, because the entries are stored.
        put_number(zip, size, 4);
        put_number(zip, size, 4);
        put_number(zip, static_cast<std::uint32_t>(entry.name.size()), 2);
        // No extra field, so the name is followed at once by the content.
        put_number(zip, 0, 2);
        zip += entry.name + entry.bytes;
        put_number(directory, 0x02014b50, 4);
        // The version that made the entry, then the version needed to read it. This pair is where
        // the directory record departs from the local header; flags, method and time follow in the
        // same order.
        put_number(directory, 20, 2);
        put_number(directory, 20, 2);
        put_number(directory, 0, 2);
        put_number(directory, 0, 2);
        put_number(directory, 0, 4);
        put_number(directory, crc, 4);
        put_number(directory, size, 4);
        put_number(directory, size, 4);
        put_number(directory, static_cast<std::uint32_t>(entry.name.size()), 2);
        put_number(directory, 0, 2); // extra
        put_number(directory, 0, 2); // comment
        put_number(directory, 0, 2); // disk
        put_number(directory, 0, 2); // internal attributes
        put_number(directory, 0, 4); // external attributes
        put_number(directory, offset, 4);
        directory += entry.name;
    }
    // The directory's offset, which the end record gives below; it must be taken before the
    // directory is appended.
    const auto at = static_cast<std::uint32_t>(zip.size());
    zip += directory;
    put_number(zip, 0x06054b50, 4);
    // Two 2-byte fields in one: the number of this disk and of the disk where the directory
    // starts.
    put_number(zip, 0, 4);
    // Entries on this disk, then entries in all: the same for an archive of one piece.
    put_number(zip, static_cast<std::uint32_t>(entries.size()), 2);
    put_number(zip, static_cast<std::uint32_t>(entries.size()), 2);
    put_number(zip, static_cast<std::uint32_t>(directory.size()), 4);
    put_number(zip, at, 4);
    // No archive comment, so the end record is exactly the last 22 bytes of the archive.
    // AZipCutShort depends on this.
    put_number(zip, 0, 2);
    return zip;
}

constexpr std::int64_t MARCH_1 = 1803924000; // 2027-03-01T18:00:00Z

// An HTML part's text, as far as these mails need: <pre> and its end dropped.
std::string pre_text(std::string_view html) {
    std::string out(html);
    for (const std::string_view tag : {"<html><body><pre>", "</pre></body></html>"}) {
        // Takes out the first occurrence of each tag and leaves text without them as it is, so the
        // half form of HtmlWithPartOfAForm passes through unchanged.
        if (const std::size_t at = out.find(tag); at != std::string::npos) {
            out.erase(at, tag.size());
        }
    }
    return out;
}

struct ArrivalCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // A function and not a ready vector, so the forms are read and filled in when the test runs,
    // not during static initialization. A lambda here can capture nothing, or it would not convert
    // to this pointer.
    std::vector<mail::Part> (*parts)();
    // Gives both the judge the run must name and the file expected in the folder.
    std::string judge;
};

// Each row must end as exactly one counted form in a clean run, whatever text stands around the
// form.
const std::vector<ArrivalCase> ARRIVALS{
    {"AttachedAsOctetStream",
     [] {
         return std::vector{attachment("11111.FRM", "application/octet-stream", form_of("11111"))};
     },
     "11111"},
    {"AttachedInLowerCase",
     [] {
         return std::vector{text("Here it is.\n"),
                            attachment("11111.frm", "application/octet-stream", form_of("11111"))};
     },
     "11111"},
    {"AttachedAsText",
     [] { return std::vector{attachment("11111.FRM", "text/plain", lf(form_of("11111")))}; },
     "11111"},
    {"AttachedAndInTheText",
     [] {
         // The same form twice in one mail, once with LF and once with CR LF line ends, has to
         // come out as one form, not as a form and an older one.
         return std::vector{text(lf(form_of("11111"))),
                            attachment("11111.FRM", "application/octet-stream", form_of("11111"))};
     },
     "11111"},
    {"PastedIntoTheBody",
     [] {
         return std::vector{
             text("Hello,\n\nmy form:\n\n" + lf(form_of("11111")) + "\n\n-- \nA judge\n")};
     },
     "11111"},
    {"QuotedInAReply",
     [] {
         // The marks must come off and the CR LF come back before the folder can match, and the
         // reply's own words before and after the quoted form must not get into the file.
         return std::vector{text("Got it, thanks.\n\nOn Monday a judge wrote:\n" +
                                 quoted(form_of("11111"), "> ") + "\nThe coordinator\n")};
     },
     "11111"},
    {"QuotedTwice",
     [] { return std::vector{text("See below.\n\n" + quoted(form_of("11111"), "> > "))}; },
     "11111"},
    {"ForwardedInline",
     [] {
         return std::vector{text("---------- Forwarded message ---------\nFrom: A judge "
                                 "<judge@example.org>\nSubject: form\n\n" +
                                 lf(form_of("11111")) + "\n")};
     },
     "11111"},
    {"ForwardedAsAMessage",
     [] {
         return std::vector{text("Forwarding my form.\n"), text(lf(form_of("11111")), 1)};
     },
     "11111"},
    {"NamedByACopysName",
     [] {
         // With the Judge ID line gone, only the file name says whose form it is, and " (2)" has
         // to be passed over to find 33333. The row below carries the opposite case: a useless
         // file name and an ID in the form.
         return std::vector{attachment("33333 (2).FRM", "application/octet-stream",
                                       without_line(form_of("33333"), " Judge ID"))};
     },
     "33333"},
    // What Debian's GMime makes of =?UTF-8?B?SGVsbG8=?= =?UTF-8?B?IHdvcmxk?=.
    {"GarbledFileNameAndSubject",
     [] { return std::vector{attachment("Hello", "text/plain", lf(form_of("22222")))}; }, "22222"},
    {"HtmlOnly",
     [] {
         // Reaches the form through pre_text, which the test hands to decide_inbox as its HTML
         // converter. The attachment has no name, so the judge comes from the form's text.
         return std::vector{attachment(
             "", "text/html", "<html><body><pre>" + lf(form_of("11111")) + "</pre></body></html>")};
     },
     "11111"},
};

class ArrivalTest : public ::testing::TestWithParam<ArrivalCase> {};

// However the form came, the folder gets the judge's file as the judge program
// wrote it.
TEST_P(ArrivalTest, GivesTheFormAsWritten) {
    const ArrivalCase& c = GetParam();
    const ContestImage data = contest();
    std::vector<mail::Message> mails;
    mails.push_back(mail_of(1, "a@example.org", MARCH_1, c.parts()));
    mails.back().subject = "Hello"; // the garbled Subject names nobody
    const InboxRun run =
        decide_inbox(std::move(mails), data, KeepPolicy::latest, std::nullopt, pre_text);
    // Stops the test here if the count is wrong, since the lines below index the first form.
    ASSERT_EQ(run.forms.size(), 1u);
    EXPECT_EQ(run.forms[0].judge, c.judge);
    EXPECT_EQ(run.forms[0].fate, Fate::counted);
    // Form 33333 is expected without its Judge ID line: the judge found from the file name is not
    // written into the form. The map is compared whole, so an additional file in the folder fails
    // the test too.
    const std::map<std::string, std::string> expected{
        {c.judge + ".FRM",
         c.judge == "33333" ? without_line(form_of("33333"), " Judge ID") : form_of(c.judge)}};
    EXPECT_EQ(written(run), expected);
    EXPECT_TRUE(tally::inbox_clean(run))
        << tally::inbox_report(run, "forms", tally::Terminal::ascii);
}

INSTANTIATE_TEST_SUITE_P(Inbox, ArrivalTest, ::testing::ValuesIn(ARRIVALS), CaseName());

struct BadCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::vector<mail::Part> (*parts)();
    // Compared with the complete list of notes, so a case can expect one note at most.
    std::string note;                // said of the mail; empty: none
    std::vector<std::string> judges; // of the forms written
    // Independent of the note: a supplemental form or a mail without a form has a note and is
    // still clean, while a form of an unknown judge has no note and is not.
    bool clean;
};

const std::vector<BadCase> BAD_MAILS{
    {"AZip",
     [] {
         // The text file beside the form is passed over without a note, and the run stays clean.
         return std::vector{
             attachment("forms.zip", "application/zip",
                        zip_of({{"11111.FRM", form_of("11111")}, {"notes.txt", "hello"}}))};
     },
     "",
     {"11111"},
     true},
    {"AZipOfADamagedForm",
     [] {
         // The 1 is crc_off_by: the content is a whole form, but its checksum is one too high, so
         // nothing of it may be written.
         return std::vector{attachment("forms.zip", "application/zip",
                                       zip_of({{"11111.FRM", form_of("11111"), 1}}))};
     },
     "forms.zip: a zip archive, not read whole: 11111.FRM is damaged: its checksum does not match; "
     "unpack it and read its .FRM files with 'qh3tally check', or ask the judge to attach the form "
     "itself",
     {},
     false},
    {"AZipOfAFormTooLarge",
     [] {
         std::string form = form_of("11111");
         // 2^20 | 1 is 1048577, one byte more than 1024 KiB, so the case sits just past the limit
         // that the note names. The padding is blanks, which leaves the form's own text in place.
         form.resize(std::size_t{1} << 20 | 1, ' ');
         return std::vector{
             attachment("forms.zip", "application/zip", zip_of({{"11111.FRM", form}}))};
     },
     "forms.zip: a zip archive, not read whole: 11111.FRM is larger than 1024 KiB; unpack it and "
     "read its .FRM files with 'qh3tally check', or ask the judge to attach the form itself",
     {},
     false},
    {"AZipCutShort",
     [] {
         const std::string zip = zip_of({{"11111.FRM", form_of("11111")}});
         // Cutting 10 bytes leaves 12 of the 22-byte end record: its signature is still there, but
         // not the directory's size and offset in full. The part has no file name, so the note
         // starts with "a zip archive" in its place.
         return std::vector{attachment("", "application/zip", zip.substr(0, zip.size() - 10))};
     },
     "a zip archive: a zip archive, not read whole: no zip archive's directory in it (cut short?); "
     "unpack it and read its .FRM files with 'qh3tally check', or ask the judge to attach the form "
     "itself",
     {},
     false},
    {"Winmail",
     [] { return std::vector{attachment("winmail.dat", "application/ms-tnef", "x\x9f>")}; },
     "winmail.dat: Outlook's own format (TNEF), not read; ask the judge to send the form as "
     "plain text",
     {},
     false},
    {"Encrypted",
     [] { return std::vector{attachment("", "application/pgp-encrypted", "Version: 1\n")}; },
     "an encrypted mail, not read; ask the judge to send the form unencrypted",
     {},
     false},
    {"TwoJudgesInOneMail",
     [] {
         // One form attached and one in the text, of different judges: both are written, and
         // neither supersedes the other.
         return std::vector{attachment("11111.FRM", "application/octet-stream", form_of("11111")),
                            text(lf(form_of("22222")))};
     },
     "",
     {"11111", "22222"},
     true},
    {"AnotherContestsJudge",
     [] {
         // File name and Judge ID agree on 77777, so the form is refused because the contest has
         // no such judge, not because the two contradict each other.
         return std::vector{
             attachment("77777.FRM", "application/octet-stream",
                        with_line(form_of("11111"), " Judge ID", " Judge ID : 77777"))};
     },
     "",
     {},
     false},
    {"NoJudgeAtAll",
     [] { return std::vector{text(lf(without_line(form_of("11111"), " Judge ID")))}; },
     "",
     {},
     false},
    {"TheSupplementalFormAlone",
     [] { return std::vector{text(lf(blank("SUPMENT.FRM")))}; },
     "text: a supplemental form, not read: its rows count once pasted into the voting form's "
     "rating table",
     {},
     true},
    {"HtmlWithPartOfAForm",
     [] {
         // Half the form's length, sent as HTML without the tags that pre_text drops, so the
         // converter returns just this piece.
         const std::string form = lf(form_of("11111"));
         return std::vector{attachment("", "text/html", form.substr(0, form.size() / 2))};
     },
     "text: an HTML mail whose text holds only part of a form, not read; ask the judge to "
     "attach the form as a file",
     {},
     false},
    {"AnAttachmentLargerThanAnyForm",
     [] {
         std::string form = form_of("11111");
         form.resize(std::size_t{1} << 20 | 1, ' ');
         return std::vector{attachment("11111.FRM", "application/octet-stream", form)};
     },
     "11111.FRM: larger than 1024 KiB, which no form is; not read",
     {},
     false},
    {"NoForm",
     [] { return std::vector{text("I will send it tomorrow.\n")}; },
     "no form found in this mail",
     {},
     true},
};

class BadMailTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadMailTest, SaysWhatItIsAndWritesOnlyWhatIsAForm) {
    const BadCase& c = GetParam();
    const ContestImage data = contest();
    std::vector<mail::Message> mails;
    mails.push_back(mail_of(1, "a@example.org", MARCH_1, c.parts()));
    const InboxRun run =
        decide_inbox(std::move(mails), data, KeepPolicy::latest, std::nullopt, pre_text);
    std::vector<std::string> notes;
    std::ranges::transform(run.notes, std::back_inserter(notes), &tally::InboxNote::what);
    // An empty note means no notes at all, not a list holding one empty string.
    EXPECT_EQ(notes, c.note.empty() ? std::vector<std::string>{} : std::vector{c.note});
    std::map<std::string, std::string> expected;
    for (const std::string& judge : c.judges) {
        // The forms in these mails are filled in with the default score, so form_of without a
        // score gives the same bytes.
        expected[judge + ".FRM"] = form_of(judge);
    }
    EXPECT_EQ(written(run), expected);
    EXPECT_EQ(tally::inbox_clean(run), c.clean);
}

INSTANTIATE_TEST_SUITE_P(Inbox, BadMailTest, ::testing::ValuesIn(BAD_MAILS), CaseName());

// Two mails of judge 11111, the earlier scored 7 and the later 8, given in the
// order `later_first` says, and 22222's form.
std::vector<mail::Message> two_of_one_judge(bool later_first, std::int64_t gap = 3600) {
    // In the order built here the mails are early, late, then 22222's; later_first reverses that
    // to 22222's, late, early. Callers index into the result, so a change of order here breaks
    // them.
    std::vector<mail::Message> mails;
    mails.push_back(
        mail_of(1, "early@example.org", MARCH_1 - gap,
                {attachment("11111.FRM", "application/octet-stream", form_of("11111", "7"))},
                later_first ? "b.mbox" : "a.mbox"));
    mails.push_back(
        mail_of(1, "late@example.org", MARCH_1,
                {attachment("11111.FRM", "application/octet-stream", form_of("11111", "8"))},
                later_first ? "a.mbox" : "b.mbox"));
    // A minute before MARCH_1, so this form is on time even when the due time is MARCH_1 - 1.
    mails.push_back(
        mail_of(2, "other@example.org", MARCH_1 - 60, {text(lf(form_of("22222")))}, "a.mbox"));
    if (later_first) {
        std::ranges::reverse(mails);
    }
    return mails;
}

struct PolicyCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    KeepPolicy keep;
    // Unix seconds, the last second that is on time; nullopt sets no limit, so no form can be
    // late.
    std::optional<std::int64_t> due;
    std::map<std::string, std::string> folder;
};

// With a due time of MARCH_1 - 1 the mail of MARCH_1 is one second late, so score 7 counts and 8
// goes to late/, with nothing superseded. With MARCH_1 itself both are on time, so 8 counts and 7
// is superseded.
const std::vector<PolicyCase> POLICIES{
    {"TheLatestCounts",
     KeepPolicy::latest,
     std::nullopt,
     {{"11111.FRM", form_of("11111", "8")},
      {"superseded/11111.FRM.1", form_of("11111", "7")},
      {"22222.FRM", form_of("22222")}}},
    {"TheFirstCounts",
     KeepPolicy::first,
     std::nullopt,
     {{"11111.FRM", form_of("11111", "7")},
      {"superseded/11111.FRM.1", form_of("11111", "8")},
      {"22222.FRM", form_of("22222")}}},
    {"ALateFormIsKeptApart",
     KeepPolicy::latest,
     MARCH_1 - 1,
     {{"11111.FRM", form_of("11111", "7")},
      {"late/11111.FRM", form_of("11111", "8")},
      {"22222.FRM", form_of("22222")}}},
    {"AFormOnTheDueSecondIsOnTime",
     KeepPolicy::latest,
     MARCH_1,
     {{"11111.FRM", form_of("11111", "8")},
      {"superseded/11111.FRM.1", form_of("11111", "7")},
      {"22222.FRM", form_of("22222")}}},
};

class PolicyTest : public ::testing::TestWithParam<PolicyCase> {};

// In either order of the mailboxes, the same folder.
TEST_P(PolicyTest, DecidesAlikeInAnyOrder) {
    const PolicyCase& c = GetParam();
    const ContestImage data = contest();
    for (const bool later_first : {false, true}) {
        // No HTML converter is passed, as these mails hold only attachments and plain text.
        const InboxRun run = decide_inbox(two_of_one_judge(later_first), data, c.keep, c.due);
        EXPECT_EQ(written(run), c.folder) << (later_first ? "later first" : "earlier first");
        // A judge with a form in the mailbox is not missing, even if one of that judge's forms is
        // late or superseded.
        EXPECT_EQ(run.missing_judges, std::vector<std::string>{"33333"});
    }
}

INSTANTIATE_TEST_SUITE_P(Inbox, PolicyTest, ::testing::ValuesIn(POLICIES), CaseName());

// Two forms of one mail's Date: the later in the mailbox counts.
TEST(Inbox, TakesTheMailboxsOrderOnOneDate) {
    const ContestImage data = contest();
    // Gives 22222's mail at 0, the score 8 at 1 and the score 7 at 2, the last two with the same
    // date. Below they become mails 2 and 1 of one mailbox, so 8 must win by its number although
    // it comes first in the vector.
    std::vector<mail::Message> mails = two_of_one_judge(true, 0);
    mails[1].source = mails[2].source = "inbox.mbox";
    mails[0].number = 3;
    mails[1].number = 2;
    // Their content would order them the other way.
    mails[1].digest = std::string(64, '0');
    mails[2].digest = std::string(64, 'f');
    const InboxRun run = decide_inbox(std::move(mails), data, KeepPolicy::latest, std::nullopt);
    EXPECT_EQ(written(run).at("11111.FRM"), form_of("11111", "8"));
}

// Two late forms of one judge: the last as late/ID.FRM, the earlier numbered.
TEST(Inbox, NumbersTheLateFormsOfOneJudge) {
    const ContestImage data = contest();
    std::vector<mail::Message> mails = two_of_one_judge(false);
    // The due time used below is MARCH_1 - 1, so this mail and the one of MARCH_1 are both late,
    // and only the score 7 is on time and counts.
    mails.push_back(mail_of(
        3, "later@example.org", MARCH_1 + 60,
        {attachment("11111.FRM", "application/octet-stream", form_of("11111", "9"))}, "b.mbox"));
    std::ranges::reverse(mails);
    const InboxRun run = decide_inbox(std::move(mails), data, KeepPolicy::latest, MARCH_1 - 1);
    const std::map<std::string, std::string> expected{
        {"11111.FRM", form_of("11111", "7")},
        {"late/11111.FRM.1", form_of("11111", "8")},
        {"late/11111.FRM", form_of("11111", "9")},
        {"22222.FRM", form_of("22222")},
    };
    EXPECT_EQ(written(run), expected);
}

// The same mail in two mailboxes, and a mail given again with its Message-ID and
// forms but other headers (as an mbox's Status: line makes it), are read once.
TEST(Inbox, ReadsTheSameMailOnce) {
    const ContestImage data = contest();
    std::vector<mail::Message> mails = two_of_one_judge(false);
    // An exact copy but for the mailbox, so its digest is unchanged. Pushing an element of the
    // vector onto itself is allowed even if the vector has to grow.
    mails.push_back(mails[0]);
    mails.back().source = "c.mbox";
    mails.push_back(mails[1]);
    // Keeps Message-ID and parts but not the digest, so this copy can be recognized only by its ID
    // and forms. The second note therefore says "mail and forms" where the first says "mail".
    mails.back().digest = sha256_hex("another copy");
    const InboxRun run = decide_inbox(std::move(mails), data, KeepPolicy::latest, std::nullopt);
    EXPECT_EQ(run.duplicates, 2u);
    EXPECT_EQ(run.forms.size(), 3u);
    EXPECT_EQ(written(run).size(), 3u);
    ASSERT_EQ(run.notes.size(), 2u);
    EXPECT_EQ(run.notes[0].what,
              "the same mail as a.mbox: mail 1 (Message-ID <early@example.org>), read once");
    EXPECT_EQ(run.notes[1].what, "the same mail and forms as b.mbox: mail 1 (Message-ID "
                                 "<late@example.org>), read once");
}

// A form cut by a mail program that rewraps its lines is read as far as it goes,
// and check's messages say the mail and the line of the form.
TEST(Inbox, ReadsARewrappedFormAsFarAsItGoes) {
    const ContestImage data = contest();
    std::string form = lf(form_of("11111"));
    const std::size_t row = form.find("BETA.S3M");
    // The search starts at BETA's row because ALPHA.MOD has the same cells. The lone middle score
    // cannot match, as "| 8 " is followed there by a bar and not by another 8.
    const std::size_t cut = form.find("| 8 8", row);
    form.replace(cut, 1, "\n|"); // BETA's row broken before its last two scores
    std::vector<mail::Message> mails;
    mails.push_back(mail_of(3, "cut@example.org", MARCH_1, {text(form)}));
    const InboxRun run = decide_inbox(std::move(mails), data, KeepPolicy::latest, std::nullopt);
    ASSERT_EQ(run.forms.size(), 1u);
    const std::vector<std::string> lines = form_lines(form);
    // line_starting counts from 0, the message from 1. The break is inserted after the start of
    // BETA's row, so the row keeps its line number, and the error must be reported there.
    const std::size_t line =
        line_starting(lines, "BETA.S3M") + 1; // 1-based, the form's title line its first
    const std::string report = tally::inbox_report(run, "forms", tally::Terminal::ascii);
    EXPECT_NE(report.find("inbox.mbox: mail 3 (Message-ID <cut@example.org>): text:" +
                          std::to_string(line) + ": error: "),
              std::string::npos)
        << report;
    // Errors in a form do not take away its place: it still counts as the judge's form, and the
    // run is merely not clean.
    EXPECT_EQ(run.forms[0].fate, Fate::counted);
    EXPECT_FALSE(tally::inbox_clean(run));
}

// The summary by stage, as a vote secretary publishes it.
TEST(Inbox, SumsUpByStage) {
    const ContestImage data = contest();
    std::vector<mail::Message> mails = two_of_one_judge(false);
    // A second copy of the early mail. With the mail without a form that makes 5 read, 1 left out
    // as a duplicate and 3 with a form. The late form is among the forms read and passed, but it
    // is not superseded.
    mails.push_back(mails[0]);
    mails.push_back(mail_of(3, "none@example.org", MARCH_1, {text("Soon.\n")}, "a.mbox"));
    const InboxRun run = decide_inbox(std::move(mails), data, KeepPolicy::latest, MARCH_1 - 1);
    const std::string report = tally::inbox_report(run, "forms", tally::Terminal::ascii);
    // Cuts off the part on single mails, from the newline before the summary on, hence the leading
    // newline expected below. If the heading is not found, substr throws and the test fails.
    const std::string summary = report.substr(report.find("\nOf a judge's forms"));
    EXPECT_EQ(summary, "\n"
                       "Of a judge's forms the latest counts (by the mail's Date:, then its place "
                       "in the mailbox);\n"
                       "the earlier ones are kept in superseded/.\n"
                       "Due 2027-03-01T17:59:59Z: a form in a mail dated after it is kept in "
                       "late/ and does not count.\n"
                       "mails read:                 5 (1 read already, left out)\n"
                       "mails with a form:          3\n"
                       "forms read:                 3\n"
                       "forms check passes:         3\n"
                       "forms with errors:          0\n"
                       "superseded:                 0\n"
                       "late:                       1\n"
                       "judges who sent no form:    1: 33333\n");
}

// A form already in the folder that differs is kept by the forms' backup rule.
TEST(Inbox, KeepsTheFormThereBefore) {
    const ContestImage data = contest();
    const ScratchDir dir;
    // Here the forms go into a folder that already exists and holds a file by the judge's name,
    // unlike in written(), which starts without a folder.
    write_text(dir.path() / "11111.FRM", "the judge's own copy\r\n");
    const InboxRun run =
        decide_inbox(two_of_one_judge(false), data, KeepPolicy::latest, std::nullopt);
    std::ostringstream err;
    ASSERT_TRUE(tally::write_inbox(run, dir.path().string(), err));
    EXPECT_EQ(read_text(dir.path() / "11111.BAK"), "the judge's own copy\r\n");
    EXPECT_EQ(read_text(dir.path() / "11111.FRM"), form_of("11111", "8"));
}

struct DueCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string text;
    // Unix seconds in UTC; nullopt when the text must be refused.
    std::optional<std::int64_t> seconds;
};

// An offset is subtracted from the local time: 19:30 at +01:30 and 13:00 at -05:00 are both
// 18:00Z. LeapDay is 365 days less 18 hours after MARCH_1: 1803924000 + 31536000 - 64800 =
// 1835395200.
const std::vector<DueCase> DUES{
    {"Utc", "2027-03-01T18:00Z", MARCH_1},
    {"UtcWithSeconds", "2027-03-01T18:00:00Z", MARCH_1},
    {"AnOffset", "2027-03-01T19:30+01:30", MARCH_1},
    {"AWestOffset", "2027-03-01T13:00:00-05:00", MARCH_1},
    {"AnOffsetWithoutColon", "2027-03-01T19:00+0100", MARCH_1},
    {"LeapDay", "2028-02-29T00:00Z", 1835395200},
    {"NoZone", "2027-03-01T18:00", std::nullopt},
    {"NoLeapDay", "2027-02-29T18:00Z", std::nullopt},
    {"Hour24", "2027-03-01T24:00Z", std::nullopt},
    {"Month13", "2027-13-01T18:00Z", std::nullopt},
    {"DateAlone", "2027-03-01", std::nullopt},
    {"TrailingText", "2027-03-01T18:00Zx", std::nullopt},
    {"ABlankForT", "2027-03-01 18:00Z", std::nullopt},
};

class DueTest : public ::testing::TestWithParam<DueCase> {};

TEST_P(DueTest, ReadsIsoTimesWithTheirZone) {
    EXPECT_EQ(tally::parse_due(GetParam().text), GetParam().seconds);
    if (GetParam().seconds) {
        // The due time as the report prints it must read back as the same second, so a user can
        // copy it from there.
        EXPECT_EQ(tally::parse_due(tally::utc_text(*GetParam().seconds)), GetParam().seconds);
    }
}

INSTANTIATE_TEST_SUITE_P(Inbox, DueTest, ::testing::ValuesIn(DUES), CaseName());

} // namespace
} // namespace qh3::test
