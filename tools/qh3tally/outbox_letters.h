// The letters of an inbox run, each as the file the coordinator's mail program
// sends: a reply to every form's mail, then a reminder to every judge with no form
// who has an address.
#pragma once

#include "contest/records.h"
#include "tools/qh3tally/inbox.h"
#include "tools/qh3tally/letters.h"
#include "tools/qh3tally/outbox.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qh3::tally {

struct OutboxLetters {
    std::vector<OutboxFile> files; // in the order to send them
    std::size_t replies = 0;
    std::size_t reminders = 0;
    std::vector<std::string> unaddressed; // judges with no form and no address, by ID
    std::vector<std::string> unanswered;  // forms whose mail gives no address, by where
};

// `addresses`: the judges' from the description, by ID. `run.date` is set here, as
// letters_date of the mails read.
OutboxLetters outbox_letters(const InboxRun& inbox, const ContestImage& contest,
                             const std::map<std::string, std::string>& addresses, LetterRun run);

// Why --letters and --from cannot be used as given, for a usage error; nothing when
// they can (or neither is given).
std::optional<std::string> letters_usage_fault(const std::optional<std::string>& letters,
                                               const std::optional<std::string>& from);

} // namespace qh3::tally
