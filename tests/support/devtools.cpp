/*
 * Drives a headless Chromium over the DevTools protocol and reads strings out of its JSON answers
 * without a full parser. The constructor starts the browser on two pipes, opens a page target and
 * attaches to it; later commands carry that session's ID. Commands go through call(), which writes
 * one message and pulls messages from next_message() until its own answer comes. Both rely on
 * deadline_, so a public method sets it before its first call. Page load events met on the way are
 * kept in loaded_, which open() waits for.
 */
#include "tests/support/devtools.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qh3::test {
namespace {

namespace fs = std::filesystem;

// Any one step: starting, loading, drawing. Generous for a busy machine of two cores.
constexpr std::chrono::seconds STEP_LIMIT{20};

// Returns the text with its surrounding quotes. Line feeds are escaped because JSON forbids raw
// ones inside a string, and a script may span several lines.
std::string json_quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out + "\"";
}

// A pipe may take only part of a long command, so the loop drops what was written and goes on with
// the rest.
void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            throw std::runtime_error(std::string("cannot write to the browser: ") +
                                     std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

// The child's side: fd 3 reads the commands and fd 4 writes the answers, as
// --remote-debugging-pipe has it; its own output goes to `log`.
[[noreturn]] void become_browser(char* const* argv, int commands, int answers, int log) {
    setpgid(0, 0); // a group of its own, so that its helpers end with it
    // Moved above 4 first: a pipe may already stand at 3 or 4, where dup2 would keep
    // its close-on-exec or the other would overwrite it.
    commands = fcntl(commands, F_DUPFD_CLOEXEC, 10);
    answers = fcntl(answers, F_DUPFD_CLOEXEC, 10);
    // Copies made by dup2 do not inherit close-on-exec, so 3, 4, 1 and 2 stay open in the browser
    // while the originals close at the exec.
    if (commands < 0 || answers < 0 || dup2(commands, 3) < 0 || dup2(answers, 4) < 0 ||
        dup2(log, 1) < 0 || dup2(log, 2) < 0) {
        // _exit rather than exit, so that the forked copy neither flushes the parent's stdio
        // buffers nor runs its exit handlers.
        _exit(127);
    }
    // Returns only on failure. The child then ends, and the parent meets the end of the answer
    // pipe in next_message().
    execv(argv[0], argv);
    _exit(127);
}

} // namespace

