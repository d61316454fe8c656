// Whole-file reads, and replacing a file so that it is never seen half written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qh3 {

struct WholeFile {
    enum class Status { read, cannot_open, cannot_read };
    Status status = Status::cannot_open;
    int error = 0; // errno of the failed call
    std::vector<std::uint8_t> bytes;
};
WholeFile read_whole_file(const std::string& path);

enum class Replaced { done, cannot_create, write_failed };
struct ReplaceResult {
    Replaced outcome = Replaced::done;
    std::string why; // empty when done
};

// Writes `bytes` to a hidden temporary file beside `path`, syncs it and renames it
// over `path`; the folder is synced after, best effort. A new file gets the mode
// the umask gives. `path` that names something other than a regular file, or a
// file we may not write, is `cannot_create`, as is a folder where no file can be
// made; any later failure is `write_failed`. Unless `done`, the temporary file is
// gone and whatever `path` held before is unchanged. A file-size limit counts as a
// failed write, not as a signal that ends the process.
ReplaceResult replace_file(const std::string& path, std::string_view bytes);

} // namespace qh3
