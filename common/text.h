// Small text helpers every program of the contest uses.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The checks of a printf-style function's format, against the printf it calls: MinGW's
// own (C99's formats, with __USE_MINGW_ANSI_STDIO) where the compiler would otherwise
// check Microsoft's.
#ifdef __MINGW_PRINTF_FORMAT
#define QH3_PRINTF_LIKE(string_index, first)                                                       \
    __attribute__((format(__MINGW_PRINTF_FORMAT, string_index, first)))
#else
#define QH3_PRINTF_LIKE(string_index, first) __attribute__((format(printf, string_index, first)))
#endif

namespace qh3 {

// "1 song", "2 songs".
std::string plural(std::size_t n, std::string_view thing);

// Bytes outside printable ASCII (and the backslash) as \xNN, for messages that
// quote stored bytes; escaped_by_printable tells those bytes.
std::string printable(std::string_view bytes);
constexpr bool escaped_by_printable(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b >= 0x7F || c == '\\';
}

// A byte as a screen or form shows it: control bytes and bytes above 126, which
// a terminal or an editor would act on, become '?'.
constexpr char shown_as(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 && b < 0x7F ? c : '?';
}

// Bytes a terminal or an editor acts on rather than shows: escape sequences, BEL,
// ^Z, line breaks, DEL. Bytes above 127 are left alone: in a contest file from DOS
// media they are the code page's letters.
constexpr bool is_control(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}
bool has_control(std::string_view text);
// The text with each control byte as '?', as a form writes stored names.
std::string controls_shown(std::string_view text);

// The text in lines of at most `width` columns, broken at blanks; the blanks at a
// break go. Its own line ends stay, and a word longer than a line is cut.
std::string wrap_words(std::string_view text, std::size_t width);

// Of `words`, the one fewest edits (a letter inserted, deleted or changed) away from
// `word`, where that is fewer than `below` edits; empty where none is so near.
std::string nearest_word(std::string_view word, const std::vector<std::string>& words,
                         std::size_t below = 3);

// ASCII letter case only; other bytes stay as they are.
std::string lower(std::string_view text);
std::string upper(std::string_view text);

// Whether a terminal takes UTF-8, as its locale says: LC_ALL, LC_CTYPE and LANG as
// given (null: not set), the first one set and not empty deciding, as POSIX has it;
// true where it names that codeset ("en_GB.UTF-8", "C.utf8").
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// printf-style formatting appended to `out`.
void append_format(std::string& out, const char* format, ...) QH3_PRINTF_LIKE(2, 3);
void append_vformat(std::string& out, const char* format, std::va_list args) QH3_PRINTF_LIKE(2, 0);

} // namespace qh3
