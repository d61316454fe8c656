// Keys on POSIX: standard input in raw mode, watched with poll beside the signalfd
// of the stops, continues and resizes.
#include "console/key_source.h"
#include "console/terminal_posix.h"

#include <array>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace qh3 {
namespace {

// As poll takes it: the program's waits are all far below INT_MAX milliseconds.
int left_until(const Deadline& until) {
    return static_cast<int>(milliseconds_left(until));
}

} // namespace

Wake KeySource::wait(const std::optional<Deadline>& until, bool keys) {
    std::array<pollfd, 2> watched{
        {{keys ? STDIN_FILENO : -1, POLLIN, 0}, {job_signals_fd(), POLLIN, 0}}};
    const int r = poll(watched.data(), watched.size(), until ? left_until(*until) : -1);
    if (r < 0 && errno == EINTR) {
        return Wake::changed; // a handler of the caller's may have taken the screen again
    }
    if (r < 0) {
        return keys ? Wake::input : Wake::timeout; // the read that follows says what is wrong
    }
    // First: a key that comes with a continue is taken on the screen drawn again.
    if (watched[1].revents != 0) {
        attend_job_signals();
        return Wake::changed;
    }
    return watched[0].revents != 0 ? Wake::input : Wake::timeout;
}

bool KeySource::read_more() {
    std::array<std::uint8_t, 64> bytes{};
    const ssize_t n = read(STDIN_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) {
        return true; // nothing yet; the next wait sees what there is
    }
    for (ssize_t i = 0; i < n; ++i) {
        take(bytes[static_cast<std::size_t>(i)]);
    }
    return n > 0;
}

} // namespace qh3
