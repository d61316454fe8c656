// The signals whose default action ends the process: every program that must put
// something right before it goes (the terminal, a temporary file) catches these.
#pragma once

#include <span>

namespace qh3 {

// SIGKILL cannot be caught; the signals that only stop the process are not here.
std::span<const int> ending_signals();

} // namespace qh3
