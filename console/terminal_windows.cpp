// The terminal's state on Windows: the console's modes (virtual-terminal output,
// raw keys), its code pages, the alternate screen and the closing line, given back
// however the program ends: at its own end, on Ctrl+Break or Ctrl+C sent as a
// signal, when the window closes or the user logs off (a console control handler),
// on an exception nobody caught and on a crash.
#include "console/terminal_windows.h"
#include "console/screen_sequences.h"
#include "console/terminal.h"

#include "common/text.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>

namespace qh3 {
namespace {

using screen_sequences::LEAVE_ALTERNATE;

// No line input, no echo, Ctrl+C as a key (processed input off), window-size events;
// Quick Edit as the user had it (ENABLE_EXTENDED_FLAGS would otherwise turn it off).
constexpr DWORD RAW_INPUT = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;

struct Saved {
    bool taken = false;
    DWORD mode = 0;
};

// What the handlers use, which run on threads of their own (the control handler) or
// wherever the program stood (terminate, a crash): everything is set up before any of
// them is installed, and `lock` keeps a frame from being cut by the giving back.
struct ForHandlers {
    HANDLE in = INVALID_HANDLE_VALUE;
    HANDLE out = INVALID_HANDLE_VALUE;
    Saved in_mode;
    Saved out_mode;
    UINT input_code_page = 0;
    UINT output_code_page = 0;
    bool alternate_wanted = false;
    bool alternate_shown = false;
    bool enter_pending = false;
    bool line_feed_returns = true;
    bool output_utf8 = false; // the console's output switched to UTF-8
    COORD buffer_size{};      // wine's, where it was widened
    std::atomic<bool> given_back{false};
    std::atomic<bool> screen_lost{false};
    std::atomic<bool> line_open{false}; // standard error's line must start a new one
    std::string interrupt_line;
    std::string break_line;
    std::string close_line;
    std::string error_line;
    std::terminate_handler previous_terminate = nullptr;
    std::recursive_mutex lock;
};
ForHandlers handed;

void write_all(HANDLE to, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD n = 0;
        const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20));
        if (WriteFile(to, bytes.data(), want, &n, nullptr) == 0 || n == 0) {
            return; // the screen is gone; nothing left to show it on
        }
        bytes.remove_prefix(n);
    }
}

bool is_console(HANDLE handle, DWORD& mode) {
    return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
           GetConsoleMode(handle, &mode) != 0;
}

// Wine's console (as of wine 8) reads no virtual-terminal sequences: it keeps their
// bytes as characters of its screen buffer and sends its terminal what changed there,
// which the terminal reads. Bytes written again over the same characters count as no
// change and are not sent; a row that fills is wrapped and sent again whole, sequences
// and all; and its line feed always returns the cursor. So under wine the buffer is
// made far wider than a session's output and every byte lands on fresh characters of
// one row: a line feed goes out as IND, a carriage return as CHA and a backspace as
// CUB, which move the terminal's cursor as they would and leave wine's where it is. Windows' own
// console reads the sequences and needs none of this.
bool console_is_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

constexpr SHORT WINE_BUFFER_COLUMNS = 30000;

void widen_wine_buffer() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(handed.out, &info) == 0) {
        return;
    }
    if (SetConsoleScreenBufferSize(handed.out, {WINE_BUFFER_COLUMNS, info.dwSize.Y}) != 0) {
        // Kept so until the end: narrowed again, wine would send the row's first
        // characters, sequences and all, over the user's screen. Its console goes
        // with the program.
        handed.buffer_size = info.dwSize;
    }
}

// What the screen is sent, as wine must be sent it.
std::string for_wine(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        if (c == '\n') {
            out += "\x1b"
                   "D";
        } else if (c == '\r') {
            out += "\x1b[G";
        } else if (c == '\b') {
            out += "\x1b[D";
        } else {
            out += c;
        }
    }
    // Wine sends blanks that end its row's text as "erase to the end of the line",
    // which on the terminal takes whatever stands right of them too (the lock's mark
    // beside the key's last row). Blanks followed by anything are sent as blanks:
    // here by a reset of the attributes, which the program never sets, so it changes
    // nothing (a saved and restored cursor would do too, but would take the place
    // the alternate screen saved on entry, where the closing line goes).
    if (!out.empty() && out.back() == ' ') {
        out += "\x1b[m";
    }
    return out;
}

void write_screen(std::string_view bytes) {
    if (handed.buffer_size.X != 0) {
        write_all(handed.out, for_wine(bytes));
    } else {
        write_all(handed.out, bytes);
    }
}

// The user's own screen, modes and code pages back, once, with `on_screen` below what
// they had; without a screen `plain` goes where errors go.
void give_back(std::string_view on_screen, std::string_view plain) {
    const std::lock_guard<std::recursive_mutex> hold(handed.lock);
    if (handed.given_back.exchange(true)) {
        return;
    }
    if (handed.alternate_shown) {
        write_screen(LEAVE_ALTERNATE);
        write_screen(on_screen);
    }
    if (handed.in_mode.taken) {
        FlushConsoleInputBuffer(handed.in); // what was typed for us must not reach the shell
        SetConsoleMode(handed.in, handed.in_mode.mode);
    }
    if (handed.out_mode.taken) {
        SetConsoleMode(handed.out, handed.out_mode.mode);
    }
    if (handed.input_code_page != 0) {
        SetConsoleCP(handed.input_code_page);
        SetConsoleOutputCP(handed.output_code_page);
    }
    if (!handed.alternate_wanted && !plain.empty()) {
        if (handed.line_open.exchange(false)) {
            write_all(GetStdHandle(STD_ERROR_HANDLE), "\n");
        }
        write_all(GetStdHandle(STD_ERROR_HANDLE), plain);
    }
}

