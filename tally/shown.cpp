#include "tally/shown.h"

#include "common/text.h"

namespace qh3::tally {
namespace {

// RFC 4180: quoted where the cell holds a comma, a quote or a line break.
std::string csv_quoted(std::string_view cell) {
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(cell);
    }
    std::string quoted = "\"";
    for (const char c : cell) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

} // namespace

std::string for_terminal(std::string_view text) {
    return printable(text);
}

std::string for_comments_file(std::string_view line) {
    return for_terminal(line);
}

std::string for_csv_cell(std::string_view text) {
    return csv_words(for_terminal(text));
}

std::string for_page(std::string_view text) {
    return page_words(for_terminal(text));
}

std::string csv_words(std::string_view shown) {
    // What a spreadsheet takes for the start of a formula, as OWASP lists it.
    constexpr std::string_view formula_starts = "=+-@\t\r";
    std::string cell(shown);
    if (!cell.empty() && formula_starts.find(cell.front()) != std::string_view::npos) {
        cell.insert(0, 1, '\'');
    }
    return csv_quoted(cell);
}

std::string page_words(std::string_view shown) {
    std::string escaped;
    for (const char c : shown) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace qh3::tally
