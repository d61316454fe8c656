// The signals whose default action ends the process: every program that must put
// something right before it goes (the terminal, a temporary file) catches these.
// However many of them catch one, one rule holds: a signal goes on to end the
// process only through pass_on_signal, which takes a half-made file with it.
#pragma once

#include <csignal>
#include <span>

namespace qh3 {

// SIGKILL cannot be caught; the signals that only stop the process are not here.
std::span<const int> ending_signals();

// The name of the file being made, NUL-ended, which a signal that ends the process
// takes away with it: written in by the file's writer (mkostemp may complete a
// template in place), emptied (a NUL first) once the file is in place or gone. One
// file at a time.
std::span<char> file_in_making();

// How a handler of an ending signal lets the signal go on; safe in a handler. `action`
// is put in force again and the signal raised, unblocked. Where `action` is the
// default, which ends the process, the file in making is removed first; where it is a
// handler that returns, this returns.
void pass_on_signal(int sig, const struct sigaction& action);

} // namespace qh3
