/*
 * Runs a program on a pseudo-terminal and keeps an emulated screen of what it draws, so a test can
 * type, wait and look. The constructor forks a launcher, which forks the program and sends its
 * pid, then its wait status, through one pipe. Output moves in two steps: pump collects bytes in
 * pending_, and feed_all or the bytewise branch of wait_for hands them to the emulator, so bytes
 * merely pumped do not show yet. The program's end is noticed by pump too, which means status_
 * lags until something pumps. Columns and rows count from 1 here, from 0 in libvterm.
 */
#include "tests/support/terminal_session.h"

#include "tests/support/virtual_terminal.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qh3::test {
namespace {

// Takes its reason from errno, so it has to follow the failed call directly; another call in
// between could overwrite it.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// What a login shell leaves on a terminal: line editing, echo, signals, CR to NL.
termios cooked_settings() {
    // Starts from all zeros, so a flag not named below is off.
    termios t{};
    t.c_iflag = ICRNL | IXON | BRKINT | IMAXBEL | IUTF8;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS8 | CREAD | HUPCL;
    t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
    // Control characters are given by code: 3 is Ctrl-C, C being the third letter, and 26 is
    // Ctrl-Z; 127 is the delete character.
    t.c_cc[VINTR] = 3;
    t.c_cc[VQUIT] = 28;
    t.c_cc[VERASE] = 127;
    t.c_cc[VKILL] = 21;
    t.c_cc[VEOF] = 4;
    // VMIN and VTIME count only once ICANON is off: a program that clears it and leaves these
    // alone gets reads that block until one byte is there.
    t.c_cc[VTIME] = 0;
    t.c_cc[VMIN] = 1;
    t.c_cc[VSTART] = 17;
    t.c_cc[VSTOP] = 19;
    t.c_cc[VSUSP] = 26;
    t.c_cc[VREPRINT] = 18;
    t.c_cc[VWERASE] = 23;
    t.c_cc[VLNEXT] = 22;
    t.c_cc[VDISCARD] = 15;
    // Linux keeps the speed in bits of c_cflag, so these calls come after that field is assigned.
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

// Repeats because one write may take only part of the data. An error other than EINTR or EAGAIN
// ends it with the rest unwritten, and the caller is not told.
void write_all(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

// False when the other end closes before `size` bytes have come, which is how the readers of the
// pipes below learn that a process ended early.
bool read_all(int fd, void* data, std::size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Runs in the forked child, like a shell: it owns the terminal as session leader
// and starts the program as the foreground job in a process group of its own, so
// job-control stops work as they do for a program started from a shell. It
// reports the program's pid, then its wait status.
[[noreturn]] void launch(int slave, int report, const SessionOptions& options) {
    // The order counts: only a session leader without a terminal can take one as its controlling
    // terminal, and setsid makes this process such a leader.
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) < 0 || chdir(options.folder.c_str()) != 0) {
        _exit(126);
    }
    // `go` holds the program back until it is the foreground job. Started sooner, it could read
    // the terminal as a background job and be stopped by SIGTTIN.
    std::array<int, 2> go{};
    std::array<int, 2> input{-1, -1};
    if (pipe(go.data()) != 0 || (options.piped_input && pipe(input.data()) != 0)) {
        _exit(126);
    }
    if (options.piped_input) {
        // Written before any process reads the pipe, so the text has to fit in the pipe's buffer.
        // Closing this end lets the program meet the end of input after the text.
        write_all(input[1], options.piped_input->data(), options.piped_input->size());
        close(input[1]);
    }
    const pid_t program = fork();
    if (program < 0) {
        _exit(126);
    }
    if (program == 0) {
        // With its own copy of the writing end open, the child would never see the pipe close if
        // the launcher died, and would wait for ever.
        close(go[1]);
        // Parent and child both make this call, so the group exists whichever of them runs first.
        setpgid(0, 0);
        char ready = 0;
        if (!read_all(go[0], &ready, 1)) {
            _exit(126);
        }
        close(go[0]);
        // Kept open in the program, this end would stop the test from seeing the pipe close when
        // the launcher dies.
        close(report);
        for (int fd = 0; fd <= 2; ++fd) {
            dup2(fd == 0 && input[0] >= 0 ? input[0] : slave, fd);
        }
        // A number of 2 or less is itself a standard stream by now and must stay open; the -1 of
        // an unused input pipe fails the same check.
        for (const int fd : {slave, input[0]}) {
            if (fd > 2) {
                close(fd);
            }
        }
        // Replaces standard output alone; standard error stays on the terminal. A relative path is
        // taken from options.folder, entered before the fork.
        if (!options.output.empty()) {
            const int out = open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || dup2(out, STDOUT_FILENO) < 0) {
                _exit(126);
            }
            close(out);
        }
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        // Soft and hard limit are equal, so an unprivileged program cannot raise its own. Being
        // set after the fork, it leaves the launcher and the test unaffected.
        if (options.file_size_limit != RLIM_INFINITY) {
            const rlimit limit{options.file_size_limit, options.file_size_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                _exit(126);
            }
        }
        // A sanitizer report must not pass for the program's own status 1; a library
        // preloaded for a test must not be refused for coming before the sanitizer's.
        setenv("ASAN_OPTIONS", "exitcode=86:verify_asan_link_order=0", 0);
        // The final 0 keeps a value the caller already has; the 1 given for TERM replaces it.
        setenv("UBSAN_OPTIONS", "exitcode=87:print_stacktrace=1", 0);
        // The terminal emulated is an xterm, whatever the caller's was; the caller's
        // own choice of the judge program's mode is not the test's.
        setenv("TERM", "xterm", 1);
        unsetenv("ACCESSIBLE");
        // Applied last, so a test can still choose its own TERM or set ACCESSIBLE. The split is at
        // the first equals sign: "A=b=c" sets A to "b=c".
        for (const std::string& setting : options.environment) {
            const std::size_t equals = setting.find('=');
            setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        // A signal mask survives exec, so one inherited from the test runner would otherwise keep
        // signals from the program.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // The pointers lead into the strings of `options`, which stay in place until execv; the
        // list has to end with a null pointer.
        std::vector<char*> argv{const_cast<char*>(options.program.c_str())};
        std::transform(
            options.arguments.begin(), options.arguments.end(), std::back_inserter(argv),
            [](const std::string& argument) { return const_cast<char*>(argument.c_str()); });
        argv.push_back(nullptr);
        execv(options.program.c_str(), argv.data());
        // Reached only if execv fails. The test then sees an ordinary exit with status 127, not an
        // exception from the constructor.
        _exit(127);
    }
    close(go[0]);
    if (input[0] >= 0) {
        close(input[0]);
    }
    // The group must exist before it can be put in the foreground, and only after that is the
    // program let go. SIGTTOU is ignored on this side of the fork because an ignored signal stays
    // ignored across exec, and the program must not inherit that.
    setpgid(program, program);
    // NOLINTNEXTLINE(cert-err33-c): fails only for a signal that does not exist
    std::signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(slave, program);
    write_all(go[1], "g", 1);
    close(go[1]);
    write_all(report, &program, sizeof program);
    int status = 0;
    // Without WUNTRACED this returns when the program ends, not when it is stopped, so a stopped
    // program still counts as running.
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    write_all(report, &status, sizeof status);
    _exit(0);
}

// libvterm calls this with bytes a terminal would send to its program. They gather in answers_ and
// are not written to the terminal here.
void keep_output(const char* bytes, size_t length, void* into) {
    static_cast<std::string*>(into)->append(bytes, length);
}

} // namespace

// Gives, for example, "exit status 1" or "killed by signal 9 (Killed)".
std::string ExitStatus::describe() const {
    if (exited) {
        return "exit status " + std::to_string(code);
    }
    return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

std::string TerminalSession::keypad_digit_bytes(int digit) {
    pump(std::chrono::milliseconds(0)); // the program's mode switches, taken in first
    // Earlier replies of the emulator are dropped, so the result holds this key's bytes alone.
    // They are returned, not sent; `digit` has to be 0 to 9, as it is added to the code of keypad
    // 0.
    answers_.clear();
    vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_KP_0 + digit), VTERM_MOD_NONE);
    return answers_;
}

