/*
 * Feeds bytes to an in-memory libvterm terminal and reads cells, rows and the cursor back from it.
 * The two free functions take any libvterm screen, and the class's row readers go through them
 * cell by cell. Callers count columns and rows from 1, libvterm from 0, so each query converts.
 */
#include "tests/support/virtual_terminal.h"

#include <vterm.h>

#include <array>
#include <cstdint>

namespace qh3::test {
namespace {

// The lead byte carries the length mark and the top bits, each later byte six more: 0xE9 has tail
// 1 and gives 0xC3 0xA9.
void append_utf8(std::string& text, std::uint32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
        return;
    }
    const int tail = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    constexpr std::array<unsigned, 4> LEAD{0x00, 0xC0, 0xE0, 0xF0};
    text += static_cast<char>(LEAD.at(static_cast<std::size_t>(tail)) | (code >> (6 * tail)));
    for (int k = tail - 1; k >= 0; --k) {
        text += static_cast<char>(0x80 | ((code >> (6 * k)) & 0x3F));
    }
}

} // namespace

VirtualTerminal::VirtualTerminal(int columns, int rows) : columns_(columns) {
    // libvterm takes rows before columns, the reverse of this constructor.
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
}

VirtualTerminal::~VirtualTerminal() {
    // Frees the screen too, which belongs to the terminal.
    vterm_free(vt_);
}

void VirtualTerminal::feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
}

char screen_cell(VTermScreen* screen, int column, int row) {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &c);
    // Only the first code point counts; combining marks after it are dropped.
    const std::uint32_t ch = c.chars[0];
    if (ch == 0) {
        return ' ';
    }
    return ch < 0x80 ? static_cast<char>(ch) : '?';
}

std::string screen_cell_text(VTermScreen* screen, int column, int row) {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &c);
    if (c.chars[0] == static_cast<std::uint32_t>(-1)) {
        // libvterm keeps the mark of a second half that a narrow character has cut
        // from its first: a terminal shows it blank.
        VTermScreenCell before{};
        // In column 1 this asks for column -1; the test below then ignores the answer.
        vterm_screen_get_cell(screen, VTermPos{row - 1, column - 2}, &before);
        return column > 1 && before.width == 2 ? std::string() : std::string(" ");
    }
    if (c.chars[0] == 0) {
        return " ";
    }
    std::string text;
    // A zero ends the list unless the cell is full.
    for (const std::uint32_t code : c.chars) {
        if (code == 0) {
            break;
        }
        append_utf8(text, code);
    }
    return text;
}

char VirtualTerminal::cell(int column, int row) const {
    return screen_cell(screen_, column, row);
}

std::string VirtualTerminal::row_text(int row) const {
    std::string out;
    for (int c = 1; c <= columns_; ++c) {
        out += cell(c, row);
    }
    return out;
}

std::string VirtualTerminal::row_letters(int row) const {
    std::string out;
    for (int c = 1; c <= columns_; ++c) {
        // Byte offsets in the result need not match columns: a wide character fills two cells but
        // adds its bytes once.
        out += screen_cell_text(screen_, c, row);
    }
    return out;
}

Position VirtualTerminal::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.col + 1, pos.row + 1};
}

} // namespace qh3::test
