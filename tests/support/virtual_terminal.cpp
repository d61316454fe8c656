/*
 * Feeds raw bytes to a libvterm in memory and reads cells and cursor back, turning the tests'
 * 1-based column and row into libvterm's 0-based row and column.
 */
#include "tests/support/virtual_terminal.h"

#include <vterm.h>

namespace qh3::test {

VirtualTerminal::VirtualTerminal(int columns, int rows) : columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // A hard reset brings the screen layer to a defined state before the first input.
    vterm_screen_reset(screen_, 1);
}

VirtualTerminal::~VirtualTerminal() {
    vterm_free(vt_);
}

void VirtualTerminal::feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
}

char screen_cell(VTermScreen* screen, int column, int row) {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &c);
    const std::uint32_t ch = c.chars[0];
    if (ch == 0) {
        return ' ';
    }
    // One char comes back whatever the cell holds, so index c - 1 of row_text is column c.
    return ch < 0x80 ? static_cast<char>(ch) : '?';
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

Position VirtualTerminal::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.col + 1, pos.row + 1};
}

} // namespace qh3::test
