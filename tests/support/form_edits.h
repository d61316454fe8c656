// Forms edited the ways judges edit them, and CSV read back into cells. A line is
// found by how it starts, never by its number, so that an edit stays on its line
// when the form around it changes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qh3::test {

// The form's lines, CR LF ends taken off; and back, with `end` between lines.
std::vector<std::string> form_lines(const std::string& form);
std::string form_text(const std::vector<std::string>& lines, const std::string& end = "\r\n");

// The index of the first line that starts with `start`; throws where there is none.
std::size_t line_starting(const std::vector<std::string>& lines, std::string_view start);
// The first line that starts with `start`, in place of itself, or left out.
std::string with_line(const std::string& form, std::string_view start, const std::string& line);
std::string without_line(const std::string& form, std::string_view start);
// `added` after the first line that starts with `start`.
std::string after_line(const std::string& form, std::string_view start,
                       const std::vector<std::string>& added);
// The section from its heading to the next one, or to the closing line, left out.
std::string without_section(const std::string& form, const std::string& heading);

// The song's row.
std::string row_of(const std::string& form, const std::string& song);
// `cells` put between the song row's length cell and its player cell.
std::string fill_row(const std::string& form, const std::string& song, const std::string& cells);
std::string fill_rows(std::string form,
                      const std::vector<std::pair<std::string, std::string>>& rows);

// Each record's cells, quotes taken off ("" inside quotes is one quote).
std::vector<std::vector<std::string>> csv_rows(const std::string& text);

} // namespace qh3::test
