/*
 * Makes bytes fit to show in messages and forms, breaks text into lines, finds the nearest word
 * and formats printf-style. The byte tests are the header's, so what is escaped or replaced here
 * agrees with what callers can test for themselves. Nothing is kept between calls; the append pair
 * extend the caller's string, while the other functions return new values.
 */
#include "common/text.h"

#include <algorithm>
#include <cstdio>

namespace qh3 {
namespace {

constexpr std::string_view HEX_DIGITS = "0123456789ABCDEF";

// Edits (insert, delete, change a letter) from one word to the other.
std::size_t distance(std::string_view a, std::string_view b) {
    // One row of the edit table is enough: row[j] is the distance from the letters of `a` taken so
    // far to the first j letters of `b`. Before any are taken, that is j insertions.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous row's value one place to the left, which the loop has overwritten by
        // the time it is needed.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // In order: delete a letter of `a`, insert one of `b`, or change one, which costs
            // nothing where the two agree.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::string plural(std::size_t n, std::string_view thing) {
    return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

std::string printable(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        // A plain char may be negative above 127, which would index far outside the digits.
        const auto byte = static_cast<unsigned char>(c);
        // A line feed becomes \x0A and a backslash \x5C, so a stored backslash cannot pass for the
        // start of an escape.
        if (escaped_by_printable(c)) {
            out += "\\x";
            out += HEX_DIGITS[std::size_t{byte} >> 4];
            out += HEX_DIGITS[std::size_t{byte} & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

bool has_control(std::string_view text) {
    return std::ranges::any_of(text, is_control);
}

std::string wrap_words(std::string_view text, std::size_t width) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        // Width 0 means no breaking; without that test a cut of no letters would repeat for ever.
        while (line.size() > width && width > 0) {
            // The search starts at index `width`, one past the last column, so a word that just
            // fills the line stays whole: "ab cd" at width 2 gives "ab" and "cd".
            std::size_t cut = line.rfind(' ', width);
            std::size_t rest = cut;
            // Blanks that only indent the first word are no place to break: "  abcdef" at width 4
            // gives "  ab" and "cdef".
            if (cut == std::string_view::npos || line.find_first_not_of(' ') > cut) {
                cut = width; // no blank after the first word: the word is cut
                rest = width;
            } else {
                cut = line.find_last_not_of(' ', cut) + 1;
            }
            out += line.substr(0, cut);
            out += '\n';
            // Where only blanks are left the search returns npos, and the minimum then drops the
            // whole remainder.
            line.remove_prefix(std::min(line.size(), line.find_first_not_of(' ', rest)));
        }
        out += line;
        if (end == text.size()) {
            break;
        }
        out += '\n';
        start = end + 1;
    }
    return out;
}

std::string nearest_word(std::string_view word, const std::vector<std::string>& words,
                         std::size_t below) {
    std::string nearest;
    for (const std::string& candidate : words) {
        // The bound tightens with each find, so of equally near words the earliest in the list
        // wins.
        if (const std::size_t d = distance(word, candidate); d < below) {
            below = d;
            nearest = candidate;
        }
    }
    return nearest;
}

std::string controls_shown(std::string_view text) {
    std::string out(text);
    std::ranges::replace_if(out, is_control, '?');
    return out;
}

namespace {

// The letters from `first` to `first + 25` moved to the case that starts at `to`.
std::string in_case(std::string_view text, char first, char to) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [first, to](char c) {
        return c >= first && c <= first + 25 ? static_cast<char>(c - first + to) : c;
    });
    return out;
}

} // namespace

std::string lower(std::string_view text) {
    return in_case(text, 'A', 'a');
}

std::string upper(std::string_view text) {
    return in_case(text, 'a', 'A');
}

bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
    for (const char* value : {lc_all, lc_ctype, lang}) {
        // Only an unset or empty value passes the choice on: LC_ALL as "C" answers false even
        // where LANG names UTF-8.
        if (value == nullptr || *value == '\0') {
            continue;
        }
        // The codeset follows the dot, before any @modifier.
        const std::string_view name(value);
        const std::size_t dot = name.find('.');
        if (dot == std::string_view::npos) {
            return false;
        }
        // In "en_GB.UTF-8@euro" the dot is at 5 and the '@' at 11, so 5 letters are taken. With no
        // '@' the count is huge and substr stops at the end.
        const std::string codeset = lower(name.substr(dot + 1, name.find('@') - dot - 1));
        return codeset == "utf-8" || codeset == "utf8";
    }
    return false;
}

// NOLINTNEXTLINE(cert-dcl50-cpp): printf-style on purpose, so the compiler checks each format
void append_format(std::string& out, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    append_vformat(out, format, args);
    va_end(args);
}

void append_vformat(std::string& out, const char* format, std::va_list args) {
    std::va_list again;
    // The measuring pass uses `args` up, so the writing pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    if (n > 0) {
        const std::size_t start = out.size();
        // One byte more than the text, for the terminator vsnprintf writes.
        out.resize(start + static_cast<std::size_t>(n) + 1);
        const int written =
            std::vsnprintf(out.data() + start, static_cast<std::size_t>(n) + 1, format, again);
        // Drops vsnprintf's terminator; a second pass that differs from the first keeps nothing.
        out.resize(start + (written == n ? static_cast<std::size_t>(n) : 0));
    }
    va_end(again);
}

} // namespace qh3
