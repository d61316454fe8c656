// What Unicode says of the characters of a text, and the text as it may be shown:
// letters as written, and every character that could act or hide (a control, a
// bidirectional control, an invisible format character, an unassigned or private
// code point, a noncharacter) and every byte of invalid UTF-8 escaped. The answers
// are utf8proc's, the same on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qh3 {

// One character of UTF-8 text, or one byte that begins none (valid false, `code`
// the byte, `size` 1), so that reading goes on at the next byte.
struct Decoded {
    char32_t code;
    std::size_t size;
    bool valid;
};

// The character at byte `at` of `text` (`at` below its size).
Decoded decode_at(std::string_view text, std::size_t at);

enum class Kind : std::uint8_t {
    letter_or_visible,
    control,          // C0, DEL and C1
    bidi_control,     // embeddings, overrides, isolates and the marks LRM, RLM, ALM
    invisible_format, // every other format character: ZWSP, ZWNJ, ZWJ, WJ, BOM, ...
    unassigned,       // also a surrogate or a number past U+10FFFF, which no text holds
    private_use,
    noncharacter, // U+FDD0 to U+FDEF and the last two of every plane
};

Kind kind_of(char32_t code);
std::string_view kind_name(Kind kind);
// The kind in a message's words: "a bidirectional control".
std::string_view kind_words(Kind kind);

// The general category's two letters ("Lu", "Mn", "Cn", ...).
std::string_view category_of(char32_t code);

// Columns on a terminal: 0 for a combining mark, 2 for a wide letter.
int display_width(char32_t code);

// The first character of the canonical decomposition (U+00E5 å gives a); the
// character itself where it has none (ø, æ).
char32_t base_letter(char32_t code);

// The Unicode version whose answers these are, as "15.0.0".
std::string_view unicode_version();

struct Escaped {
    std::size_t at;           // the byte of the text it began at
    std::size_t size;         // in bytes
    std::optional<Kind> kind; // none: a byte of invalid UTF-8
    std::string shown;        // "\xC0", "\u{202E}"
};

struct Shown {
    std::string text;
    std::vector<Escaped> escaped; // in the text's order
};

// `text` with each byte of invalid UTF-8 as \xNN and each code point that must not
// pass as \u{XXXX} (uppercase, at least four digits), or as \xNN where it is one
// byte (C0, DEL); all else as it was.
Shown shown(std::string_view text);

} // namespace qh3
