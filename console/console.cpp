#include "console/console.h"

#include "common/signals.h"
#include "common/text.h"
#include "console/keys.h"
#include "console/picture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace qh3 {
namespace {

// ---- Terminal state ------------------------------------------------------------
// Read by the signal handlers, so kept in plain globals.

termios saved_termios{};
termios raw_termios{};
volatile std::sig_atomic_t raw_active = 0;

// On a terminal the screens go on its alternate screen, so that what the user had
// there comes back when the program ends or is stopped.
constexpr std::string_view ENTER_ALTERNATE = "\x1b[?1049h";
// Blanked first: a terminal without an alternate screen (the Linux console, tmux with
// alternate-screen off) keeps showing it, with the cursor where the program left it
// or where it stood before; either way a line that follows starts on a row of its own.
constexpr std::string_view LEAVE_ALTERNATE = "\x1b[H\x1b[2J\x1b[?1049l";
constexpr std::string_view KEYPAD_NUMERIC = "\x1b>";
volatile std::sig_atomic_t alternate_wanted = 0;
volatile std::sig_atomic_t alternate_shown = 0;
// The screen was taken again after a signal's handler of the caller's returned: the
// next flush draws it all.
volatile std::sig_atomic_t screen_lost = 0;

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
    if (alternate_wanted && alternate_shown != static_cast<int>(shown)) {
        write_out(shown ? ENTER_ALTERNATE : LEAVE_ALTERNATE);
        alternate_shown = shown ? 1 : 0;
    }
}

// The closing line for each signal that ends the program, made before any can come,
// since a handler may not format text.
constexpr std::size_t SIGNAL_LINE_SIZE = 80;
std::array<std::array<char, SIGNAL_LINE_SIZE>, NSIG> signal_lines{};

void prepare_signal_line(int sig) {
    std::array<char, SIGNAL_LINE_SIZE>& line = signal_lines[static_cast<std::size_t>(sig)];
    // NOLINTNEXTLINE(cert-err33-c): a line cut short is still a line
    std::snprintf(line.data(), line.size(), "qh3voter: ended by signal %d (%s).", sig,
                  strsignal(sig));
}

void apply(const termios& settings) {
    // Never TCSAFLUSH: keys typed ahead, even before the program started, must survive.
    while (tcsetattr(STDIN_FILENO, TCSANOW, &settings) != 0 && errno == EINTR) {
    }
}

// The end of the program as the user is left with it: their own screen and settings
// back, and what happened in one line below what they had. Without a screen (the
// output goes to a file or a pipe) the line goes where errors go, and the output
// keeps only what the program wrote. `line` holds its own line ends for the screen.
void give_back_at_end(std::string_view screen_line, std::string_view plain_line) {
    if (alternate_shown) {
        show_alternate(false);
        write_out(screen_line);
    }
    if (raw_active) {
        // What the program never read was typed for it: the shell must not run it.
        tcflush(STDIN_FILENO, TCIFLUSH);
        apply(saved_termios);
        raw_active = 0;
    }
    if (!alternate_wanted) {
        write_all(STDERR_FILENO, plain_line);
    }
}

// Whatever was in force for each signal before we took the terminal over.
std::array<struct sigaction, NSIG> previous_actions{};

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

// Gives the terminal back, then lets the signal do what it would have done. When
// that comes back (a handler of the caller's that returns), the terminal is taken
// again.
void give_back_for(int sig, siginfo_t* info, void*) {
    const int saved_errno = errno;
    const std::array<char, SIGNAL_LINE_SIZE>& stored = signal_lines[static_cast<std::size_t>(sig)];
    const std::string_view line(stored.data());
    if (alternate_shown) {
        show_alternate(false);
        write_out(line);
        write_out("\r\n");
    }
    if (raw_active) {
        tcflush(STDIN_FILENO, TCIFLUSH); // see give_back_at_end
        apply(saved_termios);
    }
    if (!alternate_wanted) {
        write_all(STDERR_FILENO, line);
        write_all(STDERR_FILENO, "\n");
    }
    sigaction(sig, &previous_actions[static_cast<std::size_t>(sig)], nullptr);
    if (is_fault(sig) && info != nullptr && info->si_code > 0) {
        errno = saved_errno;
        return;
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig); // NOLINT(cert-err33-c): fails only for a signal number that does not exist
    // cppcheck-suppress unreachableCode ; raise returns after a handler that returns
    install(sig, give_back_for);
    if (raw_active) {
        apply(raw_termios);
    }
    show_alternate(true);
    screen_lost = alternate_wanted;
    errno = saved_errno;
}

