// Keys on Windows: a console's input records, each key mapped to the codes a
// terminal's bytes decode to, and its window-size events taken as resizes; any other
// standard input (a pipe, a file) gives its bytes, read on a thread of their own so
// that a wait can time out.
#include "console/key_source.h"
#include "console/terminal_windows.h"
#include "console/windows_keys.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace qh3 {
namespace {

static_assert(windows_keys::RIGHT_ALT == RIGHT_ALT_PRESSED &&
              windows_keys::LEFT_ALT == LEFT_ALT_PRESSED &&
              windows_keys::RIGHT_CTRL == RIGHT_CTRL_PRESSED &&
              windows_keys::LEFT_CTRL == LEFT_CTRL_PRESSED &&
              windows_keys::SHIFT == SHIFT_PRESSED && windows_keys::NUM_LOCK == NUMLOCK_ON &&
              windows_keys::ENHANCED == ENHANCED_KEY);
static_assert(windows_keys::VKEY_CLEAR == VK_CLEAR && windows_keys::VKEY_MENU == VK_MENU &&
              windows_keys::VKEY_PRIOR == VK_PRIOR && windows_keys::VKEY_DELETE == VK_DELETE &&
              windows_keys::VKEY_NUMPAD0 == VK_NUMPAD0 && windows_keys::VKEY_F12 == VK_F12);

HANDLE input() {
    return GetStdHandle(STD_INPUT_HANDLE);
}

bool input_is_console() {
    static const bool console = [] {
        DWORD mode = 0;
        return GetConsoleMode(input(), &mode) != 0;
    }();
    return console;
}

// As WaitForSingleObject takes it; INFINITE without a deadline.
DWORD left_until(const std::optional<Deadline>& until) {
    return until ? static_cast<DWORD>(milliseconds_left(*until)) : INFINITE;
}

// Standard input that is no console: read ahead on a thread, since neither a pipe nor
// a file can be waited on with a timeout. It blocks in its read until the process ends.
class ByteReader {
  public:
    ByteReader() {
        std::thread([this] { run(); }).detach();
    }
    // Until there are bytes or the end, or `until` passes; true unless it passed.
    bool wait(const std::optional<Deadline>& until) {
        std::unique_lock<std::mutex> hold(lock_);
        const auto ready = [this] { return !bytes_.empty() || ended_; };
        if (!until) {
            arrived_.wait(hold, ready);
            return true;
        }
        return arrived_.wait_until(hold, *until, ready);
    }
    // What came; empty at the end.
    std::string take() {
        const std::lock_guard<std::mutex> hold(lock_);
        return std::exchange(bytes_, std::string());
    }

  private:
    void run() {
        std::array<char, 4096> chunk{};
        for (;;) {
            DWORD n = 0;
            const bool ok = ReadFile(input(), chunk.data(), chunk.size(), &n, nullptr) != 0;
            const std::lock_guard<std::mutex> hold(lock_);
            bytes_.append(chunk.data(), ok ? n : 0);
            ended_ = !ok || n == 0;
            arrived_.notify_all();
            if (ended_) {
                return;
            }
        }
    }

    std::mutex lock_;
    std::condition_variable arrived_;
    std::string bytes_;
    bool ended_ = false;
};

ByteReader& byte_reader() {
    static auto* const reader = new ByteReader; // never destroyed: its thread outlives main
    return *reader;
}

// What the last read of the console's records brought besides keys.
struct LastRead {
    bool keys = false;    // a key came
    bool resized = false; // the window changed its size
};
LastRead last_read;

windows_keys::KeyEvent event_of(const KEY_EVENT_RECORD& key) {
    return {key.bKeyDown != 0, key.wVirtualKeyCode, key.dwControlKeyState,
            static_cast<char16_t>(key.uChar.UnicodeChar)};
}

} // namespace

Wake KeySource::wait(const std::optional<Deadline>& until, bool keys) {
    if (!input_is_console()) {
        if (!keys) {
            if (until) {
                std::this_thread::sleep_until(*until);
            }
            return Wake::timeout;
        }
        return byte_reader().wait(until) ? Wake::input : Wake::timeout;
    }
    // The console is signalled for any record; keys read meanwhile wait in the decoder.
    for (;;) {
        if (WaitForSingleObject(input(), left_until(until)) != WAIT_OBJECT_0) {
            return Wake::timeout;
        }
        if (!read_more()) {
            return keys ? Wake::input : Wake::timeout; // the read that follows says so
        }
        if (last_read.resized) {
            note_window_resized();
            return Wake::changed;
        }
        if (keys && last_read.keys) {
            return Wake::input;
        }
    }
}

bool KeySource::read_more() {
    if (!input_is_console()) {
        const std::string bytes = byte_reader().take();
        for (const char c : bytes) {
            take(static_cast<std::uint8_t>(c));
        }
        return !bytes.empty();
    }
    DWORD waiting = 0;
    if (GetNumberOfConsoleInputEvents(input(), &waiting) == 0) {
        return false;
    }
    std::array<INPUT_RECORD, 64> records{};
    DWORD n = 0;
    if (waiting > 0 &&
        ReadConsoleInputW(input(), records.data(),
                          std::min<DWORD>(waiting, static_cast<DWORD>(records.size())), &n) == 0) {
        return false;
    }
    last_read = {};
    for (DWORD i = 0; i < n; ++i) {
        if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
            last_read.resized = true;
        } else if (records[i].EventType == KEY_EVENT) {
            const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
            if (const auto code = windows_keys::code_of(event_of(key))) {
                // A key held down comes once with its count of repeats.
                for (WORD k = 0; k < std::max<WORD>(key.wRepeatCount, 1); ++k) {
                    take_key(code->value, code->extended);
                }
                last_read.keys = true;
            }
        }
    }
    return true;
}

} // namespace qh3
