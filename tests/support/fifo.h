// A FIFO with a writer that feeds it slowly, for readers that must wait for the
// rest of a file and still not wait on a FIFO no one writes to.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace qh3::test {

// Makes a FIFO at `path` that has a writer from the start: `bytes` go into it a
// page at a time (the pipe holds no more), so that a reader gets them in several
// reads with waits between, and the writer closes after the last one. A writer no
// one reads from gives up after a few seconds.
class FedFifo {
  public:
    FedFifo(const std::filesystem::path& path, std::string bytes);
    ~FedFifo();
    FedFifo(const FedFifo&) = delete;
    FedFifo& operator=(const FedFifo&) = delete;
    // Whether every byte went into the FIFO; known once the reader is done.
    bool all_written();

  private:
    void feed();

    std::string bytes_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    bool done_ = false;
    std::thread writer_;
};

} // namespace qh3::test
