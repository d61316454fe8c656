// A filled-in voting form read back: its judge ID, the song lines of its rating
// table with their scores, and the comment blocks. Pure: text in, findings out,
// so that anything an editor can make of a form can be tried on it.
#pragma once

#include "contest/rating_layout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::tally {

inline constexpr std::size_t CATEGORY_COUNT = SCORE_CATEGORIES.size();
// A score in tenths of a point: 0 to 100.
using Scores = std::array<std::uint8_t, CATEGORY_COUNT>;
inline constexpr unsigned MAX_SCORE = 100;

enum class Severity { error, note };

struct Problem {
    std::size_t line = 0; // 1-based; 0 for the form as a whole
    Severity severity = Severity::error;
    std::string what;
};

enum class RowState {
    scored,     // five good scores
    not_scored, // no number at all
    faulty,     // a bad score or a count other than five: an error says which
};

struct SongLine {
    std::size_t line = 0;
    std::string name;   // the name part of NAME.EXT, blanks around it trimmed
    std::string ext;    // the extension, trimmed
    std::string player; // the last cell, trimmed
    std::string length; // the length cell's number; empty when it holds no one number
    RowState state = RowState::not_scored;
    Scores scores{};                   // when scored
    std::vector<std::string> comments; // the blocks matched to this row, in order

    // NAME.EXT as the form shows it, without the padding.
    std::string song() const;
};

// NAME.EXT: a dot even when the extension is empty, as the forms show it.
std::string shown_song(std::string_view name, std::string_view ext);

// What each line of the form was taken for.
enum class LineKind : std::uint8_t {
    text,     // prose of the form, or a line the reader does not use
    fixed,    // a table line with nothing to read: header, rule, bar row, totals
    song,     // a song line
    unplaced, // a table line the reader cannot place; a problem names it
    comment,  // inside a comment block, its heading included
    heading,  // a [SECTION] header
};

// A comment block, blank or not, whose heading gives a name that rows of more than
// one song share (NIGHTFJ.MOD and NIGHTFJ.XM, one pasted from SUPMENT.FRM): the
// heading alone cannot tell whose it is. The judge's songs in the data file may
// (make_ballot).
struct OpenComment {
    std::size_t line = 0;          // the heading's
    std::string name;              // as the heading gives it
    std::vector<std::size_t> rows; // the rows it may be about, into Form::rows
    std::string text;              // empty for a block left blank
};

struct Form {
    std::optional<std::string> id; // from the Judge ID line, else the file name
    std::size_t id_line = 0;       // the Judge ID line used, 0 for none
    bool id_conflict = false;      // two IDs disagree: the form cannot be counted
    std::vector<SongLine> rows;    // in table order
    std::vector<Problem> problems; // in line order, form-wide ones first
    std::vector<LineKind> kinds;   // one per line
    bool unread = false;           // not taken apart at all: its one problem says why
    // In line order.
    std::vector<OpenComment> open_comments;
};

// `file_name` is the name the form is known by; only its last part is used, for an
// ID when the form has no Judge ID line: "<ID>.FRM", or a mail program's name for a
// copy, "<ID> (2).frm", which a note names. `bytes` are the file's, in any encoding
// decode_form takes; one read as other than UTF-8 has a note that says so.
Form read_form(std::string_view file_name, std::string_view bytes);

// The score a cell's word stands for, in tenths: "7", "7.5", "10", "10.0".
std::optional<std::uint8_t> parse_score(std::string_view word);

// How many of the cell's first words are scores.
std::size_t leading_scores(std::string_view cell);
// The error for scores typed into a cell where none go; `song` as messages show it.
std::string typed_scores_message(std::string_view song, std::string_view cell,
                                 std::string_view typed);

} // namespace qh3::tally
