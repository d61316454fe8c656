/*
 * Reads a file whole, and replaces one by filling a temporary file beside it and renaming that
 * into place. Both report failure as text that starts with the path, ready to print.
 */
#include "tools/qh3dat/files.h"

#include "contest/format.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qh3::dat {

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path,
                                                   std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = path.string() + ": cannot be opened: " + std::strerror(errno);
        return std::nullopt;
    }
    auto bytes = qh3::read_all_and_close(f);
    if (!bytes) {
        error = path.string() + ": cannot be read";
    }
    return bytes;
}

std::string write_file_atomically(const std::filesystem::path& path,
                                  std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return path.string() + ": is a folder";
    }
    // The temporary file has to be in the target's own folder, as a rename cannot cross file
    // systems.
    const std::filesystem::path dir =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string temp = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        return path.string() + ": cannot be written: " + std::strerror(errno);
    }
    // mkstemp makes the file private; give it the mode a plain create would.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives mode
    // 0644.
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        // One write may take fewer bytes than asked, so the loop goes on from done.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    // Kept because close may change errno.
    const int saved = errno;
    // close stands first so that it runs even after a failed write.
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) {
        return {};
    }
    // If ok still holds, the rename failed and errno is its own; it is read before remove can
    // change it.
    const std::string why = std::strerror(ok ? errno : saved);
    std::remove(temp.c_str());
    return path.string() + ": cannot be written: " + why;
}

} // namespace qh3::dat
