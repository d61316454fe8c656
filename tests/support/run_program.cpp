#include "tests/support/run_program.h"

#include "tests/support/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <iterator>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ; // NOLINT(readability-redundant-declaration): POSIX asks programs for it

namespace qh3::test {
namespace {

namespace fs = std::filesystem;

// The step a child could not take, sent back before it gives up.
enum class Step : int { streams, folder, file_size_limit, core_limit, user, exec };

struct StartFailure {
    Step step;
    int error;
};

const char* step_name(Step step) {
    switch (step) {
    case Step::streams:
        return "cannot connect the standard streams";
    case Step::folder:
        return "cannot enter the working folder";
    case Step::file_size_limit:
        return "cannot set the file size limit";
    case Step::core_limit:
        return "cannot turn core files off";
    case Step::user:
        return "cannot become the user nobody";
    case Step::exec:
        return "cannot start the program";
    }
    return "cannot start the program";
}

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { close(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

void make_pipe(Pipe& p) {
    std::array<int, 2> fds{};
    if (pipe2(fds.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    p.read = Fd(fds[0]);
    p.write = Fd(fds[1]);
}

// Writes into a pipe whose reader has gone raise SIGPIPE; held back in this thread
// for the run, and any one raised is taken out before the mask is given back.
class SigpipeHeld {
  public:
    SigpipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    }
    ~SigpipeHeld() {
        const timespec now{0, 0};
        while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

  private:
    sigset_t pipe_;
    sigset_t before_;
};

// Ours, with sanitizer exit codes of their own so that a sanitizer report cannot
// pass for the program's own status.
std::vector<std::string> environment() {
    std::vector<std::string> env;
    bool asan = false;
    bool ubsan = false;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        asan = asan || entry.starts_with("ASAN_OPTIONS=");
        ubsan = ubsan || entry.starts_with("UBSAN_OPTIONS=");
        // The caller's own choice of the judge program's mode is not the test's.
        if (!entry.starts_with("ACCESSIBLE=") && !entry.starts_with("TERM=")) {
            env.emplace_back(entry);
        }
    }
    if (!asan) {
        env.emplace_back("ASAN_OPTIONS=exitcode=86");
    }
    if (!ubsan) {
        env.emplace_back("UBSAN_OPTIONS=exitcode=87:print_stacktrace=1");
    }
    return env;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    std::ranges::transform(strings, std::back_inserter(out),
                           [](std::string& s) { return s.data(); });
    out.push_back(nullptr);
    return out;
}

[[noreturn]] void give_up(int report, Step step) {
    const StartFailure failure{step, errno};
    if (write(report, &failure, sizeof failure) < 0) {
    }
    _exit(127);
}

// Between fork and exec: only calls that are safe there.
[[noreturn]] void start(const ProgramOptions& options, int in, int out, int err, int report,
                        int program_fd, char* const* argv, char* const* envp) {
    if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
        dup2(err, STDERR_FILENO) < 0) {
        give_up(report, Step::streams);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL); // NOLINT(cert-err33-c): fails only for a signal that does not exist
    // NOLINTNEXTLINE(cert-err33-c): as above
    signal(SIGXFSZ, options.ignore_file_size_signal ? SIG_IGN : SIG_DFL);
    umask(options.mask);
    // Entered while still root, so the folders above it may be closed to nobody.
    if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) {
        give_up(report, Step::folder);
    }
    if (options.file_size_limit != RLIM_INFINITY) {
        const rlimit limit{options.file_size_limit, options.file_size_limit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            give_up(report, Step::file_size_limit);
        }
    }
    // SIGXFSZ would otherwise leave a core file among the program's files.
    const rlimit no_core{0, 0};
    if (setrlimit(RLIMIT_CORE, &no_core) != 0) {
        give_up(report, Step::core_limit);
    }
    if (options.unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) {
        give_up(report, Step::user);
    }
    if (program_fd >= 0) {
        fexecve(program_fd, argv, envp);
    } else {
        execve(options.program.c_str(), argv, envp);
    }
    give_up(report, Step::exec);
}

void append_from(Fd& fd, std::string& text) {
    std::array<char, 65536> chunk{};
    const ssize_t n = read(fd.get(), chunk.data(), chunk.size());
    if (n > 0) {
        text.append(chunk.data(), static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        fd.close();
    }
}

} // namespace

ProgramRun run_program(const ProgramOptions& options) {
    // The checkout may lie where nobody cannot reach it (a private home folder, a
    // folder made by mktemp -d), and the build may have left the program unreadable
    // to others: nobody runs a copy, opened while still root.
    std::optional<ScratchDir> copy_folder;
    Fd program_fd;
    if (options.unprivileged && geteuid() == 0) {
        copy_folder.emplace();
        const fs::path copy = copy_folder->path() / options.program.filename();
        fs::copy_file(options.program, copy);
        fs::permissions(copy, fs::perms(0755));
        program_fd = Fd(open(copy.c_str(), O_RDONLY | O_CLOEXEC));
        if (!program_fd.open()) {
            throw std::runtime_error("cannot open " + copy.string() + ": " + std::strerror(errno));
        }
    }

    std::vector<std::string> args{options.program.string()};
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> env = environment();
    for (const std::string& set : options.environment) {
        const std::string name = set.substr(0, set.find('=') + 1);
        std::erase_if(env, [&](const std::string& entry) { return entry.starts_with(name); });
        env.push_back(set);
    }
    const std::vector<char*> argv = pointers_to(args);
    const std::vector<char*> envp = pointers_to(env);

    Pipe in;
    Pipe out;
    Pipe err;
    Pipe report;
    make_pipe(in);
    make_pipe(out);
    make_pipe(err);
    make_pipe(report);
    const SigpipeHeld held;
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error(std::string("cannot fork: ") + std::strerror(errno));
    }
    if (child == 0) {
        start(options, in.read.get(), out.write.get(), err.write.get(), report.write.get(),
              program_fd.get(), argv.data(), envp.data());
    }
    in.read.close();
    out.write.close();
    err.write.close();
    report.write.close();

    // The report pipe closes on exec; a failure arrives before that.
    StartFailure failure{};
    ssize_t got = 0;
    do {
        got = read(report.read.get(), &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof failure)) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        throw std::runtime_error(std::string(step_name(failure.step)) + " (" +
                                 options.program.string() + "): " + std::strerror(failure.error));
    }

