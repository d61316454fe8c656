// The few properties of a code point that the library asks of Unicode, from one of
// two sources that answer alike: utf8proc itself, or tables made from it at build
// time where no utf8proc is built (Windows).
#pragma once

#include <cstdint>
#include <string_view>

namespace qh3::unicode_data {

// utf8proc's numbering of the general categories.
enum class Category : std::uint8_t {
    Cn,
    Lu,
    Ll,
    Lt,
    Lm,
    Lo,
    Mn,
    Mc,
    Me,
    Nd,
    Nl,
    No,
    Pc,
    Pd,
    Ps,
    Pe,
    Pi,
    Pf,
    Po,
    Sm,
    Sc,
    Sk,
    So,
    Zs,
    Zl,
    Zp,
    Cc,
    Cf,
    Cs,
    Co,
};
inline constexpr std::uint8_t category_count = 30;

// Each for a code point up to U+10FFFF.
Category category(char32_t code);
int width(char32_t code);
char32_t decomposition_base(char32_t code);
std::string_view version();

} // namespace qh3::unicode_data
