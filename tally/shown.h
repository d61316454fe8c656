// Text from outside (the forms, the data file, the title given) as each output shows
// it. Every renderer and every message of the tally takes such text through one of
// these, so that what an output lets through is decided here alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qh3::tally {

// The terminal, and the text files and messages that go where it goes: letters as
// written and what must not pass escaped, as qh3::shown() has it (\xNN for a byte
// or a one-byte control, \u{XXXX} for a code point), and the backslash as \x5C, so
// that no text forges an escape and the escapes read back unambiguously.
std::string for_terminal(std::string_view text);

// What for_terminal escapes in `text`, for a note: "U+202E (a bidirectional
// control)", "the byte 0xC0 (no UTF-8)", each once, in the text's order, the first
// three and then how many more; empty where it escapes nothing.
std::string escaped_in(std::string_view text);

// Whether the terminal takes UTF-8 letters, as its locale says.
enum class Terminal : std::uint8_t { utf8, ascii };

// LC_ALL, LC_CTYPE and LANG as given (null: not set): the first one set and not
// empty decides, as POSIX has it; UTF-8 where it names that codeset.
Terminal terminal_of_locale(const char* lc_all, const char* lc_ctype, const char* lang);

// Text made for the terminal (by for_terminal and the program's own words) as a
// terminal of that kind is sent it: for one that is not UTF-8, every byte past
// ASCII as \xNN too, so that such a terminal shows what it was always shown.
std::string on_terminal(std::string_view shown, Terminal terminal);

// One line of a comment in the comments file (the file keeps the comment's own line
// breaks and indents each line): as for_terminal, for the file is read there too.
std::string for_comments_file(std::string_view line);

// A cell of the CSV files: as for_terminal (so TAB and CR can no longer start one),
// then a leading ' where a spreadsheet would take the cell for a formula, then
// quoted as RFC 4180 asks where it holds a comma, a quote or a line break.
std::string for_csv_cell(std::string_view text);

// Text in the page, in an element's body or an attribute's quotes: as for_terminal,
// then & < > " ' as character references.
std::string for_page(std::string_view text);

// The program's own words, and text shown for the terminal already, as a cell and as
// the page's text: for_csv_cell(x) is csv_words(for_terminal(x)) and for_page(x) is
// page_words(for_terminal(x)). The lines the table on the screen and the page share
// (the counts, the rules, the notes on the judges) are made for the terminal and
// put in the page so.
std::string csv_words(std::string_view shown);
std::string page_words(std::string_view shown);

} // namespace qh3::tally
