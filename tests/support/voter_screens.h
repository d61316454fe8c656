// The judge program's screens on the fixture contest, and the steps that lead from
// one screen to the next.
#pragma once

#include "tests/support/files.h"
#include "tests/support/fixture.h"
#include "tests/support/screens.h"
#include "tests/support/terminal_session.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::test {

inline constexpr std::string_view DATA_FILE = "QH3VOTER.DAT";

// A scratch folder holding the fixture contest (or the given data file, or none),
// where the judge program starts.
class ContestFolder {
  public:
    ContestFolder();
    explicit ContestFolder(const std::vector<std::uint8_t>& data_file);
    static ContestFolder empty();
    const std::filesystem::path& path() const { return dir_.path(); }
    std::unique_ptr<TerminalSession> start(const std::string& typed_ahead = {}) const;
    // In a window of this size.
    std::unique_ptr<TerminalSession> start_in(int columns, int rows) const;
    // With these options; the folder is this one, the program the judge program
    // unless the options name another.
    std::unique_ptr<TerminalSession> start_with(SessionOptions options) const;

  private:
    struct Empty {};
    explicit ContestFolder(Empty) {}
    ScratchDir dir_;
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

// What the form writers show on a cleared screen, rows ended by "\n": the voting
// form's name comes between the start and "\n\n".
inline constexpr std::string_view VOTING_START = "Now its time to create a voting form.\n"
                                                 "We will call the form ";
inline constexpr std::string_view VOTING_DONE =
    "OK, your voting form has been created.\n"
    "Everything you need to know should be in there.\n"
    "Hit a key to get out of here and start having FUN!  :)";
inline constexpr std::string_view SUPPLEMENTAL_START =
    "Now its time to create a supplemental voting form.\n\n"
    "We would have just asked you to add extra songs yourself,\n"
    "but then you wouldn't know which players to use.\n\n"
    "We are going to create a file called SUPMENT.FRM.\n"
    "It will contain a list of ALL songs entered in the contest\n"
    "formatted in the same style as those on your own voting\n"
    "form.  Take this form, cut out the extra songs you want to\n"
    "vote on, and paste them in your own voting form.\n\n";
inline constexpr std::string_view SUPPLEMENTAL_WRITTEN =
    "The supplemental file was sucessfully created.";
inline const std::string SUPPLEMENTAL_DONE =
    std::string(SUPPLEMENTAL_WRITTEN) + "\n\nHit any key to exit...";

using KeyFrame = std::array<std::string_view, 6>;
inline constexpr Position KEY_AT{20, 11}; // a frame's top left corner
extern const std::array<std::string_view, 9> LOCK_PICTURE;
extern const KeyFrame KEY_UPRIGHT;
extern const KeyFrame KEY_HALF_TURNED;
extern const KeyFrame KEY_TURNED;

ExpectedScreen lock_screen(int xs = 0); // the lock picture, with xs echoed digits
ExpectedScreen after_slide();           // the bow in front of the lock, "Verifying"
ExpectedScreen summary_screen(std::string_view id, std::string_view sentence);
ExpectedScreen menu_screen();

// ---- Steps -----------------------------------------------------------------------------

// Each waits for the screen it leads to and fails with the screen it got.
::testing::AssertionResult reach_lock_screen(TerminalSession& s);
// Types the ID; ends at "Slap a key!" (or "Hit any key to exit." when rejected).
::testing::AssertionResult sign_in(TerminalSession& s, std::string_view id);
::testing::AssertionResult reach_summary(TerminalSession& s, std::string_view id);
::testing::AssertionResult reach_menu(TerminalSession& s, std::string_view id);

} // namespace qh3::test
