// Screens as they should look, compared with what a terminal session shows, and
// the checks every screen test makes at the end of a run.
#pragma once

#include "tests/support/cases.h"
#include "tests/support/terminal_session.h"

#include <array>
#include <gtest/gtest.h>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace qh3::test {

// 80x25 blanks with texts put at places.
class ExpectedScreen {
  public:
    ExpectedScreen();
    // Text from (column, row); it wraps at the right edge like a terminal, and
    // "\n" goes on at column 1 of the next row. The cursor ends after it.
    ExpectedScreen& put(int column, int row, std::string_view text);
    // Each text from the same column, one row below the one before.
    ExpectedScreen& put_rows(Position first, std::span<const std::string_view> texts);
    ExpectedScreen& cursor_at(Position p) {
        cursor_ = p;
        return *this;
    }
    Position cursor() const { return cursor_; }
    const std::string& row(int r) const { return rows_.at(static_cast<std::size_t>(r - 1)); }

  private:
    std::array<std::string, 25> rows_;
    Position cursor_{1, 1};
};

// Every row that differs, with both versions; empty when the screen matches.
std::string screen_difference(const ExpectedScreen& expected, const TerminalSession& actual);
// The screen matches, cursor included.
bool shows(const TerminalSession& session, const ExpectedScreen& expected);

// The program ends with this exit status; otherwise says what happened, with the screen.
::testing::AssertionResult exits_with(TerminalSession& s, int code);
// The terminal's settings are those it had before the program started.
::testing::AssertionResult settings_restored(const TerminalSession& s);
// The program has left the alternate screen, and the user's own screen (blank in a
// session) holds the closing line, wrapped as given, with the cursor below it.
// `earlier` is what the screen showed before the program started, rows ended by "\n".
::testing::AssertionResult closed_with(const TerminalSession& s, std::string_view line,
                                       std::string_view earlier = {});

// Where the terminal has no alternate screen: the screen blank but for the closing
// line, wrapped as given, from column 1 of whichever row it stands on, with the
// cursor below it.
::testing::AssertionResult closed_alone(const TerminalSession& s, std::string_view line);

} // namespace qh3::test
