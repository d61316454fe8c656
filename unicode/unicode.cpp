/*
 * Turns raw text into text fit to show, and names the properties of single code points. shown()
 * walks the bytes through decode_at(), sorts each valid character with kind_of(), and copies or
 * escapes it. The property functions check for numbers past U+10FFFF before they ask unicode_data,
 * whose answers are defined only up to there.
 */
#include "unicode/unicode.h"

#include "common/utf8.h"
#include "unicode/properties.h"

#include <array>
#include <cstdio>

namespace qh3 {
namespace {

using unicode_data::Category;

constexpr char32_t last_code = 0x10FFFF;

constexpr bool is_bidi_control(char32_t code) {
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
           code == 0x200E || code == 0x200F || code == 0x061C;
}

// The mask keeps the low 16 bits but the last, so one test covers every plane: 0x1FFFE and 0x1FFFF
// both give 0xFFFE.
constexpr bool is_noncharacter(char32_t code) {
    return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFEu) == 0xFFFEu;
}

// Indexed by the Category value, so the order must stay that of the enum: Lu is 1 and stands
// second.
constexpr std::array<std::string_view, unicode_data::category_count> category_names{
    "Cn", "Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Pc", "Pd", "Ps",
    "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co",
};

std::string escape(const char* format, unsigned value) {
    std::array<char, 16> text{};
    const int size = std::snprintf(text.data(), text.size(), format, value);
    return {text.data(), static_cast<std::size_t>(size)};
}

} // namespace

Decoded decode_at(std::string_view text, std::size_t at) {
    if (const auto c = utf8_at(text.substr(at))) {
        return {c->code, c->size, true};
    }
    return {static_cast<unsigned char>(text[at]), 1, false};
}

// The narrow tests come before the category switch because the categories are coarser:
// noncharacters are Cn and bidirectional controls are Cf, so the switch alone would call them
// unassigned and invisible_format.
Kind kind_of(char32_t code) {
    if (code > last_code) {
        return Kind::unassigned;
    }
    if (is_noncharacter(code)) {
        return Kind::noncharacter;
    }
    if (is_bidi_control(code)) {
        return Kind::bidi_control;
    }
    switch (unicode_data::category(code)) {
    case Category::Cc:
        return Kind::control;
    case Category::Cf:
        return Kind::invisible_format;
    case Category::Co:
        return Kind::private_use;
    case Category::Cn:
    case Category::Cs:
        return Kind::unassigned;
    default:
        return Kind::letter_or_visible;
    }
}

std::string_view kind_name(Kind kind) {
    switch (kind) {
    case Kind::letter_or_visible:
        return "letter_or_visible";
    case Kind::control:
        return "control";
    case Kind::bidi_control:
        return "bidi_control";
    case Kind::invisible_format:
        return "invisible_format";
    case Kind::unassigned:
        return "unassigned";
    case Kind::private_use:
        return "private_use";
    case Kind::noncharacter:
        return "noncharacter";
    }
    // Reached only by a value outside the enum. With no default above, a compiler can warn when a
    // new Kind is not handled.
    return "?";
}

std::string_view kind_words(Kind kind) {
    switch (kind) {
    case Kind::letter_or_visible:
        return "a letter or visible character";
    case Kind::control:
        return "a control character";
    case Kind::bidi_control:
        return "a bidirectional control";
    case Kind::invisible_format:
        return "an invisible format character";
    case Kind::unassigned:
        return "an unassigned code point";
    case Kind::private_use:
        return "a private-use code point";
    case Kind::noncharacter:
        return "a noncharacter";
    }
    return "?";
}

std::string_view category_of(char32_t code) {
    if (code > last_code) {
        return "Cn";
    }
    return category_names.at(static_cast<std::size_t>(unicode_data::category(code)));
}

int display_width(char32_t code) {
    return code > last_code ? 0 : unicode_data::width(code);
}

char32_t base_letter(char32_t code) {
    return code > last_code ? code : unicode_data::decomposition_base(code);
}

std::string_view unicode_version() {
    return unicode_data::version();
}

// For the bytes 61 C0 62 the text becomes a\xC0b, with one entry in `escaped` at 1, size 1 and no
// kind. Offsets there count bytes of the input, not of the result, which grows with each escape.
Shown shown(std::string_view text) {
    Shown result;
    result.text.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Decoded c = decode_at(text, at);
        if (!c.valid) {
            std::string escaped = escape("\\x%02X", static_cast<unsigned>(c.code));
            // Appended before the move below, which leaves the string's content unspecified.
            result.text += escaped;
            result.escaped.push_back({at, 1, std::nullopt, std::move(escaped)});
        } else if (const Kind kind = kind_of(c.code); kind != Kind::letter_or_visible) {
            // A control of one byte (C0, DEL) as the byte it is, as every output spells
            // such bytes already; a longer one as its code point.
            std::string escaped =
                escape(c.size == 1 ? "\\x%02X" : "\\u{%04X}", static_cast<unsigned>(c.code));
            result.text += escaped;
            result.escaped.push_back({at, c.size, kind, std::move(escaped)});
        } else {
            result.text += text.substr(at, c.size);
        }
        // An invalid byte counts as size 1, so one bad byte does not hide a good character after
        // it.
        at += c.size;
    }
    return result;
}

} // namespace qh3
