// A form is built in memory first, with "\n" line ends, so that it reaches the disk
// in one piece or not at all.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace qh3 {

// printf-style formatting appended to the form text.
void append_format(std::string& form, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// A zero-terminated field as stored, up to its zero; never past the field's end.
template <std::size_t N> std::string_view text_of(const std::array<char, N>& field) {
    return {field.data(), strnlen(field.data(), N)};
}

} // namespace qh3
