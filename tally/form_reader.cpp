#include "tally/form_reader.h"

#include "tally/form_encoding.h"
#include "tally/shown.h"

#include "common/paths.h"
#include "common/text.h"
#include "contest/format.h"
#include "contest/rating_layout.h"
#include "contest/title_lines.h"
#include "forms/voting_form.h"
#include "unicode/unicode.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace qh3::tally {
namespace {

// By hand rather than find_first_not_of, which searches its set once per byte:
// trimming is most of what the reader does.
constexpr bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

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

constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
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

// "[RATING - MAIN]" and the form's other sections; a heading of the judge's own
// ("[INTRO]" in a comment) is text like any other.
bool is_section_heading(std::string_view t) {
    return std::ranges::find(VOTING_FORM_SECTIONS, t) != VOTING_FORM_SECTIONS.end();
}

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

enum class TitleLine : std::uint8_t { none, title, voting_closing, supplemental_closing };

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

struct CommentBlock {
    std::size_t line;
    std::string name;
    std::vector<std::string_view> text; // into the form's text, which outlives the reading
};

// What a mail program puts after the name of a second file of that name: "(1)",
// " (2)", "-1", "_1".
bool is_copy_suffix(std::string_view rest) {
    if (rest.starts_with('-') || rest.starts_with('_')) {
        return is_number(rest.substr(1));
    }
    if (rest.starts_with(' ')) {
        rest.remove_prefix(1);
    }
    return rest.starts_with('(') && rest.ends_with(')') &&
           is_number(rest.substr(1, rest.size() - 2));
}

class Reader {
  public:
    explicit Reader(std::string_view file_name) : file_name_(file_name) {}

    // `first`: what was found before the text was taken apart.
    Form read(std::string_view text, std::vector<Problem> first) {
        form_.problems = std::move(first);
        const std::vector<std::string_view> lines = lines_of(text);
        form_.kinds.assign(lines.size(), LineKind::text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            form_.kinds[i] = take(i + 1, lines[i]);
        }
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

  private:
    void problem(std::size_t line, Severity severity, std::string what) {
        form_.problems.push_back({line, severity, std::move(what)});
    }

    LineKind take(std::size_t n, std::string_view line) {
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
            closed_ = closed_ || kind == TitleLine::voting_closing;
            return LineKind::text;
        }
        if (t.starts_with(COMMENT_HEADING)) {
            open_comment(n, t.substr(COMMENT_HEADING.size()));
            return LineKind::comment;
        }
        if (in_comment_) {
            if (!t.empty()) {
                comment_text(n, t);
            }
            return LineKind::comment;
        }
        const bool bars = line.find('|') != std::string_view::npos;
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
        if (has_digit(t)) {
            problem(n, Severity::error,
                    "numbers outside the table's cells: " + quoted(t) + " is not counted");
        } else {
            problem(n, Severity::note, "text in the rating table that is no row: " + quoted(t));
        }
        return LineKind::unplaced;
    }

    // False when the line is no Judge ID line after all.
    bool judge_id_line(std::size_t n, std::string_view rest) {
        if (!rest.starts_with(':')) {
            return false;
        }
        const std::string_view id = trim(rest.substr(1));
        if (id.empty()) {
            return true;
        }
        if (!is_judge_id(id)) {
            problem(n, Severity::error,
                    "the Judge ID line says " + quoted(id) + ", which is no five-digit judge ID");
            form_.id_conflict = true;
        } else if (!line_id_) {
            line_id_ = std::string(id);
            form_.id_line = n;
        } else if (*line_id_ != id) {
            problem(n, Severity::error,
                    "a second Judge ID line says " + for_terminal(id) + ", the first (line " +
                        std::to_string(form_.id_line) + ") " + for_terminal(*line_id_));
            form_.id_conflict = true;
        }
        return true;
    }

    void open_comment(std::size_t n, std::string_view rest) {
        std::string_view name = rest;
        std::string_view inline_text;
        if (const std::size_t dash = rest.find(" - "); dash != std::string_view::npos) {
            name = rest.substr(0, dash);
            inline_text = trim(rest.substr(dash + 3));
        } else if (rest.ends_with(" -") || rest == "-") {
            name = rest.substr(0, rest.size() - 1);
        }
        comments_.push_back({n, std::string(trim(name)), {}});
        note_escaped(n, "the comment's heading", comments_.back().name);
        if (!inline_text.empty()) {
            comment_text(n, inline_text);
        }
        in_comment_ = true;
    }