// The one deadline set here covers the start and all the calls made below.
Browser::Browser(const fs::path& chromium, int width, int height)
    : deadline_(std::chrono::steady_clock::now() + STEP_LIMIT) {
    std::vector<std::string> args{chromium.string(),
                                  "--headless",
                                  "--disable-gpu",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--hide-scrollbars",
                                  "--remote-debugging-pipe",
                                  "--user-data-dir=" + (profile_.path() / "profile").string()};
    // Chromium refuses to run as root with its sandbox on.
    if (geteuid() == 0) {
        args.emplace_back("--no-sandbox");
    }
    args.emplace_back("about:blank");
    // Made before the fork: the child only execs.
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change from here until the
    // fork. execv needs the closing null.
    std::ranges::transform(args, std::back_inserter(argv), [](std::string& s) { return s.data(); });
    argv.push_back(nullptr);
    std::array<int, 2> commands{};
    std::array<int, 2> answers{};
    if (pipe2(commands.data(), O_CLOEXEC) != 0 || pipe2(answers.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    const int log = ::open((profile_.path() / "browser.log").c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_ = fork();
    if (pid_ == 0) {
        become_browser(argv.data(), commands[0], answers[1], log);
    }
    // The parent gives up the child's ends. If it kept the write end of the answers, a browser
    // that died would never show as end of file, only as a timeout.
    close(commands[0]);
    close(answers[1]);
    close(log);
    to_browser_ = commands[1];
    from_browser_ = answers[0];
    if (pid_ < 0) {
        throw std::runtime_error(std::string("cannot fork: ") + std::strerror(errno));
    }
    // session_ is still empty here, so these two calls address the browser itself. With "flatten",
    // later commands reach the page by a sessionId beside their method.
    const std::string target = call("Target.createTarget", R"({"url":"about:blank"})");
    session_ = json_string(call("Target.attachToTarget",
                                "{\"targetId\":" + json_quoted(json_string(target, "targetId")) +
                                    ",\"flatten\":true}"),
                           "sessionId");
    // Widths below 600 are emulated as mobile: 599 gives true, 600 gives false.
    call("Emulation.setDeviceMetricsOverride",
         "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
             ",\"deviceScaleFactor\":1,\"mobile\":" + (width < 600 ? "true" : "false") + "}");
    // Without this the page sends no load events, and open() would wait until its deadline.
    call("Page.enable", "{}");
}

Browser::~Browser() {
    if (pid_ <= 0) {
        return;
    }
    if (to_browser_ >= 0) {
        try {
            // With no session the command goes to the browser as a whole, not to the page.
            session_.clear();
            deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            call("Browser.close", "{}");
        } catch (const std::exception&) {
            // Ended below all the same.
        }
        close(to_browser_);
    }
    close(from_browser_);
    // Gives the browser up to 50 times 100 ms, about 5 seconds, to end by itself before it is
    // killed.
    for (int waited = 0; waited < 50; ++waited) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            // A negative number signals the whole process group, which become_browser() made with
            // setpgid.
            kill(-pid_, SIGKILL); // any helper left in its group
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

// Messages end with a zero byte, and a read may stop anywhere among them. After reading "{a}", a
// zero byte and "{b", this returns "{a}" and leaves "{b" in pending_ for the next call. Throws
// with the browser's log when the deadline passes or the pipe ends.
std::string Browser::next_message() {
    for (;;) {
        const std::size_t end = pending_.find('\0');
        if (end != std::string::npos) {
            std::string message = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return message;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline_ - std::chrono::steady_clock::now());
        pollfd fd{from_browser_, POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) == 0) {
            throw std::runtime_error("the browser did not answer in time; its log: " +
                                     read_text(profile_.path() / "browser.log"));
        }
        std::array<char, 65536> buffer{};
        const ssize_t got = read(from_browser_, buffer.data(), buffer.size());
        if (got <= 0 && errno != EINTR) {
            throw std::runtime_error("the browser ended; its log: " +
                                     read_text(profile_.path() / "browser.log"));
        }
        // An interrupted read gives -1, which appends nothing, and the loop tries again.
        pending_.append(buffer.data(), static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    }
}

// params must already be JSON text, as it goes in unquoted. Returns the whole answer, and throws
// if the browser reports an error.
std::string Browser::call(std::string_view method, std::string_view params) {
    const int id = next_id_++;
    std::string command = "{\"id\":" + std::to_string(id) + ",\"method\":" + json_quoted(method) +
                          ",\"params\":" + std::string(params);
    if (!session_.empty()) {
        command += ",\"sessionId\":" + json_quoted(session_);
    }
    write_all(to_browser_, command + "}" + std::string(1, '\0'));
    // The comma keeps ID 1 from matching the answer to ID 12.
    const std::string answer_of = "{\"id\":" + std::to_string(id) + ",";
    for (;;) {
        std::string message = next_message();
        if (message.starts_with(answer_of)) {
            // Looks only directly after the ID, so that the word "error" inside a result is not
            // taken for a failure.
            if (message.find("\"error\":") == answer_of.size()) {
                throw std::runtime_error(std::string(method) + " failed: " + message);
            }
            return message;
        }
        // The load event can overtake the answer to Page.navigate. It is noted here, since the
        // message is then dropped and open() would not see it.
        if (message.find("\"method\":\"Page.loadEventFired\"") != std::string::npos) {
            loaded_ = true;
        }
    }
}

void Browser::open(const fs::path& page) {
    deadline_ = std::chrono::steady_clock::now() + STEP_LIMIT;
    // Must be cleared before the call, which may itself set it.
    loaded_ = false;
    call("Page.navigate", "{\"url\":" + json_quoted("file://" + fs::absolute(page).string()) + "}");
    while (!loaded_) {
        if (next_message().find("\"method\":\"Page.loadEventFired\"") != std::string::npos) {
            loaded_ = true;
        }
    }
}

std::string Browser::evaluate(std::string_view script) {
    deadline_ = std::chrono::steady_clock::now() + STEP_LIMIT;
    const std::string answer = call("Runtime.evaluate", "{\"expression\":" + json_quoted(script) +
                                                            ",\"returnByValue\":true}");
    if (answer.find("\"exceptionDetails\"") != std::string::npos) {
        throw std::runtime_error("the script failed: " + answer);
    }
    // The script has to yield a string: a number comes back without quotes, and json_string() then
    // throws.
    return json_string(answer, "value");
}

std::vector<std::uint8_t> Browser::screenshot() {
    deadline_ = std::chrono::steady_clock::now() + STEP_LIMIT;
    return from_base64(json_string(call("Page.captureScreenshot", R"({"format":"png"})"), "data"));
}

void Browser::emulate_media(std::string_view media) {
    deadline_ = std::chrono::steady_clock::now() + STEP_LIMIT;
    call("Emulation.setEmulatedMedia", "{\"media\":" + json_quoted(media) + "}");
}

std::string Browser::print_to_pdf() {
    deadline_ = std::chrono::steady_clock::now() + STEP_LIMIT;
    const std::vector<std::uint8_t> pdf =
        from_base64(json_string(call("Page.printToPDF", R"({"preferCSSPageSize":true})"), "data"));
    return {pdf.begin(), pdf.end()};
}

namespace {

// Appends one code point as one to four bytes: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
void append_utf8(std::string& text, char32_t code) {
    const auto byte = [&](char32_t b) { text += static_cast<char>(b); };
    if (code < 0x80) {
        byte(code);
    } else if (code < 0x800) {
        byte(0xC0 | (code >> 6));
        byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        byte(0xE0 | (code >> 12));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    } else {
        byte(0xF0 | (code >> 18));
        byte(0x80 | ((code >> 12) & 0x3F));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    }
}

} // namespace

// Takes the first match at any depth, by plain text search, so the key, colon and opening quote
// must stand together without blanks. Throws if there is none or the string does not end.
std::string json_string(std::string_view json, std::string_view key) {
    const std::string opening = "\"" + std::string(key) + "\":\"";
    const std::size_t start = json.find(opening);
    if (start == std::string_view::npos) {
        throw std::runtime_error("no string \"" + std::string(key) + "\" in " + std::string(json));
    }
    std::string value;
    for (std::size_t i = start + opening.size(); i < json.size(); ++i) {
        if (json[i] == '"') {
            return value;
        }
        if (json[i] != '\\' || i + 1 >= json.size()) {
            value += json[i];
            continue;
        }
        const char escaped = json[++i];
        if (escaped == 'u' && i + 4 < json.size()) {
            const auto unit = [&](std::size_t at) {
                return static_cast<char32_t>(
                    std::stoi(std::string(json.substr(at, 4)), nullptr, 16));
            };
            char32_t code = unit(i + 1);
            // Now on the last hex digit; the loop's own step moves past it.
            i += 4;
            // A character past the BMP comes as its two surrogates.
            if (code >= 0xD800 && code < 0xDC00 && i + 6 < json.size() && json[i + 1] == '\\' &&
                json[i + 2] == 'u') {
                // Each surrogate adds ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 3) - 0xDC00);
                i += 6;
            }
            append_utf8(value, code);
        } else {
            value += escaped == 'n' ? '\n' : (escaped == 't' ? '\t' : escaped);
        }
    }
    throw std::runtime_error("an unended string in " + std::string(json));
}

std::vector<std::uint8_t> from_base64(std::string_view text) {
    constexpr std::string_view digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        const std::size_t digit = digits.find(c);
        if (digit == std::string_view::npos) {
            continue; // padding
        }
        // At most 12 bits are waiting at a time, so masking to 24 loses none still needed. For
        // "TWE=", T and W give 12 bits: the top 8 are 77 ('M') and 4 stay. E makes 10, giving 97
        // ('a'), and the last 2 are dropped.
        bits = ((bits << 6) | static_cast<std::uint32_t>(digit)) & 0xFFFFFFU;
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> held));
        }
    }
    return bytes;
}

} // namespace qh3::test
