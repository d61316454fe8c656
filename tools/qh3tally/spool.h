// The forms' bytes while a mailbox is read: in a file of their own, so that the
// memory a run takes is the decision's, not the mailbox's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qh3::tally {

// Where one form's bytes are in the spool.
struct SpoolPlace {
    std::uint64_t at = 0;
    std::size_t size = 0;
};

// A file made in `folder` and removed from it at once: open, it has no name, so
// that no end of the run, a crash or a kill, leaves it behind.
class FormSpool {
  public:
    explicit FormSpool(const std::filesystem::path& folder);
    FormSpool(const FormSpool&) = delete;
    FormSpool& operator=(const FormSpool&) = delete;
    FormSpool(FormSpool&&) = delete;
    FormSpool& operator=(FormSpool&&) = delete;
    ~FormSpool();

    // The bytes added; nothing, with error() saying why, when they could not be.
    std::optional<SpoolPlace> put(std::string_view bytes);
    // The bytes at `place`; nothing, with error() saying why, when they could not be read.
    std::optional<std::string> get(SpoolPlace place);
    // The first fault, as a sentence naming the folder; empty while there is none.
    const std::string& error() const { return error_; }

  private:
    void fail(std::string_view what, int code);

    std::filesystem::path folder_;
    int fd_ = -1;
    std::uint64_t end_ = 0;
    std::string error_;
};

// Where a run writing to `forms_dir` spools: beside it, in its parent folder, where
// that is a folder; else in the system's temporary folder.
std::filesystem::path spool_folder(const std::string& forms_dir);

} // namespace qh3::tally
