// The words of headers and text parts: what GMime gives wrongly or not at all.
#pragma once

#include <string>
#include <string_view>

namespace qh3::mail {

// A header's raw value as UTF-8: unfolded, RFC 2047's encoded words decoded (those
// side by side joined before their charset is undone, so that a character split
// between two is whole), bytes that are no UTF-8 as U+FFFD.
std::string decode_header_words(std::string_view raw);

// A parameter of a raw Content-Type or Content-Disposition value, as UTF-8: RFC
// 2231's continuations and charset, else a quoted or plain value with any encoded
// words decoded. Empty where the parameter is not there.
std::string header_parameter(std::string_view raw, std::string_view name);

// `bytes` in `charset` as UTF-8; bytes that are neither as U+FFFD. False where the
// charset is unknown (the bytes are then taken as UTF-8).
bool to_utf8(std::string_view bytes, std::string_view charset, std::string& out);

// Text with RFC 3676's format=flowed undone: soft line breaks joined (their space
// dropped too with DelSp=yes), space-stuffing removed, each quoted line given
// "> " for each level.
std::string unflowed(std::string_view text, bool delete_space);

// Invalid UTF-8 replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

} // namespace qh3::mail
