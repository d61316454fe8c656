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
constexpr std::string_view LEAVE_ALTERNATE = "\x1b[?1049l";
constexpr std::string_view KEYPAD_NUMERIC = "\x1b>";
volatile std::sig_atomic_t alternate_wanted = 0;
volatile std::sig_atomic_t alternate_shown = 0;
// The terminal lost what it showed (a stop, a resize): the next flush draws it all.
volatile std::sig_atomic_t redraw_pending = 0;

void write_out(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return; // the screen is gone; nothing left to show it on
        }
        done += static_cast<std::size_t>(n);
    }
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
    std::snprintf(line.data(), line.size(), "qh3voter: ended by signal %d (%s).\r\n", sig,
                  strsignal(sig));
}

// The end of the program as the user is left with it: their own screen back, and
// what happened in one line below what they had.
void give_screen_back(std::string_view closing_line) {
    if (alternate_shown) {
        show_alternate(false);
        write_out(closing_line);
    }
}

void apply(const termios& settings) {
    // Never TCSAFLUSH: keys typed ahead, even before the program started, must survive.
    while (tcsetattr(STDIN_FILENO, TCSANOW, &settings) != 0 && errno == EINTR) {
    }
}

// Whatever was in force for each signal before we took the terminal over.
std::array<struct sigaction, NSIG> previous_actions{};

// Faults the kernel raises on an instruction: returning runs it again, so the
// previous action (a sanitizer's report, a core dump) sees the real fault.
bool is_fault(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP;
}

// Without SA_RESTART: a wait for a key or a delay comes back, so the screen is
// drawn again as soon as a stop or a resize asks for it.
void install(int sig, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(sig, &action, nullptr);
}

void install(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

// Gives the terminal back, then lets the signal do what it would have done. When
// that comes back (a stop, then SIGCONT; or a handler of the caller's that
// returns), the terminal is taken again.
void give_back_for(int sig, siginfo_t* info, void*) {
    const int saved_errno = errno;
    if (sig == SIGTSTP) {
        show_alternate(false);
    } else {
        const std::array<char, SIGNAL_LINE_SIZE>& line =
            signal_lines[static_cast<std::size_t>(sig)];
        give_screen_back(std::string_view(line.data()));
    }
    if (raw_active) {
        apply(saved_termios);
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
    // cppcheck-suppress unreachableCode ; raise returns after a stop or a handler that returns
    install(sig, give_back_for);
    if (raw_active) {
        apply(raw_termios);
    }
    show_alternate(true);
    redraw_pending = alternate_wanted; // only a screen can have lost what it showed
    errno = saved_errno;
}

// Also after a stop the program could not catch: whoever ran meanwhile may have
// drawn over the screen and changed the settings.
void on_continue(int) {
    const int saved_errno = errno;
    if (raw_active) {
        apply(raw_termios);
    }
    show_alternate(true);
    redraw_pending = alternate_wanted; // only a screen can have lost what it showed
    errno = saved_errno;
}

void on_resize(int) {
    redraw_pending = alternate_wanted; // only a screen can have lost what it showed
}

void take_signals() {
    std::vector<int> signals(ending_signals().begin(), ending_signals().end());
    signals.push_back(SIGTSTP); // the shell gets a sane terminal while we are stopped
    for (const int sig : signals) {
        struct sigaction& previous = previous_actions[static_cast<std::size_t>(sig)];
        sigaction(sig, nullptr, &previous);
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (previous.sa_handler != SIG_IGN) {
            prepare_signal_line(sig);
            install(sig, give_back_for);
        }
    }
    install(SIGCONT, on_continue);
    install(SIGWINCH, on_resize);
}

std::terminate_handler previous_terminate = nullptr;

// An exception nobody caught: the terminal first, then the usual report and abort.
[[noreturn]] void give_back_on_terminate() {
    give_screen_back("qh3voter: ended by an error in the program.\r\n");
    if (raw_active) {
        apply(saved_termios);
    }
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
        give_screen_back(closing_line_);
        if (raw_active) {
            tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_termios);
            raw_active = 0;
        }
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
        const bool redraw = redraw_pending != 0;
        if (redraw) {
            redraw_pending = 0;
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

    // Ends the program with this line (and a line end) left below the user's screen.
    void close_with(std::string_view line) {
        // CR LF: it is written before the terminal's own output processing is back.
        closing_line_.clear();
        for (const char c : wrap_words(line, SCREEN_COLUMNS) + "\n") {
            if (c == '\n') {
                closing_line_ += "\r\n";
            } else {
                closing_line_ += shown_as(c);
            }
        }
    }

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
            if (keys_.in_sequence() &&
                !byte_within(keys_.lone_escape() ? ESCAPE_WAIT_MS : SEQUENCE_WAIT_MS)) {
                keys_.timeout();
                continue;
            }
            std::array<std::uint8_t, 64> bytes{};
            const ssize_t n = read(STDIN_FILENO, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) {
                if (!settle(last)) {
                    return std::nullopt;
                }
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
                    redraw_pending = 1; // the message stands where the screen was
                }
                return Waited::grown;
            }
            if (redraw_pending != 0) { // a continue or a resize: the message drawn again
                redraw_pending = 0;
                drawn = {};
            }
            if (size->ws_col != drawn.ws_col || size->ws_row != drawn.ws_row) {
                show_too_small(*size);
                drawn = *size;
            }
            // The size is looked at again every tenth of a second, and after any signal.
            pollfd in{STDIN_FILENO, POLLIN, 0};
            const int ready = keys_end ? 0 : poll(&in, 1, 100);
            if (ready > 0) {
                keys_end = !take_bytes();
            } else if (ready == 0) {
                time_out_lone_escape();
                if (keys_end) {
                    if (stop_at_keys_end) {
                        return Waited::keys_ended;
                    }
                    pause_ms(100);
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
        if (!alternate_shown) {
            // Without a screen to give back, the reason goes where errors go.
            static_cast<void>(std::fprintf(stderr, "%.*s\n", static_cast<int>(KEYS_ENDED.size()),
                                           KEYS_ENDED.data()));
        }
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

    static void pause_ms(long milliseconds) {
        const timespec pause{0, milliseconds * 1'000'000L};
        nanosleep(&pause, nullptr);
    }

    bool byte_within(int milliseconds) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        for (;;) {
            const int r = poll(&in, 1, milliseconds);
            if (r >= 0 || errno != EINTR) {
                return r > 0;
            }
            flush();
        }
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
    terminal().settle(false);
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_nsec += static_cast<long>(milliseconds % 1000) * 1'000'000L;
    until.tv_sec += milliseconds / 1000 + until.tv_nsec / 1'000'000'000L;
    until.tv_nsec %= 1'000'000'000L;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        terminal().settle(false); // a redraw asked for meanwhile, or a window shrunk
    }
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
