// The keys as they come: bytes read from the keyboard with timeouts, waking when the
// terminal changes, fed to the key decoder. Waiting and reading are each platform's
// own (key_source_posix.cpp, key_source_windows.cpp); what is done with the bytes is
// the same everywhere.
#pragma once

#include "console/keys.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace qh3 {

using Deadline = std::chrono::steady_clock::time_point;

Deadline deadline_in(long milliseconds);
// Milliseconds left until `until`, rounded up, as each platform's wait takes them;
// 0 once it has passed.
long long milliseconds_left(const Deadline& until);

enum class Wake {
    input,   // something to read, or the end of the input
    timeout, // the deadline passed
    // The terminal changed (a stop and a continue, a resize), and that was dealt with:
    // the console sees to the window's size and the screen, then waits on.
    changed,
};

// Keys typed while the program is busy stay for the prompts that follow, and the
// wait for a larger window reads on to see Escape. When the decoder's queue is full,
// further bytes wait here in the order they came, up to 4096 (as much as a terminal's
// own input buffer holds; beyond that they are dropped), and a second decoder,
// standing at the end of all that came, watches them for Escape: the key that decides
// the wait is seen however much was typed before it.
class KeySource {
  public:
    // Until the input has something to read (its end too), `until` has passed, or the
    // terminal changed. Without `keys` the input is not looked at: keys typed meanwhile
    // stay for later.
    Wake wait(const std::optional<Deadline>& until, bool keys = true);
    // What has arrived, into the decoder; false at the end of the input.
    bool read_more();

    // While the decoder holds part of a sequence: how long the rest may take.
    std::optional<Deadline> rest_of_sequence() const;
    bool has_code() const { return keys_.has_code(); }
    std::uint8_t next() { return keys_.next(); }
    // Nothing came in time: the decoder's sequence ends as it stands.
    void timeout() { keys_.timeout(); }
    // An ESC with nothing behind it in time is the Escape key, wherever it waits.
    void time_out_lone_escape();
    // The bytes that waited, into the decoder as far as it has room.
    void take_unread();
    // Escape waits among the keys, in the decoder or behind it.
    bool escape_waits() const { return keys_.holds_key(27) || escape_unread_; }

  private:
    // A whole key, where the keyboard names its keys rather than sending bytes.
    void take_key(std::uint8_t code, bool extended) {
        take(Input{extended ? Input::Kind::extended_key : Input::Kind::key, code});
    }
    // A byte as a terminal sends it, or a whole key where the keyboard names its keys.
    struct Input {
        enum class Kind : std::uint8_t { byte, key, extended_key };
        Kind kind = Kind::byte;
        std::uint8_t value = 0;
    };
    static void feed(KeyDecoder& decoder, const Input& input);
    void take(const Input& input);
    void take(std::uint8_t byte) { take(Input{Input::Kind::byte, byte}); }
    void watch();

    static constexpr std::size_t MOST_UNREAD = 4096;
    KeyDecoder keys_;
    std::vector<Input> unread_;
    KeyDecoder lookout_;
    bool escape_unread_ = false;
};

} // namespace qh3
