// The console's operations over its three parts: the terminal's state, the screen
// drawn, the keys read. What is here is the same on every platform: when a frame is
// sent, how a key is waited for, and the wait for a window large enough.
#include "console/console.h"

#include "common/text.h"
#include "console/key_source.h"
#include "console/plain_lines.h"
#include "console/screen.h"
#include "console/terminal.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace qh3 {
namespace {

// Built without it, the screen sends what each call asks for as it comes, as a
// plain stream; the benchmark compares the two.
#ifndef QH3_CONSOLE_PICTURE
#define QH3_CONSOLE_PICTURE 1
#endif

// On a screen, what a frame changes is worked out when it is sent; there a bare line
// feed is the cheapest move down a row.
Screen take_terminal(std::string_view program, ConsoleMode mode) {
    const bool full_screen = mode == ConsoleMode::full_screen;
    const bool frames = full_screen && QH3_CONSOLE_PICTURE != 0 && terminal_output_is_screen();
    terminal_take_over(program, frames, full_screen);
    Screen screen(frames ? Screen::Sending::frames : Screen::Sending::stream,
                  terminal_line_feed_returns());
    if (const std::optional<WindowSize> size = terminal_window_size()) {
        screen.window(size->columns, size->rows);
    }
    return screen;
}

// The line as the screen shows it, broken to fit; and as it goes where errors go.
std::string on_screen(std::string_view line) {
    std::string shown;
    for (const char c : wrap_words(line, SCREEN_COLUMNS) + "\n") {
        shown += c == '\n' ? std::string("\r\n") : std::string(1, shown_as(c));
    }
    return shown;
}

std::string plain(std::string_view line) {
    std::string shown;
    for (const char c : line) {
        shown += shown_as(c);
    }
    return shown + "\n";
}

class Console {
  public:
    Console(std::string_view program, ConsoleMode mode)
        : program_(program), mode_(mode), screen_(take_terminal(program, mode)) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    // At exit, however the program ends.
    ~Console() {
        plain_.end_line(); // the closing line, or the shell's prompt, on a line of its own
        flush();
        if (closing_line_.empty()) {
            terminal_give_back({});
        } else {
            terminal_give_back({on_screen(closing_line_), plain(closing_line_)});
        }
    }

    Screen& screen() { return screen_; }
    bool in_lines() const { return mode_ == ConsoleMode::plain; }
    ConsoleMode mode() const { return mode_; }
    PlainLines& plain_lines() { return plain_; }

    // Everything is sent before every key read, delay and exit, so that a frame
    // reaches the terminal in one write.
    void flush() {
        if (in_lines()) { // written once: a continue or a resize finds nothing to draw again
            std::string lines;
            plain_.flush(lines);
            terminal_write(lines);
            terminal_line_open(plain_.line_open());
            return;
        }
        const bool lost = terminal_screen_lost();
        if (lost || redraw_) {
            redraw_ = false;
            if (const std::optional<WindowSize> size = terminal_window_size()) {
                screen_.window(size->columns, size->rows);
            }
            screen_.lose();
        }
        std::string frame;
        screen_.flush(frame);
        terminal_write(frame);
    }

    // Ends the program with `line` left below the user's screen; the destructor gives
    // the terminal back.
    [[noreturn]] void end(int status, std::string_view line) {
        closing_line_ = line;
        flush();
        std::exit(status);
    }

    std::optional<std::uint8_t> read_key(bool last);
    void delay(long milliseconds);
    void require_size(int columns, int rows);

  private:
    enum class Waited { grown, left, keys_ended };

    bool settle(bool last);
    bool size_settled(bool last);
    bool fits(const WindowSize& size) const {
        return size.columns >= required_columns_ && size.rows >= required_rows_;
    }
    Waited ensure_size(bool stop_at_keys_end);
    void show_too_small(const WindowSize& size);
    [[noreturn]] void end_with_the_keys() {
        end(1, program_ + ": the keyboard input ended while a key was awaited.");
    }

