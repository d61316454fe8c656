// Preloaded into a program under test (LD_PRELOAD): holds it for 300 ms right after
// it has written the text QH3_HOLD_AFTER names to standard output, so that a signal
// sent once that text shows comes before whatever the program does next. With
// QH3_HOLD_IN_FILE_WRITE set, it holds for up to 10 s (or until a signal comes) after
// its first write to a regular file, so that a signal comes while that file is half
// made.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Write = ssize_t (*)(int, const void*, size_t);
Write real_write = nullptr;
const char* hold_after = nullptr;
bool hold_in_file_write = false;

__attribute__((constructor)) void find_write() {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives a void*
    real_write = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    hold_after = std::getenv("QH3_HOLD_AFTER");
    hold_in_file_write = std::getenv("QH3_HOLD_IN_FILE_WRITE") != nullptr;
}

bool is_regular_file(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): named for this file
extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
    const ssize_t written = real_write(fd, bytes, size);
    if (fd == STDOUT_FILENO && hold_after != nullptr &&
        memmem(bytes, size, hold_after, std::strlen(hold_after)) != nullptr) {
        const timespec hold{0, 300'000'000L};
        nanosleep(&hold, nullptr);
    }
    if (hold_in_file_write && fd > STDERR_FILENO && is_regular_file(fd)) {
        hold_in_file_write = false;
        const timespec hold{10, 0};
        nanosleep(&hold, nullptr); // a signal handled cuts it short
    }
    return written;
}
