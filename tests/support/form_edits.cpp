/*
 * Makes edited copies of a form for tests. Each edit splits the form into lines without their line
 * ends, finds its line by how it starts, changes it and joins the lines again; the form passed in
 * is left as it was. A start that no line has throws, so an edit cannot silently miss. The CSV
 * reader at the end uses the same splitting.
 */
#include "tests/support/form_edits.h"

#include "tests/support/files.h"

#include <algorithm>
#include <stdexcept>

namespace qh3::test {

// Takes one carriage return off each line, so forms with CR LF and with LF alone give the same
// lines.
std::vector<std::string> form_lines(const std::string& form) {
    std::vector<std::string> lines = lines_of(form);
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
    }
    return lines;
}

// The end goes between lines, not after the last. Since form_lines() gives an empty last element
// for text that ends in a line end, "a\n" becomes "a" and "", and joining puts the final line end
// back.
std::string form_text(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i] + (i + 1 < lines.size() ? end : "");
    }
    return text;
}

// Gives the index of the first match, so a start shared by several lines picks the topmost.
std::size_t line_starting(const std::vector<std::string>& lines, std::string_view start) {
    const auto at = std::ranges::find_if(
        lines, [&](const std::string& line) { return line.starts_with(start); });
    if (at == lines.end()) {
        throw std::runtime_error("no line starts with " + std::string(start));
    }
    return static_cast<std::size_t>(at - lines.begin());
}

std::string with_line(const std::string& form, std::string_view start, const std::string& line) {
    std::vector<std::string> lines = form_lines(form);
    lines[line_starting(lines, start)] = line;
    return form_text(lines);
}

std::string without_line(const std::string& form, std::string_view start) {
    std::vector<std::string> lines = form_lines(form);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line_starting(lines, start)));
    return form_text(lines);
}

std::string after_line(const std::string& form, std::string_view start,
                       const std::vector<std::string>& added) {
    std::vector<std::string> lines = form_lines(form);
    const auto at = lines.begin() + static_cast<std::ptrdiff_t>(line_starting(lines, start));
    // Inserting may move the vector's storage, so the iterator is not used after this.
    lines.insert(at + 1, added.begin(), added.end());
    return form_text(lines);
}

// Drops the heading and what follows it, up to the next line that starts with "[" or "....", which
// is kept unless it is the same heading again. The heading must equal the whole line; one that is
// not there removes nothing.
std::string without_section(const std::string& form, const std::string& heading) {
    std::vector<std::string> kept;
    bool skipping = false;
    for (const std::string& line : form_lines(form)) {
        if (line.starts_with("[")) {
            skipping = line == heading;
        }
        if (line.starts_with("....")) {
            skipping = false;
        }
        if (!skipping) {
            kept.push_back(line);
        }
    }
    return form_text(kept);
}

std::string row_of(const std::string& form, const std::string& song) {
    const std::vector<std::string> lines = form_lines(form);
    // The space keeps a name from matching a longer one that begins with it: "DUSK " does not find
    // "DUSKY".
    return lines[line_starting(lines, song + " ")];
}

std::string fill_row(const std::string& form, const std::string& song, const std::string& cells) {
    std::vector<std::string> lines = form_lines(form);
    std::string& line = lines[line_starting(lines, song + " ")];
    // Replaces what stands between the second bar and the last, so the row needs at least three.
    // In "S |1|ab|" the bars are at 2, 4 and 7, and the two characters from 5 on give way to the
    // cells.
    const std::size_t second = line.find('|', line.find('|') + 1);
    line.replace(second + 1, line.rfind('|') - second - 1, cells);
    return form_text(lines);
}

std::string fill_rows(std::string form,
                      const std::vector<std::pair<std::string, std::string>>& rows) {
    for (const auto& [song, cells] : rows) {
        form = fill_row(form, song, cells);
    }
    return form;
}

// Each line is a row, so a quoted cell cannot span lines, and text ending in a line end gives a
// last row of one empty cell.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : form_lines(text)) {
        std::vector<std::string> cells(1);
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            // Inside quotes a doubled quote stands for one, and the extra step skips its second
            // half. This must be tested before the plain quote, which would end the quoted part.
            if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                ++i;
            } else if (c == '"') {
                // Quotes only switch the state and are not kept: "x,y",z gives the cells x,y and
                // z.
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                cells.emplace_back();
            } else {
                cells.back() += c;
            }
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

} // namespace qh3::test
