// The key decoder over any byte stream, with the console's timeout falling
// between any two bytes. The low four bits of the first byte give a count n of
// mask bytes after it; bit j of that mask, repeated over the stream, calls
// timeout() after byte j. The remaining bytes are the stream, which ends with a
// timeout as the console's does when input ends.
#include "console/keys.h"
#include "fuzz/property.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using qh3::KeyDecoder;

// One feed completes at most two keys (an Escape and the Alt key after it, or a
// broken sequence and the key of the byte that broke it), each of one or two codes.
constexpr std::size_t MOST_CODES_PER_FEED = 4;
constexpr std::size_t MOST_CODES_PER_TIMEOUT = 2;

bool is_digit(std::uint8_t b) {
    return b >= '0' && b <= '9';
}

// Everything the decoder has ready, taken as the console takes it.
std::vector<std::uint8_t> drain(KeyDecoder& decoder, std::size_t most) {
    std::vector<std::uint8_t> codes;
    while (decoder.has_code()) {
        codes.push_back(decoder.next());
        QH3_REQUIRE(codes.size() <= most);
    }
    // An extended key is read as two codes in a row, so both must be ready at once.
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == 0) {
            QH3_REQUIRE(i + 1 < codes.size());
            ++i;
        }
    }
    QH3_REQUIRE(!decoder.lone_escape() || decoder.in_sequence());
    return codes;
}

// The ordinary (not extended) codes among those drained.
std::vector<std::uint8_t> ordinary(const std::vector<std::uint8_t>& codes) {
    std::vector<std::uint8_t> plain;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == 0) {
            ++i;
        } else {
            plain.push_back(codes[i]);
        }
    }
    return plain;
}

class Run {
  public:
    void feed(std::uint8_t byte) {
        const bool was_in_sequence = decoder_.in_sequence();
        const bool was_lone_escape = decoder_.lone_escape();
        decoder_.feed(byte);
        const std::vector<std::uint8_t> codes = drain(decoder_, MOST_CODES_PER_FEED);
        if (!was_in_sequence) {
            if (byte == 27) {
                QH3_REQUIRE(codes.empty() && decoder_.lone_escape());
            } else if (byte == 0) {
                // Ctrl+@ has no ordinary code: 0 would read as the start of an
                // extended key, so it may only come out as one, or not at all.
                QH3_REQUIRE(codes.empty() || (codes.size() == 2 && codes[0] == 0));
                QH3_REQUIRE(!decoder_.in_sequence());
            } else if (byte >= 0x80) {
                // An 8-bit byte is one extended key (an Alt key, or none), or is held
                // as the start of a UTF-8 character.
                QH3_REQUIRE(codes.empty() ? decoder_.in_sequence()
                                          : codes.size() == 2 && codes[0] == 0);
                QH3_REQUIRE(codes.empty() || !decoder_.in_sequence());
            } else {
                // An ASCII key outside a sequence is never lost, held back or changed
                // (but DEL, which is Backspace).
                QH3_REQUIRE(codes.size() == 1 && codes[0] == (byte == 127 ? 8 : byte));
                QH3_REQUIRE(!decoder_.in_sequence());
            }
        } else {
            // Inside a sequence a digit comes only from a digit byte that broke it,
            // or from a keypad key in application mode (ESC O p .. ESC O y).
            const bool keypad = byte >= 'p' && byte <= 'y' && previous_ == 'O' && before_ == 27;
            std::size_t digits = 0;
            for (const std::uint8_t code : ordinary(codes)) {
                if (is_digit(code)) {
                    ++digits;
                    QH3_REQUIRE(code == byte || (keypad && code == '0' + (byte - 'p')));
                }
            }
            QH3_REQUIRE(digits <= 1);
            // Escape glued to a digit (screen, tmux) loses neither.
            if (was_lone_escape && is_digit(byte)) {
                QH3_REQUIRE(codes == std::vector<std::uint8_t>({27, byte}));
            }
        }
        before_ = previous_;
        previous_ = byte;
    }

    void timeout() {
        const bool was_in_sequence = decoder_.in_sequence();
        const bool was_lone_escape = decoder_.lone_escape();
        decoder_.timeout();
        const std::vector<std::uint8_t> codes = drain(decoder_, MOST_CODES_PER_TIMEOUT);
        QH3_REQUIRE(!decoder_.in_sequence());
        if (!was_in_sequence) {
            QH3_REQUIRE(codes.empty());
        } else if (was_lone_escape) {
            QH3_REQUIRE(codes.size() == 1 && codes[0] == 27);
        } else {
            QH3_REQUIRE(!codes.empty());
            for (const std::uint8_t code : ordinary(codes)) {
                QH3_REQUIRE(!is_digit(code));
            }
        }
        // A sequence cut short by a timeout is no longer one with the bytes after it.
        before_ = previous_ = 0;
    }

  private:
    KeyDecoder decoder_;
    // The two bytes fed last since the last timeout, the later one in previous_.
    std::uint8_t before_ = 0;
    std::uint8_t previous_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const std::uint8_t> input(data, size);
    const std::size_t mask_size = std::min<std::size_t>(input[0] & 0x0F, size - 1);
    const auto mask = input.subspan(1, mask_size);
    const auto stream = input.subspan(1 + mask_size);
    Run run;
    for (std::size_t j = 0; j < stream.size(); ++j) {
        run.feed(stream[j]);
        if (!mask.empty()) {
            const std::size_t bit = j % (mask.size() * 8);
            if ((mask[bit / 8] >> (bit % 8)) & 1) {
                run.timeout();
            }
        }
    }
    run.timeout();
    return 0;
}
