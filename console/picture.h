// What a terminal shows, cell by cell, and the fewest bytes that bring it from
// what it shows to what the program has drawn. Knows nothing of the terminal
// itself: the bytes go wherever the caller sends them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qh3 {

inline constexpr int PICTURE_COLUMNS = 80;
inline constexpr int PICTURE_ROWS = 50;

// What one cell shows: a character's bytes (its UTF-8, then the marks that join it)
// and the columns it takes. A wide character's second cell holds no bytes and is
// never written on its own: writing the first fills it.
class Cell {
  public:
    // A character and so many marks on it at most, as many terminals keep (xterm's
    // default); a mark past them is left out.
    static constexpr std::size_t MOST_MARKS = 2;
    static constexpr std::size_t CAPACITY = 4 * (1 + MOST_MARKS);

    constexpr Cell() = default;
    constexpr explicit Cell(char c) { bytes_[0] = c; }
    // `character` of 1 to CAPACITY bytes, `width` 1 or 2; a blank otherwise.
    Cell(std::string_view character, int width);
    static constexpr Cell second_half() {
        Cell half;
        half.size_ = 0;
        half.width_ = 0;
        return half;
    }

    // What a terminal shows after a wide character was cut in half: some leave the
    // other half blank, some keep it. It equals no cell that is drawn.
    static constexpr Cell unknown() {
        Cell cell;
        cell.size_ = 0;
        return cell;
    }

    std::string_view text() const { return {bytes_.data(), size_}; }
    int width() const { return width_; }
    bool is_second_half() const { return width_ == 0; }
    bool is_unknown() const { return width_ == 1 && size_ == 0; }
    bool is_blank() const { return width_ == 1 && size_ == 1 && bytes_[0] == ' '; }
    // False where the mark does not fit: the cell is as it was.
    bool join(std::string_view mark);
    bool operator==(const Cell& other) const {
        return width_ == other.width_ && text() == other.text();
    }

  private:
    std::array<char, CAPACITY> bytes_{' '};
    std::uint8_t size_ = 1;
    std::uint8_t width_ = 1;
    std::uint8_t marks_ = 0;
};

// A character in every cell; ' ' where nothing is. Columns and rows count from 1;
// a cell outside the picture reads as blank and takes no character.
class Picture {
  public:
    Picture() { clear(); }
    void clear();
    const Cell& at(int column, int row) const;
    void put(int column, int row, char c) { put(column, row, Cell(c)); }
    // A wide character takes this cell and the next, and goes nowhere where the next
    // is outside. What the character leaves of a wide one it covers half of becomes
    // `broken`.
    void put(int column, int row, const Cell& character, const Cell& broken = Cell(' '));
    // A mark joins the character in the cell (the first of a wide one); false where
    // there is none or it does not fit.
    bool join(int column, int row, std::string_view mark);
    // Rows 1 to `bottom` move up one and the bottom one comes blank, as at a line
    // end on a terminal's last row.
    void scroll(int bottom);
    // The row's characters, each once.
    std::string row(int r) const;

  private:
    using Row = std::array<Cell, PICTURE_COLUMNS>;
    static bool inside(int column, int row) {
        return column >= 1 && column <= PICTURE_COLUMNS && row >= 1 && row <= PICTURE_ROWS;
    }
    Cell& cell(int column, int row) {
        return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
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
    void put(std::string& out, int column, int row, const Cell& cell, int columns);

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
