/*
 * Words the replies and reminders sent to judges and fills in their mail fields, without reading a
 * clock or drawing a random number, so equal input gives equal letters. A reply goes from greeting
 * through the table of scores, the check summary and any problems to the verdict and signature; a
 * reminder has fixed sentences around the judge's ID and a command to run. In both, the body must
 * be finished before message_id is called, because the ID is a digest that covers it. The date
 * comes in with the LetterRun, which letters_date helps the caller fill.
 */
#include "tools/qh3tally/letters.h"

#include "common/paths.h"
#include "common/sha256.h"
#include "common/text.h"
#include "tally/render.h"
#include "tally/shown.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <ranges>

namespace qh3::tally {
namespace {

// 1980-01-01 00:00 UTC: the kits' date where none is given.
constexpr std::int64_t NO_DATE = 315532800;

// A Message-ID's own part: enough of the digest that two letters never share one.
constexpr std::size_t ID_DIGITS = 32;

// NAME.EXT takes at most 11 columns, and two blanks part it from the scores.
constexpr int SONG_COLUMN = 13;

// The letters' own sentences are broken to lines of this width, as mail programs
// send text; what check prints stays as it prints it.
constexpr std::size_t LINE_WIDTH = 72;

// In the order of a vote's scores: read_table prints these as headings and the scores below them
// by position alone, so reordering one without the other would mislabel the columns.
constexpr std::array<const char*, CATEGORY_COUNT> CATEGORIES{"SAM", "TEC", "FRM", "ORI", "PER"};

// Whole-number arithmetic, so nothing is rounded: 85 gives "8.5" and 100 gives "10.0".
std::string score_words(std::uint8_t tenths) {
    std::string out;
    append_format(out, "%u.%u", unsigned{tenths} / 10U, unsigned{tenths} % 10U);
    return out;
}

// Splits at the last @, since a quoted local part may hold one too; text with no @ comes back
// whole.
std::string domain_of(std::string_view address) {
    const std::size_t at = address.rfind('@');
    return std::string(at == std::string_view::npos ? address : address.substr(at + 1));
}

// Kind, source, sender and body are digested with a zero byte between them, so that "ab" then "c"
// differs from "a" then "bc". A rerun with the same input gives the same ID, and a change of one
// word in the body gives another.
std::string message_id(std::string_view kind, std::string_view source, std::string_view body,
                       const LetterRun& run) {
    std::string digested(kind);
    for (const std::string_view part : {source, std::string_view(run.from), body}) {
        digested += '\0';
        digested += part;
    }
    return sha256_hex(digested).substr(0, ID_DIGITS) + ".qh3tally@" + domain_of(run.from);
}

// Text as long as the width or longer is returned uncut, with no blank added. The max keeps a
// negative width from turning into a huge unsigned number. Width is counted in bytes: "8.5" padded
// to 5 gains two blanks.
std::string padded(std::string text, int width) {
    const auto missing = static_cast<std::size_t>(std::max(0, width)) > text.size()
                             ? static_cast<std::size_t>(width) - text.size()
                             : 0;
    text.append(missing, ' ');
    return text;
}

// Each song of the form as the tally reads it: its five scores where they count,
// and how many comments it has.
std::string read_table(const Ballot& ballot, const SongBook& book) {
    std::string out = "  " + padded("Song", SONG_COLUMN);
    for (const char* category : CATEGORIES) {
        out += padded(category, 5);
    }
    out += "Comments\n";
    for (const std::size_t song : ballot.named) {
        // An index the book does not hold prints as "?" instead of reading past the end of its
        // songs.
        const std::string shown =
            song < book.songs().size() ? for_terminal(book.songs()[song].shown) : "?";
        out += "  " + padded(shown, SONG_COLUMN);
        const auto vote = std::ranges::find(ballot.votes.votes, song, &Vote::song);
        if (vote != ballot.votes.votes.end()) {
            for (const std::uint8_t score : vote->scores) {
                out += padded(score_words(score), 5);
            }
        } else {
            // Fills the width of the five score columns, 25, so that the comment count still lines
            // up: the words take 17 and 8 blanks follow.
            out += padded("no scores counted", 5 * static_cast<int>(CATEGORY_COUNT));
        }
        const auto comments =
            std::ranges::count(ballot.comments, song, &std::pair<std::size_t, std::string>::first);
        out += std::to_string(comments) + "\n";
    }
    return out;
}

std::string paragraph(std::string_view text) {
    return wrap_words(text, LINE_WIDTH) + "\n";
}

// The standing is asked before the ballot: a late or superseded form is told just that, and its
// judge is not asked to mend rows that would not count anyway. Only a kept form goes on to the
// ballot's own state, first whether it counts at all, then whether some rows have errors.
std::string verdict(const FormAnswer& answer) {
    switch (answer.standing) {
    case Standing::superseded:
    case Standing::late:
    case Standing::refused:
        return paragraph("This form does not count: " + for_terminal(answer.why));
    case Standing::kept:
        break;
    }
    if (!answer.ballot.counted) {
        return paragraph("This form does not count as it stands: mend the errors above and "
                         "mail the whole form again.");
    }
    if (has_error(answer.ballot)) {
        return paragraph("This form counts, but not its rows with an error above: mend them "
                         "and mail the whole form again.");
    }
    return paragraph("This form counts as it stands. Thank you.");
}

std::string signature(const LetterRun& run) {
    // Two dashes and a blank alone on a line are the usual mark by which mail programs know a
    // signature; the trailing blank is part of it.
    return "\n-- \n" + (run.contest.empty() ? std::string() : run.contest + ", ") +
           "the vote secretary (qh3tally)\n";
}

std::string greeting(const std::optional<std::string>& judge) {
    return judge ? "Judge " + for_terminal(*judge) + ",\n\n" : std::string("Dear judge,\n\n");
}

} // namespace

std::string date_words(std::int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds at{std::chrono::seconds{seconds}};
    // floor rounds towards the earlier day, so the time within the day is never negative, even
    // before 1970: -1 gives day 1969-12-31 and 86399 seconds, printed as 23:59. Odd seconds are
    // dropped, not rounded.
    const sys_days day = floor<days>(at);
    const year_month_day ymd{day};
    const auto in_day = (at - day).count();
    std::string out;
    append_format(out, "%04d-%02u-%02u %02lld:%02lld UTC", int{ymd.year()}, unsigned{ymd.month()},
                  unsigned{ymd.day()}, static_cast<long long>(in_day / 3600),
                  static_cast<long long>(in_day % 3600 / 60));
    return out;
}

std::int64_t letters_date(std::span<const std::optional<std::int64_t>> dates) {
    // Starts from no date and keeps the newer at each step; undated entries change nothing. For
    // none, 50, 20 the running value is none, 50, 50. A date of 0 counts as a date, since the test
    // is whether one is present, not its value.
    return std::accumulate(dates.begin(), dates.end(), std::optional<std::int64_t>(),
                           [](const std::optional<std::int64_t>& newest,
                              const std::optional<std::int64_t>& date) {
                               return date && (!newest || *date > *newest) ? date : newest;
                           })
        .value_or(NO_DATE);
}

// Each round strips blanks and then one "Re:" until none leads. "RE: re:Form" becomes " re:Form",
// then "Form", and is returned as "Re: Form". "Report" stays whole because its third character is
// no colon. The length test must come before subject[2] is read, and a subject with nothing left
// gets the stock wording.
std::string reply_subject(std::string_view subject) {
    for (;;) {
        const std::size_t start = subject.find_first_not_of(" \t");
        if (start == std::string_view::npos) {
            return "Re: your voting form";
        }
        subject.remove_prefix(start);
        if (subject.size() < 3 || lower(subject.substr(0, 2)) != "re" || subject[2] != ':') {
            break;
        }
        subject.remove_prefix(3);
    }
    return "Re: " + std::string(subject);
}

mail::Letter reply_letter(const FormAnswer& answer, const SongBook& book, const LetterRun& run) {
    const Ballot& ballot = answer.ballot;
    std::string body = greeting(ballot.judge);
    body += paragraph("your voting form " + shown_path(answer.form) + " came in your mail" +
                      (answer.mail.date ? " of " + date_words(*answer.mail.date) : "") +
                      ". This is what was read of it, as the tally reads it:") +
            "\n";
    body += read_table(ballot, book) + "\n";
    body += check_summary(answer.form, ballot);
    if (!ballot.problems.empty()) {
        body += "\nEach problem, with its line of the form:\n\n";
        body += problem_lines(answer.form, ballot.problems, false);
    }
    body += "\n" + verdict(answer) + signature(run);

    mail::Letter letter;
    letter.from = run.from;
    letter.to = answer.mail.from;
    letter.to_name = answer.mail.from_name;
    letter.subject = reply_subject(answer.mail.subject);
    letter.in_reply_to = answer.mail.message_id;
    letter.references = answer.mail.references; // the writer adds the mail's own
    letter.date = run.date;
    // The source joins the mail's digest and the form's name, so two forms in one mail get their
    // own IDs. The body is still needed here, so it is moved into the letter only afterwards.
    letter.message_id = message_id("reply", answer.mail.digest + '\0' + answer.form, body, run);
    letter.body = std::move(body);
    return letter;
}

mail::Letter reminder_letter(std::string_view judge, std::string_view address,
                             const LetterRun& run) {
    const std::string id = for_terminal(judge);
    std::string body = greeting(std::string(judge));
    body += paragraph("no voting form of yours has reached the vote secretary" +
                      (run.contest.empty() ? std::string() : " of " + run.contest) +
                      ". Please fill in " + id +
                      ".FRM, the form qh3voter writes for you, and check it with");
    // Added outside paragraph, so that wrapping cannot break the command or disturb its indent,
    // and the judge can copy it as one line.
    body += "\n    qh3tally check " + id + ".FRM --data QH3VOTER.DAT\n\n";
    body +=
        paragraph("before you mail it back" + (run.due.empty() ? std::string() : " by " + run.due) +
                  ". Where you mailed it already, please mail it again: it did not "
                  "arrive.");
    body += signature(run);

    mail::Letter letter;
    letter.from = run.from;
    letter.to = std::string(address);
    letter.subject = (run.contest.empty() ? std::string("Your voting form")
                                          : run.contest + ": your voting form") +
                     ", judge " + id;
    letter.date = run.date;
    // A reminder answers no mail, so judge and address stand in for a mail's digest as the source,
    // and the reply headers are left unset.
    letter.message_id =
        message_id("reminder", std::string(judge) + '\0' + std::string(address), body, run);
    letter.body = std::move(body);
    return letter;
}

std::string letter_file_name(std::size_t number, std::size_t count, std::string_view judge,
                             std::string_view kind) {
    // At least four digits, more when the count needs them, so that names sort in number order:
    // with 12345 letters the seventh starts "00007-". It is an int because the * in the format
    // takes one.
    const int digits = std::max<int>(4, static_cast<int>(std::to_string(count).size()));
    std::string name;
    append_format(name, "%0*zu-", digits, number);
    // Spelled-out ASCII ranges do not vary with the locale. An ID with a slash would otherwise
    // change the path, and a very long one could make the name too long; the number alone still
    // tells the letters apart.
    const bool plain =
        !judge.empty() && judge.size() <= 16 && std::ranges::all_of(judge, [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
    if (plain) {
        name += std::string(judge) + "-";
    }
    return name + std::string(kind) + ".eml";
}

} // namespace qh3::tally
