// The folder of letters the coordinator sends with their own mail program: made
// whole or not at all, so that a run cut short never leaves half the letters to be
// sent, and never mixed with an earlier run's.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qh3::tally {

struct OutboxFile {
    std::string name; // a plain file name, no folder
    std::string bytes;
};

// `folder` must be new or empty. The files are written into a hidden folder beside
// it and that one renamed into place. False, with the reason on `err` and nothing
// left behind, when it cannot be.
bool write_outbox(const std::string& folder, const std::vector<OutboxFile>& files,
                  std::ostream& err);

} // namespace qh3::tally