void TerminalSession::resize(int columns, int rows) {
    pump(std::chrono::milliseconds(0)); // what was drawn at the old size, drawn at it
    columns_ = columns;
    rows_ = rows;
    // The emulator changes size first: the ioctl below makes the kernel send SIGWINCH to the
    // foreground job if the size differs, and the redraw should meet a screen of the new size.
    vterm_set_size(vt_, rows_, columns_);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) {
        fail("cannot change the window size");
    }
}

// Bridges libvterm's plain C callbacks to a session: `user` is the `this` pointer the constructor
// registers. It keeps alternate_ in step with the program entering and leaving the alternate
// screen.
struct ScreenEvents {
    static int set_property(VTermProp prop, VTermValue* value, void* user) {
        if (prop == VTERM_PROP_ALTSCREEN) {
            static_cast<TerminalSession*>(user)->alternate_ = value->boolean != 0;
        }
        return 1;
    }
    static const VTermScreenCallbacks CALLBACKS;
};

// Zeroed first, so the callbacks not set are null and libvterm passes over them. The table is
// static because libvterm keeps a pointer to it.
const VTermScreenCallbacks ScreenEvents::CALLBACKS = [] {
    VTermScreenCallbacks callbacks{};
    callbacks.settermprop = set_property;
    return callbacks;
}();

