// Runs a program on a pseudo-terminal and renders what it writes with libvterm, so
// tests can look at screen cells the way a person at the terminal would see them.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace qh3::test {

using namespace std::chrono_literals;

// Upper bounds only: every wait returns as soon as its condition holds.
inline constexpr std::chrono::milliseconds SHORT_WAIT = 15s;
// Covers the sign-in animation (about 2.7 s) on a slow, busy or sanitized build.
inline constexpr std::chrono::milliseconds LONG_WAIT = 40s;

struct ExitStatus {
    bool exited = false; // true: ended with code; false: killed by signal
    int code = -1;
    int signal = 0;
    std::string describe() const;
};

struct Position {
    int column = 0; // 1-based
    int row = 0;    // 1-based
    bool operator==(const Position&) const = default;
};

struct SessionOptions {
    std::filesystem::path program;
    // Given to the program after its own name: `wine PROGRAM.exe`.
    std::vector<std::string> arguments;
    std::filesystem::path folder; // the program's working folder
    int columns = 80;
    int rows = 25;
    // Written to the terminal before the program starts, as keys typed ahead.
    std::string typed_ahead;
    // Shown on the screen before the program starts, as a shell would leave it.
    std::string shown_before;
    // Standard input from a pipe holding these bytes, then its end, instead of the
    // terminal (at most a pipe's buffer, 64 KiB): `printf KEYS | program`.
    std::optional<std::string> piped_input;
    // False: a terminal without one (the Linux console, tmux with alternate-screen
    // off), where switching to it changes nothing but the cursor.
    bool alternate_screen = true;
    // Standard output into this file instead of the terminal; empty: the terminal.
    std::filesystem::path output;
    // NAME=value each, set for the program alone.
    std::vector<std::string> environment;
    // The largest file the program may write (RLIMIT_FSIZE, as `ulimit -f` sets it).
    rlim_t file_size_limit = RLIM_INFINITY;
};

// How finely output is fed to the screen while waiting.
enum class Step {
    chunk, // all that has arrived, then test
    byte,  // one byte at a time, testing after each: stops at the first screen that holds
};

class TerminalSession {
  public:
    explicit TerminalSession(const SessionOptions& options);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Keys, as the bytes a terminal sends.
    void send(std::string_view bytes);
    // The bytes this terminal would send for keypad key `digit` (NumLock on), as its
    // keypad mode stands: the digit in numeric mode, ESC O p ... ESC O y in application mode.
    std::string keypad_digit_bytes(int digit);
    // The window takes a new size, as when a user drags it; the program gets SIGWINCH.
    void resize(int columns, int rows);

    // The character in a cell, ' ' for an empty one.
    char cell(int column, int row) const;
    // length characters from (column, row) in reading order, going on to the next rows.
    std::string text(int column, int row, int length) const;
    std::string row_text(int row) const; // the whole row, blanks included
    // The row's characters as UTF-8, each once: a wide one's second cell adds nothing.
    std::string row_letters(int row) const;
    Position cursor() const;
    // How many bytes of the program's output the screen has taken in so far.
    std::size_t bytes_shown() const { return bytes_shown_; }
    // Every byte the terminal was sent, as it came, standard error's too.
    const std::string& received() const { return received_; }
    // True while the program draws on the terminal's alternate screen.
    bool on_alternate_screen() const { return alternate_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // The screen, for failure messages.
    std::string dump() const;

    bool wait_for(const std::function<bool()>& holds, std::chrono::milliseconds timeout,
                  Step step = Step::chunk);
    bool wait_for_text(int column, int row, std::string_view wanted,
                       std::chrono::milliseconds timeout = SHORT_WAIT);
    std::optional<ExitStatus> wait_exit(std::chrono::milliseconds timeout = SHORT_WAIT);
    // Takes in whatever has arrived without waiting.
    void poll_output();

    bool exited() const { return status_.has_value(); }
    void send_signal(int sig) const;
    // True while the program is stopped by a signal (job control).
    bool program_stopped() const;
    // The program's child (a shell's job), or -1 while it has none.
    pid_t program_child() const;
    // What the program has read so far, from every file and the terminal together
    // (the kernel's count); none once it has ended.
    std::optional<std::uint64_t> bytes_read() const;

    const termios& settings_before() const { return before_; }
    termios settings_now() const;
    // Bytes typed on the terminal that nobody has read yet: what a shell reads next.
    int unread_input() const;

  private:
    void pump(std::chrono::milliseconds wait);
    void check_exit();
    void feed_all();

    int columns_;
    int rows_;
    int master_ = -1;
    int slave_ = -1;
    int status_pipe_ = -1;
    pid_t launcher_ = -1;
    pid_t program_ = -1;
    std::optional<ExitStatus> status_;
    bool drained_ = false;
    std::vector<char> pending_;
    termios before_{};
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool alternate_ = false;
    std::size_t bytes_shown_ = 0;
    std::string received_;
    // What the emulated terminal sends back (its keys, its answers to queries).
    std::string answers_;
    friend struct ScreenEvents;
};

// True while the process is stopped by a signal (job control).
bool process_stopped(pid_t process);

// What differs between two terminal settings (flags and control characters);
// empty when they are the same.
std::string settings_difference(const termios& expected, const termios& actual);

} // namespace qh3::test
