// What a description may cost, checked before the TOML parser sees it, and the
// text the parser is given. The parser recurses once per key part and per nesting
// level, and reaches undefined behaviour on some characters outside ASCII where a
// malformed document makes it look for white space; so it is only ever given
// ASCII: characters outside ASCII in strings become \u escapes (a literal string
// becomes the basic string that means the same), and in comments '?'.
#pragma once

#include "description/description.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace qh3::dat {

// A contest of 140 songs and 256 judges takes some 40 KB.
inline constexpr std::size_t MAX_DESCRIPTION_BYTES = std::size_t{1} << 20;
// Outside strings and comments, on one line: key parts (and decimal points).
inline constexpr std::size_t MAX_DOTS_ON_A_LINE = 64;
// Lists and inline tables within each other.
inline constexpr std::size_t MAX_NESTING = 32;

// The ASCII text for the parser, line for line the description; or the first
// thing past a limit: a byte outside ASCII or a control byte outside strings and
// comments, bytes in a string that are not UTF-8. `size` is the description's
// whole size, which may exceed what was read of it.
std::variant<std::string, Diagnostic> prepare_for_parser(std::string_view text, std::size_t size);

} // namespace qh3::dat
