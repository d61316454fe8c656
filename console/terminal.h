// The terminal as a state the console takes and gives back: keys raw and unechoed,
// the screens on its alternate screen, and the signals that would end or stop the
// program caught, so that the user gets the terminal back first. Taken in one place,
// given back in one place, however the program ends. Nothing here draws or reads
// keys. Each platform has its own: terminal_posix.cpp.
#pragma once

#include <optional>
#include <string_view>

namespace qh3 {

struct WindowSize {
    int columns = 0;
    int rows = 0;
};

// Whether standard output is a screen; asked before the terminal is taken over.
bool terminal_output_is_screen();

// Takes the terminal over. `program` begins the lines that say why it ended, where
// it ends by a signal or by an error in the program. With `bare_line_feeds` a "\n"
// reaches the screen as it is (the console works out its own moves); otherwise it
// goes out as CR LF, as text does on a terminal. Without `full_screen` the screen is
// the user's own: no alternate screen, no mode of the output changed, not a byte
// of an escape sequence sent; the keys are raw all the same.
void terminal_take_over(std::string_view program, bool bare_line_feeds, bool full_screen);

// Whether the screen takes UTF-8: where the console switched a Windows console to
// it, or else where the locale (LC_ALL, LC_CTYPE, LANG) names it.
bool terminal_takes_utf8();

// Whether "\n" reaches the screen as CR LF, not as a plain move down a row.
bool terminal_line_feed_returns();

// The window's size, or nothing where it cannot be known.
std::optional<WindowSize> terminal_window_size();

// To the screen (standard output) in one write, after what taking the terminal over
// still has to send: the alternate screen is entered with the first bytes.
void terminal_write(std::string_view bytes);

// Whether what was written last leaves a line open on the screen (plain mode's
// prompts do): a line that ends the program then starts a line of its own.
void terminal_line_open(bool open);

// True once after the terminal lost what it showed (a stop and a continue, a resize,
// a handler of the caller's that returned): the console then draws it all again.
bool terminal_screen_lost();

// What happened, as the user is left with it: on the screen with line ends of its own
// (CR LF, since it comes before output processing is back), or plain where there is
// no screen and it goes to standard error.
struct ClosingLine {
    std::string_view on_screen;
    std::string_view plain;
};

// Gives the terminal back as it was found, with the keys the program never read thrown
// away, and leaves `line` below the user's own screen.
void terminal_give_back(const ClosingLine& line);

} // namespace qh3