// ---- Stops, continues and resizes ------------------------------------------------
// These take no handler: they stay blocked, and every wait (for a key, for the rest
// of an escape sequence, a delay) watches them on a signalfd. A request is pending
// until a wait deals with it in the program's own flow, so none is missed whenever it
// comes, and none lands between two bytes of a frame.

sigset_t job_signals;
int job_signals_fd = -1;

void take_job_signals() {
    sigemptyset(&job_signals);
    // A stop the caller chose to ignore stays ignored.
    struct sigaction stop {};
    sigaction(SIGTSTP, nullptr, &stop);
    if (stop.sa_handler != SIG_IGN) {
        sigaddset(&job_signals, SIGTSTP);
    }
    sigaddset(&job_signals, SIGCONT);
    sigaddset(&job_signals, SIGWINCH);
    sigprocmask(SIG_BLOCK, &job_signals, nullptr);
    job_signals_fd = signalfd(-1, &job_signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (job_signals_fd < 0) {
        sigprocmask(SIG_UNBLOCK, &job_signals, nullptr); // stops as a plain program has them
    }
}

void take_signals() {
    for (const int sig : ending_signals()) {
        struct sigaction& previous = previous_actions[static_cast<std::size_t>(sig)];
        sigaction(sig, nullptr, &previous);
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (previous.sa_handler != SIG_IGN) {
            prepare_signal_line(sig);
            install(sig, give_back_for);
        }
    }
    take_job_signals();
}

std::terminate_handler previous_terminate = nullptr;

// An exception nobody caught: the terminal first, then the usual report and abort.
[[noreturn]] void give_back_on_terminate() {
    give_back_at_end("qh3voter: ended by an error in the program.\r\n",
                     "qh3voter: ended by an error in the program.\n");
    if (previous_terminate != nullptr) {
        previous_terminate();
    }
    std::abort();
}

constexpr std::string_view KEYS_ENDED =
    "qh3voter: the keyboard input ended while a key was awaited.";

static_assert(SCREEN_COLUMNS == PICTURE_COLUMNS);

// Built without it, the layer sends what each call asks for as it comes, as a
// plain stream; the benchmark compares the two.
#ifndef QH3_CONSOLE_PICTURE
#define QH3_CONSOLE_PICTURE 1
#endif

class Terminal {
  public:
    Terminal() {
        const bool keys_raw =
            isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &saved_termios) == 0;
        alternate_wanted = isatty(STDOUT_FILENO) ? 1 : 0;
        if (keys_raw || alternate_wanted) {
            take_signals();
            previous_terminate = std::set_terminate(give_back_on_terminate);
        }
        if (alternate_wanted) {
            prelude_ += ENTER_ALTERNATE; // it comes blank; the first screen starts by clearing
            // Keypad to numeric mode, and left so: in application mode an earlier
            // program left on, urxvt's KP_End with NumLock off sends what KP_1 does.
            prelude_ += KEYPAD_NUMERIC;
            alternate_shown = 1;
            // On a terminal, what a frame changes is worked out when it is sent.
            deferred_ = QH3_CONSOLE_PICTURE != 0;
        }
        // cppcheck-suppress knownConditionTrueFalse ; isatty and tcgetattr decide it when run
        if (keys_raw) {
            raw_termios = saved_termios;
            // No echo, no line editing; Enter arrives as 13 (ICRNL off), Ctrl+C as 3
            // (ISIG off), Ctrl+S/Ctrl+Q/Ctrl+V as keys (IXON, IEXTEN off). Output
            // processing stays on (and is made sure of). Where the program's text
            // goes out as it comes, "\n" must reach the screen as CR LF; where frames
            // are worked out here, a bare LF is the cheapest move down a row.
            raw_termios.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | ISIG | IEXTEN));
            raw_termios.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
            raw_termios.c_oflag |= OPOST | ONLCR;
            if (deferred_) {
                raw_termios.c_oflag &= static_cast<tcflag_t>(~ONLCR);
            }
            raw_termios.c_cc[VMIN] = 1;
            raw_termios.c_cc[VTIME] = 0;
            raw_active = 1;
            apply(raw_termios);
        }
        take_size();
        // Where output processing would not make it CR LF, "\n" is a plain move down.
        termios out{};
        const bool returns = tcgetattr(STDOUT_FILENO, &out) != 0 ||
                             ((out.c_oflag & OPOST) != 0 && (out.c_oflag & ONLCR) != 0);
        shown_.line_end(returns ? ShownScreen::LineEnd::returns : ShownScreen::LineEnd::down);
        // NOLINTNEXTLINE(cert-err33-c): fails only for a signal number that does not exist
        std::signal(SIGPIPE, SIG_IGN);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    ~Terminal() {
        flush();
        std::string screen_line;
        std::string plain_line;
        if (!closing_line_.empty()) {
            // CR LF: it is written before the terminal's own output processing is back.
            for (const char c : wrap_words(closing_line_, SCREEN_COLUMNS) + "\n") {
                if (c == '\n') {
                    screen_line += "\r\n";
                } else {
                    screen_line += shown_as(c);
                }
            }
            for (const char c : closing_line_) {
                plain_line += shown_as(c);
            }
            plain_line += '\n';
        }
        give_back_at_end(screen_line, plain_line);
    }

    // ---- Output ---------------------------------------------------------------
    // Everything is written out before every key read, delay and exit, so that a
    // frame reaches the terminal in one write. On a terminal the calls only draw
    // on the picture, and a frame sends what changed since the last; otherwise the
    // bytes go out as each call asks for them.

    void put(char c) {
        if (used_ == out_.size()) {
            flush();
        }
        out_[used_++] = c;
    }
    void put(std::string_view bytes) {
        for (const char c : bytes) {
            put(c);
        }
    }
    void flush() {
        std::string frame = std::move(prelude_);
        prelude_.clear();
        const bool redraw = redraw_ || screen_lost != 0;
        if (redraw) {
            redraw_ = false;
            screen_lost = 0;
            // The terminal lost what it showed; the picture holds what it must show.
            used_ = 0;
            take_size();
            shown_.forget();
        }
        if (deferred_ || redraw) {
            shown_.update(frame, picture_, {column_, row_}, terminal_columns_, visible_rows());
        } else {
            frame.append(out_.data(), used_);
        }
        used_ = 0;
        write_out(frame);
    }

    // Ends the program with this line left below the user's screen.
    void close_with(std::string_view line) { closing_line_ = line; }

    // ---- Cursor and mode --------------------------------------------------------

    int mode_rows() const { return mode == TEXT_MODE_80x50 ? 50 : 25; }

    // The next frame clears the screen and draws all of the picture.
    void reset() {
        if (deferred_) {
            shown_.forget();
        }
    }

    void text(std::string_view bytes) {
        for (const char c : bytes) {
            if (c == '\n') {
                if (!deferred_) {
                    put('\n');
                }
                column_ = 1;
                next_row();
                continue;
            }
            if (column_ > SCREEN_COLUMNS) {
                column_ = 1; // on to the next row, as the terminal wraps
                next_row();
            }
            if (!deferred_) {
                put(shown_as(c));
            }
            picture_.put(column_, row_, shown_as(c));
            if (++column_ > SCREEN_COLUMNS) {
                cursor_known_ = false; // where a terminal puts it after the last column varies
            }
        }
    }

    void clear() {
        if (!deferred_) {
            put("\x1b[H\x1b[2J");
        }
        reset();
        picture_.clear();
        column_ = 1;
        row_ = 1;
        cursor_known_ = true;
    }

    void go(int to_column, int to_row) {
        if (to_column < 1 || to_column > SCREEN_COLUMNS || to_row < 1 || to_row > mode_rows()) {
            return;
        }
        if (!deferred_ && !(cursor_known_ && column_ == to_column && row_ == to_row)) {
            std::array<char, 16> seq{};
            const int n = std::snprintf(seq.data(), seq.size(), "\x1b[%d;%dH", to_row, to_column);
            put(std::string_view(seq.data(), static_cast<std::size_t>(n)));
        }
        column_ = to_column;
        row_ = to_row; // the picture keeps the screen's rows; a short window shows fewer
        cursor_known_ = true;
    }

    // ---- Keys ------------------------------------------------------------------

    // One code. Where `last` (the prompt after which the program ends), nothing once the
    // keys end or Escape leaves a wait for a larger window: either answers it as well.
    std::optional<std::uint8_t> read_key(bool last) {
        if (!settle(last)) {
            return std::nullopt;
        }
        take_unread();
        while (!keys_.has_code()) {
            const Wake woke = keys_.in_sequence()
                                  ? wait_for_input(deadline_in(
                                        keys_.lone_escape() ? ESCAPE_WAIT_MS : SEQUENCE_WAIT_MS))
                                  : wait_for_input(std::nullopt);
            if (woke == Wake::signal) {
                if (!settle(last)) {
                    return std::nullopt;
                }
                continue;
            }
            if (woke == Wake::timeout) {
                keys_.timeout();
                continue;
            }
            std::array<std::uint8_t, 64> bytes{};
            const ssize_t n = read(STDIN_FILENO, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                keys_.timeout();
                if (keys_.has_code()) {
                    break;
                }
                if (last) {
                    return std::nullopt;
                }
                end_with_the_keys();
            }
            for (ssize_t i = 0; i < n; ++i) {
                take(bytes[static_cast<std::size_t>(i)]);
            }
        }
        return keys_.next();
    }

    // Keys typed meanwhile stay for later; a stop, a continue or a shrunk window is
    // dealt with as it comes.
    void delay(long milliseconds) {
        static_cast<void>(settle(false));
        const timespec until = deadline_in(milliseconds);
        while (wait_for_input(until, false) == Wake::signal) {
            static_cast<void>(settle(false));
        }
    }

    // ---- Window size -------------------------------------------------------------

    void require_size(int columns, int rows) {
        required_columns_ = columns;
        required_rows_ = rows;
        static_cast<void>(size_settled(false));
    }

    // Before a key is taken and while a delay goes on: the window large enough, and the
    // screen drawn. False where size_settled is.
    bool settle(bool last) {
        if (!size_settled(last)) {
            return false;
        }
        flush();
        return true;
    }

    TextMode mode = TEXT_MODE_80x25;

  private:
    enum class Waited { grown, left, keys_ended };

    // The window large enough, after a wait where it is not. False where `last` and the
    // wait ended with Escape or with the keys; without `last`, Escape ends the program.
    bool size_settled(bool last) {
        const Waited waited = ensure_size(last);
        if (waited == Waited::grown) {
            return true;
        }
        if (!last) {
            close_with("qh3voter: left while the window was smaller than " +
                       std::to_string(required_columns_) + "x" + std::to_string(required_rows_) +
                       ".");
            flush();
            std::exit(1); // the destructor gives the terminal back
        }
        return false;
    }

    bool fits(const winsize& size) const {
        return size.ws_col >= required_columns_ && size.ws_row >= required_rows_;
    }

    // While the window is smaller than required (at once or shrunk later), says why in
    // its middle and waits; the screen is drawn again once it is large enough. The
    // keys typed meanwhile are kept for the prompts that follow.
    Waited ensure_size(bool stop_at_keys_end) {
        winsize drawn{};
        bool keys_end = false;
        for (;;) {
            const std::optional<winsize> size = window();
            if (!size || fits(*size)) {
                if (drawn.ws_col != 0) {
                    redraw_ = true; // the message stands where the screen was
                }
                return Waited::grown;
            }
            if (redraw_) { // a continue or a resize: the message drawn again
                redraw_ = false;
                drawn = {};
            }
            if (size->ws_col != drawn.ws_col || size->ws_row != drawn.ws_row) {
                show_too_small(*size);
                drawn = *size;
            }
            // The size is looked at again every tenth of a second, and after a resize.
            const Wake woke = wait_for_input(deadline_in(100), !keys_end);
            if (woke == Wake::input) {
                keys_end = !take_bytes();
            } else if (woke == Wake::timeout) {
                time_out_lone_escape();
                if (keys_end && stop_at_keys_end) {
                    return Waited::keys_ended;
                }
            }
            if (keys_.holds_key(27) || escape_unread_) {
                return Waited::left;
            }
        }
    }

    // The window's size, or nothing where it cannot be known.
    static std::optional<winsize> window() {
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
            return std::nullopt;
        }
        return size;
    }

    // Straight to the terminal, so that the picture keeps the program's screen; each
    // line centred in the window as it is, however wide.
    void show_too_small(const winsize& size) {
        const std::string message =
            "This window is " + std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row) +
            ".\nqh3voter needs " + std::to_string(required_columns_) + "x" +
            std::to_string(required_rows_) +
            " or more.\nMake the window larger to go on,\nor press Esc to leave.";
        std::vector<std::string> lines;
        std::istringstream wrapped(wrap_words(message, size.ws_col)); // broken to fit, if need be
        for (std::string line; std::getline(wrapped, line);) {
            lines.push_back(line);
        }
        std::string frame = std::move(prelude_);
        prelude_.clear();
        frame += "\x1b[H\x1b[2J";
        const int top = std::max(1, (size.ws_row - static_cast<int>(lines.size())) / 2 + 1);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int width = static_cast<int>(lines[i].size());
            append_format(frame, "\x1b[%d;%dH", top + static_cast<int>(i),
                          std::max(1, (size.ws_col - width) / 2 + 1));
            frame += lines[i];
        }
        write_out(frame);
        shown_.forget();
    }

    [[noreturn]] void end_with_the_keys() {
        flush();
        close_with(KEYS_ENDED);
        std::exit(1); // the destructor gives the terminal back
    }

    // ---- Keys that wait for room ------------------------------------------------
    // Keys typed while the program is busy stay for the prompts that follow, and the
    // wait for a larger window reads on to see Escape. When the decoder's queue is
    // full, further bytes wait here in the order they came, up to 4096 (as much as a
    // terminal's own input buffer holds; beyond that they are dropped), and a second
    // decoder, standing at the end of all that came, watches them for Escape: the key
    // that decides the wait is seen however much was typed before it.

    void take(std::uint8_t byte) {
        if (unread_.empty() && keys_.has_room()) {
            keys_.feed(byte);
            return;
        }
        if (unread_.empty()) {
            lookout_ = keys_.without_codes();
        }
        if (unread_.size() < MOST_UNREAD) {
            unread_.push_back(static_cast<char>(byte));
        }
        lookout_.feed(byte);
        watch();
    }

    // The bytes that waited, into the decoder as far as it has room.
    void take_unread() {
        std::size_t used = 0;
        while (used < unread_.size() && keys_.has_room()) {
            keys_.feed(static_cast<std::uint8_t>(unread_[used++]));
        }
        if (used == 0) {
            return;
        }
        unread_.erase(0, used);
        // The Escape seen may have gone on to the decoder with them, and been taken.
        lookout_ = keys_.without_codes();
        escape_unread_ = false;
        for (const char c : unread_) {
            lookout_.feed(static_cast<std::uint8_t>(c));
            watch();
        }
    }

    void watch() {
        escape_unread_ = escape_unread_ || lookout_.holds_key(27);
        while (lookout_.has_code()) {
            lookout_.next();
        }
    }

    // An ESC with nothing behind it in time is the Escape key, wherever it waits.
    void time_out_lone_escape() {
        if (!unread_.empty()) {
            if (lookout_.lone_escape()) {
                lookout_.timeout();
                watch();
            }
        } else if (keys_.lone_escape()) {
            keys_.timeout();
        }
    }

    // What has arrived on standard input, into the decoder; false at its end.
    bool take_bytes() {
        std::array<std::uint8_t, 64> bytes{};
        ssize_t n = 0;
        do {
            n = read(STDIN_FILENO, bytes.data(), bytes.size());
        } while (n < 0 && errno == EINTR);
        for (ssize_t i = 0; i < n; ++i) {
            take(bytes[static_cast<std::size_t>(i)]);
        }
        return n > 0;
    }

    // ---- Waits ---------------------------------------------------------------------
    // Every wait deals with a stop, a continue or a resize as it comes, and then goes
    // on waiting.

    static timespec deadline_in(long milliseconds) {
        timespec until{};
        clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_nsec += (milliseconds % 1000) * 1'000'000L;
        until.tv_sec += milliseconds / 1000 + until.tv_nsec / 1'000'000'000L;
        until.tv_nsec %= 1'000'000'000L;
        return until;
    }

    // Milliseconds left until `until`, rounded up; 0 once it has passed.
    static int left_until(const timespec& until) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long ns = (static_cast<long long>(until.tv_sec) - now.tv_sec) * 1'000'000'000LL +
                             (until.tv_nsec - now.tv_nsec);
        return ns <= 0 ? 0 : static_cast<int>((ns + 999'999) / 1'000'000);
    }

    enum class Wake { input, timeout, signal };

    // Until standard input has something to read (its end too), `until` has passed, or a
    // stop, continue or resize was dealt with: the caller then sees to the window's size
    // and the screen. Without `keys`, standard input is not looked at: keys typed
    // meanwhile stay for later.
    Wake wait_for_input(const std::optional<timespec>& until, bool keys = true) {
        for (;;) {
            std::array<pollfd, 2> watched{
                {{keys ? STDIN_FILENO : -1, POLLIN, 0}, {job_signals_fd, POLLIN, 0}}};
            const int r = poll(watched.data(), watched.size(), until ? left_until(*until) : -1);
            if (r < 0 && errno == EINTR) {
                flush(); // a handler may have taken the screen again
                continue;
            }
            if (r < 0) {
                return keys ? Wake::input
                            : Wake::timeout; // the read that follows says what is wrong
            }
            // First: a key that comes with a continue is taken on the screen drawn again.
            if (watched[1].revents != 0) {
                attend();
                return Wake::signal;
            }
            if (watched[0].revents != 0) {
                return Wake::input;
            }
            if (r == 0) {
                return Wake::timeout;
            }
        }
    }

    // A stop, continue or resize that is pending, dealt with.
    void attend() {
        sigset_t pending;
        sigpending(&pending);
        sigset_t taken = job_signals;
        sigdelset(&taken, SIGTSTP);
        const timespec now{};
        bool continued = false;
        for (int sig = 0; (sig = sigtimedwait(&taken, nullptr, &now)) > 0;) {
            continued = continued || sig == SIGCONT;
            redraw_ = alternate_wanted != 0; // only a screen can have lost what it showed
        }
        if (sigismember(&pending, SIGTSTP) == 1) {
            stop();
            continued = true;
        }
        if (continued) {
            take_back();
        }
    }

    // Race-free because SIGTSTP is blocked until here. The kernel drops a pending stop
    // when a continue comes, and a pending continue when a stop comes, so the latest
    // of the two is what stands. The terminal is given back first; then the unblock
    // either stops the process on the spot or, where a continue came meanwhile, finds
    // nothing pending, and the continue wins.
    void stop() {
        show_alternate(false);
        if (raw_active) {
            apply(saved_termios);
        }
        sigset_t stop_signal;
        sigemptyset(&stop_signal);
        sigaddset(&stop_signal, SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &stop_signal, nullptr); // stopped here until continued
        sigprocmask(SIG_BLOCK, &stop_signal, nullptr);
    }

    // After a stop, also one the program could not see (SIGSTOP): whoever ran
    // meanwhile may have changed the settings and drawn over the screen. Continued in
    // the background, the settings' change stops the process (SIGTTOU) until it is
    // brought to the foreground.
    void take_back() {
        if (raw_active) {
            apply(raw_termios);
        }
        if (alternate_wanted && !alternate_shown) {
            show_alternate(true);
            write_out(KEYPAD_NUMERIC);
        }
        redraw_ = alternate_wanted != 0;
    }

    void take_size() {
        if (const std::optional<winsize> size = window()) {
            terminal_columns_ = size->ws_col;
            terminal_rows_ = size->ws_row;
        }
    }

    int visible_rows() const { return std::min(terminal_rows_, mode_rows()); }

    // A line end on the last row moves everything up: the terminal's, where the text
    // goes out as it comes; the screen's, where frames are drawn from the picture.
    void next_row() {
        const int bottom = deferred_ ? mode_rows() : terminal_rows_;
        if (row_ < bottom) {
            ++row_;
        } else {
            picture_.scroll(bottom);
        }
    }

    std::array<char, 8192> out_{};
    std::size_t used_ = 0;
    int column_ = 1;
    int row_ = 1;
    bool cursor_known_ = false;
    int terminal_columns_ = SCREEN_COLUMNS;
    int terminal_rows_ = 25;
    bool deferred_ = false;
    std::string prelude_; // mode switches, sent before any frame
    Picture picture_;     // what the program has drawn
    ShownScreen shown_;   // what the terminal shows
    std::string closing_line_;
    KeyDecoder keys_;
    bool redraw_ = false; // the terminal lost what it showed: the next flush draws it all
    static constexpr std::size_t MOST_UNREAD = 4096;
    std::string unread_;
    KeyDecoder lookout_;
    bool escape_unread_ = false;
    int required_columns_ = 0; // none until require_size
    int required_rows_ = 0;
};

