// The text console every screen is drawn on: a terminal driven with ANSI/VT
// sequences, its keyboard read raw.
#pragma once

#include "common/text.h"

#include <cstdint>
#include <string_view>

namespace qh3 {

enum class TextMode { mode_80x25, mode_80x50 };
// NOLINTNEXTLINE(readability-identifier-naming): the mode is called 80x25, with a small x
inline constexpr TextMode TEXT_MODE_80x25 = TextMode::mode_80x25;
// NOLINTNEXTLINE(readability-identifier-naming): the mode is called 80x50, with a small x
inline constexpr TextMode TEXT_MODE_80x50 = TextMode::mode_80x50;

inline constexpr int SCREEN_COLUMNS = 80;

// How the screens reach the judge, chosen once, when the console opens.
enum class ConsoleMode {
    // Drawn on the terminal's alternate screen, placed by cursor moves, animated.
    full_screen,
    // Lines written once, top to bottom, in reading order: no cursor addressing, no
    // clearing, no escape byte, no animation, no wait for a window's size. For a
    // screen reader or a braille display, and for a console without
    // virtual-terminal sequences.
    plain,
};

// The mode asked for: `--plain` (`asked`), an ACCESSIBLE set to anything but
// empty or "0", or a TERM of "dumb". Either variable may be absent (null).
ConsoleMode console_mode_for(bool asked, const char* accessible, const char* term);

// Takes the terminal over: keys raw and unechoed, the screens on the terminal's
// alternate screen, output in one buffer, and signal handlers that give the
// terminal back. A stop gives it back too, until the continue; a continue or a
// resize draws the screen again from what was drawn. The settings return when the
// process ends, however it ends. Every other console operation needs it called first.
// `program` names the program where the console speaks for it: why it ended, what
// window it needs.
// In plain mode the terminal keeps its own screen: keys are still raw, and the
// closing line follows the program's last line.
void console_open(std::string_view program, ConsoleMode mode);
// The mode the console was opened in.
ConsoleMode console_mode();
// Whether a screen may show frames one after another; in plain mode a sequence of
// frames is said in words instead, once.
bool console_animates();

// Blanks the screen in the current colours; the cursor goes to column 1, row 1. In
// plain mode: the line that stands open is ended.
void console_clear();
// 1-based; a position outside the current mode's screen leaves the cursor alone. In
// plain mode, where text is never placed, the line that stands open is ended.
void console_goto(int column, int row);
// In plain mode, the open line's last character taken back as a terminal's line
// editing does ("\b \b"). The full screen's callers place their own blanks.
void console_rub_out();
void console_set_mode(TextMode mode);
// One key code; an extended key gives 0, then its BIOS code on the next call.
std::uint8_t console_read_key();
// The key that answers a prompt after which the program ends, its code not wanted:
// the end of the keys answers it too, and so does Escape in a wait for a larger
// window, where the program would otherwise end without going on to its own end.
void console_read_last_key();
void console_delay(std::uint16_t milliseconds);

// Text at the cursor. Bytes a terminal would act on (control characters other
// than the line end, and bytes above 126) are shown as '?'. In plain mode an empty
// line is left out: each line is one message.
void console_print(std::string_view text);
void console_printf(const char* format, ...) QH3_PRINTF_LIKE(1, 2);

// Where the terminal takes UTF-8, the code points of `letters` are printed as they
// are from now on, each taking the columns its byte in `widths` gives (0: a mark that
// joins the character before it; 1; 2); true then. False where the terminal does
// not take UTF-8, or `letters` and `widths` do not pair up: bytes past ASCII stay '?'.
bool console_show_letters(std::string_view letters, std::string_view widths);

// From now on the screens need at least `columns` x `rows` cells. Whenever the window
// has fewer, now or when it shrinks later, the console shows why in the middle of the
// window and waits for it to grow before it takes a key or goes on with a delay; then
// the screen is drawn again and the program goes on where it was. Escape pressed
// meanwhile ends the program with status 1 (but see console_read_last_key); other keys
// are kept for the prompts that follow. Nothing waits where the size cannot be known.
void console_require_size(int columns, int rows);

// Flushes the screen, gives the terminal back as it was found, with the keys the
// program never read thrown away, and ends the process. On a terminal,
// `closing_line` then says below the user's own screen what happened; where
// standard output is no terminal, it goes to standard error.
[[noreturn]] void console_exit(int status, std::string_view closing_line);

} // namespace qh3
