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

// Takes the terminal over: keys raw and unechoed, the screens on the terminal's
// alternate screen, output in one buffer, and signal handlers that give the
// terminal back. A stop gives it back too, until the continue; a continue or a
// resize draws the screen again from what was drawn. The settings return when the
// process ends, however it ends. Every other console operation needs it called first.
// `program` names the program where the console speaks for it: why it ended, what
// window it needs.
void console_open(std::string_view program);

// Blanks the screen in the current colours; the cursor goes to column 1, row 1.
void console_clear();
// 1-based; a position outside the current mode's screen leaves the cursor alone.
void console_goto(int column, int row);
void console_set_mode(TextMode mode);
// One key code; an extended key gives 0, then its BIOS code on the next call.
std::uint8_t console_read_key();
// The key that answers a prompt after which the program ends, its code not wanted:
// the end of the keys answers it too, and so does Escape in a wait for a larger
// window, where the program would otherwise end without going on to its own end.
void console_read_last_key();
void console_delay(std::uint16_t milliseconds);

// Text at the cursor. Bytes a terminal would act on (control characters other
// than the line end, and bytes above 126) are shown as '?'.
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