// Returns once the launcher has reported a pid, which can be before the program's own code runs;
// tests therefore wait for output before they look.
TerminalSession::TerminalSession(const SessionOptions& options)
    : columns_(options.columns), rows_(options.rows) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        fail("cannot open a pseudo-terminal");
    }
    const char* name = ptsname(master_);
    if (name == nullptr) {
        fail("cannot name the pseudo-terminal");
    }
    // Kept open for the whole session: output written just before the program
    // ends stays readable, and the settings stay readable after it.
    slave_ = open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        fail("cannot open the terminal side");
    }
    const termios cooked = cooked_settings();
    if (tcsetattr(slave_, TCSANOW, &cooked) != 0) {
        fail("cannot set the terminal's settings");
    }
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    if (ioctl(slave_, TIOCSWINSZ, &size) != 0) {
        fail("cannot set the window size");
    }
    // Read back rather than copied from `cooked`, so later comparisons start from what the kernel
    // actually holds.
    if (tcgetattr(master_, &before_) != 0) {
        fail("cannot read the terminal's settings");
    }

    vt_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, keep_output, &answers_);
    screen_ = vterm_obtain_screen(vt_);
    // As a terminal has it: the user's screen stays apart while a program uses this one.
    vterm_screen_enable_altscreen(screen_, options.alternate_screen ? 1 : 0);
    vterm_screen_set_callbacks(screen_, &ScreenEvents::CALLBACKS, this);
    vterm_screen_reset(screen_, 1);
    // Goes straight to the emulator, so it counts in neither received_ nor bytes_shown_.
    if (!options.shown_before.empty()) {
        vterm_input_write(vt_, options.shown_before.data(), options.shown_before.size());
    }

    // No program is there yet: the terminal holds these bytes until one reads them and, with ECHO
    // on, echoes them into the output.
    if (!options.typed_ahead.empty()) {
        write_all(master_, options.typed_ahead.data(), options.typed_ahead.size());
    }

    std::array<int, 2> report{};
    if (pipe(report.data()) != 0) {
        fail("cannot make a pipe");
    }
    // NOLINTNEXTLINE(cert-err33-c): the child starts either way; unflushed output only repeats
    std::fflush(nullptr);
    launcher_ = fork();
    if (launcher_ < 0) {
        fail("cannot fork");
    }
    if (launcher_ == 0) {
        close(report[0]);
        close(master_);
        launch(slave_, report[1], options);
    }
    // While the test held this end too, the read below could not see the pipe close and would hang
    // if the launcher failed before reporting.
    close(report[1]);
    status_pipe_ = report[0];
    if (!read_all(status_pipe_, &program_, sizeof program_)) {
        throw std::runtime_error("the program could not be started");
    }
    // Reading in pump ends when the terminal has nothing more to give, which needs a descriptor
    // that does not block.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

