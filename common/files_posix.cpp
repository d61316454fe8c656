// Files on POSIX: open and read, a temporary file renamed over the old one, the
// signals that would end the process while it is written.
#include "common/files.h"
#include "common/paths.h"

#include "common/signals.h"
#include "common/text.h"
#include "common/whole_read.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <optional>
#include <span>
#include <sys/ioctl.h>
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

// While a file is written: a file-size limit shows up as a failed write we can
// clean up after, whoever handles SIGXFSZ otherwise, and a signal that ends the
// process takes the file with it. A handler of the caller's (the console's) lets
// the signal go on through pass_on_signal, which removes the file; where there is
// none, ours does the same. One file at a time, so plain globals the handler can
// reach.
std::array<struct sigaction, NSIG> actions_before{};

void remove_temporary_and_go_on(int sig) {
    pass_on_signal(sig, actions_before[static_cast<std::size_t>(sig)]);
}

// The file itself: named in the handlers' buffer, so that from the moment it exists
// a signal can find and remove it.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::string& name_template) {
        const std::span<char> buffer = file_in_making();
        const std::size_t n = std::min(name_template.size(), buffer.size() - 1);
        std::copy_n(name_template.begin(), n, buffer.begin());
        buffer[n] = '\0';
        for (const int sig : ending_signals()) {
            auto& before = actions_before[static_cast<std::size_t>(sig)];
            sigaction(sig, nullptr, &before);
            const bool handled =
                (before.sa_flags & SA_SIGINFO) != 0 || before.sa_handler != SIG_DFL;
            if (sig != SIGXFSZ && handled) {
                continue; // the caller's handler passes it on, or returns and the write goes on
            }
            struct sigaction action {};
            action.sa_handler = sig == SIGXFSZ ? SIG_IGN : remove_temporary_and_go_on;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            sigaction(sig, &action, nullptr);
        }
    }
    ~TemporaryFile() {
        for (const int sig : ending_signals()) {
            sigaction(sig, &actions_before[static_cast<std::size_t>(sig)], nullptr);
        }
        file_in_making()[0] = '\0';
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // The open file, or -1 with errno set.
    int make() { return mkostemp(file_in_making().data(), O_CLOEXEC); }
    const char* name() const { return file_in_making().data(); }
};

// "dir/name" as "dir/" and "name"; a bare name has an empty folder part.
std::pair<std::string, std::string> split_path(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {{}, path};
    }
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// A folder marked append-only takes new files but lets none be renamed or removed:
// a temporary file made there could never be put in place nor taken away again.
std::string why_folder_refuses(const std::string& folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(),
                        O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {}; // making the temporary file will say what is wrong
    }
    int flags = 0;
    const bool known = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    close(fd);
    if (known && (flags & FS_APPEND_FL) != 0) {
        return "its folder is append-only, where no file can be replaced";
    }
    if (known && (flags & FS_IMMUTABLE_FL) != 0) {
        return "its folder is immutable";
    }
    return {};
}

// A file already standing at `path` must be a regular file we could write: a
// folder, a device, a FIFO, a symbolic link or a read-only file in the way is a
// file that cannot be created, not one that merely failed to be written, and the
// rename must not replace it behind the user's back. `earlier` is what stands
// there, when something does.
std::string refusal(const std::string& path, std::optional<struct stat>& earlier) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return reason(errno);
        }
    } else if (S_ISLNK(info.st_mode)) {
        return "it is a symbolic link";
    } else if (S_ISDIR(info.st_mode)) {
        return "it is a folder";
    } else if (!S_ISREG(info.st_mode)) {
        return "it is not a regular file";
    } else {
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            return reason(errno);
        }
        close(fd);
        earlier = info;
    }
    return why_folder_refuses(split_path(path).first);
}

// The permissions of the file replaced, and its owner and group as far as we may
// give them away (never set-ID bits for an owner or group that is not kept).
bool take_over_mode(int fd, const std::optional<struct stat>& earlier) {
    if (!earlier) {
        return fchmod(fd, new_file_mode()) == 0;
    }
    mode_t mode = earlier->st_mode & 07777;
    if (fchown(fd, earlier->st_uid, earlier->st_gid) != 0) {
        mode &= ~mode_t{S_ISUID};
        if (fchown(fd, static_cast<uid_t>(-1), earlier->st_gid) != 0) {
            mode &= ~mode_t{S_ISGID};
        }
    }
    return fchmod(fd, mode) == 0;
}

