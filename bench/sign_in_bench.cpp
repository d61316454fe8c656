// What the judge program sends a terminal for the standard sign-in: the sample
// contest, the ID typed at once as the lock screen stands, on an 80x25 pseudo-
// terminal with TERM=xterm. Bytes and write calls from the start to "Slap a key!",
// for each program given (the program itself, its console with the picture off,
// the same screens through ncurses), and the pacing of the animation's frames.
//
//   qh3_sign_in_bench DATA_FILE NAME=PROGRAM...
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The data file given must hold this judge, or the prompt the run waits for does not come.
constexpr std::string_view JUDGE_ID = "10001";
constexpr std::string_view SLAP = "Slap a key!";
constexpr std::string_view VERIFYING = "Verifying ID Number...";

// Reports errno, so call it straight after the failing call, before anything else can change it.
[[noreturn]] void fail(const std::string& what) {
    static_cast<void>(
        std::fprintf(stderr, "qh3_sign_in_bench: %s: %s\n", what.c_str(), std::strerror(errno)));
    std::exit(2);
}

// A terminal emulator in memory that turns the program's output back into the screen a judge would
// see. It owns vt_, and copying is barred because two destructors would free the same terminal.
class Screen {
  public:
    // vterm_new takes rows before columns.
    Screen() : vt_(vterm_new(25, 80)) {
        vterm_set_utf8(vt_, 1);
        // The screen belongs to vt_ and goes with it, so the destructor frees only vt_.
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }
    ~Screen() { vterm_free(vt_); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Taking one byte at a time lets run() look at the screen after each and count exactly up to
    // the one that completes a text.
    void feed(char c) { vterm_input_write(vt_, &c, 1); }
    // Columns and rows count from 1 here and from 0 in libvterm: (50, 16) starts at row 15, column
    // 49. Each cell's first character is compared with one byte of text, so text must be plain
    // ASCII.
    bool shows(int column, int row, std::string_view text) const {
        for (std::size_t i = 0; i < text.size(); ++i) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1 + static_cast<int>(i)},
                                  &cell);
            if (cell.chars[0] != static_cast<std::uint32_t>(text[i])) {
                return false;
            }
        }
        return true;
    }

  private:
    VTerm* vt_;
    VTermScreen* screen_ = nullptr;
};

struct Run {
    std::size_t bytes = 0;                  // up to the last byte of "Slap a key!"
    // These are the times of reads, not of frames: output that arrives in one read makes one
    // entry.
    std::vector<double> frames_ms;          // each arrival from "Verifying" on, from the start
    std::optional<std::size_t> write_calls; // when traced
};

double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The wall clock, because strace's -ttt stamps are seconds since the epoch and cannot be compared
// with the steady clock used for pacing.
double wall_seconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Write calls on standard output up to `until` (wall-clock seconds), from strace's
// record of them.
std::size_t writes_until(const fs::path& trace, double until) {
    std::ifstream in(trace);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        long pid = 0;
        double at = 0;
        std::string call;
        // A trace line such as "4321 1700000000.25 write(1, ..." splits at blanks into the
        // process, the time and "write(1,". The comma in the prefix keeps out other descriptors
        // such as 12.
        if (fields >> pid >> at >> call && call.rfind("write(1,", 0) == 0 && at <= until) {
            ++n;
        }
    }
    return n;
}

// Runs the program once on a new pseudo-terminal, types the ID and watches until "Slap a key!"
// stands on the screen. The folder must hold the data file, since the child makes it its current
// folder; a relative program path is resolved from there too.
Run run(const fs::path& program, const fs::path& folder, bool traced) {
    // O_NOCTTY keeps this terminal from becoming the benchmark's own controlling terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        fail("cannot open a pseudo-terminal");
    }
    const std::string slave_name = ptsname(master);
    const fs::path trace = folder / "writes.trace";
    const pid_t child = fork();
    if (child < 0) {
        fail("cannot fork");
    }
    if (child == 0) {
        // A new session is needed before TIOCSCTTY can give the child a controlling terminal. It
        // also makes the child lead its own process group, which the kill below relies on.
        setsid();
        const int slave = open(slave_name.c_str(), O_RDWR);
        if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) {
            _exit(126);
        }
        // The size is set before the program starts, so its first look at the terminal already
        // finds 80x25.
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        ioctl(slave, TIOCSWINSZ, &size);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        close(master);
        if (chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        setenv("TERM", "xterm", 1);
        if (traced) {
            // -f follows child processes, and -o sends the record to a file, so that it does not
            // mix with the output being counted.
            execlp("strace", "strace", "-f", "-qq", "-ttt", "-e", "trace=write", "-o",
                   trace.c_str(), program.c_str(), static_cast<char*>(nullptr));
        } else {
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        }
        _exit(127);
    }

    Screen screen;
    Run result;
    const Clock::time_point start = Clock::now();
    bool id_sent = false;
    bool verifying = false;
    bool done = false;
    double seen_at = 0;
    std::size_t total = 0;
    while (!done && since(start) < 30'000) {
        pollfd in{master, POLLIN, 0};
        // The short wait brings control back to the 30-second limit even when the program sends
        // nothing.
        if (poll(&in, 1, 100) <= 0) {
            continue;
        }
        std::array<char, 65536> buffer{};
        const ssize_t n = read(master, buffer.data(), buffer.size());
        // The read ends or fails once the program has closed its side; done is then still false
        // and the run is reported below.
        if (n <= 0) {
            break;
        }
        // Taken once per read and before the emulator works, so its cost does not blur the pacing.
        const double arrived = since(start);
        // Tests the state left by earlier reads. The read that first shows "Verifying" is recorded
        // in the loop below instead, so it is not entered twice.
        if (verifying) {
            result.frames_ms.push_back(arrived);
        }
        for (ssize_t i = 0; i < n && !done; ++i) {
            screen.feed(buffer[static_cast<std::size_t>(i)]);
            ++total;
            if (!verifying && screen.shows(50, 13, VERIFYING)) {
                verifying = true;
                result.frames_ms.push_back(arrived);
            }
            if (screen.shows(50, 16, SLAP)) {
                done = true;
                // The loop stops here, so bytes that came in the same read after the prompt are
                // not counted.
                result.bytes = total;
                seen_at = wall_seconds();
            }
        }
        // The lock screen stands: the judge types the ID at once.
        if (!id_sent) {
            id_sent = true;
            if (write(master, JUDGE_ID.data(), JUDGE_ID.size()) < 0) {
                fail("cannot type the ID");
            }
        }
    }
    // The program is still waiting for a key. The negative number signals the whole group, so
    // under strace both processes get it.
    kill(-child, SIGTERM);
    int status = 0;
    // Waiting first means the trace is no longer being written when it is read below.
    waitpid(child, &status, 0);
    close(master);
    if (!done) {
        static_cast<void>(std::fprintf(
            stderr, "qh3_sign_in_bench: %s never showed \"Slap a key!\"\n", program.c_str()));
        std::exit(1);
    }
    if (traced) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            return result; // no strace here
        }
        result.write_calls = writes_until(trace, seen_at);
        fs::remove(trace);
    }
    return result;
}

