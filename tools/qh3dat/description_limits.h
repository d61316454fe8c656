// What a description may cost, checked before the TOML parser sees it: the parser
// recurses once per key part and per nesting level, and misreads some bytes
// outside ASCII in table headers, so such input never reaches it.
#pragma once

#include "tools/qh3dat/description.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace qh3::dat {

// A contest of 140 songs and 256 judges takes some 40 KB.
inline constexpr std::size_t MAX_DESCRIPTION_BYTES = std::size_t{1} << 20;
// Outside strings and comments, on one line: key parts (and decimal points).
inline constexpr std::size_t MAX_DOTS_ON_A_LINE = 64;
// Lists and inline tables within each other.
inline constexpr std::size_t MAX_NESTING = 32;

// The first thing about `text` that is past a limit, or a byte outside ASCII or
// a control byte outside strings and comments; nothing when the parser may have it.
// `size` is the description's whole size, which may exceed what was read of it.
std::optional<Diagnostic> past_limits(std::string_view text, std::size_t size);

} // namespace qh3::dat
