#include "tally/form_reader_parts.h"

#include "tally/shown.h"
#include "unicode/unicode.h"

#include <algorithm>

namespace qh3::tally::reading {

std::string_view trim(std::string_view text) {
    std::size_t first = 0;
    std::size_t end = text.size();
    while (first < end && is_blank(text[first])) {
        ++first;
    }
    while (end > first && is_blank(text[end - 1])) {
        --end;
    }
    return text.substr(first, end - first);
}

bool has_digit(std::string_view text) {
    return std::ranges::any_of(text, is_digit);
}

bool is_number(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, is_digit);
}

// Messages quote at most this much of a line.
std::string quoted(std::string_view text) {
    constexpr std::size_t most = 60;
    text = trim(text);
    // Cut between characters, so that no letter is cut into bytes escaped.
    std::size_t cut = 0;
    while (cut < text.size() && cut + qh3::decode_at(text, cut).size <= most) {
        cut += qh3::decode_at(text, cut).size;
    }
    std::string quoted = for_terminal(text.substr(0, cut));
    if (cut < text.size()) {
        quoted += "...";
    }
    return "'" + quoted + "'";
}

std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    // A guess, cheaper than counting: about as many parts as a song line has cells,
    // or a line per 40 bytes of a form.
    constexpr std::size_t cells = 8;
    constexpr std::size_t line_bytes = 40;
    parts.reserve(at == '\n' ? text.size() / line_bytes + 1 : cells);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(at, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    std::size_t at = 0;
    while (at < text.size()) {
        if (is_blank(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !is_blank(text[end])) {
            ++end;
        }
        found.push_back(text.substr(at, end - at));
        at = end;
    }
    return found;
}

// The form's lines without their ends; CR LF and LF alike.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines = split(text, '\n');
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    for (std::string_view& line : lines) {
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
    }
    return lines;
}

} // namespace qh3::tally::reading