// The temporary file written, synced and closed; the errno of a failure, -1 for a
// short write that left none.
int fill_temporary(int fd, std::string_view bytes, const std::optional<struct stat>& earlier) {
    errno = 0;
    const bool ok = write_all(fd, bytes) && take_over_mode(fd, earlier) && fsync(fd) == 0;
    int error = ok ? 0 : (errno != 0 ? errno : -1);
    if (close(fd) != 0 && ok) {
        error = errno;
    }
    return error;
}

} // namespace

std::string why_not_replaceable(const std::string& path) {
    std::optional<struct stat> earlier;
    return refusal(path, earlier);
}

WholeFile read_whole_file(const std::string& path, const ReadLimits& limits) {
    WholeFile file;
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        file.status = WholeFile::Status::cannot_read;
        file.error = errno;
        close(fd);
        return file;
    }
    const bool regular = S_ISREG(info.st_mode);
    if (limits.regular_only && !regular) {
        file.status = WholeFile::Status::not_regular;
        close(fd);
        return file;
    }
    // A pipe or FIFO with a writer is read to its end, however slowly it comes; one
    // with no writer reads as empty at once.
    if (!regular && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        file.status = WholeFile::Status::cannot_read;
        file.error = errno;
        close(fd);
        return file;
    }
    read_within(
        limits,
        [fd](std::span<std::uint8_t> into, int& error) -> std::ptrdiff_t {
            for (;;) {
                const ssize_t n = read(fd, into.data(), into.size());
                if (n >= 0 || errno != EINTR) {
                    error = n < 0 ? errno : 0;
                    return n;
                }
            }
        },
        [&] { return regular ? static_cast<std::uint64_t>(info.st_size) : 0; }, file);
    close(fd);
    return file;
}

ReplaceResult replace_file(const std::string& path, std::string_view bytes) {
    std::optional<struct stat> earlier;
    if (std::string why = refusal(path, earlier); !why.empty()) {
        return {Replaced::cannot_create, std::move(why)};
    }
    // In the same folder, so the rename is atomic; hidden, so it is not taken for
    // the real file.
    const auto [folder, name] = split_path(path);
    TemporaryFile temp(folder + "." + name + ".XXXXXX");
    const int fd = temp.make();
    if (fd < 0) {
        return {Replaced::cannot_create,
                "no file can be made in its folder (" + reason(errno) + ")"};
    }
    const int error = fill_temporary(fd, bytes, earlier);
    std::string why;
    if (error != 0) {
        // A short write to a full disk or past a size limit leaves no errno.
        why = error > 0 ? reason(error) : "the data could not all be written";
    } else if (std::rename(temp.name(), path.c_str()) != 0) {
        why = "the new file could not be put in its place (" + reason(errno) + ")";
    }
    if (!why.empty()) {
        if (unlink(temp.name()) != 0) {
            why += "; the temporary file " + printable(temp.name()) + " could not be removed";
        }
        return {Replaced::write_failed, std::move(why)};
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

int create_new_file(const std::string& path, std::string_view bytes, mode_t mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errno;
    }
    const TemporaryFile guard(path); // a signal now takes the half-made file away
    errno = 0;
    const bool ok = write_all(fd, bytes) && fchmod(fd, mode & 0777) == 0 && fsync(fd) == 0;
    int error = ok ? 0 : (errno != 0 ? errno : ENOSPC);
    if (close(fd) != 0 && ok) {
        error = errno;
    }
    if (error != 0) {
        unlink(path.c_str());
    }
    return error;
}

std::string error_text(int error) {
    return std::strerror(error);
}

bool is_missing(int error) {
    return error == ENOENT;
}

bool name_taken(int error) {
    return error == EEXIST;
}

mode_t permissions_of(const std::string& path, mode_t otherwise) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : otherwise;
}

bool is_folder_separator(char c) {
    return c == '/';
}

std::optional<FileIdentity> file_identity(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    FileIdentity identity{.volume = info.st_dev};
    const auto inode = static_cast<std::uint64_t>(info.st_ino);
    std::memcpy(identity.file.data(), &inode, sizeof inode);
    return identity;
}

namespace {

// "out" and "./out" alike, which weakly_canonical alone keeps apart for want of an
// existing folder in "out"; a folder we may not look into is taken as written.
std::filesystem::path whole(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : canonical;
}

} // namespace

bool same_place_by_name(const std::string& a, const std::string& b) {
    return whole(a) == whole(b);
}

std::vector<std::string> names_matching(const std::string& name) {
    return {name}; // the shell has expanded its wildcards
}

} // namespace qh3