    void comment_text(std::size_t n, std::string_view text) {
        comments_.back().text.push_back(text);
        note_escaped(n, "comment text", text);
    }

    // What the outputs will escape, said once where it was typed, so that the judge
    // learns why the page shows `\u{202E}` instead of their words.
    void note_escaped(std::size_t n, std::string_view whose, std::string_view text) {
        if (const std::string what = escaped_in(text); !what.empty()) {
            problem(n, Severity::note,
                    std::string(whose) + " holds " + what + ", shown escaped: " + quoted(text));
        }
    }

    LineKind table_line(std::size_t n, std::string_view line) {
        const std::vector<std::string_view> cells = split(line, '|');
        const std::string_view first = trim(cells.front());
        if (first.empty()) {
            const std::string_view rest = line.substr(line.find('|'));
            const bool text =
                std::ranges::any_of(rest, [](char c) { return c != '|' && !is_blank(c); });
            if (!text) {
                return LineKind::fixed;
            }
            if (has_digit(rest)) {
                problem(n, Severity::error,
                        "numbers in a bar row: " + quoted(rest) +
                            " is not counted; a song's scores go on its own line");
            } else {
                problem(n, Severity::note, "text in a bar row: " + quoted(rest));
            }
            return LineKind::unplaced;
        }
        if (first == SONG_LINE_CELLS[SONG_CELL].name &&
            line.find(SCORE_CATEGORIES.front()) != std::string_view::npos && !has_digit(line)) {
            in_table_ = true;
            seen_header_ = true;
            return LineKind::fixed;
        }
        const std::size_t dot = first.rfind('.');
        const std::string_view name =
            dot == std::string_view::npos ? "" : trim(first.substr(0, dot));
        const std::string_view ext =
            dot == std::string_view::npos ? "" : trim(first.substr(dot + 1));
        if (name.empty() || name.size() > SONG_NAME_SIZE || ext.size() > SONG_EXT_SIZE) {
            if (has_digit(line)) {
                problem(n, Severity::error,
                        "a line with bars that is no song line: " + quoted(line) +
                            " is not counted");
            } else {
                problem(n, Severity::note,
                        "a line with bars that is no song line: " + quoted(line));
            }
            return LineKind::unplaced;
        }
        song_line(n, std::string(name), std::string(ext), cells);
        places_.push_back({section_, closed_, in_table_});
        return LineKind::song;
    }

    void song_line(std::size_t n, std::string name, std::string ext,
                   const std::vector<std::string_view>& cells) {
        SongLine row;
        row.line = n;
        row.name = std::move(name);
        row.ext = std::move(ext);
        const std::string song = for_terminal(row.song());
        note_escaped(n, "the song's name", row.song());
        if (cells.size() < 3) {
            row.state = RowState::faulty;
            problem(n, Severity::error,
                    song + ": the line needs bars between its length, its scores and its player");
            form_.rows.push_back(std::move(row));
            return;
        }
        row.player = std::string(trim(cells.back()));
        const std::vector<std::string_view> length = words(cells[LENGTH_CELL]);
        if (length.size() == 1 && is_number(length[0])) {
            row.length = std::string(length[0]);
        }
        const bool stray = stray_scores(n, song, length, cells, row);
        note_escaped(n, song + ": the player", row.player);
        std::vector<std::uint8_t> scores;
        std::size_t given = 0;
        bool bad = false;
        for (std::size_t c = FIRST_SCORE_CELL; c + 1 < cells.size(); ++c) {
            for (const std::string_view word : words(cells[c])) {
                ++given;
                if (const auto score = parse_score(word)) {
                    scores.push_back(*score);
                } else {
                    bad = true;
                    problem(n, Severity::error,
                            song + ": '" + for_terminal(word) +
                                "' is no score (0 to 10, at most one digit after the point)");
                }
            }
        }
        if (!stray && given != 0 && given != CATEGORY_COUNT) {
            problem(n, Severity::error,
                    song + ": " + std::to_string(given) + (given == 1 ? " score" : " scores") +
                        " where 5 go (SAM TEC FRM ORI PER)");
        }
        if (stray || (given != 0 && (given != CATEGORY_COUNT || bad))) {
            row.state = RowState::faulty;
        } else if (given == 0) {
            row.state = RowState::not_scored;
        } else {
            row.state = RowState::scored;
            std::ranges::copy(scores, row.scores.begin());
        }
        form_.rows.push_back(std::move(row));
    }