void give_back_line(const std::string& line) {
    give_back(line + "\r\n", line + "\n");
}

// Ctrl+Break, Ctrl+C raised as a signal (the key itself comes as a key), a closed
// window, a log-off or a shutdown: the console first, then the process ends with the
// status Windows' own handler gives such an end. Not left to that handler: wine's
// ends a Ctrl+C with status 0, which says a form was written. A half-made file's
// handler, set later, has run before this one.
BOOL WINAPI give_back_on_control(DWORD event) {
    give_back_line(event == CTRL_C_EVENT       ? handed.interrupt_line
                   : event == CTRL_BREAK_EVENT ? handed.break_line
                                               : handed.close_line);
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

[[noreturn]] void give_back_on_terminate() {
    give_back_line(handed.error_line);
    if (handed.previous_terminate != nullptr) {
        handed.previous_terminate();
    }
    std::abort();
}

LONG WINAPI give_back_on_crash(EXCEPTION_POINTERS*) {
    give_back_line(handed.error_line);
    return EXCEPTION_CONTINUE_SEARCH; // Windows' own report and exit status follow
}

// Virtual-terminal output, where "\n" is a plain move down when the console works out
// its own moves. Consoles before Windows 10 have no such mode: the program cannot run.
void take_output(std::string_view program, bool bare_line_feeds) {
    DWORD mode = 0;
    if (!is_console(handed.out, mode)) {
        return;
    }
    DWORD wanted = mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    wanted = bare_line_feeds ? (wanted | DISABLE_NEWLINE_AUTO_RETURN)
                             : (wanted & ~static_cast<DWORD>(DISABLE_NEWLINE_AUTO_RETURN));
    handed.line_feed_returns = !bare_line_feeds;
    if (console_is_wine()) {
        widen_wine_buffer();
    }
    if (SetConsoleMode(handed.out, wanted) == 0) {
        const std::string why =
            std::string(program) +
            ": this console cannot show the screens: it needs Windows 10 or later, or a "
            "console with virtual-terminal sequences. Start it with --plain to have them "
            "as lines of text.\n";
        write_all(GetStdHandle(STD_ERROR_HANDLE), why);
        std::_Exit(1);
    }
    handed.out_mode = {true, mode};
    handed.alternate_wanted = true;
    handed.alternate_shown = true;
    handed.enter_pending = true; // it comes blank; the first screen starts by clearing
}

void take_input() {
    DWORD mode = 0;
    if (!is_console(handed.in, mode)) {
        return;
    }
    const DWORD raw = RAW_INPUT | (mode & ENABLE_QUICK_EDIT_MODE);
    if (SetConsoleMode(handed.in, raw) != 0) {
        handed.in_mode = {true, mode};
    }
}

void prepare_lines(std::string_view program) {
    const std::string name(program);
    handed.interrupt_line = name + ": ended by Ctrl+C.";
    handed.break_line = name + ": ended by Ctrl+Break.";
    handed.close_line = name + ": ended as its console closed.";
    handed.error_line = name + ": ended by an error in the program.";
}

} // namespace

void note_window_resized() {
    handed.screen_lost = handed.alternate_wanted;
}

bool terminal_output_is_screen() {
    DWORD mode = 0;
    return is_console(GetStdHandle(STD_OUTPUT_HANDLE), mode);
}

void terminal_take_over(std::string_view program, bool bare_line_feeds, bool full_screen) {
    handed.in = GetStdHandle(STD_INPUT_HANDLE);
    handed.out = GetStdHandle(STD_OUTPUT_HANDLE);
    prepare_lines(program);
    if (full_screen) { // plain lines need no mode of the console's output
        take_output(program, bare_line_feeds);
    }
    take_input();
    // With keys and screens on pipes too: a Ctrl+C that ends the program must not end
    // it with the status of a form written.
    SetConsoleCtrlHandler(give_back_on_control, TRUE);
    if (handed.in_mode.taken || handed.out_mode.taken) {
        // The code pages go back as they were, however the program ends.
        handed.input_code_page = GetConsoleCP();
        handed.output_code_page = GetConsoleOutputCP();
        SetConsoleCP(CP_UTF8);
        handed.output_utf8 = SetConsoleOutputCP(CP_UTF8) != 0 && handed.out_mode.taken;
        handed.previous_terminate = std::set_terminate(give_back_on_terminate);
        SetUnhandledExceptionFilter(give_back_on_crash);
    }
}

bool terminal_takes_utf8() {
    return handed.output_utf8 ||
           locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

bool terminal_line_feed_returns() {
    return handed.line_feed_returns;
}

std::optional<WindowSize> terminal_window_size() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) == 0) {
        return std::nullopt;
    }
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (columns <= 0 || rows <= 0) {
        return std::nullopt;
    }
    return WindowSize{columns, rows};
}

void terminal_write(std::string_view bytes) {
    const std::lock_guard<std::recursive_mutex> hold(handed.lock);
    if (handed.given_back) {
        return; // a handler gave the console back: the process is ending
    }
    screen_sequences::write_entering(handed.enter_pending, bytes,
                                     [](std::string_view out) { write_screen(out); });
}

void terminal_line_open(bool open) {
    handed.line_open = open && terminal_output_is_screen();
}

bool terminal_screen_lost() {
    return handed.screen_lost.exchange(false);
}

void terminal_give_back(const ClosingLine& line) {
    give_back(line.on_screen, line.plain);
}

} // namespace qh3
