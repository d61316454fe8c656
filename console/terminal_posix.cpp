// The terminal's state on POSIX: raw mode through termios, the alternate screen,
// the signals (the ones that end the program through handlers, the stops, continues
// and resizes through a signalfd) and the closing line.
#include "console/terminal_posix.h"
#include "console/screen_sequences.h"
#include "console/terminal.h"

#include "common/signals.h"
#include "common/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

namespace qh3 {
namespace {

using screen_sequences::ENTER_ALTERNATE;
using screen_sequences::KEYPAD_NUMERIC;
using screen_sequences::LEAVE_ALTERNATE;

// A closing line made before it is needed, on the screen and plain, since a handler
// may not format text.
constexpr std::size_t LINE_SIZE = 80;
struct PreparedLine {
    std::array<char, LINE_SIZE + 2> on_screen{};
    std::array<char, LINE_SIZE + 1> plain{};
};

// What the signal handlers and the terminate handler use: plain globals, since a
// handler has nothing else to reach. Each is set before a handler can run, or is a
// volatile sig_atomic_t; none has a destructor, so all outlive the console's own.
struct ForHandlers {
    termios saved{}; // the settings as they were found: what is given back
    termios raw{};
    volatile std::sig_atomic_t raw_active = 0;
    volatile std::sig_atomic_t alternate_wanted = 0;
    volatile std::sig_atomic_t alternate_shown = 0;
    // The terminal lost what it showed: the console draws it all again.
    volatile std::sig_atomic_t screen_lost = 0;
    // The screen's last line is open: standard error's line must start a new one.
    volatile std::sig_atomic_t line_open = 0;
    std::array<PreparedLine, NSIG> signal_lines{}; // for each signal that ends the program
    // Whatever was in force for each signal before we took the terminal over.
    std::array<struct sigaction, NSIG> previous_actions{};
    PreparedLine error_line; // for an exception nobody caught
    std::terminate_handler previous_terminate = nullptr;
};
ForHandlers handed;

// The rest, used only in the program's own flow.
struct Terminal {
    bool enter_pending = false; // the alternate screen is entered with the first bytes
    sigset_t job_signals{};
    int job_signals_fd = -1;
};
Terminal terminal;

void write_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return; // the screen is gone; nothing left to show it on
        }
        done += static_cast<std::size_t>(n);
    }
}

void write_out(std::string_view bytes) {
    write_all(STDOUT_FILENO, bytes);
}

void show_alternate(bool shown) {
    if (handed.alternate_wanted && handed.alternate_shown != static_cast<int>(shown)) {
        write_out(shown ? ENTER_ALTERNATE : LEAVE_ALTERNATE);
        handed.alternate_shown = shown ? 1 : 0;
    }
}

void apply(const termios& settings) {
    // Never TCSAFLUSH: keys typed ahead, even before the program started, must survive.
    while (tcsetattr(STDIN_FILENO, TCSANOW, &settings) != 0 && errno == EINTR) {
    }
}

// ---- Giving back and taking again ------------------------------------------------
// Both are safe in a signal handler.

enum class Unread { thrown_away, kept };

// The user's own screen and settings back, and `line` below what they had. Without a
// screen (the output goes to a file or a pipe) the line goes where errors go, and the
// output keeps only what the program wrote. What the program never read was typed
// for it: once it goes, the shell must not run that.
void give_back(const ClosingLine& line, Unread unread) {
    if (handed.alternate_shown) {
        show_alternate(false);
        write_out(line.on_screen);
    }
    if (handed.raw_active) {
        if (unread == Unread::thrown_away) {
            tcflush(STDIN_FILENO, TCIFLUSH);
        }
        apply(handed.saved);
    }
    if (!handed.alternate_wanted && !line.plain.empty()) {
        if (handed.line_open) {
            write_all(STDERR_FILENO, "\n");
            handed.line_open = 0;
        }
        write_all(STDERR_FILENO, line.plain);
    }
}

