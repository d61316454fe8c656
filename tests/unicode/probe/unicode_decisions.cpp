// Prints what this build's Unicode library decides for each text of the table, and
// a summary of its answers for every code point, so that the builds of all the
// platforms can be compared byte for byte.
#include "tests/unicode/unicode_cases.h"
#include "unicode/unicode.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

std::string code_name(char32_t code) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "U+%04X", static_cast<unsigned>(code));
    return text.data();
}

std::string character(char32_t code) {
    return code_name(code) + " " + std::string(qh3::category_of(code)) + " " +
           std::string(qh3::kind_name(qh3::kind_of(code))) + " width " +
           std::to_string(qh3::display_width(code)) + " base " + code_name(qh3::base_letter(code));
}

std::string decisions(const qh3::test::UnicodeCase& c) {
    std::string out = "case " + std::string(c.name) + "\n";
    for (std::size_t at = 0; at < c.text.size();) {
        const qh3::Decoded d = qh3::decode_at(c.text, at);
        out += "  " + std::to_string(at) + "+" + std::to_string(d.size) + " ";
        out += d.valid ? character(d.code) : "invalid byte " + std::to_string(d.code);
        out += "\n";
        at += d.size;
    }
    const qh3::Shown s = qh3::shown(c.text);
    out += "  shown " + s.text + "\n";
    for (const qh3::Escaped& e : s.escaped) {
        out += "  escaped " + std::to_string(e.at) + "+" + std::to_string(e.size) + " " +
               std::string(e.kind ? qh3::kind_name(*e.kind) : "invalid") + " " + e.shown + "\n";
    }
    return out;
}

// Every code point's answers, counted by kind and by width and folded into one
// FNV-1a hash with its category and base letter.
std::string all_code_points() {
    std::array<std::size_t, 7> kinds{};
    std::array<std::size_t, 3> widths{};
    std::uint64_t hash = 0xCBF29CE484222325u;
    const auto fold = [&hash](std::uint32_t value) {
        for (int k = 0; k < 4; ++k) {
            hash = (hash ^ ((value >> (8 * k)) & 0xFFu)) * 0x100000001B3u;
        }
    };
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        const auto kind = static_cast<std::size_t>(qh3::kind_of(code));
        const int width = qh3::display_width(code);
        ++kinds.at(kind);
        ++widths.at(static_cast<std::size_t>(width));
        fold(static_cast<std::uint32_t>(kind));
        fold(static_cast<std::uint32_t>(width));
        const std::string_view category = qh3::category_of(code);
        fold(static_cast<std::uint32_t>(category[0]) << 8 |
             static_cast<std::uint32_t>(category[1]));
        fold(static_cast<std::uint32_t>(qh3::base_letter(code)));
    }
    std::string out = "Unicode " + std::string(qh3::unicode_version()) + "\n";
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        out += std::string(qh3::kind_name(static_cast<qh3::Kind>(k))) + " " +
               std::to_string(kinds.at(k)) + "\n";
    }
    for (std::size_t w = 0; w < widths.size(); ++w) {
        out += "width " + std::to_string(w) + " " + std::to_string(widths.at(w)) + "\n";
    }
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "hash %016llX\n",
                  static_cast<unsigned long long>(hash));
    return out + text.data();
}

} // namespace

int main() {
#ifdef _WIN32
    // The bytes as they are, not text with CR LF ends, to be compared with Linux's.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::string out;
    for (const qh3::test::UnicodeCase& c : qh3::test::unicode_cases) {
        out += decisions(c);
    }
    out += all_code_points();
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0
               ? 0
               : 1;
}
