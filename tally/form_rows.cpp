/*
 * Turns the table lines of a voting form into song rows, and single words into scores in tenths of
 * a point. table_line sorts a line with bars into fixed, unplaced or song, and hands a song's
 * cells to song_line, which appends one row to form_.rows whether the row is good or faulty.
 * song_line calls stray_scores for numbers typed beside the score cells, then reads the score
 * cells and settles the row's state. Where each row stood is kept in places_, index for index with
 * form_.rows, and note_rows_outside_the_table reads both once the rows are in.
 */
#include "tally/form_reader_parts.h"

#include "contest/format.h"
#include "contest/rating_layout.h"
#include "forms/voting_form.h"
#include "tally/shown.h"

#include <algorithm>

namespace qh3::tally {

// Works on the digits directly, with no floating point: "7.5" gives 70 + 5 = 75. A leading zero
// ("07"), a missing whole part (".5"), a bare point ("7.") and a second decimal ("7.25") are all
// refused.
std::optional<std::uint8_t> parse_score(std::string_view word) {
    const std::size_t dot = word.find('.');
    const std::string_view whole = word.substr(0, dot);
    if (!reading::is_number(whole) || whole.size() > 2 || (whole.size() == 2 && whole != "10")) {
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
    // Only "10.1" to "10.9" get this far with too much: "10.5" makes 105, while "10.0" stays at
    // 100.
    if (tenths > MAX_SCORE) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(tenths);
}

// Stops at the first word that is no score, so "7 8 Bit 9" gives 2 and an empty cell 0.
std::size_t leading_scores(std::string_view cell) {
    std::size_t n = 0;
    for (const std::string_view word : reading::words(cell)) {
        if (!parse_score(word)) {
            break;
        }
        ++n;
    }
    return n;
}

// Only `typed` is escaped and shortened here, by quoted; `song` and `cell` go in as they come, so
// a caller escapes the song first.
std::string typed_scores_message(std::string_view song, std::string_view cell,
                                 std::string_view typed) {
    return std::string(song) + ": " + reading::quoted(typed) + " in the " + std::string(cell) +
           " cell can only be scores: they go in the score cells, between the bars; the row "
           "is not counted";
}

namespace reading {

namespace {

// "SAM TEC FRM ORI PER", as the table's header names them.
std::string category_names() {
    std::string names;
    for (const std::string_view category : SCORE_CATEGORIES) {
        names += (names.empty() ? "" : " ") + std::string(category);
    }
    return names;
}

} // namespace

// The order of the tests matters: a blank first cell is settled before the header, and the header
// before the song name, since a header has no dot and would end as unplaced.
LineKind Reader::table_line(std::size_t n, std::string_view line) {
    const std::vector<std::string_view> cells = split(line, '|');
    const std::string_view first = trim(cells.front());
    if (first.empty()) {
        // Needs a bar in the line: with none, find gives npos and substr throws.
        const std::string_view rest = line.substr(line.find('|'));
        const bool text =
            std::ranges::any_of(rest, [](char c) { return c != '|' && !is_blank(c); });
        if (!text) {
            return LineKind::fixed;
        }
        // Digits may be scores that slipped off their song's line, so losing them is an error;
        // other text costs no score and is only a note.
        if (has_digit(rest)) {
            problem(n, Severity::error,
                    "numbers in a bar row: " + quoted(rest) +
                        " is not counted; a song's scores go on its own line");
        } else {
            problem(n, Severity::note, "text in a bar row: " + quoted(rest));
        }
        return LineKind::unplaced;
    }
    // The no-digit test keeps a line that holds numbers from passing silently as the header.
    if (first == SONG_LINE_CELLS[SONG_CELL].name &&
        line.find(SCORE_CATEGORIES.front()) != std::string_view::npos && !has_digit(line)) {
        in_table_ = true;
        seen_header_ = true;
        return LineKind::fixed;
    }
    // The last dot parts name from extension: "A.B.MOD" is "A.B" and "MOD". With no dot the name
    // stays empty and the line is unplaced; "SONG." is accepted with an empty extension.
    const std::size_t dot = first.rfind('.');
    const std::string_view name = dot == std::string_view::npos ? "" : trim(first.substr(0, dot));
    const std::string_view ext = dot == std::string_view::npos ? "" : trim(first.substr(dot + 1));
    if (name.empty() || name.size() > SONG_NAME_SIZE || ext.size() > SONG_EXT_SIZE) {
        if (has_digit(line)) {
            problem(n, Severity::error,
                    "a line with bars that is no song line: " + quoted(line) + " is not counted");
        } else {
            problem(n, Severity::note, "a line with bars that is no song line: " + quoted(line));
        }
        return LineKind::unplaced;
    }
    song_line(n, std::string(name), std::string(ext), cells);
    // song_line pushes exactly one row on each of its paths, so this one push keeps places_ in
    // step with form_.rows. A new path there that adds no row would shift every later place.
    places_.push_back({section_, closed_, in_table_});
    return LineKind::song;
}

void Reader::song_line(std::size_t n, std::string name, std::string ext,
                       const std::vector<std::string_view>& cells) {
    SongLine row;
    row.line = n;
    row.name = std::move(name);
    row.ext = std::move(ext);
    const std::string song = for_terminal(row.song());
    note_escaped(n, "the song's name", row.song());
    // Must come before cells.back() is taken for the player and before the length cell is indexed:
    // with two cells the last one could be either.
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
    // stray_scores may replace row.player with what follows the typed scores, so the player is set
    // before this call and checked for escapes after it.
    const bool stray = stray_scores(n, song, length, cells, row);
    note_escaped(n, song + ": the player", row.player);
    std::vector<std::uint8_t> scores;
    std::size_t given = 0;
    bool bad = false;
    // The last cell is the player's and is left out. Words are counted, not cells, so "7 8" in one
    // cell is two scores and a blank cell is none.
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
    // A stray row has its error already, and its count would be short for that same reason. A bad
    // word still counts as given: five words with one bad yield one error, four with one bad yield
    // two.
    if (!stray && given != 0 && given != CATEGORY_COUNT) {
        problem(n, Severity::error,
                song + ": " + std::to_string(given) + (given == 1 ? " score" : " scores") +
                    " where " + std::to_string(CATEGORY_COUNT) + " go (" + category_names() + ")");
    }
    if (stray || (given != 0 && (given != CATEGORY_COUNT || bad))) {
        row.state = RowState::faulty;
    } else if (given == 0) {
        row.state = RowState::not_scored;
    } else {
        row.state = RowState::scored;
        // Here every given word parsed and there were CATEGORY_COUNT of them, so the copy fills
        // row.scores exactly.
        std::ranges::copy(scores, row.scores.begin());
    }
    form_.rows.push_back(std::move(row));
}

// Scores typed where no score goes: after the length, or before the player's
// name (the bars between deleted). A player's name may hold a number ("Loop 2",
// "8 Bit"), but no name starts with two scores, and no length holds a second
// word or a point. The player is then what follows the scores.
bool Reader::stray_scores(std::size_t n, const std::string& song,
                          const std::vector<std::string_view>& length,
                          const std::vector<std::string_view>& cells, SongLine& row) {
    bool in_length = false;
    for (std::size_t i = 0; i < length.size(); ++i) {
        // A plain number as the first word is the length itself, even when it would parse as a
        // score. So "5" passes, "5 7" is caught at its second word, "7.5" at its first, and "3:45"
        // passes because it is no score.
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
        // words returns views into `player`, so the pointer difference is an offset in it. For "7
        // 8 Bit" the second word ends at 3: "7 8" is reported and "Bit" becomes the player.
        const auto end = static_cast<std::size_t>(last.data() + last.size() - player.data());
        problem(n, Severity::error, typed_scores_message(song, "player", player.substr(0, end)));
        row.player = std::string(trim(player.substr(end)));
    }
    return in_length || leading >= 2;
}

// A row counts wherever it stands, but one outside the rating table (pasted
// under the comments, typed after the closing line) may be one the judge was
// not given: each is said. A form whose [RATING - MAIN] line was deleted has its
// table from the header on.
void Reader::note_rows_outside_the_table() {
    for (std::size_t i = 0; i < form_.rows.size(); ++i) {
        const Place& place = places_[i];
        // Which test applies is decided by the form, not by the row: one rating heading anywhere
        // makes the section decide for all rows. Hence this runs after the last line is read. A
        // row after the closing line is outside in either case.
        const bool inside = !place.closed && (has_rating_section_ ? place.section == RATING_SECTION
                                                                  : place.in_table);
        if (inside) {
            continue;
        }
        const std::string where = place.closed            ? "after the form's closing line"
                                  : place.section.empty() ? "before the rating table"
                                                          : "under " + std::string(place.section);
        problem(form_.rows[i].line, Severity::note,
                for_terminal(form_.rows[i].song()) + ": the row stands " + where + ", outside " +
                    std::string(RATING_SECTION) + "; it is read all the same");
    }
}

} // namespace reading
} // namespace qh3::tally
