// The rating table both forms carry, laid out once: its fixed lines and the
// columns of its cells, for the writer of the forms and for any program that reads
// a filled-in table back. Columns count from 1; a bar '|' stands right after each
// cell but the last.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace qh3 {

inline constexpr std::string_view RATING_HEADER =
    "   Song     | Length | SAM | TEC | FRM | ORI | PER | Song Player\n";
inline constexpr std::string_view RATING_RULE =
    "---------------------------------------------------------------------------\n";
inline constexpr std::string_view BLANK_BAR_ROW =
    "            |        |     |     |     |     |     |\n";
// Stands between groups of three rows; one column wider than the rule, ending in a space.
inline constexpr std::string_view GROUP_DASH_LINE =
    "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - \n";

struct TableCell {
    std::string_view name;
    std::size_t first;
    std::size_t last; // OPEN_CELL: the cell runs to the line end
};
inline constexpr std::size_t OPEN_CELL = 0;

constexpr std::size_t width(const TableCell& cell) {
    return cell.last - cell.first + 1;
}

// The header and the blank bar rows: a cell for each score category.
inline constexpr std::array<TableCell, 8> BAR_ROW_CELLS{{
    {"Song", 1, 12},
    {"Length", 14, 21},
    {"SAM", 23, 27},
    {"TEC", 29, 33},
    {"FRM", 35, 39},
    {"ORI", 41, 45},
    {"PER", 47, 51},
    {"Song Player", 53, OPEN_CELL},
}};

// A song line, for a name of 7 characters and a length below 1,000,000 (a shorter
// name or a longer length moves every later cell). SAM and TEC share one cell, and
// so do ORI and PER.
inline constexpr std::array<TableCell, 6> SONG_LINE_CELLS{{
    {"Song", 1, 12},
    {"Length", 14, 21},
    {"SAM TEC", 23, 33},
    {"FRM", 35, 39},
    {"ORI PER", 41, 51},
    {"Song Player", 53, OPEN_CELL},
}};
inline constexpr std::size_t SONG_CELL = 0;
inline constexpr std::size_t LENGTH_CELL = 1;
inline constexpr std::size_t FIRST_SCORE_CELL = 2;
inline constexpr std::size_t PLAYER_CELL = 5;
// The length cell: a blank, the digits right-aligned, a blank. A longer number is
// written whole and pushes every later cell right.
inline constexpr std::size_t LENGTH_CELL_DIGITS = width(SONG_LINE_CELLS[LENGTH_CELL]) - 2;

// The five score categories, in the order of the header's columns, and what each
// abbreviation stands for.
inline constexpr std::array<std::string_view, 5> SCORE_CATEGORIES{"SAM", "TEC", "FRM", "ORI",
                                                                  "PER"};
inline constexpr std::array<std::string_view, SCORE_CATEGORIES.size()> SCORE_CATEGORY_WORDS{
    "Samples", "Technical", "Form", "Originality", "Personal"};

namespace layout_check {

template <std::size_t N> constexpr bool follow_each_other(const std::array<TableCell, N>& cells) {
    if (cells[0].first != 1 || cells[N - 1].last != OPEN_CELL) {
        return false;
    }
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (cells[i].last < cells[i].first || cells[i + 1].first != cells[i].last + 2) {
            return false;
        }
    }
    return true;
}

// A bar right after each cell but the last, and no other bar.
template <std::size_t N>
constexpr bool bars_between(std::string_view line, const std::array<TableCell, N>& cells) {
    const auto bars = static_cast<std::size_t>(std::ranges::count(line, '|'));
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (cells[i].last >= line.size() || line[cells[i].last] != '|') {
            return false;
        }
    }
    return bars == N - 1 && line.back() == '\n';
}

template <std::size_t N>
constexpr bool names_within(std::string_view line, const std::array<TableCell, N>& cells) {
    return std::ranges::all_of(cells, [line](const TableCell& cell) {
        const std::size_t at = line.find(cell.name);
        const std::size_t end = cell.last == OPEN_CELL ? line.size() - 1 : cell.last;
        return at != std::string_view::npos && at + 1 >= cell.first && at + cell.name.size() <= end;
    });
}

// Blanks and bars only, ending right after the last bar.
constexpr bool blank_but_bars(std::string_view line) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i] != ' ' && line[i] != '|') {
            return false;
        }
    }
    return line.size() >= 2 && line[line.size() - 2] == '|';
}

// Every boundary of a song-line cell is a boundary of the bar rows too.
constexpr bool song_cells_join_bar_cells() {
    for (const TableCell& cell : SONG_LINE_CELLS) {
        bool starts = false;
        bool ends = cell.last == OPEN_CELL;
        for (const TableCell& bar_cell : BAR_ROW_CELLS) {
            starts = starts || bar_cell.first == cell.first;
            ends = ends || bar_cell.last == cell.last;
        }
        if (!starts || !ends) {
            return false;
        }
    }
    return true;
}

} // namespace layout_check

static_assert(layout_check::follow_each_other(BAR_ROW_CELLS));
static_assert(layout_check::follow_each_other(SONG_LINE_CELLS));
static_assert(layout_check::song_cells_join_bar_cells());
static_assert(layout_check::bars_between(RATING_HEADER, BAR_ROW_CELLS));
static_assert(layout_check::names_within(RATING_HEADER, BAR_ROW_CELLS));
static_assert(layout_check::bars_between(BLANK_BAR_ROW, BAR_ROW_CELLS));
static_assert(layout_check::blank_but_bars(BLANK_BAR_ROW));
static_assert(RATING_RULE.size() == 76 && GROUP_DASH_LINE.size() == 77);

} // namespace qh3
