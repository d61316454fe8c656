/*
 * Builds the signal list on the first call and returns a view of that one static vector, so later
 * calls allocate nothing.
 */
#include "common/signals.h"

#include <csignal>
#include <vector>

namespace qh3 {

std::span<const int> ending_signals() {
    static const std::vector<int> signals = [] {
        std::vector<int> list{SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU,
                              SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS};
#ifdef SIGSTKFLT
        list.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
        list.push_back(SIGPWR);
#endif
        // SIGRTMIN and SIGRTMAX may be run-time values, so a loop adds this range.
        for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
            list.push_back(sig);
        }
        return list;
    }();
    return signals;
}

} // namespace qh3
