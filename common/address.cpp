#include "common/address.h"

#include "common/text.h"

#include <algorithm>

namespace qh3 {
namespace {

// Printable, but each would make the text a display name, a group or a list of
// addresses rather than one address.
constexpr std::string_view SPECIALS = "()<>[]:;,\"\\";

} // namespace

std::optional<std::string> address_fault(std::string_view text) {
    if (text.empty()) {
        return "it is empty";
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r' || c == '\n') {
            return "it holds a line break";
        }
        if (c == ' ') {
            return "it holds a space";
        }
        if (byte < 0x21 || byte > 0x7E) {
            std::string fault;
            append_format(fault, "it holds the byte 0x%02X; an address is printable ASCII",
                          unsigned{byte});
            return fault;
        }
        if (SPECIALS.find(c) != std::string_view::npos) {
            return std::string("it holds '") + c + "', which no plain address holds";
        }
    }
    const auto ats = static_cast<std::size_t>(std::ranges::count(text, '@'));
    if (ats != 1) {
        return ats == 0 ? std::string("it has no '@'")
                        : "it has " + std::to_string(ats) + " '@'; an address has one";
    }
    const std::size_t at = text.find('@');
    if (at == 0) {
        return std::string("nothing stands before the '@'");
    }
    if (at + 1 == text.size()) {
        return std::string("nothing stands after the '@'");
    }
    return std::nullopt;
}

} // namespace qh3