    std::string program_;
    ConsoleMode mode_;
    Screen screen_;
    PlainLines plain_;
    KeySource keys_;
    std::string closing_line_;
    // The message for a small window stands where the screen was: the next flush
    // draws it all.
    bool redraw_ = false;
    int required_columns_ = 0; // none until require_size
    int required_rows_ = 0;
};

// One code. Where `last` (the prompt after which the program ends), nothing once the
// keys end or Escape leaves a wait for a larger window: either answers it as well.
std::optional<std::uint8_t> Console::read_key(bool last) {
    if (!settle(last)) {
        return std::nullopt;
    }
    keys_.take_unread();
    while (!keys_.has_code()) {
        const Wake woke = keys_.wait(keys_.rest_of_sequence());
        if (woke == Wake::changed) {
            if (!settle(last)) {
                return std::nullopt;
            }
        } else if (woke == Wake::timeout) {
            keys_.timeout();
        } else if (!keys_.read_more()) {
            keys_.timeout();
            if (keys_.has_code()) {
                break;
            }
            if (last) {
                return std::nullopt;
            }
            end_with_the_keys();
        }
    }
    return keys_.next();
}

// Keys typed meanwhile stay for later; a stop, a continue or a shrunk window is
// dealt with as it comes.
void Console::delay(long milliseconds) {
    static_cast<void>(settle(false));
    if (in_lines()) {
        return; // nothing moves on the screen: nothing to wait for
    }
    const Deadline until = deadline_in(milliseconds);
    while (keys_.wait(until, false) == Wake::changed) {
        static_cast<void>(settle(false));
    }
}

void Console::require_size(int columns, int rows) {
    if (in_lines()) {
        return; // lines fit any window: the terminal wraps them
    }
    required_columns_ = columns;
    required_rows_ = rows;
    static_cast<void>(size_settled(false));
}

// Before a key is taken and while a delay goes on: the window large enough, and the
// screen drawn. False where size_settled is.
bool Console::settle(bool last) {
    if (!size_settled(last)) {
        return false;
    }
    flush();
    return true;
}

// The window large enough, after a wait where it is not. False where `last` and the
// wait ended with Escape or with the keys; without `last`, Escape ends the program.
bool Console::size_settled(bool last) {
    if (ensure_size(last) == Waited::grown) {
        return true;
    }
    if (!last) {
        end(1, program_ + ": left while the window was smaller than " +
                   std::to_string(required_columns_) + "x" + std::to_string(required_rows_) + ".");
    }
    return false;
}

// While the window is smaller than required (at once or shrunk later), says why in
// its middle and waits; the screen is drawn again once it is large enough. The
// keys typed meanwhile are kept for the prompts that follow.
Console::Waited Console::ensure_size(bool stop_at_keys_end) {
    std::optional<WindowSize> drawn; // the size the message was drawn for
    bool keys_end = false;
    for (;;) {
        const std::optional<WindowSize> size = terminal_window_size();
        if (!size || fits(*size)) {
            redraw_ = redraw_ || drawn.has_value(); // the message stands where the screen was
            return Waited::grown;
        }
        const bool lost = terminal_screen_lost();
        if (lost || redraw_) { // a continue or a resize: the message drawn again
            redraw_ = false;
            drawn.reset();
        }
        if (!drawn || size->columns != drawn->columns || size->rows != drawn->rows) {
            show_too_small(*size);
            drawn = size;
        }
        // The size is looked at again every tenth of a second, and after a resize.
        const Wake woke = keys_.wait(deadline_in(100), !keys_end);
        if (woke == Wake::input) {
            keys_end = !keys_.read_more();
        } else if (woke == Wake::timeout) {
            keys_.time_out_lone_escape();
            if (keys_end && stop_at_keys_end) {
                return Waited::keys_ended;
            }
        }
        if (keys_.escape_waits()) {
            return Waited::left;
        }
    }
}

// Straight to the terminal, so that the picture keeps the program's screen; each
// line centred in the window as it is, however wide.
void Console::show_too_small(const WindowSize& size) {
    const std::string message =
        "This window is " + std::to_string(size.columns) + "x" + std::to_string(size.rows) + ".\n" +
        program_ + " needs " + std::to_string(required_columns_) + "x" +
        std::to_string(required_rows_) +
        " or more.\nMake the window larger to go on,\nor press Esc to leave.";
    std::vector<std::string> lines;
    std::istringstream wrapped(
        wrap_words(message, static_cast<std::size_t>(size.columns))); // broken to fit, if need be
    for (std::string line; std::getline(wrapped, line);) {
        lines.push_back(line);
    }
    std::string frame = "\x1b[H\x1b[2J";
    const int top = std::max(1, (size.rows - static_cast<int>(lines.size())) / 2 + 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int width = static_cast<int>(lines[i].size());
        append_format(frame, "\x1b[%d;%dH", top + static_cast<int>(i),
                      std::max(1, (size.columns - width) / 2 + 1));
        frame += lines[i];
    }
    terminal_write(frame);
    screen_.forget();
}

// Made when the console opens; destroyed at exit, which gives the terminal back on
// every normal way out.
std::optional<Console> instance;

Console& console() {
    return instance.value();
}

} // namespace

ConsoleMode console_mode_for(bool asked, const char* accessible, const char* term) {
    const bool accessible_set =
        accessible != nullptr && accessible[0] != '\0' && std::strcmp(accessible, "0") != 0;
    const bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    return asked || accessible_set || dumb ? ConsoleMode::plain : ConsoleMode::full_screen;
}

void console_open(std::string_view program, ConsoleMode mode) {
    if (!instance) {
        instance.emplace(program, mode);
    }
}

ConsoleMode console_mode() {
    return console().mode();
}

bool console_animates() {
    return !console().in_lines();
}

void console_clear() {
    if (console().in_lines()) {
        console().plain_lines().end_line();
        return;
    }
    console().screen().clear();
}

void console_goto(int column, int row) {
    if (console().in_lines()) {
        console().plain_lines().end_line();
        return;
    }
    console().screen().go(column, row);
}

void console_rub_out() {
    if (console().in_lines()) {
        console().plain_lines().rub_out();
    }
}

void console_set_mode(TextMode mode) {
    if (!console().in_lines()) {
        console().screen().set_mode(mode);
    }
}

std::uint8_t console_read_key() {
    return console().read_key(false).value();
}

void console_read_last_key() {
    static_cast<void>(console().read_key(true));
}

void console_delay(std::uint16_t milliseconds) {
    console().delay(milliseconds);
}

void console_print(std::string_view text) {
    if (console().in_lines()) {
        console().plain_lines().text(text,
                                     [](char32_t code) { return console().screen().allows(code); });
        return;
    }
    console().screen().text(text);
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

bool console_show_letters(std::string_view letters, std::string_view widths) {
    return terminal_takes_utf8() && console().screen().allow(letters, widths);
}

void console_require_size(int columns, int rows) {
    console().require_size(columns, rows);
}

void console_exit(int status, std::string_view closing_line) {
    console().end(status, closing_line);
}

} // namespace qh3
