// Turns the bytes a terminal sends into the key codes of a PC keyboard: an ordinary
// key is its character code, an extended key is 0 followed by its BIOS code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qh3 {

// Second code of a complete sequence that names no key we know; it equals no
// character a prompt tests for.
inline constexpr std::uint8_t UNKNOWN_KEY = 255;

// How long the console waits for the rest of a sequence before it calls
// timeout(): an ESC with nothing behind it is the Escape key once ESCAPE_WAIT_MS
// pass; a sequence begun and not finished is given up after SEQUENCE_WAIT_MS.
inline constexpr int ESCAPE_WAIT_MS = 50;
inline constexpr int SEQUENCE_WAIT_MS = 200;

// The BIOS code of Alt and the key that types `c` (a letter in either case, a digit,
// Backspace, Tab, Enter or punctuation of the US layout), or nothing.
std::optional<std::uint8_t> alt_key_code(char c);

class KeyDecoder {
  public:
    // Takes the next input byte; any codes it completes become available to next().
    void feed(std::uint8_t byte);
    // Takes a whole key, from a keyboard that names its keys rather than sending bytes;
    // a sequence begun ends as a timeout would end it.
    void feed_key(std::uint8_t code, bool extended);
    // No further byte arrived in time: an ESC on its own is the Escape key, a
    // sequence cut short is an unknown key.
    void timeout();
    // True while bytes of an escape sequence or of a UTF-8 character are held back
    // awaiting the rest.
    bool in_sequence() const { return in_escape_ || utf8_len_ > 0; }
    // True while all that is held is an ESC with nothing after it yet.
    bool lone_escape() const { return in_escape_ && seq_len_ == 0; }
    bool has_code() const { return count_ > 0; }
    // True while the queue has room for all the codes that one more byte, or a
    // timeout, can complete; the caller keeps further bytes until it has.
    bool has_room() const { return queue_.size() - count_ >= ROOM_FOR_A_BYTE; }
    // A decoder in this one's state with no codes waiting: it decodes what comes
    // after the bytes fed so far.
    KeyDecoder without_codes() const {
        KeyDecoder copy = *this;
        copy.head_ = 0;
        copy.count_ = 0;
        return copy;
    }
    // True when `code` waits as an ordinary key (not as an extended key's second code).
    bool holds_key(std::uint8_t code) const;
    std::uint8_t next();

  private:
    void feed_outside_sequence(std::uint8_t byte);
    void feed_utf8(std::uint8_t byte);
    void end_utf8();
    void push(std::uint8_t code);
    void push_extended(std::uint8_t code) {
        push(0);
        push(code);
    }
    void evaluate();
    void emit(std::span<const std::uint8_t> body, bool alt);
    void end_mouse_report(bool alt);
    // The held bytes after the first ESC, and after a second one that stands for Alt.
    std::span<const std::uint8_t> held_body() const {
        const std::size_t alt = seq_len_ > 0 && seq_[0] == 27 ? 1 : 0;
        return {seq_.data() + alt, seq_len_ - alt};
    }
    void end_sequence() {
        in_escape_ = false;
        seq_len_ = 0;
        overflow_ = false;
    }

    static constexpr std::size_t MAX_SEQUENCE = 32;
    bool in_escape_ = false;
    std::array<std::uint8_t, MAX_SEQUENCE> seq_{};
    std::size_t seq_len_ = 0;
    bool overflow_ = false;

    // A UTF-8 character begun: its bytes so far, and how many it has in all.
    std::array<std::uint8_t, 4> utf8_{};
    std::size_t utf8_len_ = 0;
    std::size_t utf8_size_ = 0;

    // A byte completes at most four codes and a timeout two; the margin is generous.
    static constexpr std::size_t ROOM_FOR_A_BYTE = 16;
    std::array<std::uint8_t, 256> queue_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

} // namespace qh3
