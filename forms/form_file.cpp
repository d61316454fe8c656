#include "forms/form_file.h"

#include "app/fatal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qh3 {
namespace {

// The folder must let us create the file, and a file already there must be one
// we could write: a directory or a read-only file standing in the way is a form
// that cannot be created, not one that merely failed to be written.
bool can_create(const char* name) {
    const int fd = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT;
    }
    struct stat info {};
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    return regular;
}

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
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

// A file-size limit must show up as a failed write we can clean up after, not
// as a signal that kills us with the temporary file still on disk.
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

// True once `name` holds the complete text; false with nothing changed otherwise.
bool replace_file(const std::string& temp_name, int fd, const char* name, std::string_view bytes) {
    const FileSizeSignalIgnored guard;
    bool ok = write_all(fd, bytes);
    ok = ok && fchmod(fd, new_file_mode()) == 0;
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp_name.c_str(), name) == 0;
    if (!ok) {
        unlink(temp_name.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder; the form is in place
    // whether or not this succeeds.
    const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

} // namespace

std::string with_crlf(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    return bytes;
}

void write_form_file(const char* name, std::string_view text) {
    if (!can_create(name)) {
        fail_open(name);
    }
    // In the same folder, so the rename is atomic; hidden, so it is not taken for a form.
    std::string temp_name = "." + std::string(name) + ".XXXXXX";
    const int fd = mkostemp(temp_name.data(), O_CLOEXEC);
    if (fd < 0) {
        fail_open(name);
    }
    if (!replace_file(temp_name, fd, name, with_crlf(text))) {
        fail_write(name);
    }
}

} // namespace qh3
