// A program for the tests of run_program: it says how it was started.
//   probe [ARGS...]       prints its user, umask, folder and arguments, then what it
//                         read on standard input; one line on standard error; status 3
//   probe fill N FILE     writes N bytes to FILE and says how far it got
//   probe flood N         writes N bytes to each output stream, reading nothing
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int fill(std::size_t size, const char* file) {
    const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        std::printf("open failed, errno %d\n", errno);
        return 1;
    }
    // Past a file size limit the first write stops short; the next one fails.
    const std::string bytes(size, 'f');
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, bytes.data() + done, size - done);
        if (n < 0) {
            std::printf("wrote %zu, then errno %d\n", done, errno);
            close(fd);
            return 0;
        }
        done += static_cast<std::size_t>(n);
    }
    std::printf("wrote %zu\n", done);
    close(fd);
    return 0;
}

int flood(std::size_t size) {
    const std::string out(4096, 'o');
    const std::string err(4096, 'e');
    for (std::size_t done = 0; done < size; done += out.size()) {
        const std::size_t n = std::min(out.size(), size - done);
        if (write(STDOUT_FILENO, out.data(), n) != static_cast<ssize_t>(n) ||
            write(STDERR_FILENO, err.data(), n) != static_cast<ssize_t>(n)) {
            return 1;
        }
    }
    return 0;
}

int report(int argc, char** argv) {
    const mode_t mask = umask(0);
    umask(mask);
    std::array<char, 4096> cwd{};
    const int error = getcwd(cwd.data(), cwd.size()) == nullptr ? errno : 0;
    const std::string folder =
        error == 0 ? std::string(cwd.data()) : "(errno " + std::to_string(error) + ")";
    std::printf("uid %u\ngid %u\numask %03o\nfolder %s\n", static_cast<unsigned>(getuid()),
                static_cast<unsigned>(getgid()), static_cast<unsigned>(mask), folder.c_str());
    for (int i = 1; i < argc; ++i) {
        std::printf("argument [%s]\n", argv[i]);
    }
    std::string input;
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        input += static_cast<char>(c);
    }
    std::printf("input [");
    // NOLINTNEXTLINE(cert-err33-c): the test reads what arrived; a short write shows there
    std::fwrite(input.data(), 1, input.size(), stdout);
    std::printf("]\n");
    // NOLINTNEXTLINE(cert-err33-c): as above, for standard error
    std::fprintf(stderr, "probe: on standard error\n");
    return 3;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "fill" && argc == 4) {
        return fill(std::strtoul(argv[2], nullptr, 10), argv[3]);
    }
    if (command == "flood" && argc == 3) {
        return flood(std::strtoul(argv[2], nullptr, 10));
    }
    return report(argc, argv);
}