    // Scores typed where no score goes: after the length, or before the player's
    // name (the bars between deleted). A player's name may hold a number ("Loop 2",
    // "8 Bit"), but no name starts with two scores, and no length holds a second
    // word or a point. The player is then what follows the scores.
    bool stray_scores(std::size_t n, const std::string& song,
                      const std::vector<std::string_view>& length,
                      const std::vector<std::string_view>& cells, SongLine& row) {
        bool in_length = false;
        for (std::size_t i = 0; i < length.size(); ++i) {
            in_length = in_length || ((i > 0 || !is_number(length[i])) && parse_score(length[i]));
        }
        if (in_length) {
            problem(n, Severity::error,
                    typed_scores_message(song, SONG_LINE_CELLS[LENGTH_CELL].name,
                                         trim(cells[LENGTH_CELL])));
        }
        const std::string_view player = trim(cells.back());
        const std::size_t leading = leading_scores(player);
        if (leading >= 2) {
            const std::string_view last = words(player)[leading - 1];
            const auto end = static_cast<std::size_t>(last.data() + last.size() - player.data());
            problem(n, Severity::error,
                    typed_scores_message(song, "player", player.substr(0, end)));
            row.player = std::string(trim(player.substr(end)));
        }
        return in_length || leading >= 2;
    }

    // A row counts wherever it stands, but one outside the rating table (pasted
    // under the comments, typed after the closing line) may be one the judge was
    // not given: each is said. A form whose [RATING - MAIN] line was deleted has its
    // table from the header on.
    void note_rows_outside_the_table() {
        for (std::size_t i = 0; i < form_.rows.size(); ++i) {
            const Place& place = places_[i];
            const bool inside =
                !place.closed &&
                (has_rating_section_ ? place.section == RATING_SECTION : place.in_table);
            if (inside) {
                continue;
            }
            const std::string where = place.closed ? "after the form's closing line"
                                      : place.section.empty()
                                          ? "before the rating table"
                                          : "under " + std::string(place.section);
            problem(form_.rows[i].line, Severity::note,
                    for_terminal(form_.rows[i].song()) + ": the row stands " + where +
                        ", outside " + std::string(RATING_SECTION) + "; it is read all the same");
        }
    }

    // Whose each block is, by its heading: "NAME" is about the rows of that name,
    // "NAME.EXT" (a judge's own, for a pasted row) about the rows of that song. The
    // k-th block about one song belongs to its k-th row. A name whose rows are of
    // several songs leaves the block open: the order of the blocks cannot tell,
    // since a row pasted from SUPMENT.FRM may stand above or below the others.
    void match_comments() {
        std::map<std::string_view, std::vector<std::size_t>> rows_named;
        std::map<std::string, std::vector<std::size_t>> rows_filed; // NAME.EXT in upper case
        for (std::size_t i = 0; i < form_.rows.size(); ++i) {
            rows_named[form_.rows[i].name].push_back(i);
            rows_filed[upper(form_.rows[i].song())].push_back(i);
        }
        std::map<std::string_view, std::size_t> used;
        for (const CommentBlock& block : comments_) {
            const std::vector<std::size_t>* rows = nullptr;
            if (const auto named = rows_named.find(block.name); named != rows_named.end()) {
                rows = &named->second;
            } else if (const auto filed = rows_filed.find(upper(block.name));
                       filed != rows_filed.end()) {
                rows = &filed->second;
            }
            const std::size_t k = used[block.name]++;
            std::string joined;
            for (const std::string_view line : block.text) {
                if (!joined.empty()) {
                    joined += '\n';
                }
                joined += line;
            }
            // Blank ones too: which of the judge's songs a block was written for is
            // its place among all the blocks of its name.
            if (rows != nullptr && of_several_songs(*rows)) {
                form_.open_comments.push_back({block.line, block.name, *rows, std::move(joined)});
                continue;
            }
            if (block.text.empty()) {
                continue;
            }
            if (rows == nullptr || k >= rows->size()) {
                problem(block.line, Severity::error,
                        "comments about " + for_terminal(block.name) +
                            (k == 0 ? " match no song line" : " match no further song line") +
                            " of the table and are not counted");
                continue;
            }
            form_.rows[(*rows)[k]].comments.push_back(std::move(joined));
        }
    }

    bool of_several_songs(const std::vector<std::size_t>& rows) const {
        const std::string first = upper(form_.rows[rows.front()].song());
        return std::ranges::any_of(
            rows, [&](std::size_t r) { return upper(form_.rows[r].song()) != first; });
    }

    struct NamedId {
        // cppcheck-suppress unusedStructMember ; read through the optional
        std::string id;
        // cppcheck-suppress unusedStructMember ; read through the optional
        bool copy; // "<ID> (2).frm" rather than "<ID>.FRM"
    };

