#include "tally/form_reader_parts.h"

#include "contest/title_lines.h"
#include "forms/voting_form.h"

#include <algorithm>

namespace qh3::tally::reading {

namespace {

// "<title><words>" and the dots after it.
bool is_title_shape(std::string_view t, std::string_view words) {
    const std::size_t dots = t.size() - (t.find_last_not_of('.') + 1);
    const std::string_view text = t.substr(0, t.size() - dots);
    return dots >= MIN_TITLE_DOTS && text.size() > words.size() && text.ends_with(words);
}

// The dots, then "<title><words>".
bool is_closing_shape(std::string_view t, std::string_view words) {
    return t.ends_with(words) && t.size() > MIN_TITLE_DOTS + words.size() &&
           t.find_first_not_of('.') >= MIN_TITLE_DOTS;
}

} // namespace

// "[RATING - MAIN]" and the form's other sections; a heading of the judge's own
// ("[INTRO]" in a comment) is text like any other.
bool is_section_heading(std::string_view t) {
    return std::ranges::find(VOTING_FORM_SECTIONS, t) != VOTING_FORM_SECTIONS.end();
}

// The title and closing lines of either form, of whatever contest, known by their
// shape; `t` is `line` trimmed. Only as wide as the forms write them (indented or
// not, a title's own leading blanks kept), so that a comment such as "...what
// a.Voting.Form" is no closing line that would end its block.
TitleLine title_line_kind(std::string_view line, std::string_view t) {
    const std::size_t written = static_cast<std::size_t>(t.data() - line.data()) + t.size();
    if ((t.size() != TITLE_WIDTH && written != TITLE_WIDTH) ||
        !std::ranges::all_of(t, [](char c) { return c >= ' ' && c <= '~' && c != '|'; })) {
        return TitleLine::none; // a bar makes it a table's line
    }
    // The supplemental words end in the voting form's: they are tried first.
    if (is_closing_shape(t, SUPPLEMENTAL_FORM_WORDS)) {
        return TitleLine::supplemental_closing;
    }
    if (is_closing_shape(t, VOTING_FORM_WORDS)) {
        return TitleLine::voting_closing;
    }
    // The supplemental form's title ends so too.
    return is_title_shape(t, VOTING_FORM_WORDS) ? TitleLine::title : TitleLine::none;
}

// Rules, dash lines, and the totals line under the table ("6 songs 3171668 bytes").
bool is_table_furniture(std::string_view t) {
    if (t.empty() || std::ranges::all_of(t, [](char c) { return c == '-' || c == ' '; })) {
        return true;
    }
    const std::vector<std::string_view> w = words(t);
    return w.size() == 4 && is_number(w[0]) && (w[1] == "songs" || w[1] == "song") &&
           is_number(w[2]) && w[3] == "bytes";
}

// Text the reader would take apart into dozens of puzzling problems, said outright.
// Both tests count what CR LF line ends made of LF ones leave as it was, so that a
// form converted once more (CR CR LF) reads alike.
std::optional<std::string> not_readable(std::string_view text) {
    // By find, which searches many bytes at a time: most of a form is none of these.
    const auto count = [text](char c) {
        std::size_t n = 0;
        for (std::size_t at = text.find(c); at != std::string_view::npos;
             at = text.find(c, at + 1)) {
            ++n;
        }
        return n;
    };
    const std::size_t nul = count('\0');
    const std::size_t lf = count('\n');
    const std::size_t other = text.size() - nul - lf - count('\r');
    std::size_t bare_cr = 0; // runs of CR with no LF after them
    for (std::size_t at = text.find('\r'); at != std::string_view::npos;
         at = text.find('\r', at + 1)) {
        if (at + 1 == text.size() || (text[at + 1] != '\n' && text[at + 1] != '\r')) {
            ++bare_cr;
        }
    }
    // ASCII text with a NUL beside every letter: UTF-16 without a byte order mark.
    if (other > 0 && nul * 2 >= other && other * 2 >= nul) {
        return "the form is UTF-16 text, not read; save it as plain text (ASCII or UTF-8)";
    }
    if (bare_cr > lf) {
        return "the form has CR line ends, not read; save it with CR LF or LF line ends";
    }
    return std::nullopt;
}

} // namespace qh3::tally::reading
