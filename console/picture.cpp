/*
 * Keeps a grid of character cells and turns the difference between two such grids into terminal
 * output. A program draws into a Picture, and ShownScreen holds a second one that records what the
 * bytes sent so far have left on the terminal. Its update() walks the rows left to right, sends
 * the cells that differ and enters each of them in the record, while move_to() picks a short way
 * to the next cell. Since the record steers both the comparison and the cursor moves, each byte
 * sent must be matched by a change to it or to the cursor fields.
 */
#include "console/picture.h"

#include <algorithm>

namespace qh3 {
namespace {

constexpr std::string_view CLEAR_SCREEN = "\x1b[H\x1b[2J";
constexpr std::string_view ERASE_TO_LINE_END = "\x1b[K";

// CSI with a count, which is left out where it is 1.
std::string csi(int count, char final) {
    std::string out = "\x1b[";
    if (count != 1) {
        out += std::to_string(count);
    }
    out += final;
    return out;
}

std::string absolute(int column, int row) {
    // A parameter left out counts as 1, so row 6, column 1 is ESC[6H, two bytes shorter than
    // ESC[6;1H.
    if (column == 1) {
        return row == 1 ? std::string("\x1b[H") : csi(row, 'H');
    }
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string vertical(int from, int to) {
    if (to == from) {
        return {};
    }
    return to > from ? csi(to - from, 'B') : csi(from - to, 'A');
}

// One space of width 1. Picture::at() returns a reference to it for places outside the grid, so it
// has to outlive the call.
constexpr Cell BLANK{};

bool blank_to(const Picture& picture, int from, int to, int row) {
    for (int c = from; c <= to; ++c) {
        if (!picture.at(c, row).is_blank()) {
            return false;
        }
    }
    return true;
}

// The last column from `from` on that is not blank; `from` - 1 where none is.
int drawn_to(const Picture& picture, int from, int row) {
    int last = from - 1;
    for (int c = from; c <= PICTURE_COLUMNS; ++c) {
        if (!picture.at(c, row).is_blank()) {
            last = c;
        }
    }
    return last;
}

} // namespace

Cell::Cell(std::string_view character, int width) {
    // Returning early keeps the member defaults, which are a blank; a second half cannot be made
    // this way, as width 0 is refused.
    if (character.empty() || character.size() > CAPACITY || width < 1 || width > 2) {
        return;
    }
    std::ranges::copy(character, bytes_.begin());
    size_ = static_cast<std::uint8_t>(character.size());
    width_ = static_cast<std::uint8_t>(width);
}

bool Cell::join(std::string_view mark) {
    // size_ never exceeds CAPACITY, so the subtraction cannot wrap. All tests come before the
    // copy, which leaves a refused cell untouched.
    if (is_second_half() || marks_ == MOST_MARKS || mark.empty() ||
        mark.size() > CAPACITY - size_) {
        return false;
    }
    std::ranges::copy(mark, bytes_.begin() + size_);
    size_ = static_cast<std::uint8_t>(size_ + mark.size());
    ++marks_;
    return true;
}

void Picture::clear() {
    for (Row& line : cells_) {
        line.fill(BLANK);
    }
}

const Cell& Picture::at(int column, int row) const {
    if (!inside(column, row)) {
        return BLANK;
    }
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

void Picture::put(int column, int row, const Cell& character, const Cell& broken) {
    // A second half has width 0; max() keeps `last` from falling before `column`.
    const int last = column + std::max(character.width(), 1) - 1;
    if (character.is_second_half() || !inside(column, row) || !inside(last, row)) {
        return;
    }
    const Cell placed = character; // it may be a cell of this very picture
    // Neighbours are mended before the new cells overwrite the widths that reveal them. A wide
    // character put at 5 over wide ones at 4-5 and 6-7 turns cells 4 and 7 into `broken`.
    if (at(column, row).is_second_half()) {
        cell(column - 1, row) = broken;
    }
    if (at(last, row).width() == 2 && last < PICTURE_COLUMNS) {
        cell(last + 1, row) = broken;
    }
    cell(column, row) = placed;
    if (last > column) {
        cell(last, row) = Cell::second_half();
    }
}

bool Picture::join(int column, int row, std::string_view mark) {
    // Marks are kept in the first cell of a wide character, as its second holds no bytes.
    if (inside(column, row) && at(column, row).is_second_half()) {
        --column;
    }
    return inside(column, row) && cell(column, row).join(mark);
}

void Picture::scroll(int bottom) {
    // With `bottom` 3, rows 1 2 3 become 2 3 1, and the old row 1, now third, is blanked. With 1
    // the rotation does nothing and the row is just cleared.
    const auto last = static_cast<std::ptrdiff_t>(std::clamp(bottom, 1, PICTURE_ROWS));
    std::rotate(cells_.begin(), cells_.begin() + 1, cells_.begin() + last);
    cells_[static_cast<std::size_t>(last - 1)].fill(BLANK);
}

std::string Picture::row(int r) const {
    std::string text;
    // Second halves add empty text. A row outside 1 to PICTURE_ROWS makes at() throw; row 0 wraps
    // to a huge index.
    for (const Cell& c : cells_.at(static_cast<std::size_t>(r - 1))) {
        text += c.text();
    }
    return text;
}

// Along a row: written over with what its cells already show, or a relative move.
std::string ShownScreen::across(int from, int to, int row) const {
    if (to == from) {
        return {};
    }
    if (to < from) {
        // Four columns back are four backspaces, as long as ESC[4D; five take the sequence.
        const int n = from - to;
        std::string back = csi(n, 'D');
        return n <= static_cast<int>(back.size()) ? std::string(static_cast<std::size_t>(n), '\b')
                                                  : back;
    }
    std::string forward = csi(to - from, 'C');
    // A wide character written over must lie wholly between the two.
    if (to - from > static_cast<int>(forward.size()) || cells_.at(from, row).is_second_half() ||
        cells_.at(to, row).is_second_half()) {
        return forward;
    }
    std::string over;
    for (int c = from; c < to; ++c) {
        // What the terminal shows here is uncertain, so there is no text that would leave it
        // unchanged.
        if (cells_.at(c, row).is_unknown()) {
            return forward;
        }
        over += cells_.at(c, row).text();
    }
    return over.size() <= forward.size() ? over : forward;
}

// Bytes as the terminal receives them: output processing may send "\n" as CR LF.
std::size_t ShownScreen::wire_size(std::string_view bytes) const {
    return bytes.size() + (line_end_ == LineEnd::returns
                               ? static_cast<std::size_t>(std::ranges::count(bytes, '\n'))
                               : 0);
}

void ShownScreen::move_to(std::string& out, int column, int row) {
    if (cursor_known_ && !past_edge_ && column_ == column && row_ == row) {
        return;
    }
    // An absolute move works from any state, so it is the starting choice, and a candidate must be
    // strictly shorter to replace it. From column 10, row 5 to column 1, row 6, a "\n" sent as CR
    // LF costs 2 against 4 for ESC[6H.
    std::string best = absolute(column, row);
    const auto consider = [this, &best](std::string candidate) {
        if (wire_size(candidate) < wire_size(best)) {
            best = std::move(candidate);
        }
    };
    if (cursor_known_) {
        const std::string line_ends(static_cast<std::size_t>(std::max(row - row_, 0)), '\n');
        const bool down = !line_ends.empty();
        // Past the edge column_ can't be relied on, so only moves that first return to column 1
        // are considered, besides the absolute one. In each candidate the row changes before
        // across() runs, because across() may write out the target row's text.
        if (!past_edge_) {
            consider(vertical(row_, row) + across(column_, column, row));
            if (down && line_end_ == LineEnd::down) {
                consider(line_ends + across(column_, column, row));
            }
        }
        if (down && line_end_ == LineEnd::returns) {
            consider(line_ends + across(1, column, row));
        }
        consider("\r" + vertical(row_, row) + across(1, column, row));
        if (down && line_end_ == LineEnd::down) {
            consider("\r" + line_ends + across(1, column, row));
        }
    }
    out += best;
    column_ = column;
    row_ = row;
    cursor_known_ = true;
    past_edge_ = false;
}

void ShownScreen::put(std::string& out, int column, int row, const Cell& cell, int columns) {
    // The terminal would take a wide character on to the next row: a blank stands for it.
    const Cell sent = column + cell.width() - 1 > columns ? Cell(' ') : cell;
    move_to(out, column, row);
    out += sent.text();
    // What the terminal leaves of a wide character cut in half is sent again.
    cells_.put(column, row, sent, Cell::unknown());
    // In the last column column_ keeps its old value; move_to() doesn't use it while past_edge_ is
    // set.
    const int last = column + sent.width() - 1;
    if (last == columns) {
        past_edge_ = true;
    } else {
        column_ = last + 1;
    }
}

void ShownScreen::update(std::string& out, const Picture& wanted, Place cursor, int columns,
                         int rows) {
    columns = std::clamp(columns, 1, PICTURE_COLUMNS);
    rows = std::clamp(rows, 1, PICTURE_ROWS);
    // The clearing bytes home the cursor as well, so record and cursor start from a known state:
    // all blank, at column 1, row 1.
    if (!known_) {
        out += CLEAR_SCREEN;
        cells_.clear();
        known_ = true;
        cursor_known_ = true;
        past_edge_ = false;
        column_ = 1;
        row_ = 1;
    }
    // Going left to right, sending a wide character also fills its second cell, which then
    // compares equal. A half marked unknown equals no wanted cell and is sent when the loop gets
    // to it.
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            if (wanted.at(c, r) == cells_.at(c, r)) {
                continue;
            }
            // Blanks from here to the line's end: one erase, where that is shorter
            // than blanking each cell that shows something.
            if (blank_to(wanted, c, columns, r) &&
                drawn_to(cells_, c, r) - c + 1 > static_cast<int>(ERASE_TO_LINE_END.size())) {
                // The erase starts at the cursor and doesn't move it. It pays from four cells on:
                // with c at 10 and the last drawn cell at 12, three blanks are sent instead.
                move_to(out, c, r);
                out += ERASE_TO_LINE_END;
                // The terminal erases its whole line, beyond `columns` too, so the record is
                // blanked to its full width.
                for (int k = c; k <= PICTURE_COLUMNS; ++k) {
                    cells_.put(k, r, ' ');
                }
                break;
            }
            put(out, c, r, wanted.at(c, r), columns);
        }
    }
    const int row = std::clamp(cursor.row, 1, rows);
    if (cursor.column > columns) {
        // Only a character written into the last column leaves the cursor there.
        if (!past_edge_ || row_ != row) {
            // Writing the last character again changes nothing visible but leaves the cursor past
            // it; a wide one has to be sent from its first cell.
            const int last = cells_.at(columns, row).is_second_half() ? columns - 1 : columns;
            put(out, last, row, Cell(cells_.at(last, row)), columns);
        }
        return;
    }
    move_to(out, std::max(cursor.column, 1), row);
}

} // namespace qh3
