/*
 * Appends blocks of bytes to one temporary file and reads them back by offset and length. `put`
 * writes at `end_` and hands out the place that `get` later needs. Both use positioned calls, so
 * reading never moves where the next block goes. The first fault is kept in `error_`; from then on
 * `put` refuses, while `get` still tries as long as the file is open.
 */
#include "tools/qh3tally/spool.h"

#include "common/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace qh3::tally {

FormSpool::FormSpool(const std::filesystem::path& folder) : folder_(folder) {
    std::string name = (folder / ".qh3tally-spool-XXXXXX").string();
    // mkostemp writes the name it chose over the X's, so it needs a writable buffer that ends in a
    // zero byte.
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        fail("cannot be made there", errno);
        return;
    }
    if (unlink(pattern.data()) != 0) {
        fail("cannot be removed from there", errno);
    }
}

FormSpool::~FormSpool() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

void FormSpool::fail(std::string_view what, int code) {
    if (error_.empty()) {
        error_ = shown_path(folder_.string()) + ": error: the forms' spool file " +
                 std::string(what) + ": " + std::generic_category().message(code);
    }
}

std::optional<SpoolPlace> FormSpool::put(std::string_view bytes) {
    if (fd_ < 0 || !error_.empty()) {
        return std::nullopt;
    }
    const SpoolPlace place{end_, bytes.size()};
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(end_ + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A short write just goes round again; one that takes nothing would loop for ever, so it
        // counts as a full disk.
        if (n <= 0) {
            fail("could not be written", n < 0 ? errno : ENOSPC);
            return std::nullopt;
        }
        done += static_cast<std::size_t>(n);
    }
    // Moved only once the whole block is written.
    end_ += bytes.size();
    return place;
}

std::optional<std::string> FormSpool::get(SpoolPlace place) {
    if (fd_ < 0) {
        return std::nullopt;
    }
    std::string bytes(place.size, '\0');
    std::size_t done = 0;
    while (done < place.size) {
        const ssize_t n =
            pread(fd_, bytes.data() + done, place.size - done, static_cast<off_t>(place.at + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file ends before the block does.
        if (n <= 0) {
            fail("could not be read back", n < 0 ? errno : EIO);
            return std::nullopt;
        }
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

std::filesystem::path spool_folder(const std::string& forms_dir) {
    std::error_code ec;
    // For out/forms this leads to out.
    std::filesystem::path dir = std::filesystem::absolute(forms_dir, ec).lexically_normal();
    if (!dir.has_filename()) {
        dir = dir.parent_path(); // "forms/" names the folder "forms" too
    }
    std::filesystem::path parent = dir.parent_path();
    if (!ec && std::filesystem::is_directory(parent, ec)) {
        return parent;
    }
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path(".") : temporary;
}

} // namespace qh3::tally
