#include "common/signals.h"

#include <array>
#include <cerrno>
#include <unistd.h>
#include <vector>

namespace qh3 {
namespace {

// Reached from handlers: a plain global, filled before any handler may look.
std::array<char, 4096> making{};

} // namespace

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

std::span<char> file_in_making() {
    return making;
}

void pass_on_signal(int sig, const struct sigaction& action) {
    const int saved_errno = errno;
    sigaction(sig, &action, nullptr);
    if ((action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL && making[0] != '\0') {
        unlink(making.data());
        making[0] = '\0';
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig); // NOLINT(cert-err33-c): fails only for a signal number that does not exist
    // cppcheck-suppress unreachableCode ; raise returns when a handler of the caller's returns
    errno = saved_errno;
}

} // namespace qh3
