// Preloaded into a program under test (LD_PRELOAD): holds it for 300 ms right after
// it has written the text QH3_HOLD_AFTER names to standard output, so that a signal
// sent once that text shows comes before whatever the program does next.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <unistd.h>

namespace {

using Write = ssize_t (*)(int, const void*, size_t);
Write real_write = nullptr;
const char* hold_after = nullptr;

__attribute__((constructor)) void find_write() {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives a void*
    real_write = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    hold_after = std::getenv("QH3_HOLD_AFTER");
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
    return written;
}
