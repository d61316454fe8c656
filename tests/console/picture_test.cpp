// Frames worked out from a picture of the screen: what reaches a real terminal
// emulator is exactly the picture, and each move is the cheapest one.
#include "console/picture.h"

#include "tests/support/cases.h"
#include "tests/support/virtual_terminal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL
using LineEnd = ShownScreen::LineEnd;

// What the terminal receives: with output processing on, "\n" goes out as CR LF.
std::string as_sent(std::string bytes, LineEnd line_end) {
    if (line_end == LineEnd::down) {
        return bytes;
    }
    std::string out;
    for (const char c : bytes) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

::testing::AssertionResult shows(const VirtualTerminal& vt, const Picture& wanted, Place cursor) {
    for (int r = 1; r <= 25; ++r) {
        if (vt.row_text(r) != wanted.row(r)) {
            return ::testing::AssertionFailure() << "row " << r << "\n  wanted |" << wanted.row(r)
                                                 << "|\n   shown |" << vt.row_text(r) << "|";
        }
    }
    // Past the last column the terminal holds the cursor on it.
    const Position at{std::min(cursor.column, PICTURE_COLUMNS), cursor.row};
    if (vt.cursor() != at) {
        return ::testing::AssertionFailure()
               << "cursor at " << vt.cursor().column << "," << vt.cursor().row << ", wanted "
               << at.column << "," << at.row;
    }
    return ::testing::AssertionSuccess();
}

class Frames : public ::testing::TestWithParam<LineEnd> {};

// Random drawing over many frames, text runs that overlap what is there, blanks to
// the line's end, clears, the cursor anywhere and just past the last column.
TEST_P(Frames, LeaveTheTerminalShowingExactlyThePicture) {
    const LineEnd line_end = GetParam();
    std::mt19937 random(20261223);
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const std::string letters = "  ___//\\\\|=.-XY";
    VirtualTerminal vt(80, 25);
    Picture wanted;
    ShownScreen shown;
    shown.line_end(line_end);
    for (int frame = 0; frame < 600; ++frame) {
        const int edits = pick(0, 6);
        for (int e = 0; e < edits; ++e) {
            const int row = pick(1, 25);
            const int column = pick(1, 80);
            switch (pick(0, 9)) {
            case 0: // blanks from here to the line's end
                for (int c = column; c <= 80; ++c) {
                    wanted.put(c, row, ' ');
                }
                break;
            case 1:
                if (pick(0, 5) == 0) {
                    wanted.clear();
                    shown.forget();
                }
                break;
            default:
                for (int c = column, n = pick(1, 24); c <= 80 && n > 0; ++c, --n) {
                    wanted.put(c, row,
                               letters[static_cast<std::size_t>(
                                   pick(0, static_cast<int>(letters.size()) - 1))]);
                }
            }
        }
        const Place cursor{pick(0, 8) == 0 ? 81 : pick(1, 80), pick(1, 25)};
        std::string bytes;
        shown.update(bytes, wanted, cursor, 80, 25);
        vt.feed(as_sent(bytes, line_end));
        ASSERT_TRUE(shows(vt, wanted, cursor)) << "frame " << frame;
        std::string again;
        shown.update(again, wanted, cursor, 80, 25);
        ASSERT_EQ(again, "") << "frame " << frame << ": nothing changed, nothing to send";
    }
}

INSTANTIATE_TEST_SUITE_P(LineEnds, Frames, ::testing::Values(LineEnd::down, LineEnd::returns),
                         [](const ::testing::TestParamInfo<LineEnd>& p) {
                             return p.param == LineEnd::down ? std::string("LineFeedMovesDown")
                                                             : std::string("LineFeedReturns");
                         });

// One change from a known screen: "ABCDEFGHIJ" on row 2 from column 11, the cursor
// at column 21 of row 2 after it.
struct MoveCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    int column;
    int row;
    std::string text;
    Place cursor;
    LineEnd line_end;
    std::string sent;
};

class Moves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Moves, TakeTheCheapestWay) {
    const MoveCase& c = GetParam();
    Picture wanted;
    for (int k = 0; k < 10; ++k) {
        wanted.put(11 + k, 2, static_cast<char>('A' + k));
    }
    ShownScreen shown;
    shown.line_end(c.line_end);
    std::string first;
    shown.update(first, wanted, {21, 2}, 80, 25);
    ASSERT_EQ(first.substr(first.size() - 10), "ABCDEFGHIJ");
    for (std::size_t k = 0; k < c.text.size(); ++k) {
        wanted.put(c.column + static_cast<int>(k), c.row, c.text[k]);
    }
    std::string bytes;
    shown.update(bytes, wanted, c.cursor, 80, 25);
    EXPECT_EQ(bytes, c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Moves,
    ::testing::Values(
        MoveCase{"NothingChanged", 1, 1, "", {21, 2}, LineEnd::down, ""},
        MoveCase{"CursorOnlyBackTwo", 1, 1, "", {19, 2}, LineEnd::down, "\b\b"},
        MoveCase{"CursorOnlyBackFive", 1, 1, "", {16, 2}, LineEnd::down, "\x1b[5D"},
        MoveCase{
            "OverTwoCellsThatHoldTheirCharacters", 13, 2, "z", {14, 2}, LineEnd::down, "\x1b[8Dz"},
        MoveCase{"AGapOfThreeIsWrittenOver", 24, 2, "Q", {25, 2}, LineEnd::down, "   Q"},
        MoveCase{"AGapOfTenIsSkipped", 31, 2, "Q", {32, 2}, LineEnd::down, "\x1b[10CQ"},
        MoveCase{"OneRowDownIsALineFeed", 21, 3, "Q", {22, 3}, LineEnd::down, "\nQ"},
        MoveCase{
            "OneRowDownWhereALineFeedReturns", 21, 3, "Q", {22, 3}, LineEnd::returns, "\x1b[BQ"},
        MoveCase{"StartOfTheNextRow", 1, 3, "Q", {2, 3}, LineEnd::down, "\r\nQ"},
        MoveCase{
            "StartOfTheNextRowWhereALineFeedReturns", 1, 3, "Q", {2, 3}, LineEnd::returns, "\nQ"},
        MoveCase{"FarAway", 70, 20, "Q", {71, 20}, LineEnd::down, "\x1b[20;70HQ"},
        MoveCase{"Home", 1, 1, "Q", {2, 1}, LineEnd::down, "\x1b[HQ"},
        MoveCase{"BlanksToTheLineEndAreOneErase",
                 12,
                 2,
                 "         ",
                 {12, 2},
                 LineEnd::down,
                 "\x1b[9D\x1b[K"},
        MoveCase{"ThreeBlanksAreWritten", 18, 2, "   ", {21, 2}, LineEnd::down, "\b\b\b   "},
        MoveCase{"JustPastTheLastColumn", 80, 2, "Q", {81, 2}, LineEnd::down, "\x1b[59CQ"}),
    CaseName{});

} // namespace
} // namespace qh3::test
