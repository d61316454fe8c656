// Text from outside (the forms, the data file, the title given) as each output shows
// it. Every renderer and every message of the tally takes such text through one of
// these, so that what an output lets through is decided here alone.
#pragma once

#include <string>
#include <string_view>

namespace qh3::tally {

// The terminal, and the text files and messages that go where it goes: printable
// ASCII as it is; every other byte, and the backslash, as \xNN, so that no byte
// acts on the terminal and the escapes read back unambiguously.
std::string for_terminal(std::string_view text);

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
