/*
 * Gives tests temporary folders that clean up after themselves, and reads and writes files whole.
 * The text helpers go through the byte helpers, which open files in binary mode, so line ends and
 * zero bytes pass unchanged. The two folder classes undo their work in their destructors, so an
 * append-only mark must end before the scratch folder around it is removed.
 */
#include "tests/support/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/fs.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qh3::test {

// mkdtemp writes the chosen name over the six X's in place, so it needs a writable string, which
// afterwards holds the real path.
ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qh3test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // Errors go in here instead of being thrown, since an exception leaving a destructor would end
    // the test program.
    std::error_code ignored;
    // A test may have taken its own write permission away.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

namespace {

// The folder's attribute flags changed by `change`; 0, or the errno of the failure.
template <class Change> int change_flags(const std::filesystem::path& folder, Change change) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    // The flags are read first and written back with the change, so that the folder's other
    // attributes survive.
    int flags = 0;
    int error = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        // Kept at once, because close() below may overwrite errno.
        error = errno;
    } else {
        flags = change(flags);
        error = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 ? 0 : errno;
    }
    close(fd);
    return error;
}

} // namespace

// A failure is recorded, not thrown: marked() is true exactly while why_not_ is empty, so a caller
// can ask before relying on the mark.
AppendOnlyFolder::AppendOnlyFolder(const std::filesystem::path& folder) : folder_(folder) {
    const int error = change_flags(folder_, [](int flags) { return flags | FS_APPEND_FL; });
    if (error != 0) {
        why_not_ = std::string("cannot mark a folder append-only: ") + std::strerror(error);
    }
}

AppendOnlyFolder::~AppendOnlyFolder() {
    // If the marking failed there is nothing to take back, and the folder's flags are left alone.
    if (marked()) {
        change_flags(folder_, [](int flags) { return flags & ~FS_APPEND_FL; });
    }
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        throw std::runtime_error("cannot read " + path.string());
    }
    // These iterators read the raw buffer and skip no white space, as formatted input would.
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (!f) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string read_text(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = read_bytes(path);
    return {bytes.begin(), bytes.end()};
}

void write_text(const std::filesystem::path& path, std::string_view text) {
    write_bytes(path, {text.begin(), text.end()});
}

std::set<std::string> folder_entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    for (;;) {
        const std::size_t end = text.find('\n');
        // With no line end left, end is npos and substr takes all the rest, so the last piece is
        // added before the return. Empty text therefore still gives one empty line.
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            return lines;
        }
        text.remove_prefix(end + 1);
    }
}

} // namespace qh3::test
