/*
 * Turns mails into decided voting forms: it finds the forms in a mail's text, attachments and
 * zips, checks them against the contest, settles which one counts for each judge, then writes and
 * reports the outcome. Mails go through InboxReader::add one at a time, which leaves out repeats
 * and spools the form texts; finish then tells counted, superseded and late forms apart and sets
 * the pointers to their mails. write_inbox and write_inbox_report read the finished InboxRun.
 * Forms, spool places and mails are tied together by index, so their lists must grow in step.
 */
#include "tools/qh3tally/inbox.h"

#include "common/files.h"
#include "common/paths.h"
#include "common/sha256.h"
#include "common/text.h"
#include "contest/format.h"
#include "contest/title_lines.h"
#include "forms/form_file.h"
#include "tally/render.h"
#include "tools/qh3tally/inputs.h"
#include "tools/qh3tally/zip_forms.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>
#include <tuple>

namespace qh3::tally {
namespace {

// Where the judges' mail programs put a form's text: what a line holds once a
// reply's quoting is taken off, and how deep it was quoted.
struct Unquoted {
    std::size_t depth = 0;
    std::string_view rest;
};

// "> > text", ">> text", ">text": each '>' one level, a blank after it part of it.
Unquoted unquoted(std::string_view line, std::size_t most) {
    Unquoted u{0, line};
    // `most` protects a '>' that belongs to the text: with `most` at 1, "> > loud" becomes ">
    // loud". A line quoted less deeply just loses the levels it has.
    while (u.depth < most && u.rest.starts_with('>')) {
        u.rest.remove_prefix(1);
        if (u.rest.starts_with(' ')) {
            u.rest.remove_prefix(1);
        }
        ++u.depth;
    }
    return u;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The form's first line, "<title>.Voting.Form...", at any width: a mail program
// that rewraps may have cut the title before it. Whether it is the supplemental
// form's.
std::optional<bool> title_of(std::string_view line) {
    const std::string_view t = trimmed(line);
    // For a blank line or one of dots alone find_last_not_of gives npos, and npos + 1 wraps to 0,
    // which the next test refuses.
    const std::size_t text_end = t.find_last_not_of('.') + 1;
    if (text_end == 0 || t.size() - text_end < MIN_TITLE_DOTS) {
        return std::nullopt;
    }
    const std::string_view text = t.substr(0, text_end);
    // A line holding the words with no title before them is refused too, hence <= and not <.
    if (text.size() <= VOTING_FORM_WORDS.size() || !text.ends_with(VOTING_FORM_WORDS)) {
        return std::nullopt;
    }
    return text.ends_with(SUPPLEMENTAL_FORM_WORDS);
}

// The form's last line, "...<title>.Voting.Form", at any width.
bool is_closing(std::string_view line) {
    const std::string_view t = trimmed(line);
    return t.ends_with(VOTING_FORM_WORDS) && t.size() > VOTING_FORM_WORDS.size() &&
           t.find_first_not_of('.') >= MIN_TITLE_DOTS;
}

// The text's lines without their ends; CR LF and LF alike.
std::vector<std::string_view> lines_of(std::string_view text) {
    // The views point into `text`, which must outlive them. An LF at the very end adds no empty
    // line: "a\r\nb\n" gives "a" and "b".
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // With no LF left, find gives npos and min makes the whole rest the last line; the min
        // further down keeps remove_prefix within the view in the same case.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

struct FoundText {
    std::string text; // its lines, quoting taken off, LF between them
    bool whole = false;
    bool supplemental = false;
};

// Each form in a mail's text, from its title line through its closing line; one
// without a closing line goes to the end of the text, or to the next form's title.
std::vector<FoundText> forms_in_text(std::string_view text) {
    const std::vector<std::string_view> lines = lines_of(text);
    std::vector<FoundText> found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The title's depth is measured without a limit and then limits what is taken off the
        // lines below it.
        const Unquoted first = unquoted(lines[i], SIZE_MAX);
        const std::optional<bool> supplemental = title_of(first.rest);
        if (!supplemental) {
            continue;
        }
        FoundText form{std::string(first.rest), false, *supplemental};
        std::size_t j = i + 1;
        for (; j < lines.size(); ++j) {
            const std::string_view rest = unquoted(lines[j], first.depth).rest;
            if (title_of(rest)) {
                break; // a second form, this one cut short
            }
            form.text += '\n';
            form.text += rest;
            if (is_closing(rest)) {
                form.whole = true;
                ++j;
                break;
            }
        }
        // j is the first line not taken: the one after the closing line, or the title that cut
        // this form short. The loop's ++i lands on it, so that title opens a form of its own.
        i = j - 1;
        found.push_back(std::move(form));
    }
    return found;
}

// `end` must be given in lower case, since only the name is lowered. The size test comes first
// because the subtraction would wrap for a shorter name.
bool ends_with_any_case(std::string_view name, std::string_view end) {
    return name.size() >= end.size() && lower(name.substr(name.size() - end.size())) == end;
}

constexpr std::array<std::string_view, 3> ZIP_TYPES{"application/zip", "application/x-zip",
                                                    "application/x-zip-compressed"};
constexpr std::array<std::string_view, 2> TNEF_TYPES{"application/ms-tnef",
                                                     "application/vnd.ms-tnef"};
constexpr std::array<std::string_view, 3> ENCRYPTED_TYPES{
    "application/pgp-encrypted", "application/pkcs7-mime", "application/x-pkcs7-mime"};

// An exact comparison: the type has to be in lower case, as the tables are.
bool is_one_of(std::string_view type, std::span<const std::string_view> types) {
    return std::ranges::find(types, type) != types.end();
}

std::string where_of(const mail::Message& mail) {
    std::string where = mail.source + ": mail " + std::to_string(mail.number);
    if (!mail.message_id.empty()) {
        where += " (Message-ID <" + mail.message_id + ">)";
    }
    return where;
}

// A form as found in a mail, before it is read.
struct Found {
    std::string name;
    std::string text;
};

struct FoundNote {
    std::string what;
    bool unread = false; // a form may be in what it names
};

// What one mail holds: its forms, and what is said of it.
struct MailFinds {
    std::vector<Found> forms;
    std::vector<FoundNote> notes;
};

constexpr std::string_view TEXT_NAME = "text";
// As check reads a form's file: far more than a form of 140 songs and long comments.
constexpr std::size_t FORM_LIMIT = std::size_t{1} << 20;

// Takes the forms out of plain text, or out of HTML already turned into text. A form without its
// closing line is still taken from plain text, where the check can list what it lacks, but from
// HTML it becomes a note.
void take_text(const mail::Part& part, bool html, MailFinds& finds) {
    const std::string& text = part.content;
    std::vector<FoundText> found = forms_in_text(text);
    const std::string name = part.file_name.empty() ? std::string(TEXT_NAME) : part.file_name;
    for (FoundText& form : found) {
        // `unread` stays false here, so a supplemental form alone does not make inbox_clean fail.
        if (form.supplemental) {
            finds.notes.push_back(
                {name + ": a supplemental form, not read: its rows count once pasted into the "
                        "voting form's rating table"});
        } else if (html && !form.whole) {
            finds.notes.push_back({name +
                                       ": an HTML mail whose text holds only part of a form, not "
                                       "read; ask the judge to attach the form as a file",
                                   true});
        } else {
            finds.forms.push_back({name, with_crlf(form.text)});
        }
    }
    if (html && found.empty()) {
        finds.notes.push_back({"an HTML mail with no form in its text"});
    }
}

// A zip's .FRM files, each known by the archive's name and its own.
void take_zip(const mail::Part& part, MailFinds& finds) {
    const std::string zip = part.file_name.empty() ? std::string("a zip archive") : part.file_name;
    // Forms that came out before the unpacking failed are taken all the same. The note is added
    // besides, so an archive read in part yields forms and still counts as unread.
    ZipForms unpacked = forms_in_zip(part.content, FORM_LIMIT);
    for (ZipForm& form : unpacked.forms) {
        finds.forms.push_back({zip + "/" + form.name, std::move(form.bytes)});
    }
    if (!unpacked.why.empty() || unpacked.forms.empty()) {
        finds.notes.push_back(
            {zip + ": a zip archive" +
                 (unpacked.why.empty() ? std::string(" with no .FRM file in it")
                                       : ", not read whole: " + unpacked.why) +
                 "; unpack it and read its .FRM files with 'qh3tally check', or ask the judge to "
                 "attach the form itself",
             true});
    }
}

// Puts each part through the cases in order, the .frm name first: a form attached as text/plain
// under such a name is taken whole, not searched for a title line. A part that fits no case is
// passed over without a note of its own.
MailFinds find_forms(const mail::Message& mail, HtmlText html_text) {
    MailFinds finds;
    for (const std::string& note : mail.notes) {
        finds.notes.push_back({note, true});
    }
    // Settled over all parts before any is read, because the HTML part may stand before the plain
    // one. HTML is used only in a mail with no text/plain part, so that a mail sent in both ways
    // is not searched twice.
    bool has_plain = false;
    for (const mail::Part& part : mail.parts) {
        has_plain = has_plain || part.content_type == "text/plain";
    }
    for (const mail::Part& part : mail.parts) {
        const std::string& type = part.content_type;
        const std::string& name = part.file_name;
        // A form of exactly FORM_LIMIT bytes is still read. The shift by 10 turns 1048576 bytes
        // into the 1024 KiB of the message.
        if (ends_with_any_case(name, ".frm") && part.content.size() > FORM_LIMIT) {
            finds.notes.push_back({name + ": larger than " + std::to_string(FORM_LIMIT >> 10) +
                                       " KiB, which no form is; not read",
                                   true});
        } else if (ends_with_any_case(name, ".frm")) {
            // A text part's lines came as LF; the forms are written with CR LF.
            finds.forms.push_back(
                {name, type.starts_with("text/") ? with_crlf(part.content) : part.content});
        } else if (ends_with_any_case(name, ".zip") || is_one_of(type, ZIP_TYPES)) {
            take_zip(part, finds);
        } else if (lower(name) == "winmail.dat" || is_one_of(type, TNEF_TYPES)) {
            finds.notes.push_back(
                {(name.empty() ? std::string("winmail.dat") : name) +
                     ": Outlook's own format (TNEF), not read; ask the judge to send the form as "
                     "plain text",
                 true});
        } else if (is_one_of(type, ENCRYPTED_TYPES)) {
            finds.notes.push_back(
                {"an encrypted mail, not read; ask the judge to send the form unencrypted", true});
        } else if (type == "text/plain") {
            take_text(part, false, finds);
        } else if (type == "text/html" && !has_plain && html_text != nullptr) {
            // A copy, so that the text taken from the HTML goes under the part's own file name.
            mail::Part text = part;
            text.content = html_text(part.content);
            take_text(text, true, finds);
        }
    }
    // One form attached and shown in the text too is one form.
    std::vector<Found> distinct;
    // The first copy found stays, with its name. Whole texts are compared, so forms that differ in
    // a single byte remain two.
    for (Found& form : finds.forms) {
        if (std::ranges::none_of(distinct, [&](const Found& d) { return d.text == form.text; })) {
            distinct.push_back(std::move(form));
        }
    }
    finds.forms = std::move(distinct);
    // Said only when nothing else was: a mail whose attachment was refused already has a note that
    // explains more.
    if (finds.forms.empty() && finds.notes.empty()) {
        finds.notes.push_back({"no form found in this mail"});
    }
    return finds;
}

// The order forms of one judge came in: by the mail's Date: (a mail without one
// first), then its place in its mailbox, then its content, so that the same
// mailboxes in any order decide alike.
using Arrival = std::tuple<std::optional<std::int64_t>, std::size_t, std::string, std::size_t>;

// An empty date sorts before any that is set. Forms of one mail tie on date, number and digest, so
// `at`, the order they were found in, decides between them. form.mail must be set by now, which
// finish does before it sorts.
Arrival arrival_of(const InboxForm& form, std::size_t at) {
    return {form.mail->date, form.mail->number, form.mail->digest, at};
}

std::string numbered(const std::string& name, std::size_t n) {
    return name + "." + std::to_string(n);
}

} // namespace

InboxReader::InboxReader(const ContestImage& contest, HtmlText html_text,
                         const std::filesystem::path& spool_in)
    : contest_(contest), html_text_(html_text) {
    // Held by shared pointer and handed on with the run, so form_bytes can still read the texts
    // when the reader is gone.
    run_.spool = std::make_shared<FormSpool>(spool_in);
}

// Takes in one mail: two tests for a repeat, then its notes, then its forms. Each way out calls
// keep exactly once, which is what makes at_mail this mail's index in run_.mails. keep moves the
// mail away, so it has to come last.
void InboxReader::add(mail::Message mail) {
    const std::size_t at_mail = run_.mails.size();
    const std::string where = where_of(mail);
    const auto note = [&](std::string what, bool unread) {
        // The pointer to the mail stays null for now: run_.mails may move its elements as it
        // grows. The index goes into note_mails_ instead, and finish turns it into the pointer.
        run_.notes.push_back({nullptr, where, std::move(what), unread});
        note_mails_.push_back(at_mail);
    };
    // Past this point the mail is kept without its parts, so that a mailbox of any
    // size is read in the memory its forms' decision takes.
    const auto keep = [&] {
        // Swapping with an empty vector gives the memory back, where clear would keep the
        // capacity. The digest, date and number stay, as the order of arrival needs them.
        std::vector<mail::Part>().swap(mail.parts);
        run_.mails.push_back(std::move(mail));
    };
    // The map keeps the index of the first mail with this digest, so a third copy is also reported
    // as the same as the first. A repeat is still added to run_.mails and counts among the mails
    // read.
    if (const auto [seen, fresh] = seen_digest_.try_emplace(mail.digest, at_mail); !fresh) {
        ++run_.duplicates;
        note("the same mail as " + where_of(run_.mails[seen->second]) + ", read once", false);
        keep();
        return;
    }
    MailFinds finds = find_forms(mail, html_text_);
    // Catches a mail that came twice with different bytes around the same forms. Without a
    // Message-ID the forms alone prove nothing, since two separate mails may carry equal ones;
    // those are left for finish to decide between.
    if (!mail.message_id.empty() && !finds.forms.empty()) {
        std::string texts;
        for (const Found& form : finds.forms) {
            // Each digest has the same length, so joining them keeps the forms apart: texts "ab"
            // and "c" do not give the same key as "a" and "bc".
            texts += sha256_hex(form.text);
        }
        const auto [seen, fresh] =
            seen_content_.try_emplace(mail.message_id + '\n' + sha256_hex(texts), at_mail);
        if (!fresh) {
            ++run_.duplicates;
            note("the same mail and forms as " + where_of(run_.mails[seen->second]) + ", read once",
                 false);
            keep();
            return;
        }
    }
    for (FoundNote& found : finds.notes) {
        note(std::move(found.what), found.unread);
    }
    for (Found& found : finds.forms) {
        InboxForm form;
        form.name = found.name;
        form.where = where + ": " + found.name;
        // A new book for each form, so whatever checking one form leaves in it is not carried into
        // the next.
        SongBook book(contest_);
        form.ballot = checked_ballot({form.name, found.text}, book);
        // One place is added for each form, even when put fails, because form_bytes looks a form's
        // place up by the form's own index.
        run_.spooled.push_back(run_.spool->put(found.text).value_or(SpoolPlace{}));
        // A ballot without a judge ID leaves this empty, which the next test takes as unread.
        // Forms given the fate unread or stranger never get a file name, so write_inbox passes
        // them over.
        form.judge = form.ballot.judge.value_or("");
        if (form.judge.empty()) {
            form.fate = Fate::unread;
            form.why = "no judge ID could be told for it; it is written nowhere";
        } else if (book.judge(form.judge) == nullptr) {
            form.fate = Fate::stranger;
            form.why = "judge " + form.judge +
                       " is not in the data file (a form of another contest?); it is "
                       "written nowhere";
        }
        run_.forms.push_back(std::move(form));
        form_mails_.push_back(at_mail);
    }
    keep();
}

// Uses the reader up: run_ is moved out, so it can be called only once, after the last add. Forms
// whose fate is still counted are grouped by judge, put in order of arrival, and given their final
// fate and file name.
InboxRun InboxReader::finish(KeepPolicy keep, std::optional<std::int64_t> due) && {
    InboxRun run = std::move(run_);
    run.keep = keep;
    run.due = due;
    for (std::size_t i = 0; i < run.forms.size(); ++i) {
        // No mail is added from here on, so pointers into run.mails stay good.
        run.forms[i].mail = &run.mails[form_mails_[i]];
    }
    for (std::size_t i = 0; i < run.notes.size(); ++i) {
        run.notes[i].mail = &run.mails[note_mails_[i]];
    }
    // Each judge's forms in the order they came, late ones apart.
    std::map<std::string, std::vector<std::size_t>> on_time;
    std::map<std::string, std::vector<std::size_t>> late;
    for (std::size_t i = 0; i < run.forms.size(); ++i) {
        const InboxForm& form = run.forms[i];
        if (form.fate != Fate::counted) {
            continue;
        }
        // A form is late only if both times are known and the mail's is the greater. A mail dated
        // exactly at the due time is on time, and so is one without a date.
        const bool after = due && form.mail->date && *form.mail->date > *due;
        (after ? late : on_time)[form.judge].push_back(i);
    }
    const auto in_order = [&](std::vector<std::size_t>& forms) {
        std::ranges::sort(forms, {}, [&](std::size_t i) { return arrival_of(run.forms[i], i); });
    };
    for (auto& [judge, forms] : on_time) {
        in_order(forms);
        // A judge is in the map only through a form pushed for them, so the list is not empty and
        // size() - 1 cannot wrap.
        const std::size_t counts = keep == KeepPolicy::latest ? forms.size() - 1 : 0;
        InboxForm& chosen = run.forms[forms[counts]];
        chosen.file = judge + ".FRM";
        std::size_t n = 0;
        for (std::size_t k = 0; k < forms.size(); ++k) {
            if (k == counts) {
                continue;
            }
            InboxForm& other = run.forms[forms[k]];
            other.fate = Fate::superseded;
            // Numbered in order of arrival. With the latest form counting, the first and second of
            // three become superseded/ID.FRM.1 and superseded/ID.FRM.2, and the third is ID.FRM.
            other.file = numbered("superseded/" + judge + ".FRM", ++n);
            other.why = std::string(keep == KeepPolicy::latest ? "a later" : "an earlier") +
                        " form of judge " + judge + " counts, from " + chosen.where;
        }
    }
    for (auto& [judge, forms] : late) {
        in_order(forms);
        for (std::size_t k = 0; k < forms.size(); ++k) {
            InboxForm& form = run.forms[forms[k]];
            form.fate = Fate::late;
            form.file = "late/" + judge + ".FRM";
            // The last of the late forms has the plain name. Of three, the first two are
            // late/ID.FRM.1 and late/ID.FRM.2, the third late/ID.FRM.
            if (k + 1 < forms.size()) {
                form.file = numbered(form.file, k + 1);
            }
            form.why = "its mail is dated " + utc_text(*form.mail->date) + ", after the due time " +
                       utc_text(*due);
        }
    }
    // A judge whose only form was late did send one and is not missing. `listed` keeps an ID that
    // stands twice in the contest's judges from being named twice; the order is the contest's.
    std::set<std::string> listed;
    for (const JudgeImage& judge : contest_.judges) {
        if (!on_time.contains(judge.id) && !late.contains(judge.id) &&
            listed.insert(judge.id).second) {
            run.missing_judges.push_back(judge.id);
        }
    }
    return run;
}

// `form` is an index into run.forms. Nothing comes back only when there is a spool and it cannot
// give the text; a run without a spool holds the texts in its forms.
std::optional<std::string> form_bytes(const InboxRun& run, std::size_t form) {
    if (!run.spool) {
        return run.forms[form].text;
    }
    return run.spool->get(run.spooled[form]);
}

InboxRun decide_inbox(std::vector<mail::Message> mails, const ContestImage& contest,
                      KeepPolicy keep, std::optional<std::int64_t> due, HtmlText html_text) {
    std::error_code ec;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    // Without a temporary folder the forms are spooled in the current one.
    InboxReader reader(contest, html_text, ec ? std::filesystem::path(".") : temporary);
    for (mail::Message& mail : mails) {
        reader.add(std::move(mail));
    }
    return std::move(reader).finish(keep, due);
}

namespace {

constexpr std::int64_t SECONDS_A_DAY = 86400;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
constexpr std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, so a year begins in March and the
    // leap day is its last day.
    y -= m <= 2 ? 1 : 0;
    // Division rounds towards zero, so a negative year is lowered by 399 first to round down:
    // January of year 0 becomes y = -1, era -1, yoe 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: 0 for 1 March and, with m + 9 = 10, (1530 + 2) / 5 = 306 for 1 January.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 is the day number of 1970-01-01 counted from
    // 0000-03-01. For that date era is 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr unsigned days_in_month(std::int64_t y, unsigned m) {
    constexpr std::array<unsigned, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // `m` must be 1 to 12, as at throws otherwise; parse_due tests the month before it asks.
    return m == 2 && leap ? 29 : days.at(m - 1);
}

// Exactly `n` digits at `at`, read; `at` moves past them.
std::optional<unsigned> digits(std::string_view text, std::size_t& at, std::size_t n) {
    // On failure `at` stays where it was, here and for a character that is no digit.
    if (at + n > text.size()) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    at += n;
    return value;
}

bool take(std::string_view text, std::size_t& at, char c) {
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

} // namespace

// Reads YYYY-MM-DDTHH:MM, seconds if given, then Z or an offset such as +02:00 or +0200, and gives
// seconds since 1970 in UTC. Each field has a fixed width and anything left over at the end is
// refused, so "2024-3-01T00:30Z" is no time. Hour 24 and second 60 are refused too.
std::optional<std::int64_t> parse_due(std::string_view text) {
    std::size_t at = 0;
    const auto year = digits(text, at, 4);
    if (!year || !take(text, at, '-')) {
        return std::nullopt;
    }
    const auto month = digits(text, at, 2);
    if (!month || *month < 1 || *month > 12 || !take(text, at, '-')) {
        return std::nullopt;
    }
    const auto day = digits(text, at, 2);
    if (!day || *day < 1 || *day > days_in_month(*year, *month) || !take(text, at, 'T')) {
        return std::nullopt;
    }
    const auto hour = digits(text, at, 2);
    if (!hour || *hour > 23 || !take(text, at, ':')) {
        return std::nullopt;
    }
    const auto minute = digits(text, at, 2);
    if (!minute || *minute > 59) {
        return std::nullopt;
    }
    unsigned second = 0;
    if (take(text, at, ':')) {
        const auto s = digits(text, at, 2);
        if (!s || *s > 59) {
            return std::nullopt;
        }
        second = *s;
    }
    std::int64_t offset = 0;
    if (take(text, at, 'Z')) {
        offset = 0;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        // at++ steps past the sign, so the digits start at the right place.
        const std::int64_t sign = text[at++] == '-' ? -1 : 1;
        const auto oh = digits(text, at, 2);
        take(text, at, ':');
        const auto om = digits(text, at, 2);
        if (!oh || !om || *oh > 23 || *om > 59) {
            return std::nullopt;
        }
        offset =
            sign * (static_cast<std::int64_t>(*oh) * 3600 + static_cast<std::int64_t>(*om) * 60);
    } else {
        return std::nullopt; // a time without its zone is no time the mails can be set against
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    // The offset is subtracted, as a zone east of Greenwich is ahead of UTC.
    // "2024-03-01T00:30+02:00" is day 19783, so 1709251200 + 1800 - 7200 = 1709245800, which is
    // 22:30 UTC on 29 February.
    return days_from_civil(*year, *month, *day) * SECONDS_A_DAY +
           static_cast<std::int64_t>(*hour) * 3600 + static_cast<std::int64_t>(*minute) * 60 +
           second - offset;
}

std::string utc_text(std::int64_t seconds) {
    std::int64_t days = seconds / SECONDS_A_DAY;
    std::int64_t rest = seconds % SECONDS_A_DAY;
    // Division rounds towards zero, so a time before 1970 needs a day borrowed: -1 gives rest
    // 86399 and day -1, printed as 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += SECONDS_A_DAY;
        --days;
    }
    // The inverse of days_from_civil.
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days so far out of doe before dividing by 365. For day 0 doe is 135080, and
    // (135080 - 92 + 3 - 0) / 365 = 369, which with era 4 and the step for January makes 1970.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
    std::string text;
    append_format(text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(y), m, d,
                  static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
    return text;
}

// Goes on after a form that cannot be written, so one failure does not cost the others; the result
// is false if anything failed.
bool write_inbox(const InboxRun& run, const std::string& forms_dir, std::ostream& err) {
    const std::filesystem::path dir(forms_dir);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        err << shown_path(forms_dir) << ": error: cannot be made: " << ec.message() << "\n";
        return false;
    }
    bool written = true;
    // Folders already seen to, so superseded/ and late/ are made once, and only when a form goes
    // there.
    std::set<std::string> made{dir.string()};
    for (std::size_t i = 0; i < run.forms.size(); ++i) {
        const InboxForm& form = run.forms[i];
        if (form.file.empty()) {
            continue;
        }
        const std::filesystem::path path = dir / form.file;
        const std::filesystem::path folder = path.parent_path();
        if (made.insert(folder.string()).second) {
            std::filesystem::create_directories(folder, ec);
            if (ec) {
                err << shown_path(folder.string()) << ": error: cannot be made: " << ec.message()
                    << "\n";
                written = false;
                continue;
            }
        }
        const std::optional<std::string> bytes = form_bytes(run, i);
        // run.spool can be used here: form_bytes gives nothing only when the run has one.
        if (!bytes) {
            err << run.spool->error() << "; " << shown_path(path.string()) << " not written\n";
            written = false;
            continue;
        }
        const FormWrite write = write_form_bytes(path.string(), *bytes);
        if (write.outcome != Replaced::done) {
            err << shown_path(path.string()) << ": error: could not be written: " << write.why
                << "\n";
            written = false;
        } else if (!write.kept_as.empty()) {
            err << shown_path(path.string()) << ": note: the form there before is kept as "
                << shown_path(write.kept_as) << "\n";
        }
    }
    return written;
}

namespace {

// The fate chooses the sentence. A superseded form's `why` names the place of the form that
// counts, which comes from a mail, so it goes through shown_path; a late form's holds only dates.
std::string fate_line(const InboxForm& form, const std::string& forms_dir) {
    const std::string where = shown_path(form.where);
    const std::string to =
        form.file.empty() ? std::string()
                          : shown_path((std::filesystem::path(forms_dir) / form.file).string());
    switch (form.fate) {
    case Fate::counted:
        return where + ": judge " + form.judge + ": counts, as " + to + "\n";
    case Fate::superseded:
        return where + ": judge " + form.judge + ": superseded, kept as " + to + ": " +
               shown_path(form.why) + "\n";
    case Fate::late:
        return where + ": judge " + form.judge + ": late, kept as " + to + ": " + form.why + "\n";
    case Fate::unread:
    case Fate::stranger:
        return where + ": not counted: " + form.why + "\n";
    }
    return {};
}

// Pads the label to 28 characters so the numbers line up: "mails read:" has 11 and gets 17 blanks.
// A longer label still gets one.
std::string stage(std::string_view what, std::size_t n) {
    std::string line(what);
    line += ':';
    line.append(line.size() < 28 ? 28 - line.size() : 1, ' ');
    return line + std::to_string(n);
}

} // namespace

void write_inbox_report(const InboxRun& run, const std::string& forms_dir, Terminal terminal,
                        std::ostream& out) {
    for (const InboxNote& note : run.notes) {
        out << shown_path(note.where) + ": note: " + shown_path(note.what) + "\n";
    }
    std::size_t passed = 0;
    std::size_t superseded = 0;
    std::size_t late = 0;
    std::set<const mail::Message*> with_form;
    for (const InboxForm& form : run.forms) {
        out << on_terminal(problem_lines(form.where, form.ballot.problems, false) +
                               check_summary(form.where, form.ballot),
                           terminal);
        out << fate_line(form, forms_dir);
        // Goes by the ballot's errors alone, whatever the form's fate: a late or superseded form
        // can pass. Passed and with errors therefore add up to the forms read.
        passed += has_error(form.ballot) ? 0u : 1u;
        superseded += form.fate == Fate::superseded ? 1u : 0u;
        late += form.fate == Fate::late ? 1u : 0u;
        // A set of mails, so one that brought two forms counts once.
        with_form.insert(form.mail);
    }
    out << "\n";
    out << (run.keep == KeepPolicy::latest
                ? "Of a judge's forms the latest counts (by the mail's Date:, then its place in "
                  "the mailbox);\nthe earlier ones are kept in superseded/.\n"
                : "Of a judge's forms the first counts (by the mail's Date:, then its place in "
                  "the mailbox);\nthe later ones are kept in superseded/.\n");
    if (run.due) {
        out << "Due " + utc_text(*run.due) +
                   ": a form in a mail dated after it is kept in late/ and does not count.\n";
    }
    // run.mails also holds the repeats, so the number in brackets is part of this one, not added
    // to it.
    std::string mails = stage("mails read", run.mails.size());
    if (run.duplicates > 0) {
        mails += " (" + std::to_string(run.duplicates) + " read already, left out)";
    }
    out << mails + "\n";
    out << stage("mails with a form", with_form.size()) + "\n";
    out << stage("forms read", run.forms.size()) + "\n";
    out << stage("forms check passes", passed) + "\n";
    out << stage("forms with errors", run.forms.size() - passed) + "\n";
    out << stage("superseded", superseded) + "\n";
    out << stage("late", late) + "\n";
    std::string missing = stage("judges who sent no form", run.missing_judges.size());
    for (std::size_t i = 0; i < run.missing_judges.size(); ++i) {
        missing += (i == 0 ? ": " : ", ") + printable(run.missing_judges[i]);
    }
    out << missing << "\n";
}

std::string inbox_report(const InboxRun& run, const std::string& forms_dir, Terminal terminal) {
    std::ostringstream out;
    write_inbox_report(run, forms_dir, terminal, out);
    return std::move(out).str();
}

// False when any form has an error, has no known judge, or when a note says a form may have gone
// unread. Late and superseded forms and missing judges do not matter here, but an error in a
// superseded form does.
bool inbox_clean(const InboxRun& run) {
    return std::ranges::none_of(run.forms,
                                [](const InboxForm& form) {
                                    return has_error(form.ballot) || form.fate == Fate::unread ||
                                           form.fate == Fate::stranger;
                                }) &&
           std::ranges::none_of(run.notes, &InboxNote::unread);
}

} // namespace qh3::tally
