// A window too small for the screens: the program says what it needs, waits for
// the window to grow, keeps the keys typed meanwhile, and leaves on Escape.
#include "tests/support/voter_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

// The four lines of the wait, centred in a window of `columns` x `rows`, and nothing
// else on it.
::testing::AssertionResult shows_the_wait(TerminalSession& s, int columns, int rows) {
    const std::string lines[] = {
        "This window is " + std::to_string(columns) + "x" + std::to_string(rows) + ".",
        "qh3voter needs 80x18 or more.",
        "Make the window larger to go on,",
        "or press Esc to leave.",
    };
    const int top = (rows - 4) / 2 + 1;
    const auto expected_row = [&](int row) {
        std::string text(static_cast<std::size_t>(columns), ' ');
        if (row >= top && row < top + 4) {
            const std::string& line = lines[row - top];
            text.replace(static_cast<std::size_t>((columns - static_cast<int>(line.size())) / 2),
                         line.size(), line);
        }
        return text;
    };
    const bool shown = s.wait_for(
        [&] {
            for (int row = 1; row <= rows; ++row) {
                if (s.row_text(row) != expected_row(row)) {
                    return false;
                }
            }
            return true;
        },
        SHORT_WAIT);
    return shown ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << s.dump();
}

// What the program drew meanwhile is not shown: the wait stands for a while.
::testing::AssertionResult still_waits(TerminalSession& s, int columns, int rows) {
    s.wait_for([] { return false; }, 300ms);
    if (s.exited()) {
        return ::testing::AssertionFailure() << "the program ended\n" << s.dump();
    }
    return shows_the_wait(s, columns, rows);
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

// However much was typed before it, Escape leaves: it is never crowded out of the keys,
// not even past the 4096 bytes that are kept.
TEST(SmallWindow, EscapeLeavesAfterMoreKeysThanTheQueueHolds) {
    const ContestFolder folder;
    const auto s = folder.start_in(60, 15);
    ASSERT_TRUE(shows_the_wait(*s, 60, 15));
    s->send(std::string(6000, 'q'));
    ASSERT_TRUE(still_waits(*s, 60, 15));
    s->send("\x1b");
    ASSERT_TRUE(exits_with(*s, 1));
    EXPECT_EQ(s->text(1, 1, 55), "qh3voter: left while the window was smaller than 80x18.")
        << s->dump();
    EXPECT_TRUE(settings_restored(*s));
}

// None of them is lost either: the ID typed after a thousand other keys signs in.
TEST(SmallWindow, KeysBeyondWhatTheQueueHoldsAreKept) {
    const ContestFolder folder;
    const auto s = folder.start_in(60, 15);
    ASSERT_TRUE(shows_the_wait(*s, 60, 15));
    s->send(std::string(1000, 'q') + std::string(PLAIN_ID));
    ASSERT_TRUE(still_waits(*s, 60, 15));
    s->resize(80, 25);
    ASSERT_TRUE(s->wait_for_text(50, 13, VERIFYING, LONG_WAIT)) << s->dump();
    ASSERT_TRUE(s->wait_for_text(50, 16, SLAP, LONG_WAIT)) << s->dump();
}

struct SizeCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    int columns;
    int rows;
};

const auto SIZES = ::testing::Values(SizeCase{"Short", 80, 17}, SizeCase{"Narrow", 79, 25},
                                     SizeCase{"WideAndShort", 132, 15},
                                     SizeCase{"WiderAndShort", 200, 17}, SizeCase{"Small", 40, 10});

class TooSmallAtStart : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TooSmallAtStart, ShowsTheWaitInTheMiddleOfTheWindow) {
    const SizeCase& c = GetParam();
    const ContestFolder folder;
    const auto s = folder.start_in(c.columns, c.rows);
    EXPECT_TRUE(shows_the_wait(*s, c.columns, c.rows));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TooSmallAtStart, SIZES, CaseName{});

class ShrunkLater : public ::testing::TestWithParam<SizeCase> {};

// The menu waits while the window is too small, is drawn again once it is large
// enough, and a key typed during the wait then chooses.
TEST_P(ShrunkLater, TheMenuWaitsAndIsDrawnAgain) {
    const SizeCase& c = GetParam();
    const ContestFolder folder;
    const auto s = folder.start();
    ASSERT_TRUE(reach_menu(*s, PLAIN_ID));
    s->resize(c.columns, c.rows);
    ASSERT_TRUE(shows_the_wait(*s, c.columns, c.rows));
    s->resize(80, 25);
    const ExpectedScreen menu = menu_screen();
    ASSERT_TRUE(s->wait_for([&] { return shows(*s, menu); }, SHORT_WAIT))
        << screen_difference(menu, *s) << s->dump();

    s->resize(c.columns, c.rows);
    ASSERT_TRUE(shows_the_wait(*s, c.columns, c.rows));
    s->send("2");
    ASSERT_TRUE(still_waits(*s, c.columns, c.rows));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "SUPMENT.FRM"));
    s->resize(80, 25);
    EXPECT_TRUE(s->wait_for_text(1, 12, SUPPLEMENTAL_WRITTEN)) << s->dump();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShrunkLater, SIZES, CaseName{});

// "Slap a key!" off the screen takes no key: the key waits with the window, and
// answers once the prompt is seen again.
TEST(SmallWindow, AKeyPressedWhileThePromptIsOffTheScreenWaits) {
    const ContestFolder folder;
    const auto s = folder.start();
    ASSERT_TRUE(sign_in(*s, PLAIN_ID));
    s->resize(80, 15);
    ASSERT_TRUE(shows_the_wait(*s, 80, 15));
    s->send(" ");
    ASSERT_TRUE(still_waits(*s, 80, 15));
    s->resize(80, 25);
    EXPECT_TRUE(s->wait_for_text(1, 1, "Judge ID #" + std::string(PLAIN_ID) + ".")) << s->dump();
}

// In the sign-in animation the wait holds the animation; Escape leaves there too.
TEST(SmallWindow, EscapeInAWaitDuringTheAnimationLeaves) {
    const ContestFolder folder;
    const auto s = folder.start();
    ASSERT_TRUE(reach_lock_screen(*s));
    s->send(PLAIN_ID);
    ASSERT_TRUE(s->wait_for_text(50, 13, VERIFYING)) << s->dump();
    s->resize(100, 12);
    ASSERT_TRUE(shows_the_wait(*s, 100, 12));
    s->send("\x1b");
    ASSERT_TRUE(exits_with(*s, 1));
    EXPECT_EQ(s->text(1, 1, 55), "qh3voter: left while the window was smaller than 80x18.")
        << s->dump();
    EXPECT_TRUE(settings_restored(*s));
}

class LargeEnough : public ::testing::TestWithParam<SizeCase> {};

// The stated minimum and the common default window: the lock screen at once.
TEST_P(LargeEnough, ShowsTheLockScreenAtOnce) {
    const SizeCase& c = GetParam();
    const ContestFolder folder;
    const auto s = folder.start_in(c.columns, c.rows);
    ASSERT_TRUE(s->wait_for_text(1, 1, WELCOME)) << s->dump();
    EXPECT_EQ(s->text(1, 3, static_cast<int>(ENTER_ID.size())), ENTER_ID);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeEnough,
                         ::testing::Values(SizeCase{"TheMinimum", 80, 18},
                                           SizeCase{"EightyByTwentyFour", 80, 24}),
                         CaseName{});

} // namespace
} // namespace qh3::test
