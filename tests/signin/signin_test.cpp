// The lock screen: the picture, the ID entry, the slide, the turns and the verdict.
#include "tests/support/voter_screens.h"

#include <gtest/gtest.h>
#include <thread>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

using Clock = std::chrono::steady_clock;

constexpr auto SLIDE_TIME = 19 * 70ms;
constexpr auto TURNS_TIME = 6 * 200ms;
constexpr auto OPEN_TIME = 100ms;

// Enough for the program to take an Escape as a key of its own rather than the
// start of an Alt key, as when a person presses it.
constexpr auto ESCAPE_PAUSE = 300ms;

ExpectedScreen entry_screen(std::string_view marks, int cursor_column) {
    ExpectedScreen e = lock_screen();
    e.put(ENTRY_START.column, ENTRY_START.row, marks);
    e.cursor_at({cursor_column, ENTRY_START.row});
    return e;
}

::testing::AssertionResult shows_entry(TerminalSession& s, std::string_view marks,
                                       int cursor_column) {
    const ExpectedScreen e = entry_screen(marks, cursor_column);
    if (s.wait_for([&] { return shows(s, e); }, SHORT_WAIT)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "expected \"" << marks << "\" on columns 4-8 of row 14, cursor at column "
           << cursor_column << "\n"
           << screen_difference(e, s) << s.dump();
}

// Answers "Slap a key!" and shows which ID the program took.
::testing::AssertionResult took_id(TerminalSession& s, std::string_view id) {
    if (!s.wait_for_text(50, 16, SLAP, LONG_WAIT)) {
        return ::testing::AssertionFailure() << "no \"Slap a key!\"\n" << s.dump();
    }
    s.send(" ");
    const std::string first = "Judge ID #" + std::string(id) + ".";
    if (!s.wait_for_text(1, 1, first)) {
        return ::testing::AssertionFailure() << "expected \"" << first << "\"\n" << s.dump();
    }
    return ::testing::AssertionSuccess();
}

TEST(LockScreen, ShowsPictureAndTextsAndWaitsInRawModeAtTheEntryCell) {
    const ContestFolder folder;
    const auto s = folder.start();
    ASSERT_TRUE(reach_lock_screen(*s));
    EXPECT_EQ(s->cursor(), ENTRY_START);

    // The terminal is in the raw mode the keys need while the program runs.
    const termios now = s->settings_now();
    EXPECT_EQ(now.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(now.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_NE(now.c_oflag & OPOST, 0u) << R"("\n" must still reach the screen as CR LF)";
    EXPECT_FALSE(settings_difference(s->settings_before(), now).empty());
}

// ---- Entry: echo and backspace ---------------------------------------------------------

struct EntryStep {
    std::string keys;
    std::string_view marks; // columns 4-8 of row 14 afterwards
    int cursor_column;
};
struct EntryCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::vector<EntryStep> steps;
    std::string rest; // completes the ID 13456
};

class Entry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(Entry, EchoesXAndBackspaceBlanksTheLastOne) {
    const EntryCase& c = GetParam();
    const ContestFolder folder;
    const auto s = folder.start();
    ASSERT_TRUE(reach_lock_screen(*s));
    for (const EntryStep& step : c.steps) {
        s->send(step.keys);
        ASSERT_TRUE(shows_entry(*s, step.marks, step.cursor_column))
            << "after keys of " << ::testing::PrintToString(step.keys);
    }
    s->send(c.rest);
    EXPECT_TRUE(took_id(*s, PLAIN_ID));
}

const std::string DEL = "\x7f";
const std::string CTRL_H = "\x08";

INSTANTIATE_TEST_SUITE_P(
    Keys, Entry,
    ::testing::Values(
        EntryCase{"Del",
                  {{"1", "X    ", 5}, {"2", "XX   ", 6}, {DEL, "X    ", 5}, {"3", "XX   ", 6}},
                  "456"},
        EntryCase{"CtrlH",
                  {{"1", "X    ", 5}, {"2", "XX   ", 6}, {CTRL_H, "X    ", 5}, {"3", "XX   ", 6}},
                  "456"},
        EntryCase{"TwoBackspaces", {{"123", "XXX  ", 7}, {DEL + CTRL_H, "X    ", 5}}, "3456"},
        // Backspace with nothing entered, first or after emptying the entry, does nothing.
        EntryCase{"OnEmptyEntry",
                  {{DEL + "1", "X    ", 5}, {CTRL_H, "     ", 4}, {DEL + CTRL_H + "1", "X    ", 5}},
                  "3456"},
        EntryCase{"FourthOfFour",
                  {{"1234", "XXXX ", 8}, {DEL, "XXX  ", 7}, {DEL + DEL, "X    ", 5}},
                  "3456"}),
    CaseName{});

// ---- Entry: keys that must do nothing --------------------------------------------------

struct IgnoredCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string keys;
    bool lone_escape = false; // the keys end in a lone Escape
};

class IgnoredDuringEntry : public ::testing::TestWithParam<IgnoredCase> {};

TEST_P(IgnoredDuringEntry, EchoNothingAndAddNoDigit) {
    const IgnoredCase& c = GetParam();
    const ContestFolder folder;
    const auto s = folder.start();
    ASSERT_TRUE(reach_lock_screen(*s));
    const auto noise_then = [&](std::string_view digit) {
        s->send(c.keys);
        if (c.lone_escape) {
            std::this_thread::sleep_for(ESCAPE_PAUSE);
        }
        s->send(digit);
    };
    noise_then("1");
    ASSERT_TRUE(shows_entry(*s, "X    ", 5));
    noise_then("3");
    ASSERT_TRUE(shows_entry(*s, "XX   ", 6));
    noise_then("4");
    noise_then("5");
    noise_then("6");
    // A stray digit would have made another ID, or ended the entry early.
    EXPECT_TRUE(took_id(*s, PLAIN_ID));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, IgnoredDuringEntry,
    ::testing::Values(IgnoredCase{"LettersAndBlank", "aZq ."}, IgnoredCase{"Enter", "\r"},
                      IgnoredCase{"EnterLineFeed", "\n"}, IgnoredCase{"TabAndCtrlC", "\t\x03"},
                      IgnoredCase{"Escape", "\x1b", true},
                      IgnoredCase{"XtermCursorKeys", "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOD"},
                      IgnoredCase{"XtermF1ToF4", "\x1bOP\x1bOQ\x1bOR\x1bOS"},
                      IgnoredCase{"NumberedKeys", "\x1b[15~\x1b[24~\x1b[2~\x1b[3~\x1b[5~\x1b[1~"},
                      IgnoredCase{"ModifiedKeys", "\x1b[1;5C\x1b[15;2~\x1b[1;3P"},
                      IgnoredCase{"LinuxConsoleF1ToF5", "\x1b[[A\x1b[[B\x1b[[E"},
                      // Alt+digit comes as xterm's 8-bit Alt (UTF-8, then Latin-1).
                      IgnoredCase{"AltLettersAndDigits", "\x1bn\x1bm\xc2\xb1\xb9\xc3\xae\xed"},
                      // screen and tmux send a typed Escape glued to the next key.
                      IgnoredCase{"EscapeGluedToTheDigit", "\x1b"},
                      IgnoredCase{"UnknownSequencesWithDigits", "\x1b[99~\x1b[7;7;7~\x1b[123q"}),
    CaseName{});

// ---- The slide -----------------------------------------------------------------------------

TEST(Slide, LeavesBlanksTheBowAndTheLockUnchanged) {
    const ContestFolder folder;
    const auto s = folder.start();
    ASSERT_TRUE(reach_lock_screen(*s));
    s->send("1345");
    ASSERT_TRUE(shows_entry(*s, "XXXX ", 8));
    const auto fifth = Clock::now();
    s->send("6");
    // Byte by byte, so the screen is seen as it stands between two frames.
    const ExpectedScreen e = after_slide();
    ASSERT_TRUE(
        s->wait_for([&] { return screen_difference(e, *s).empty(); }, LONG_WAIT, Step::byte))
        << s->dump();
    EXPECT_GE(Clock::now() - fifth, SLIDE_TIME);
}

// ---- The verdict ---------------------------------------------------------------------------

struct VerdictCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string id;
    bool found;
};

class Verdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdict, TurnsTheKeyAtThePaceAndShowsTheVerdict) {
    const VerdictCase& c = GetParam();
    const ContestFolder folder;
    const auto s = folder.start();
    ASSERT_TRUE(reach_lock_screen(*s));
    s->send(c.id.substr(0, 4));
    ASSERT_TRUE(shows_entry(*s, "XXXX ", 8));
    const auto fifth = Clock::now();
    s->send(c.id.substr(4));

    ExpectedScreen e = after_slide();
    if (c.found) {
        e.put_rows(KEY_AT, KEY_TURNED).put(50, 14, WINNER).put(50, 16, SLAP);
    } else {
        e.put_rows(KEY_AT, KEY_HALF_TURNED).put(50, 14, INVALID_ID).put(50, 16, HIT_TO_EXIT);
    }
    const std::string_view verdict = c.found ? WINNER : INVALID_ID;
    ASSERT_TRUE(s->wait_for_text(50, 14, verdict, LONG_WAIT)) << s->dump();
    const auto took = Clock::now() - fifth;
    EXPECT_GE(took, SLIDE_TIME + TURNS_TIME + (c.found ? OPEN_TIME : 0ms));
    EXPECT_LT(took, LONG_WAIT);
    ASSERT_TRUE(s->wait_for([&] { return shows(*s, e); }, SHORT_WAIT))
        << screen_difference(e, *s) << s->dump();

    s->poll_output();
    EXPECT_FALSE(s->exited()) << "the program must wait for a key";
    if (c.found) {
        return;
    }
    s->send("\x1bOP"); // F1: its first code answers, the second is never read
    ASSERT_TRUE(exits_with(*s, 1));
    EXPECT_TRUE(closed_with(*s, "qh3voter: Invalid ID."));
    EXPECT_TRUE(settings_restored(*s));
}

INSTANTIATE_TEST_SUITE_P(Ids, Verdict,
                         ::testing::Values(VerdictCase{"Found", std::string(PLAIN_ID), true},
                                           VerdictCase{"NotFound", std::string(UNKNOWN_ID), false},
                                           // Shares four digits with a judge.
                                           VerdictCase{"NearMiss", "13457", false}),
                         CaseName{});

} // namespace
} // namespace qh3::test
