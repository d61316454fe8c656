// What every platform's files share: how a failure is worded.
#include "common/files.h"

#include "common/paths.h"
#include "common/whole_read.h"

#include <algorithm>
#include <array>

namespace qh3 {

std::string read_failure(std::string_view name, const WholeFile& read) {
    return shown_path(name) + ": error: cannot be " +
           (read.status == WholeFile::Status::cannot_open ? "opened: " : "read: ") +
           error_text(read.error) + "\n";
}

std::string write_failure(std::string_view name, const ReplaceResult& written) {
    return shown_path(name) + ": error: cannot be written: " + written.why + "\n";
}

void read_within(const ReadLimits& limits, const ReadSome& read_some,
                 const std::function<std::uint64_t()>& stated_size, WholeFile& file) {
    std::array<std::uint8_t, 65536> chunk{};
    // One byte past the limit is asked for, to tell a file that just fits from a longer one: with
    // a limit of 100, a 101st byte proves there is more. SIZE_MAX stays as it is, since adding 1
    // would wrap to 0.
    const std::size_t most = limits.most == SIZE_MAX ? SIZE_MAX : limits.most + 1;
    while (file.bytes.size() < most) {
        const std::size_t want = std::min(chunk.size(), most - file.bytes.size());
        int error = 0;
        const std::ptrdiff_t n = read_some(std::span(chunk).first(want), error);
        if (n < 0) {
            file.status = WholeFile::Status::cannot_read;
            file.error = error;
            // What was read before the failure is dropped, so a failed read never passes for a
            // short file.
            file.bytes.clear();
            return;
        }
        if (n == 0) {
            break;
        }
        file.bytes.insert(file.bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    file.size = file.bytes.size();
    if (file.bytes.size() > limits.most) {
        file.bytes.resize(limits.most);
    }
    // The stated size is 0 for a pipe, where the count read, up to limit + 1, still makes cut()
    // true.
    file.size = std::max(file.size, stated_size());
    file.status = WholeFile::Status::read;
}

} // namespace qh3
