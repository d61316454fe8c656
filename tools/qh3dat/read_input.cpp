/*
 * Reads a file whole and gives the caller either its bytes or nothing, with one line on the stream
 * naming the file and the system's reason.
 */
#include "tools/qh3dat/read_input.h"

#include "common/files.h"

#include <cstring>

namespace qh3::dat {

std::optional<std::vector<std::uint8_t>> read_input(const std::filesystem::path& file,
                                                    std::ostream& err) {
    WholeFile read = read_whole_file(file.string());
    if (read.status == WholeFile::Status::read) {
        // A member of a local is not moved implicitly, so without the move the bytes would be
        // copied.
        return std::move(read.bytes);
    }
    err << file.string() << ": cannot be "
        << (read.status == WholeFile::Status::cannot_open ? "opened: " : "read: ")
        << std::strerror(read.error) << "\n";
    return std::nullopt;
}

} // namespace qh3::dat
