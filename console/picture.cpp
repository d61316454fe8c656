/*
 * Brings a terminal from what it shows to a wanted picture, sending few bytes. Picture is a grid
 * of characters addressed from 1; ShownScreen keeps one as its record of the terminal, with the
 * cursor's place beside it. update() compares the two cell by cell and reaches each difference
 * through move_to(), which appends the cheapest move it finds to the caller's string. Record and
 * cursor change as bytes are appended, so the string must reach the terminal whole and in order.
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
    // A column left out means 1: row 5, column 1 is ESC [ 5 H.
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

} // namespace

void Picture::clear() {
    for (Row& line : cells_) {
        line.fill(' ');
    }
}

char Picture::at(int column, int row) const {
    return inside(column, row)
               ? cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)]
               : ' ';
}

void Picture::put(int column, int row, char c) {
    if (inside(column, row)) {
        cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = c;
    }
}

void Picture::scroll(int bottom) {
    // With bottom 3, rows 2 and 3 move up, and the old row 1 comes round to row 3 to be blanked;
    // lower rows stay. The clamp keeps the rotation inside the grid.
    const auto last = static_cast<std::ptrdiff_t>(std::clamp(bottom, 1, PICTURE_ROWS));
    std::rotate(cells_.begin(), cells_.begin() + 1, cells_.begin() + last);
    cells_[static_cast<std::size_t>(last - 1)].fill(' ');
}

std::string_view Picture::row(int r) const {
    const Row& line = cells_.at(static_cast<std::size_t>(r - 1));
    return {line.data(), line.size()};
}

// Along a row: written over with what its cells already show, or a relative move.
std::string ShownScreen::across(int from, int to, int row) const {
    if (to == from) {
        return {};
    }
    if (to < from) {
        const int n = from - to;
        std::string back = csi(n, 'D');
        // Four columns back are four backspaces, no longer than ESC [ 4 D; five take the sequence.
        return n <= static_cast<int>(back.size()) ? std::string(static_cast<std::size_t>(n), '\b')
                                                  : back;
    }
    std::string forward = csi(to - from, 'C');
    // Rewriting moves the cursor without changing the screen only because cells_ matches what is
    // shown there.
    if (to - from <= static_cast<int>(forward.size())) {
        forward.clear();
        for (int c = from; c < to; ++c) {
            forward += cells_.at(c, row);
        }
    }
    return forward;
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
    // The absolute move needs no known cursor, so it is the starting choice; a candidate must be
    // strictly shorter to replace it.
    std::string best = absolute(column, row);
    const auto consider = [this, &best](std::string candidate) {
        if (wire_size(candidate) < wire_size(best)) {
            best = std::move(candidate);
        }
    };
    if (cursor_known_) {
        const std::string line_ends(static_cast<std::size_t>(std::max(row - row_, 0)), '\n');
        const bool down = !line_ends.empty();
        // Past the edge, terminals differ on where a relative column move starts, so only
        // candidates that first return to column 1 are tried.
        if (!past_edge_) {
            consider(vertical(row_, row) + across(column_, column, row));
            if (down && line_end_ == LineEnd::down) {
                consider(line_ends + across(column_, column, row));
            }
        }
        // From column 10 of row 5 to column 1 of row 6, the line end counts as two bytes and beats
        // the four of ESC [ 6 H.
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

void ShownScreen::put(std::string& out, int column, int row, char c, int columns) {
    move_to(out, column, row);
    out += c;
    cells_.put(column, row, c);
    // The terminal holds the cursor at the last column until the next character wraps it, so
    // column_ stays and the flag records the pending wrap.
    if (column == columns) {
        past_edge_ = true;
    } else {
        column_ = column + 1;
    }
}

void ShownScreen::update(std::string& out, const Picture& wanted, Place cursor, int columns,
                         int rows) {
    columns = std::clamp(columns, 1, PICTURE_COLUMNS);
    rows = std::clamp(rows, 1, PICTURE_ROWS);
    if (!known_) {
        out += CLEAR_SCREEN;
        cells_.clear();
        known_ = true;
        cursor_known_ = true;
        past_edge_ = false;
        column_ = 1;
        row_ = 1;
    }
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            if (wanted.at(c, r) == cells_.at(c, r)) {
                continue;
            }
            // Blanks from here to the line's end: one erase, where that is shorter
            // than blanking each cell that shows something.
            const auto from = static_cast<std::size_t>(c - 1);
            const auto to_edge = static_cast<std::size_t>(columns) - from;
            const std::string_view want = wanted.row(r).substr(from, to_edge);
            // Counts cells up to the last one showing something, gaps included; for a blank rest,
            // npos + 1 wraps to 0.
            const std::size_t drawn = cells_.row(r).substr(from).find_last_not_of(' ') + 1;
            if (want.find_first_not_of(' ') == std::string_view::npos &&
                drawn > ERASE_TO_LINE_END.size()) {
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
            put(out, columns, row, cells_.at(columns, row), columns);
        }
        return;
    }
    move_to(out, std::max(cursor.column, 1), row);
}

} // namespace qh3
