#include "common/text.h"

#include <array>
#include <cstdio>

namespace qh3 {

std::string plural(std::size_t n, std::string_view thing) {
    return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

std::string printable(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '\\') {
            std::array<char, 5> hex{};
            std::snprintf(hex.data(), hex.size(), "\\x%02X", unsigned{byte});
            out += hex.data();
        } else {
            out += c;
        }
    }
    return out;
}

bool has_control(std::string_view text) {
    for (const char c : text) {
        if (is_control(c)) {
            return true;
        }
    }
    return false;
}

std::string controls_shown(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (is_control(c)) {
            c = '?';
        }
    }
    return out;
}

namespace {

// The letters from `first` to `first + 25` moved to the case that starts at `to`.
std::string in_case(std::string_view text, char first, char to) {
    std::string out(text);
    for (char& c : out) {
        if (c >= first && c <= first + 25) {
            c = static_cast<char>(c - first + to);
        }
    }
    return out;
}

} // namespace

std::string lower(std::string_view text) {
    return in_case(text, 'A', 'a');
}

std::string upper(std::string_view text) {
    return in_case(text, 'a', 'A');
}

void append_format(std::string& out, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    append_vformat(out, format, args);
    va_end(args);
}

void append_vformat(std::string& out, const char* format, std::va_list args) {
    std::va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    if (n > 0) {
        const std::size_t start = out.size();
        out.resize(start + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data() + start, static_cast<std::size_t>(n) + 1, format, again);
        out.resize(start + static_cast<std::size_t>(n)); // drop vsnprintf's terminator
    }
    va_end(again);
}

} // namespace qh3
