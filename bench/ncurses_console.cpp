// The console drawn through ncurses instead, for the output benchmark: the judge
// program linked with this sends the same screens the way ncurses sends them,
// keeping its own picture of the screen and choosing its own moves.
#include "common/text.h"
#include "console/console.h"

#include <cstdarg>
#include <cstdlib>
#include <curses.h>
#include <string>

namespace qh3 {
namespace {

TextMode current_mode = TEXT_MODE_80x25;

int mode_rows() {
    return current_mode == TEXT_MODE_80x50 ? 50 : 25;
}

} // namespace

ConsoleMode console_mode_for(bool, const char*, const char*) {
    return ConsoleMode::full_screen;
}

ConsoleMode console_mode() {
    return ConsoleMode::full_screen;
}

bool console_animates() {
    return true;
}

void console_rub_out() {}

void console_open(std::string_view, ConsoleMode) {
    initscr();
    raw();
    noecho();
}

void console_clear() {
    clear();
}

void console_goto(int column, int row) {
    if (column >= 1 && column <= SCREEN_COLUMNS && row >= 1 && row <= mode_rows()) {
        move(row - 1, column - 1);
    }
}

void console_set_mode(TextMode mode) {
    if (mode == TEXT_MODE_80x25 && current_mode == TEXT_MODE_80x50) {
        clear();
    }
    current_mode = mode;
}

std::uint8_t console_read_key() {
    refresh();
    const int key = getch();
    if (key == ERR) {
        endwin();
        std::exit(1);
    }
    return static_cast<std::uint8_t>(key);
}

void console_delay(std::uint16_t milliseconds) {
    refresh();
    napms(milliseconds);
}

void console_print(std::string_view text) {
    for (const char c : text) {
        addch(static_cast<chtype>(static_cast<unsigned char>(c == '\n' ? c : shown_as(c))));
    }
}

// NOLINTNEXTLINE(cert-dcl50-cpp): printf-style on purpose, as the console it stands for
void console_printf(const char* format, ...) {
    std::string text;
    std::va_list args;
    va_start(args, format);
    append_vformat(text, format, args);
    va_end(args);
    console_print(text);
}

void console_read_last_key() {
    console_read_key();
}

// The benchmark's screens are ASCII, as its contest is.
bool console_show_letters(std::string_view, std::string_view) {
    return false;
}

void console_require_size(int, int) {}

void console_exit(int status, std::string_view) {
    refresh();
    endwin();
    std::exit(status);
}

} // namespace qh3