TerminalSession::~TerminalSession() {
    // The launcher ends only after the program does, so the program is killed first; waiting for
    // the launcher otherwise could hang the test.
    if (!status_ && program_ > 0) {
        kill(program_, SIGKILL);
        kill(program_, SIGCONT);
    }
    if (launcher_ > 0) {
        while (waitpid(launcher_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    for (const int fd : {status_pipe_, slave_, master_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (vt_ != nullptr) {
        vterm_free(vt_);
    }
}

void TerminalSession::send(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            fail("cannot send keys");
        } else {
            // A program blocked on writing its output cannot read its input, so draining the one
            // makes room for the other.
            pump(1ms); // the program is busy; keep its output flowing meanwhile
        }
    }
}

char TerminalSession::cell(int column, int row) const {
    // Outside the screen the answer is '\0', which differs from a blank.
    if (column < 1 || column > columns_ || row < 1 || row > rows_) {
        return '\0';
    }
    return screen_cell(screen_, column, row);
}

// Reads on into the next row at the right edge: with 80 columns, four cells from column 79 of row
// 3 are columns 79 and 80, then 1 and 2 of row 4.
std::string TerminalSession::text(int column, int row, int length) const {
    std::string out;
    for (int i = 0; i < length; ++i) {
        out += cell(column, row);
        if (++column > columns_) {
            column = 1;
            ++row;
        }
    }
    return out;
}

std::string TerminalSession::row_text(int row) const {
    return text(1, row, columns_);
}

std::string TerminalSession::row_letters(int row) const {
    std::string out;
    for (int c = 1; c <= columns_; ++c) {
        out += screen_cell_text(screen_, c, row);
    }
    return out;
}

Position TerminalSession::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.col + 1, pos.row + 1};
}

std::string TerminalSession::dump() const {
    std::ostringstream out;
    out << "screen (cursor at column " << cursor().column << ", row " << cursor().row << "; "
        << (status_ ? status_->describe() : std::string("program running")) << "):\n";
    for (int r = 1; r <= rows_; ++r) {
        std::string line = row_text(r);
        // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole line is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out << (r < 10 ? " " : "") << r << "|" << line << "\n";
    }
    return out.str();
}

void TerminalSession::feed_all() {
    if (!pending_.empty()) {
        vterm_input_write(vt_, pending_.data(), pending_.size());
        bytes_shown_ += pending_.size();
        pending_.clear();
    }
}

// Asks about the launcher, not the program: once it has ended, its report is in the pipe or will
// never come, so the read below does not block.
void TerminalSession::check_exit() {
    if (status_ || launcher_ <= 0) {
        return;
    }
    int launcher_status = 0;
    const pid_t r = waitpid(launcher_, &launcher_status, WNOHANG);
    if (r != launcher_) {
        return;
    }
    // Forgotten once reaped, so the destructor does not wait for a pid that is no longer this
    // session's.
    launcher_ = -1;
    int status = 0;
    ExitStatus s;
    if (read_all(status_pipe_, &status, sizeof status)) {
        if (WIFEXITED(status)) {
            s.exited = true;
            s.code = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            s.signal = WTERMSIG(status);
        }
    }
    // Set even if no status could be read, so that waiting callers still stop.
    status_ = s;
}

// Waits up to `wait` for output, then takes all that is there. The bytes go to pending_ for the
// emulator and to received_ as a full record.
void TerminalSession::pump(std::chrono::milliseconds wait) {
    pollfd in{master_, POLLIN, 0};
    const int ready = ::poll(&in, 1, static_cast<int>(wait.count()));
    bool got = false;
    if (ready > 0) {
        std::array<char, 4096> buffer{};
        for (;;) {
            const ssize_t n = ::read(master_, buffer.data(), buffer.size());
            if (n <= 0) {
                break;
            }
            got = true;
            pending_.insert(pending_.end(), buffer.begin(), buffer.begin() + n);
            received_.append(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    check_exit();
    // The terminal passes output on a little after it was written: after the end,
    // it is all in once a short while goes by with nothing new.
    if (status_ && !got && !drained_) {
        pollfd again{master_, POLLIN, 0};
        if (::poll(&again, 1, 100) == 0) {
            drained_ = true;
        }
    }
}

void TerminalSession::poll_output() {
    pump(0ms);
    feed_all();
}

// The condition is checked before any waiting, and with a zero timeout only bytes already in
// pending_ can make it true.
bool TerminalSession::wait_for(const std::function<bool()>& holds,
                               std::chrono::milliseconds timeout, Step step) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Checking after each byte catches a state that later bytes of the same read would
        // overwrite. What follows the match stays in pending_: if "AB" is pending and A satisfies
        // the condition, B is left for the next call.
        if (step == Step::byte) {
            std::size_t used = 0;
            bool held = holds();
            while (!held && used < pending_.size()) {
                vterm_input_write(vt_, pending_.data() + used, 1);
                ++bytes_shown_;
                ++used;
                held = holds();
            }
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
            if (held) {
                return true;
            }
        } else {
            feed_all();
            if (holds()) {
                return true;
            }
        }
        if (status_ && drained_ && pending_.empty()) {
            return false; // nothing more can arrive
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        // The cast cuts fractions off, so 0.4 ms left would become 0 and the loop would spin; the
        // added 1 ms prevents it. The 20 ms cap is there because the program's end does not wake
        // the poll.
        pump(std::min<std::chrono::milliseconds>(left + 1ms, 20ms));
    }
}

bool TerminalSession::wait_for_text(int column, int row, std::string_view wanted,
                                    std::chrono::milliseconds timeout) {
    const int length = static_cast<int>(wanted.size());
    return wait_for([&] { return text(column, row, length) == wanted; }, timeout);
}

std::optional<ExitStatus> TerminalSession::wait_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Waits for the last output as well as the end, so the screen is final on return. At the
    // timeout a known status is still returned, and nothing if the program is running.
    while (!(status_ && drained_)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        pump(20ms);
    }
    feed_all();
    return status_;
}

void TerminalSession::send_signal(int sig) const {
    // After the end the pid may belong to another process, so no signal is sent then.
    if (program_ > 0 && !status_) {
        kill(program_, sig);
    }
}

bool TerminalSession::program_stopped() const {
    return process_stopped(program_);
}

// Gives the first child of the program's main thread, or -1 if there is none or the list cannot be
// read.
pid_t TerminalSession::program_child() const {
    const std::string id = std::to_string(program_);
    std::ifstream children("/proc/" + id + "/task/" + id + "/children");
    pid_t child = 0;
    if (!(children >> child)) {
        return -1;
    }
    return child;
}

// rchar counts what read calls returned, from terminals and pipes as well as files. Once the
// program has been reaped its entry is gone and the result is empty.
std::optional<std::uint64_t> TerminalSession::bytes_read() const {
    std::ifstream io("/proc/" + std::to_string(program_) + "/io");
    std::string field;
    std::uint64_t value = 0;
    while (io >> field >> value) {
        if (field == "rchar:") {
            return value;
        }
    }
    return std::nullopt;
}

bool process_stopped(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the command name, which stands in parentheses.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

termios TerminalSession::settings_now() const {
    termios t{};
    if (tcgetattr(master_, &t) != 0) {
        fail("cannot read the terminal's settings");
    }
    return t;
}

// Asked on the program's side of the terminal. While ICANON is on, Linux counts only finished
// lines, so a half-typed one gives 0.
int TerminalSession::unread_input() const {
    int count = 0;
    if (ioctl(slave_, FIONREAD, &count) != 0) {
        fail("cannot count the terminal's unread input");
    }
    return count;
}

// Empty when the compared fields agree. Flags are shown in octal, with the differing bits found by
// exclusive or: expected 012 and actual 02 give changed bits 010.
std::string settings_difference(const termios& expected, const termios& actual) {
    std::ostringstream out;
    const auto flags = [&](const char* name, tcflag_t e, tcflag_t a) {
        if (e != a) {
            out << name << " expected 0" << std::oct << e << " got 0" << a << std::dec
                << " (changed bits 0" << std::oct << (e ^ a) << std::dec << "); ";
        }
    };
    flags("c_iflag", expected.c_iflag, actual.c_iflag);
    flags("c_oflag", expected.c_oflag, actual.c_oflag);
    flags("c_cflag", expected.c_cflag, actual.c_cflag);
    flags("c_lflag", expected.c_lflag, actual.c_lflag);
    for (std::size_t i = 0; i < NCCS; ++i) {
        if (expected.c_cc[i] != actual.c_cc[i]) {
            // Widened to unsigned so that the stream prints a number and not a raw control
            // character.
            out << "c_cc[" << i << "] expected " << unsigned{expected.c_cc[i]} << " got "
                << unsigned{actual.c_cc[i]} << "; ";
        }
    }
    return out.str();
}

} // namespace qh3::test
