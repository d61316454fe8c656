/*
 * Turns the outcome of an inbox run into numbered letter files in memory, and checks the options
 * that ask for them. outbox_letters fixes the run's date, sorts the forms that came by mail,
 * writes the replies and then the reminders, and names the files last, when their count is known.
 * Forms and judges that cannot be written to are listed in the result instead of stopping the run.
 * The helpers above it translate an inbox form into the FormAnswer that reply_letter takes.
 */
#include "tools/qh3tally/outbox_letters.h"

#include "common/address.h"
#include "common/text.h"
#include "mail/letter.h"

#include <algorithm>
#include <tuple>

namespace qh3::tally {
namespace {

// A stranger's form and an unread one both become refused; what sets them apart for the judge is
// the form's own `why`, which answer_of passes on.
Standing standing_of(Fate fate) {
    switch (fate) {
    case Fate::superseded:
        return Standing::superseded;
    case Fate::late:
        return Standing::late;
    case Fate::stranger:
    case Fate::unread:
        return Standing::refused;
    case Fate::counted:
        break;
    }
    return Standing::kept;
}

// A form found in the mail's text has no file name: it is named as the judge saves
// one, so that check's lines in the letter read as check would give them.
std::string form_name(const InboxForm& form) {
    // The length test keeps the substr from starting before the text and turns down a bare ".frm".
    // "52001.FRM" is kept; "notes.txt" from judge 52001 becomes "52001.FRM", and with no judge
    // known "FORM.FRM".
    if (form.name.size() > 4 && lower(form.name.substr(form.name.size() - 4)) == ".frm") {
        return form.name;
    }
    return (form.judge.empty() ? std::string("FORM") : form.judge) + ".FRM";
}

// Why a superseded form does not count, in the judge's terms: which of their mails
// counts instead, never where the coordinator keeps it.
std::string superseded_why(const InboxForm& form, const InboxRun& inbox) {
    const bool latest = inbox.keep == KeepPolicy::latest;
    std::string why = latest ? "a later form of yours" : "an earlier form of yours";
    // Looks for the same judge's counted form that came by mail; if there is none, or its mail has
    // no date, the sentence simply leaves the date out.
    const auto counted = std::ranges::find_if(inbox.forms, [&](const InboxForm& other) {
        return other.fate == Fate::counted && other.judge == form.judge && other.mail != nullptr;
    });
    if (counted != inbox.forms.end() && counted->mail->date) {
        why += ", in your mail of " + date_words(*counted->mail->date) + ",";
    }
    return why + " counts instead: of a judge's forms the " + (latest ? "latest" : "first") +
           " counts.";
}

// The form must have a mail, as it is dereferenced at once; outbox_letters filters out those
// without one before calling.
FormAnswer answer_of(const InboxForm& form, const InboxRun& inbox) {
    const mail::Message& mail = *form.mail;
    return {{mail.from, mail.from_name, mail.subject, mail.message_id, mail.references, mail.date,
             mail.digest},
            form_name(form),
            form.ballot,
            standing_of(form.fate),
            form.fate == Fate::superseded ? superseded_why(form, inbox) : form.why};
}

} // namespace

OutboxLetters outbox_letters(const InboxRun& inbox, const ContestImage& contest,
                             const std::map<std::string, std::string>& addresses, LetterRun run) {
    std::vector<std::optional<std::int64_t>> dates;
    std::ranges::transform(inbox.mails, std::back_inserter(dates), &mail::Message::date);
    // Must come before the first letter, since each copies run.date. It covers every mail of the
    // run, also those no form came from.
    run.date = letters_date(dates);

    // By judge, then by mail, so that the mailboxes' order changes no letter's name.
    std::vector<const InboxForm*> forms;
    for (const InboxForm& form : inbox.forms) {
        if (form.mail != nullptr) {
            forms.push_back(&form);
        }
    }
    // False sorts before true, so forms with no judge go last. An undated mail sorts as 0, ahead
    // of those dated after 1970. Digest and form name settle equal dates, which keeps the order
    // independent of how the mails were found.
    std::ranges::stable_sort(forms, {}, [](const InboxForm* f) {
        return std::make_tuple(f->judge.empty(), f->judge, f->mail->date.value_or(0),
                               f->mail->digest, f->name);
    });

    OutboxLetters out;
    std::vector<std::pair<std::string, mail::Letter>> letters; // judge, letter
    SongBook book(contest);
    for (const InboxForm* form : forms) {
        // Skipped before the counter moves, so `replies` is the number of letters made, which the
        // naming loop below relies on.
        if (!mail::is_address(form->mail->from)) {
            out.unanswered.push_back(form->where);
            continue;
        }
        letters.emplace_back(form->judge, reply_letter(answer_of(*form, inbox), book, run));
        ++out.replies;
    }
    for (const std::string& judge : inbox.missing_judges) {
        const auto address = addresses.find(judge);
        if (address == addresses.end() || address->second.empty()) {
            out.unaddressed.push_back(judge);
            continue;
        }
        letters.emplace_back(judge, reminder_letter(judge, address->second, run));
        ++out.reminders;
    }
    for (std::size_t i = 0; i < letters.size(); ++i) {
        // Replies were all added before reminders, so position tells the kind: with 3 replies and
        // 2 reminders, indexes 0 to 2 are replies and 3 and 4 become letters 0004 and 0005.
        const bool reply = i < out.replies;
        out.files.push_back({letter_file_name(i + 1, letters.size(), letters[i].first,
                                              reply ? "reply" : "reminder"),
                             mail::letter_bytes(letters[i].second)});
    }
    return out;
}

// The two options are accepted only together or not at all. The sender's address is examined last,
// once both are known to be given, so `*from` always has a value there.
std::optional<std::string> letters_usage_fault(const std::optional<std::string>& letters,
                                               const std::optional<std::string>& from) {
    if (!letters) {
        return from ? std::optional<std::string>("--from is for the letters: give --letters "
                                                 "OUTBOX_DIR too")
                    : std::nullopt;
    }
    if (!from) {
        return std::string("--letters needs --from ADDRESS: the address the letters come from");
    }
    if (const auto fault = address_fault(*from)) {
        return "--from '" + printable(*from) + "' is no address: " + *fault +
               "; give one local@domain, such as secretary@example.org";
    }
    return std::nullopt;
}

} // namespace qh3::tally