    // Input, output and errors at once, so that neither side waits on a full pipe.
    ProgramRun run;
    std::string_view pending = options.input;
    const bool held_open = options.signal != 0;
    bool signalled = false;
    if (pending.empty() && !held_open) {
        in.write.close();
    } else {
        fcntl(in.write.get(), F_SETFL, fcntl(in.write.get(), F_GETFL) | O_NONBLOCK);
    }
    const auto deadline = std::chrono::steady_clock::now() + options.time_limit;
    while (out.read.open() || err.read.open()) {
        std::array<pollfd, 3> fds{{{pending.empty() ? -1 : in.write.get(), POLLOUT, 0},
                                   {out.read.get(), POLLIN, 0},
                                   {err.read.get(), POLLIN, 0}}};
        int wait_ms = -1;
        if (options.time_limit.count() > 0 && !run.timed_out) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                kill(child, SIGKILL); // its pipes close as it ends
                run.timed_out = true;
            }
            wait_ms = run.timed_out ? -1 : static_cast<int>(left.count());
        }
        if (poll(fds.data(), fds.size(), wait_ms) < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(std::string("cannot poll: ") + std::strerror(errno));
        }
        if (fds[0].revents != 0) {
            const ssize_t n = write(in.write.get(), pending.data(), pending.size());
            if (n > 0) {
                pending.remove_prefix(static_cast<std::size_t>(n));
            }
            // A program that ends without reading it all leaves the rest unread.
            if ((pending.empty() && !held_open) || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                in.write.close();
                pending = {};
            }
        }
        if (fds[1].revents != 0) {
            append_from(out.read, run.out);
        }
        if (held_open && !signalled && run.out.size() >= options.signal_at_output) {
            kill(child, options.signal);
            signalled = true;
        }
        if (fds[2].revents != 0) {
            append_from(err.read, run.err);
        }
    }
    in.write.close();
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status)     ? WEXITSTATUS(status)
                 : WIFSIGNALED(status) ? -WTERMSIG(status)
                                       : -1;
    return run;
}

} // namespace qh3::test
