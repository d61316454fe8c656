#include "common/files.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qh3 {
namespace {

std::string reason(int error) {
    return std::strerror(error);
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// A file already standing at `path` must be a regular file we could write: a
// folder or a read-only file in the way is a file that cannot be created, not
// one that merely failed to be written, and the rename must not sidestep it.
std::string why_not_creatable(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? std::string() : reason(errno);
    }
    struct stat info {};
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    return regular ? std::string() : "it is not a regular file";
}

class FileSizeSignalIgnored {
  public:
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &saved_);
    }
    ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &saved_, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

  private:
    struct sigaction saved_ {};
};

// "dir/name" as "dir/" and "name"; a bare name has an empty folder part.
std::pair<std::string, std::string> split_path(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {{}, path};
    }
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

} // namespace

WholeFile read_whole_file(const std::string& path) {
    WholeFile file;
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    std::array<std::uint8_t, 65536> chunk{};
    for (;;) {
        const ssize_t n = read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            file.status = WholeFile::Status::cannot_read;
            file.error = errno;
            file.bytes.clear();
            close(fd);
            return file;
        }
        if (n == 0) {
            break;
        }
        file.bytes.insert(file.bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    close(fd);
    file.status = WholeFile::Status::read;
    return file;
}

ReplaceResult replace_file(const std::string& path, std::string_view bytes) {
    if (std::string why = why_not_creatable(path); !why.empty()) {
        return {Replaced::cannot_create, std::move(why)};
    }
    // In the same folder, so the rename is atomic; hidden, so it is not taken for
    // the real file.
    const auto [folder, name] = split_path(path);
    std::string temp = folder + "." + name + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return {Replaced::cannot_create, reason(errno)};
    }
    const FileSizeSignalIgnored guard;
    bool ok = write_all(fd, bytes);
    ok = ok && fchmod(fd, new_file_mode()) == 0;
    ok = ok && fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        // A short write to a full disk or past a size limit leaves errno as it was.
        return {Replaced::write_failed,
                error != 0 ? reason(error) : "the data could not all be written"};
    }
    // The rename itself reaches the disk with the folder; the file is in place
    // whether or not this succeeds.
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return {};
}

} // namespace qh3
