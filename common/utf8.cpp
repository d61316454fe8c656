/*
 * Decodes one character by the length its lead byte promises, then checks the value; is_utf8 steps
 * through a text by the sizes utf8_at returns.
 */
#include "common/utf8.h"

namespace qh3 {

std::optional<Utf8Char> utf8_at(std::string_view bytes) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t size = utf8_size(lead);
    if (size == 0 || bytes.size() < size) {
        return std::nullopt;
    }
    // The mask keeps the lead's payload: 0x1F for two bytes, so C3 A9 gives 3, then 3 << 6 | 0x29
    // = 0xE9.
    char32_t code = size == 1 ? lead : lead & (0x7Fu >> size);
    for (std::size_t k = 1; k < size; ++k) {
        const auto next = static_cast<unsigned char>(bytes[k]);
        if ((next & 0xC0u) != 0x80u) {
            return std::nullopt;
        }
        code = (code << 6) | (next & 0x3Fu);
    }
    // The smallest code each size may carry: E0 80 80 has well-formed bytes but decodes to 0,
    // below 0x800, so it is refused.
    const char32_t least = size == 1 ? 0 : size == 2 ? 0x80 : size == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    return Utf8Char{code, size};
}

bool is_utf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at; // ASCII, most of any text, without the decoder
            continue;
        }
        const auto c = utf8_at(bytes.substr(at));
        if (!c) {
            return false;
        }
        at += c->size;
    }
    return true;
}

} // namespace qh3