// After a stop, also one the program could not see (SIGSTOP), or a handler of the
// caller's that returned: whoever ran meanwhile may have changed the settings and
// drawn over the screen. Continued in the background, the settings' change stops the
// process (SIGTTOU) until it is brought to the foreground.
void take_again() {
    if (handed.raw_active) {
        apply(handed.raw);
    }
    if (handed.alternate_wanted && !handed.alternate_shown) {
        show_alternate(true);
        write_out(KEYPAD_NUMERIC);
    }
    handed.screen_lost = handed.alternate_wanted;
}

// ---- Signals that end the program --------------------------------------------------

// `program`, then `what`; a line cut short is still a line. Made before any
// handler can run, so it may allocate.
void prepare(PreparedLine& line, std::string_view program, std::string_view what) {
    std::string text = std::string(program) + ": " + std::string(what);
    text.resize(std::min(text.size(), LINE_SIZE - 1));
    const auto put = [](auto& out, const std::string& whole) {
        std::copy(whole.begin(), whole.end(), out.begin());
        out[whole.size()] = '\0';
    };
    put(line.on_screen, text + "\r\n");
    put(line.plain, text + "\n");
}

ClosingLine closing(const PreparedLine& line) {
    return {line.on_screen.data(), line.plain.data()};
}

// Faults the kernel raises on an instruction: returning runs it again, so the
// previous action (a sanitizer's report, a core dump) sees the real fault.
bool is_fault(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP;
}

void install(int sig, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(sig, &action, nullptr);
}

// Gives the terminal back, then lets the signal do what it would have done, as every
// handler does (a file being written goes with the process). When that comes back (a
// handler of the caller's that returns), the terminal is taken again.
void give_back_for(int sig, siginfo_t* info, void*) {
    const int saved_errno = errno;
    give_back(closing(handed.signal_lines[static_cast<std::size_t>(sig)]), Unread::thrown_away);
    const struct sigaction& previous = handed.previous_actions[static_cast<std::size_t>(sig)];
    if (is_fault(sig) && info != nullptr && info->si_code > 0) {
        sigaction(sig, &previous, nullptr);
        errno = saved_errno;
        return;
    }
    pass_on_signal(sig, previous);
    install(sig, give_back_for);
    take_again();
    errno = saved_errno;
}

// An exception nobody caught: the terminal first, then the usual report and abort.
[[noreturn]] void give_back_on_terminate() {
    give_back(closing(handed.error_line), Unread::thrown_away);
    handed.raw_active = 0;
    if (handed.previous_terminate != nullptr) {
        handed.previous_terminate();
    }
    std::abort();
}

void take_ending_signals(std::string_view program) {
    for (const int sig : ending_signals()) {
        struct sigaction& previous = handed.previous_actions[static_cast<std::size_t>(sig)];
        sigaction(sig, nullptr, &previous);
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (previous.sa_handler != SIG_IGN) {
            std::array<char, LINE_SIZE> what{};
            // NOLINTNEXTLINE(cert-err33-c): a line cut short is still a line
            std::snprintf(what.data(), what.size(), "ended by signal %d (%s).", sig,
                          strsignal(sig));
            prepare(handed.signal_lines[static_cast<std::size_t>(sig)], program, what.data());
            install(sig, give_back_for);
        }
    }
    prepare(handed.error_line, program, "ended by an error in the program.");
    handed.previous_terminate = std::set_terminate(give_back_on_terminate);
}

// ---- Stops, continues and resizes ------------------------------------------------
// These take no handler: they stay blocked, and every wait (for a key, for the rest
// of an escape sequence, a delay) watches them on a signalfd. A request is pending
// until a wait deals with it in the program's own flow, so none is missed whenever it
// comes, and none lands between two bytes of a frame.

void take_job_signals() {
    sigset_t& signals = terminal.job_signals;
    sigemptyset(&signals);
    // A stop the caller chose to ignore stays ignored.
    struct sigaction previous {};
    sigaction(SIGTSTP, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) {
        sigaddset(&signals, SIGTSTP);
    }
    sigaddset(&signals, SIGCONT);
    sigaddset(&signals, SIGWINCH);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    terminal.job_signals_fd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (terminal.job_signals_fd < 0) {
        sigprocmask(SIG_UNBLOCK, &signals, nullptr); // stops as a plain program has them
    }
}