// Destroyed at exit, which gives the settings back on every normal way out.
std::optional<Terminal> instance;

Terminal& terminal() {
    return instance.value();
}

} // namespace

void console_open() {
    if (!instance) {
        instance.emplace();
    }
}

void console_clear() {
    terminal().clear();
}

void console_goto(int column, int row) {
    terminal().go(column, row);
}

void console_set_mode(TextMode mode) {
    Terminal& t = terminal();
    // The window keeps its size; leaving the tall mode resets the screen as the
    // display would.
    if (mode == TEXT_MODE_80x25 && t.mode == TEXT_MODE_80x50) {
        t.clear();
    }
    t.mode = mode;
    t.reset(); // what a mode switch leaves is not taken on trust
}

std::uint8_t console_read_key() {
    return terminal().read_key(false).value();
}

void console_read_last_key() {
    static_cast<void>(terminal().read_key(true));
}

void console_delay(std::uint16_t milliseconds) {
    terminal().delay(milliseconds);
}

void console_print(std::string_view text) {
    terminal().text(text);
}

// NOLINTNEXTLINE(cert-dcl50-cpp): printf-style on purpose, so the compiler checks each format
void console_printf(const char* format, ...) {
    std::string text;
    std::va_list args;
    va_start(args, format);
    append_vformat(text, format, args);
    va_end(args);
    console_print(text);
}

void console_require_size(int columns, int rows) {
    terminal().require_size(columns, rows);
}

void console_exit(int status, std::string_view closing_line) {
    terminal().close_with(closing_line);
    terminal().flush();
    std::exit(status); // the terminal's destructor gives the settings back
}

} // namespace qh3
