// Whole-file reads, and replacing a file so that it is never seen half written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace qh3 {

struct WholeFile {
    enum class Status { read, cannot_open, not_regular, cannot_read };
    Status status = Status::cannot_open;
    int error = 0; // the failed call's error: errno, or Windows' own code
    std::vector<std::uint8_t> bytes;
    // The whole file's size; more than bytes.size() when the read stopped at its limit.
    std::uint64_t size = 0;
    bool cut() const { return size > bytes.size(); }
};

struct ReadLimits {
    std::size_t most = SIZE_MAX; // bytes read at the most
    bool regular_only = false;   // refuse a FIFO or device without blocking on it
};
// Never waits to open: a FIFO with no writer reads as an empty file, one with a
// writer is read to its end.
WholeFile read_whole_file(const std::string& path, const ReadLimits& limits = {});

enum class Replaced { done, cannot_create, write_failed };
struct ReplaceResult {
    Replaced outcome = Replaced::done;
    std::string why; // empty when done
};

// The tools' one wording of a file they could not read or write: "NAME: error:
// cannot be opened: why" (or read, or written), the name escaped as messages
// quote names; a line of its own, ended.
std::string read_failure(std::string_view name, const WholeFile& read);
std::string write_failure(std::string_view name, const ReplaceResult& written);

// What an error of a failed call says, as the system words it; whether it says that
// there is no such file, or that the name is taken.
std::string error_text(int error);
bool is_missing(int error);
bool name_taken(int error);

// The permissions of the file at `path`, or `otherwise` where there is none (or none
// that the system keeps as a mode).
mode_t permissions_of(const std::string& path, mode_t otherwise);

// Writes `bytes` to a hidden temporary file beside `path`, syncs it and renames it
// over `path`; the folder is synced after, best effort. The new file takes over the
// permissions of the file it replaces, and its owner and group where we may give
// them; a new file gets the mode the umask gives. `path` naming anything but a
// regular file (a symbolic link too) or a file we may not write is
// `cannot_create`, as is a folder where no file can be made or none replaced (an
// append-only one); any later failure is `write_failed`. `why` reads after "could
// not be written: ". Unless `done`, the temporary file is gone and whatever `path`
// held before is unchanged. A file-size limit counts as a failed write, not as a
// signal that ends the process, and a signal that ends the process while the file
// is written takes the temporary file away.
ReplaceResult replace_file(const std::string& path, std::string_view bytes);

// Why replace_file would refuse `path` as cannot_create before making anything;
// empty when it would not.
std::string why_not_replaceable(const std::string& path);

// Creates `path` holding `bytes`, synced, with the permissions `mode` (umask or
// not), only if no file of that name exists (so nothing is ever overwritten). 0, or
// the error of the failure with nothing left behind; name_taken() tells when the
// name was taken.
int create_new_file(const std::string& path, std::string_view bytes, mode_t mode);

} // namespace qh3
