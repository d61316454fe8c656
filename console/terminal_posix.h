// What the POSIX key source needs of the POSIX terminal: the stops, continues and
// resizes, which a wait for keys watches and deals with as they come.
#pragma once

namespace qh3 {

// A signalfd of the stops, continues and resizes, which stay blocked; -1 where
// there is none, and they act as on any program.
int job_signals_fd();

// A stop, a continue or a resize that is pending, dealt with: a stop gives the
// terminal back until the continue, and both mark the screen lost.
void attend_job_signals();

} // namespace qh3
