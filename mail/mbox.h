// An mbox read from an open file: read_source's own, and the fuzz target's, which
// reads one from memory.
#pragma once

#include "mail/message.h"

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

namespace qh3::mail {

// The mails of an mbox read from `file`, from where it stands; `source` names it.
bool read_mbox(const std::string& source, std::FILE* file,
               const std::function<void(Message&&)>& each, std::ostream& err);

} // namespace qh3::mail
