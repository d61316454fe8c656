// A window too small for the screens: the program says what it needs, waits for
// the window to grow, keeps the keys typed meanwhile, and leaves on Escape.
#include "tests/support/voter_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qh3::test {
namespace {

// The four lines of the wait, centred in a window of `columns` x `rows`.
::testing::AssertionResult shows_the_wait(TerminalSession& s, int columns, int rows) {
    const std::string lines[] = {
        "This window is " + std::to_string(columns) + "x" + std::to_string(rows) + ".",
        "qh3voter needs 80x18 or more.",
        "Make the window larger to go on,",
        "or press Esc to leave.",
    };
    const int top = (rows - 4) / 2 + 1;
    const bool shown = s.wait_for(
        [&] {
            for (int i = 0; i < 4; ++i) {
                const int width = static_cast<int>(lines[i].size());
                if (s.text((columns - width) / 2 + 1, top + i, width) != lines[i]) {
                    return false;
                }
            }
            return true;
        },
        SHORT_WAIT);
    return shown ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << s.dump();
}

TEST(SmallWindow, WaitsUntilItGrowsAndKeepsTheKeysTypedMeanwhile) {
    const ContestFolder folder;
    const auto s = folder.start_in(60, 15);
    ASSERT_TRUE(shows_the_wait(*s, 60, 15));
    s->send("134");
    s->resize(70, 20); // still too narrow: the message follows the size
    ASSERT_TRUE(shows_the_wait(*s, 70, 20));
    s->poll_output();
    EXPECT_FALSE(s->exited());
    s->resize(80, 25);
    ASSERT_TRUE(s->wait_for_text(1, 1, WELCOME)) << s->dump();
    s->send("56");
    // The three digits typed while waiting, then these two: five in all.
    ASSERT_TRUE(s->wait_for_text(50, 13, VERIFYING, LONG_WAIT)) << s->dump();
    ASSERT_TRUE(s->wait_for_text(50, 16, SLAP, LONG_WAIT)) << s->dump();
    s->send(" ");
    EXPECT_TRUE(s->wait_for_text(1, 1, "Judge ID #" + std::string(PLAIN_ID) + ".")) << s->dump();
}

TEST(SmallWindow, EscapeLeavesWithStatusOneAndTheTerminalGivenBack) {
    const ContestFolder folder;
    const auto s = folder.start_in(80, 17);
    ASSERT_TRUE(shows_the_wait(*s, 80, 17));
    s->send("\x1b");
    ASSERT_TRUE(exits_with(*s, 1));
    EXPECT_TRUE(settings_restored(*s));
}

// Too narrow for the message's lines: each is broken between words to fit, and the
// rows stay centred.
TEST(SmallWindow, ANarrowWindowBreaksTheMessageBetweenWords) {
    const ContestFolder folder;
    const auto s = folder.start_in(20, 12);
    const std::string rows[] = {"This window is",  "20x12.",          "qh3voter needs 80x18",
                                "or more.",        "Make the window", "larger to go on,",
                                "or press Esc to", "leave."};
    const bool shown = s->wait_for(
        [&] {
            for (int i = 0; i < 8; ++i) {
                const int width = static_cast<int>(rows[i].size());
                const std::string row = s->row_text(3 + i);
                if (row.substr(static_cast<std::size_t>((20 - width) / 2), rows[i].size()) !=
                        rows[i] ||
                    std::count(row.begin(), row.end(), ' ') !=
                        20 - width + std::count(rows[i].begin(), rows[i].end(), ' ')) {
                    return false;
                }
            }
            return true;
        },
        SHORT_WAIT);
    EXPECT_TRUE(shown) << s->dump();
}

// The common default window is large enough: the lock screen at once.
TEST(SmallWindow, EightyByTwentyFourIsLargeEnough) {
    const ContestFolder folder;
    const auto s = folder.start_in(80, 24);
    ASSERT_TRUE(s->wait_for_text(1, 1, WELCOME)) << s->dump();
    EXPECT_EQ(s->text(1, 3, static_cast<int>(ENTER_ID.size())), ENTER_ID);
}

} // namespace
} // namespace qh3::test
