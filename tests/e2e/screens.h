// The sample contest the end-to-end tests run against, the screens the judge
// should see, and the steps that lead from one screen to the next.
#pragma once

#include "tests/e2e/terminal_session.h"
#include "tests/support/contest_bytes.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>

namespace qh3::e2e {

// ---- The contest ---------------------------------------------------------------

// Judges of every division and category, rejected letters, no songs.
test::ContestSpec sample_contest();
inline constexpr std::string_view DATA_FILE = "QH3VOTER.DAT";
inline constexpr std::string_view UNKNOWN_ID = "99999"; // in no judge record
inline constexpr std::string_view PLAIN_ID = "13456";   // an entrant rookie with 2 songs

// A scratch folder holding the sample contest (or the given data file, or none).
class ContestFolder {
  public:
    ContestFolder();
    explicit ContestFolder(const std::vector<std::uint8_t>& data_file);
    static ContestFolder empty();
    const std::filesystem::path& path() const { return dir_.path(); }
    std::unique_ptr<TerminalSession> start(const std::string& typed_ahead = {}) const;

  private:
    struct Empty {};
    explicit ContestFolder(Empty) {}
    test::ScratchDir dir_;
};

// ---- Screens -----------------------------------------------------------------------

inline constexpr std::string_view WELCOME = "Welcome to the Quaverholmsby 3 Voter Program";
inline constexpr std::string_view ENTER_ID = "Enter your 5-digit Judge ID Number now.";
inline constexpr std::string_view VERIFYING = "Verifying ID Number...";
inline constexpr std::string_view WINNER = "We have a winner!";
inline constexpr std::string_view INVALID_ID = "Invalid ID.";
inline constexpr std::string_view HIT_TO_EXIT = "Hit any key to exit.";
inline constexpr std::string_view SLAP = "Slap a key!";
inline constexpr std::string_view CONTINUE = "Hit any key to continue...";
inline constexpr std::string_view SELECTION = " YOUR SELECTION : ";
inline constexpr Position ENTRY_START{4, 14};
inline constexpr Position MENU_CURSOR{19, 8};

using KeyFrame = std::array<std::string_view, 6>;
extern const std::array<std::string_view, 9> LOCK_PICTURE;
extern const KeyFrame KEY_UPRIGHT;
extern const KeyFrame KEY_HALF_TURNED;
extern const KeyFrame KEY_TURNED;

// A screen as it should look: 80x25 blanks with texts put at places.
class ExpectedScreen {
  public:
    ExpectedScreen();
    // Text from (column, row); it wraps at the right edge like a terminal, and
    // "\n" goes on at column 1 of the next row. The cursor ends after it.
    ExpectedScreen& put(int column, int row, std::string_view text);
    ExpectedScreen& put_frame(const KeyFrame& frame); // columns 20-27, rows 11-16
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

ExpectedScreen lock_screen(int xs = 0); // the lock picture, with xs echoed digits
ExpectedScreen after_slide();           // the bow in front of the lock, "Verifying"
ExpectedScreen summary_screen(std::string_view id, std::string_view sentence);
ExpectedScreen menu_screen();

// Names a parameterised case by its "name" field.
struct CaseName {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

// Prints a case by its name in test listings.
template <class Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// ---- Steps -----------------------------------------------------------------------------

// Each waits for the screen it leads to and fails with the screen it got.
::testing::AssertionResult reach_lock_screen(TerminalSession& s);
// Types the ID; ends at "Slap a key!" (or "Hit any key to exit." when rejected).
::testing::AssertionResult sign_in(TerminalSession& s, std::string_view id);
::testing::AssertionResult reach_summary(TerminalSession& s, std::string_view id);
::testing::AssertionResult reach_menu(TerminalSession& s, std::string_view id);
::testing::AssertionResult exits_with(TerminalSession& s, int code);
// The terminal's settings are those it had before the program started.
::testing::AssertionResult settings_restored(const TerminalSession& s);

} // namespace qh3::e2e
