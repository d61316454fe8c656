#include "forms/form_file.h"

namespace qh3 {

std::string with_crlf(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    return bytes;
}

Replaced write_form_file(const char* name, std::string_view text) {
    return replace_file(name, with_crlf(text)).outcome;
}

} // namespace qh3
