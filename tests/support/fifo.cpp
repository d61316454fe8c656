/*
 * Feeds a FIFO from a thread of its own while the test reads the other end. The constructor makes
 * and opens the FIFO before starting the thread; the thread owns the descriptor until it is
 * joined, and closes it only when all bytes are in.
 */
#include "tests/support/fifo.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace qh3::test {

namespace {
constexpr int PIPE_PAGE = 4096;
constexpr auto PATIENCE = std::chrono::seconds(10);
constexpr int POLL_MS = 50;
} // namespace

FedFifo::FedFifo(const std::filesystem::path& path, std::string bytes) : bytes_(std::move(bytes)) {
    if (mkfifo(path.c_str(), 0600) != 0) {
        throw std::runtime_error("cannot make the FIFO " + path.string() + ": " +
                                 std::strerror(errno));
    }
    // Reading and writing at once, a FIFO opens at once and has its writer before
    // any reader comes; this end never reads.
    fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // Shrinks the pipe's buffer, so that longer content cannot go in at once and the writer has to
    // wait for the reader.
    if (fd_ < 0 || fcntl(fd_, F_SETPIPE_SZ, PIPE_PAGE) < 0) {
        throw std::runtime_error("cannot open the FIFO " + path.string() + ": " +
                                 std::strerror(errno));
    }
    writer_ = std::thread([this] { feed(); });
}

FedFifo::~FedFifo() {
    stop_ = true;
    if (writer_.joinable()) {
        writer_.join();
    }
    if (fd_ >= 0) {
        close(fd_);
    }
}

// Stops the feed if it still runs, so call it after reading. done_ is not atomic and is read only
// after the join.
bool FedFifo::all_written() {
    if (writer_.joinable()) {
        stop_ = true;
        writer_.join();
    }
    return done_;
}

void FedFifo::feed() {
    std::string_view rest = bytes_;
    const auto give_up = std::chrono::steady_clock::now() + PATIENCE;
    while (!rest.empty() && !stop_ && std::chrono::steady_clock::now() < give_up) {
        pollfd ready{fd_, POLLOUT, 0};
        // The short timeout lets the loop look at stop_ and the time limit even when no room
        // appears.
        if (poll(&ready, 1, POLL_MS) <= 0) {
            continue;
        }
        const ssize_t n = write(fd_, rest.data(), std::min<std::size_t>(rest.size(), PIPE_PAGE));
        if (n > 0) {
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    done_ = rest.empty();
    if (done_) {
        close(fd_); // the reader's end of file
        // Tells the destructor that the descriptor is already closed.
        fd_ = -1;
    }
}

} // namespace qh3::test