struct Pacing {
    double mean = 0;
    double least = 0;
    double most = 0;
};

// Measures count intervals, starting with the one from frames[first] to frames[first + 1], so
// frames must hold at least first + count + 1 entries. With first 19 and count 6 it reads entries
// 19 to 25.
Pacing pacing(const std::vector<double>& frames, std::size_t first, std::size_t count) {
    Pacing p{0, 1e9, 0};
    for (std::size_t k = first; k < first + count; ++k) {
        const double interval = frames[k + 1] - frames[k];
        p.mean += interval / static_cast<double>(count);
        p.least = std::min(p.least, interval);
        p.most = std::max(p.most, interval);
    }
    return p;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        static_cast<void>(
            std::fputs("usage: qh3_sign_in_bench DATA_FILE NAME=PROGRAM...\n", stderr));
        return 2;
    }
    // The process number keeps benchmarks running at the same time out of each other's folder.
    const fs::path folder =
        fs::temp_directory_path() / ("qh3-sign-in-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::copy_file(argv[1], folder / "QH3VOTER.DAT", fs::copy_options::overwrite_existing);

    std::printf("Standard sign-in (sample contest, ID %.*s typed at once, 80x25, TERM=xterm),\n"
                "from the start to \"Slap a key!\":\n\n",
                static_cast<int>(JUDGE_ID.size()), JUDGE_ID.data());
    std::printf("| %-22s | %6s | %6s |\n", "output", "bytes", "writes");
    std::printf("|%s|%s|%s|\n", std::string(24, '-').c_str(), std::string(8, '-').c_str(),
                std::string(8, '-').c_str());
    std::vector<std::pair<std::string, std::size_t>> bytes;
    std::optional<Run> first;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Without "=" find gives npos: the name is then the whole argument, and npos + 1 wraps to
        // 0, so the program is the whole argument as well.
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const fs::path program = arg.substr(eq + 1);
        // Tracing slows each write, so bytes and frame times come from the untraced run and the
        // traced one gives only the number of writes.
        Run measured = run(program, folder, false);
        const Run traced = run(program, folder, true);
        std::printf("| %-22s | %6zu | %6s |\n", name.c_str(), measured.bytes,
                    traced.write_calls ? std::to_string(*traced.write_calls).c_str() : "n/a");
        bytes.emplace_back(name, measured.bytes);
        if (!first) {
            // Only the first program's frame times are used below; its byte count has already been
            // stored.
            first = std::move(measured);
        }
    }
    std::printf("\n");
    // The first program is set against each of the others: 3000 bytes against 2000 prints 1.50.
    for (std::size_t k = 1; k < bytes.size(); ++k) {
        std::printf("%s sends %.2f x the bytes of %s.\n", bytes[0].first.c_str(),
                    static_cast<double>(bytes[0].second) / static_cast<double>(bytes[k].second),
                    bytes[k].first.c_str());
    }
    // From "Verifying": 19 slide frames 70 ms apart, 6 turns 200 ms apart, then the
    // key opens 100 ms later.
    const std::vector<double>& frames = first->frames_ms;
    // 19 + 6 + 1 intervals lie between 27 arrivals. The groups share their border entries, 19 and
    // 25, and match the animation's phases only when each frame arrives in a read of its own.
    if (frames.size() >= 27) {
        const Pacing slide = pacing(frames, 0, 19);
        const Pacing turns = pacing(frames, 19, 6);
        const Pacing open = pacing(frames, 25, 1);
        std::printf("\nFrame pacing of %s (ms between frames as they arrived):\n\n",
                    bytes[0].first.c_str());
        std::printf("| %-6s | %5s | %7s | %7s | %7s |\n", "frames", "asked", "mean", "least",
                    "most");
        std::printf("|--------|-------|---------|---------|---------|\n");
        for (const auto& [name, asked, p] :
             {std::tuple{"slide", 70, slide}, std::tuple{"turn", 200, turns},
              std::tuple{"open", 100, open}}) {
            std::printf("| %-6s | %5d | %7.2f | %7.2f | %7.2f |\n", name, asked, p.mean, p.least,
                        p.most);
        }
    } else {
        std::printf("\n%zu frames arrived apart; the pacing needs 27.\n", frames.size());
    }
    fs::remove_all(folder);
}
