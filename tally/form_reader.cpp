/*
 * Takes a form from raw bytes to rows, comments, a judge ID and a list of problems. read_form
 * decodes the bytes and turns away text that cannot be split into lines sensibly; the rest goes to
 * a Reader, which classifies line after line in take. What take does with a line depends on the
 * lines before it, through the comment, table and section state. Matching comments and settling
 * the ID wait until every line has been seen.
 */
#include "tally/form_reader_parts.h"

#include "contest/title_lines.h"
#include "forms/voting_form.h"
#include "tally/form_encoding.h"
#include "tally/shown.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace qh3::tally {

Form read_form(std::string_view file_name, std::string_view bytes) {
    const DecodedForm decoded = decode_form(bytes);
    const bool utf16 =
        decoded.encoding == FormEncoding::utf16_le || decoded.encoding == FormEncoding::utf16_be;
    // Without a byte order mark UTF-16 is known by its NULs, as saved.
    if (const auto why = reading::not_readable(utf16 ? std::string_view(decoded.text) : bytes)) {
        // An unread form carries this one problem alone, without the encoding note or faults, yet
        // still has a kind for each line.
        Form form;
        form.unread = true;
        form.kinds.assign(reading::lines_of(decoded.text).size(), LineKind::text);
        form.problems.push_back({0, Severity::error, *why});
        return form;
    }
    std::vector<Problem> first;
    if (const std::string note = encoding_note(decoded.encoding); !note.empty()) {
        first.push_back({0, Severity::note, note});
    }
    std::ranges::transform(decoded.faults, std::back_inserter(first), [](const EncodingFault& f) {
        return Problem{f.line, Severity::note, f.what};
    });
    return reading::Reader(file_name).read(decoded.text, std::move(first));
}

namespace reading {

// `first`: what was found before the text was taken apart.
Form Reader::read(std::string_view text, std::vector<Problem> first) {
    form_.problems = std::move(first);
    const std::vector<std::string_view> lines = lines_of(text);
    form_.kinds.assign(lines.size(), LineKind::text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        form_.kinds[i] = take(i + 1, lines[i]);
    }
    // Comments are matched by counting rows of the same name, so this needs the complete set of
    // rows.
    match_comments();
    note_rows_outside_the_table();
    settle_id();
    if (!seen_header_ && form_.rows.empty()) {
        problem(0, Severity::error,
                "no rating table and no song rows: this is not a filled-in voting form");
    }
    std::ranges::stable_sort(form_.problems, {}, &Problem::line);
    return std::move(form_);
}

void Reader::problem(std::size_t line, Severity severity, std::string what) {
    form_.problems.push_back({line, severity, std::move(what)});
}

// The order of the tests decides. Headings and title lines come before the comment test because
// they end a block; bars and the Judge ID label come after it, so inside a comment they are plain
// text.
LineKind Reader::take(std::size_t n, std::string_view line) {
    const std::string_view t = trim(line);
    if (is_section_heading(t)) {
        in_comment_ = false;
        in_table_ = false;
        section_ = t;
        has_rating_section_ = has_rating_section_ || t == RATING_SECTION;
        return LineKind::heading;
    }
    if (const TitleLine kind = title_line_kind(line, t); kind != TitleLine::none) {
        in_comment_ = false;
        // A supplemental form's closing line ends a comment too, but does not mark the voting form
        // as closed.
        closed_ = closed_ || kind == TitleLine::voting_closing;
        return LineKind::text;
    }
    if (t.starts_with(COMMENT_HEADING)) {
        open_comment(n, t.substr(COMMENT_HEADING.size()));
        return LineKind::comment;
    }
    if (in_comment_) {
        // Blank lines are left out of the comment's text but still belong to the block.
        if (!t.empty()) {
            comment_text(n, t);
        }
        return LineKind::comment;
    }
    const bool bars = line.find('|') != std::string_view::npos;
    // When judge_id_line finds no colon it returns false, and the line goes on to the tests below.
    if (!bars && t.starts_with(JUDGE_ID_LABEL) &&
        judge_id_line(n, trim(t.substr(JUDGE_ID_LABEL.size())))) {
        return LineKind::text;
    }
    if (bars) {
        return table_line(n, line);
    }
    if (!in_table_ || is_table_furniture(t)) {
        return in_table_ ? LineKind::fixed : LineKind::text;
    }
    // Digits may be a rating that went astray, so the judge gets an error; words alone lose no
    // score and get a note.
    if (has_digit(t)) {
        problem(n, Severity::error,
                "numbers outside the table's cells: " + quoted(t) + " is not counted");
    } else {
        problem(n, Severity::note, "text in the rating table that is no row: " + quoted(t));
    }
    return LineKind::unplaced;
}

} // namespace reading
} // namespace qh3::tally
