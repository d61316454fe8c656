// What a terminal shows, cell by cell, and the fewest bytes that bring it from
// what it shows to what the program has drawn. Knows nothing of the terminal
// itself: the bytes go wherever the caller sends them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qh3 {

inline constexpr int PICTURE_COLUMNS = 80;
inline constexpr int PICTURE_ROWS = 50;

// A character in every cell; ' ' where nothing is. Columns and rows count from 1;
// a cell outside the picture reads as blank and takes no character.
class Picture {
  public:
    Picture() { clear(); }
    void clear();
    char at(int column, int row) const;
    void put(int column, int row, char c);
    // Rows 1 to `bottom` move up one and the bottom one comes blank, as at a line
    // end on a terminal's last row.
    void scroll(int bottom);
    std::string_view row(int r) const;

  private:
    using Row = std::array<char, PICTURE_COLUMNS>;
    static bool inside(int column, int row) {
        return column >= 1 && column <= PICTURE_COLUMNS && row >= 1 && row <= PICTURE_ROWS;
    }
    std::array<Row, PICTURE_ROWS> cells_{};
};

// Where the program's cursor stands. A column one past the last is where a
// character written into the last column leaves it.
struct Place {
    int column = 1;
    int row = 1;
};

// The terminal as the bytes sent so far have left it.
class ShownScreen {
  public:
    // Nothing is known of what it shows: the next update starts by clearing it.
    void forget() { known_ = false; }
    // What "\n" does on the terminal, as its output processing has it.
    enum class LineEnd {
        returns, // CR LF: the start of the next row
        down,    // the same column, one row down
    };
    void line_end(LineEnd what) { line_end_ = what; }

    // Appends to `out` the fewest bytes that make the terminal show `wanted` in its
    // first `columns` x `rows` cells, with the cursor at `cursor`: only cells that
    // change are sent, and each is reached the cheapest way the terminal offers.
    void update(std::string& out, const Picture& wanted, Place cursor, int columns, int rows);

  private:
    void move_to(std::string& out, int column, int row);
    std::string across(int from, int to, int row) const;
    std::size_t wire_size(std::string_view bytes) const;
    void put(std::string& out, int column, int row, char c, int columns);

    Picture cells_;
    bool known_ = false;
    int column_ = 1;
    int row_ = 1;
    bool cursor_known_ = false;
    // Just after a character in the last column: the row is certain, but whether
    // the cursor stands on that column or past it depends on the terminal.
    bool past_edge_ = false;
    LineEnd line_end_ = LineEnd::returns;
};

} // namespace qh3