    std::optional<NamedId> id_from_file_name() const {
        const std::string_view base = qh3::base_name(file_name_);
        constexpr std::string_view frm = ".FRM";
        if (base.size() <= frm.size() || upper(base.substr(base.size() - frm.size())) != frm) {
            return std::nullopt;
        }
        const std::string_view stem = base.substr(0, base.size() - frm.size());
        const std::string_view id = stem.substr(0, JUDGE_ID_SIZE);
        const std::string_view rest = stem.substr(id.size());
        if (!is_judge_id(id) || (!rest.empty() && !is_copy_suffix(rest))) {
            return std::nullopt; // SUPMENT.FRM, or a name of the judge's own
        }
        return NamedId{std::string(id), !rest.empty()};
    }

    void settle_id() {
        const std::optional<NamedId> named = id_from_file_name();
        if (line_id_) {
            form_.id = line_id_;
            if (named && named->id != *line_id_) {
                form_.id_conflict = true;
                problem(form_.id_line, Severity::error,
                        "the Judge ID line says " + for_terminal(*line_id_) +
                            " but the file is named for " + for_terminal(named->id));
            }
        } else if (named) {
            form_.id = named->id;
            if (named->copy) {
                problem(0, Severity::note,
                        "judge ID " + for_terminal(named->id) + " taken from the file name " +
                            for_terminal(qh3::base_name(file_name_)) + " (a copy's name)");
            }
        } else if (!form_.id_conflict) { // a Judge ID line that is wrong says so itself
            problem(0, Severity::error,
                    "no judge ID: the form has no 'Judge ID :' line and its file name is not "
                    "<ID>.FRM");
        }
    }

    std::string_view file_name_;
    Form form_;
    std::vector<CommentBlock> comments_;
    std::optional<std::string> line_id_;
    bool in_comment_ = false;
    bool in_table_ = false;
    bool seen_header_ = false;
    // Where each row stands, for the rows outside the table.
    struct Place {
        std::string_view section; // the heading above it; empty before the first
        bool closed;              // after the form's closing line
        bool in_table;            // after the table's header, under no later heading
    };
    std::vector<Place> places_; // one per row
    std::string_view section_;
    bool has_rating_section_ = false;
    bool closed_ = false;
};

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

} // namespace

std::string shown_song(std::string_view name, std::string_view ext) {
    std::string song(name);
    song += '.';
    song += ext;
    return song;
}

std::string SongLine::song() const {
    return shown_song(name, ext);
}

std::optional<std::uint8_t> parse_score(std::string_view word) {
    const std::size_t dot = word.find('.');
    const std::string_view whole = word.substr(0, dot);
    if (!is_number(whole) || whole.size() > 2 || (whole.size() == 2 && whole != "10")) {
        return std::nullopt;
    }
    // One digit, or the 10 checked above.
    unsigned tenths = whole.size() == 2 ? MAX_SCORE : static_cast<unsigned>(whole[0] - '0') * 10;
    if (dot != std::string_view::npos) {
        if (word.size() != dot + 2 || word[dot + 1] < '0' || word[dot + 1] > '9') {
            return std::nullopt;
        }
        tenths += static_cast<unsigned>(word[dot + 1] - '0');
    }
    if (tenths > MAX_SCORE) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(tenths);
}

std::size_t leading_scores(std::string_view cell) {
    std::size_t n = 0;
    for (const std::string_view word : words(cell)) {
        if (!parse_score(word)) {
            break;
        }
        ++n;
    }
    return n;
}

std::string typed_scores_message(std::string_view song, std::string_view cell,
                                 std::string_view typed) {
    return std::string(song) + ": " + quoted(typed) + " in the " + std::string(cell) +
           " cell can only be scores: they go in the score cells, between the bars; the row "
           "is not counted";
}

Form read_form(std::string_view file_name, std::string_view bytes) {
    const DecodedForm decoded = decode_form(bytes);
    const bool utf16 =
        decoded.encoding == FormEncoding::utf16_le || decoded.encoding == FormEncoding::utf16_be;
    // Without a byte order mark UTF-16 is known by its NULs, as saved.
    if (const auto why = not_readable(utf16 ? std::string_view(decoded.text) : bytes)) {
        Form form;
        form.unread = true;
        form.kinds.assign(lines_of(decoded.text).size(), LineKind::text);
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
    return Reader(file_name).read(decoded.text, std::move(first));
}

} // namespace qh3::tally
