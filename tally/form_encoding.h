// A form's bytes as the reader takes them: UTF-8, whatever a judge's editor saved.
// Windows editors save "ANSI" (Windows-1252 in Western Europe) or "Unicode"
// (UTF-16 with a byte order mark); both are turned into UTF-8 line for line, so
// that the reader's line numbers are the editor's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::tally {

enum class FormEncoding : std::uint8_t { utf8, windows_1252, utf16_le, utf16_be };

// A line holding something that is no character of its encoding, read as U+FFFD.
struct EncodingFault {
    std::size_t line = 0; // 1-based
    std::string what;
};

struct DecodedForm {
    FormEncoding encoding = FormEncoding::utf8;
    std::string text;                  // UTF-8, without a byte order mark
    std::vector<EncodingFault> faults; // at most one a line, in line order
};

// Windows-1252's 0x80 to 0x9F; 0 for the five bytes it leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D), which are read as U+FFFD, never as the C1 control codes
// of Latin-1. 0xA0 to 0xFF are U+00A0 to U+00FF.
inline constexpr std::array<char16_t, 32> WINDOWS_1252_HIGH{
    u'\u20AC', 0,         u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0,         u'\u017D', 0,
    0,         u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', 0,         u'\u017E', u'\u0178',
};

// Valid UTF-8 is left as it is, but for a leading byte order mark; other text with
// bytes above 127 is Windows-1252; FF FE and FE FF begin UTF-16 LE and BE.
DecodedForm decode_form(std::string_view bytes);

// The one note a form read as anything but UTF-8 gets; empty for UTF-8.
std::string encoding_note(FormEncoding encoding);

} // namespace qh3::tally
