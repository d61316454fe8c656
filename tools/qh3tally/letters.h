// The coordinator's letters to the judges: a reply to each mail a form came in,
// saying what was read and whether it counts, and a reminder to each judge whose
// form never came. The words alone: plain fields in, plain fields out, so that the
// same run gives the same letters, byte for byte, and tests can hold them.
#pragma once

#include "mail/letter.h"
#include "tally/ballot.h"
#include "tally/form_reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::tally {

// The mail a form came in, as a reply needs it.
struct MailOrigin {
    std::string from;       // the sender's address
    std::string from_name;  // UTF-8; empty when none
    std::string subject;    // UTF-8
    std::string message_id; // without its angle brackets; empty when none
    std::string references; // the References header as given
    std::optional<std::int64_t> date;
    std::string digest; // the mail's SHA-256, which tells this mail from any other
};

// What became of a form that was read.
enum class Standing : std::uint8_t {
    kept,       // the judge's form: it counts as its ballot says
    superseded, // another form of the judge counts instead
    late,       // its mail is dated after the due time
    refused,    // no judge of the contest's: not taken at all
};

struct FormAnswer {
    MailOrigin mail;
    std::string form; // the form's name, as check's lines give it
    Ballot ballot;
    Standing standing = Standing::kept;
    std::string why; // unless kept: why it does not count, a sentence of its own
};

// What every letter of a run shares.
struct LetterRun {
    std::string from;    // the coordinator's address, --from
    std::int64_t date;   // every letter's Date: (letters_date)
    std::string contest; // the contest's name; empty when not known
    std::string due;     // the due date as the description words it; empty when not known
};

// The letters' one date, so that the same mails give the same letters: the newest
// Date: among the mails read; with none dated, 1980-01-01 00:00 UTC, as the kits'.
std::int64_t letters_date(std::span<const std::optional<std::int64_t>> dates);

// "2027-01-02 10:30 UTC", as the letters give a mail's date.
std::string date_words(std::int64_t seconds);

// "Re: " and the subject, its own leading Re:s (in any case) taken off first.
std::string reply_subject(std::string_view subject);

mail::Letter reply_letter(const FormAnswer& answer, const SongBook& book, const LetterRun& run);
mail::Letter reminder_letter(std::string_view judge, std::string_view address,
                             const LetterRun& run);

// The file of the `number`-th letter (from 1) of `count`: "0001-52001-reply.eml",
// numbered so that a listing sorts them in order; a judge ID that is not plain
// letters and digits is left out of the name.
std::string letter_file_name(std::size_t number, std::size_t count, std::string_view judge,
                             std::string_view kind);

} // namespace qh3::tally
