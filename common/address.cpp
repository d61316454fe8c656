/*
 * Checks that a text is one plain local@domain address and words the first fault it meets. A pass
 * over the characters comes first, then the number and place of the '@', the total length, the
 * dots before the '@' and last the labels of the domain. Later steps lean on earlier ones: the
 * split needs exactly one '@' with something on both sides.
 */
#include "common/address.h"

#include "common/text.h"

#include <algorithm>

namespace qh3 {
namespace {

// Printable, but each would make the text a display name, a group or a list of
// addresses rather than one address.
constexpr std::string_view SPECIALS = "()<>[]:;,\"\\";

// RFC 5321's most for a path, and for one label of a domain.
constexpr std::size_t MOST = 254;
constexpr std::size_t LABEL_MOST = 63;

constexpr bool is_label_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

} // namespace

std::optional<std::string> address_fault(std::string_view text) {
    if (text.empty()) {
        return "it is empty";
    }
    for (const char c : text) {
        // Plain char may be signed, where a byte such as 0xC3 would be negative; as unsigned it is
        // 195, above 0x7E.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r' || c == '\n') {
            return "it holds a line break";
        }
        // The range test below would refuse a space (0x20) too, but only as a byte in hex.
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
    if (text.size() > MOST) {
        return "it has " + std::to_string(text.size()) + " characters; an address has at most " +
               std::to_string(MOST);
    }
    const std::string_view local = text.substr(0, at);
    // front() and back() need a name that is not empty, which the test for an '@' at 0 has
    // ensured.
    if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos) {
        return std::string("a dot begins or ends its name before the '@', or stands twice");
    }
    const std::string_view domain = text.substr(at + 1);
    // With <=, a dot at the end is caught: in "a." start goes from 0 to 2, the domain's size, and
    // the label there is empty. Otherwise start ends at size + 1.
    for (std::size_t start = 0; start <= domain.size();) {
        const std::size_t end = std::min(domain.find('.', start), domain.size());
        const std::string_view label = domain.substr(start, end - start);
        if (label.empty() || label.size() > LABEL_MOST) {
            return std::string("a part of its domain between dots is empty or longer than 63");
        }
        if (label.front() == '-' || label.back() == '-') {
            return "the part '" + std::string(label) + "' of its domain begins or ends with '-'";
        }
        if (const auto* const c = std::ranges::find_if_not(label, is_label_char);
            c != label.end()) {
            return std::string("its domain holds '") + *c +
                   "'; a domain holds letters, digits, "
                   "'-' and dots";
        }
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace qh3