// Race-free because SIGTSTP is blocked until here. The kernel drops a pending stop
// when a continue comes, and a pending continue when a stop comes, so the latest
// of the two is what stands. The terminal is given back first; then the unblock
// either stops the process on the spot or, where a continue came meanwhile, finds
// nothing pending, and the continue wins.
void stop() {
    give_back({}, Unread::kept);
    sigset_t stop_signal;
    sigemptyset(&stop_signal);
    sigaddset(&stop_signal, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop_signal, nullptr); // stopped here until continued
    sigprocmask(SIG_BLOCK, &stop_signal, nullptr);
}

// No echo, no line editing; Enter arrives as 13 (ICRNL off), Ctrl+C as 3 (ISIG off),
// Ctrl+S/Ctrl+Q/Ctrl+V as keys (IXON, IEXTEN off). Output processing stays on (and
// is made sure of), with "\n" as CR LF unless the console sends bare line feeds.
termios raw_from(const termios& saved, bool bare_line_feeds) {
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
    raw.c_oflag |= OPOST | ONLCR;
    if (bare_line_feeds) {
        raw.c_oflag &= static_cast<tcflag_t>(~ONLCR);
    }
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

} // namespace

int job_signals_fd() {
    return terminal.job_signals_fd;
}

void attend_job_signals() {
    sigset_t pending;
    sigpending(&pending);
    sigset_t taken = terminal.job_signals;
    sigdelset(&taken, SIGTSTP);
    const timespec now{};
    bool continued = false;
    for (int sig = 0; (sig = sigtimedwait(&taken, nullptr, &now)) > 0;) {
        continued = continued || sig == SIGCONT;
        handed.screen_lost = handed.alternate_wanted; // only a screen can have lost what it showed
    }
    if (sigismember(&pending, SIGTSTP) == 1) {
        stop();
        continued = true;
    }
    if (continued) {
        take_again();
    }
}

bool terminal_output_is_screen() {
    return isatty(STDOUT_FILENO) != 0;
}

void terminal_take_over(std::string_view program, bool bare_line_feeds, bool full_screen) {
    const bool keys_raw = isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &handed.saved) == 0;
    handed.alternate_wanted = full_screen && terminal_output_is_screen() ? 1 : 0;
    if (keys_raw || handed.alternate_wanted) {
        take_ending_signals(program);
        take_job_signals();
    }
    if (handed.alternate_wanted) {
        terminal.enter_pending = true; // it comes blank; the first screen starts by clearing
        handed.alternate_shown = 1;
    }
    // cppcheck-suppress knownConditionTrueFalse ; isatty and tcgetattr decide it when run
    if (keys_raw) {
        handed.raw = raw_from(handed.saved, bare_line_feeds);
        handed.raw_active = 1;
        apply(handed.raw);
    }
    // NOLINTNEXTLINE(cert-err33-c): fails only for a signal number that does not exist
    std::signal(SIGPIPE, SIG_IGN);
}

bool terminal_takes_utf8() {
    return locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

bool terminal_line_feed_returns() {
    // Where output processing would not make it CR LF, "\n" is a plain move down.
    termios out{};
    return tcgetattr(STDOUT_FILENO, &out) != 0 ||
           ((out.c_oflag & OPOST) != 0 && (out.c_oflag & ONLCR) != 0);
}

std::optional<WindowSize> terminal_window_size() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        return std::nullopt;
    }
    return WindowSize{size.ws_col, size.ws_row};
}

void terminal_write(std::string_view bytes) {
    screen_sequences::write_entering(terminal.enter_pending, bytes,
                                     [](std::string_view out) { write_out(out); });
}

void terminal_line_open(bool open) {
    handed.line_open = open && terminal_output_is_screen() ? 1 : 0;
}

bool terminal_screen_lost() {
    const bool lost = handed.screen_lost != 0;
    handed.screen_lost = 0;
    return lost;
}

void terminal_give_back(const ClosingLine& line) {
    give_back(line, Unread::thrown_away);
    handed.raw_active = 0;
}

} // namespace qh3
