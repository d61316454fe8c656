/*
 * Turns single TOML values into checked C++ ones for the record readers, recording each fault at
 * its line and returning nothing in its place. Strings are converted from the parser's UTF-8 to
 * the one-byte characters of the data file, and a character that has no such byte is an error.
 * RecordReader::text looks up a key and leaves the conversion to RecordReader::bytes.
 */
#include "description/reader.h"

#include "common/utf8.h"

#include <iomanip>
#include <sstream>

namespace qh3::dat {
namespace {

// The description keeps text one byte a character: U+0000 to U+00FF stand for the
// bytes 0 to 255, so every stored byte has a spelling. toml++ hands over valid
// UTF-8. Gives the first code point that has no byte, if any.
std::optional<char32_t> bytes_of_utf8(std::string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size();) {
        const auto read = utf8_at(text.substr(i));
        if (!read) {
            // Malformed UTF-8 is reported as U+FFFD, the replacement character, which is itself
            // past U+00FF.
            return U'\uFFFD';
        }
        if (read->code > 0xFF) {
            return read->code;
        }
        // U+00E9 arrives as the two bytes C3 A9 and is stored as the single byte E9. U+20AC would
        // have returned above, leaving `out` with the text before it.
        out += static_cast<char>(static_cast<unsigned char>(read->code));
        i += read->size;
    }
    return std::nullopt;
}

} // namespace

std::size_t line_of(const toml::node& node) {
    return node.source().begin.line == 0 ? 1 : node.source().begin.line;
}

void check_keys(const toml::table& table, std::initializer_list<std::string_view> known,
                std::string_view in, std::string_view expected, Diagnostics& out) {
    for (const auto& [key, value] : table) {
        if (std::find(known.begin(), known.end(), key.str()) == known.end()) {
            // Points at the key itself where its position is known, otherwise at its value. The
            // loop goes on, so each unknown key gets its own error.
            out.error(key.source().begin.line == 0 ? line_of(value) : key.source().begin.line,
                      "unknown key '" + std::string(key.str()) + "' " + std::string(in) +
                          "; the keys are " + std::string(expected));
        }
    }
}

std::optional<std::int64_t> integer(const toml::node& node, const std::string& what,
                                    std::int64_t low, std::int64_t high, Diagnostics& out) {
    // There is no conversion: a float such as 3.0 is refused just like a string.
    const auto* value = node.as_integer();
    if (value == nullptr) {
        out.error(node, what + " must be a whole number");
        return std::nullopt;
    }
    // Both ends are allowed: for 0 to 255, 255 passes and 256 is refused.
    if (value->get() < low || value->get() > high) {
        out.error(node, what + " " + std::to_string(value->get()) + " is out of range (" +
                            std::to_string(low) + " to " + std::to_string(high) + ")");
        return std::nullopt;
    }
    return value->get();
}

std::optional<std::string> RecordReader::text(std::string_view key, bool required) {
    const toml::node* node = table_.get(key);
    // An absent optional key is the one case that returns nothing without an error; callers need
    // not report the others again.
    if (node == nullptr) {
        if (required) {
            error("'" + std::string(key) + "' is missing");
        }
        return std::nullopt;
    }
    const auto* value = node->as_string();
    if (value == nullptr) {
        error(*node, "'" + std::string(key) + "' must be a string");
        return std::nullopt;
    }
    return bytes(*node, value->get(), "'" + std::string(key) + "'");
}

std::optional<std::string> RecordReader::bytes(const toml::node& at, std::string_view utf8,
                                               std::string_view what) {
    std::string out;
    if (const auto bad = bytes_of_utf8(utf8, out)) {
        std::ostringstream code;
        // At least four hexadecimal digits, so code point 0x100 is shown as U+0100.
        code << std::hex << std::uppercase << std::setw(4) << std::setfill('0')
             << static_cast<std::uint32_t>(*bad);
        error(at, std::string(what) + " holds U+" + code.str() +
                      ", which the data file cannot store: it holds one byte per character, "
                      "U+0000 to U+00FF");
        return std::nullopt;
    }
    return out;
}

} // namespace qh3::dat
