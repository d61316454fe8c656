// A terminal emulator in memory (libvterm), fed bytes directly: for testing what a
// sequence of bytes leaves on a screen, without a program or a pseudo-terminal.
#pragma once

#include "tests/support/terminal_session.h"

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace qh3::test {

// The character in a cell of a libvterm screen, ' ' for an empty one and '?' for
// one outside ASCII.
char screen_cell(VTermScreen* screen, int column, int row);
// The cell's characters as UTF-8 (a letter and the marks on it), " " for an empty
// cell and "" for the second half of a wide character.
std::string screen_cell_text(VTermScreen* screen, int column, int row);

class VirtualTerminal {
  public:
    VirtualTerminal(int columns, int rows);
    ~VirtualTerminal();
    VirtualTerminal(const VirtualTerminal&) = delete;
    VirtualTerminal& operator=(const VirtualTerminal&) = delete;

    void feed(std::string_view bytes);
    char cell(int column, int row) const; // ' ' for an empty cell
    std::string row_text(int row) const;
    // The row's characters as UTF-8, each once.
    std::string row_letters(int row) const;
    Position cursor() const;

  private:
    int columns_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
};

} // namespace qh3::test
