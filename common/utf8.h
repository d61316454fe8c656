// UTF-8 read one character at a time, strictly: an overlong form, a surrogate, a
// code point past U+10FFFF or a sequence cut short begins no character.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace qh3 {

struct Utf8Char {
    char32_t code;
    std::size_t size; // in bytes, 1 to 4
};

// How many bytes the character begun by `lead` has; 0 where it begins none.
constexpr std::size_t utf8_size(unsigned char lead) {
    return lead < 0x80                    ? 1
           : lead >= 0xC2 && lead <= 0xDF ? 2
           : lead >= 0xE0 && lead <= 0xEF ? 3
           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                          : 0;
}

// The character at the start of `bytes`; nothing where they begin none.
std::optional<Utf8Char> utf8_at(std::string_view bytes);

// Whether every byte of `bytes` belongs to a character read so.
bool is_utf8(std::string_view bytes);

} // namespace qh3
