// Frames worked out from a picture of the screen: what reaches a real terminal
// emulator is exactly the picture, and each move is the cheapest one.
#include "console/picture.h"

#include "tests/support/cases.h"
#include "tests/support/virtual_terminal.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL
using LineEnd = ShownScreen::LineEnd;

// What the terminal receives: with output processing on, "\n" goes out as CR LF.
std::string as_sent(std::string bytes, LineEnd line_end) {
    // With LineEnd::down the bytes arrive untouched and a bare line feed keeps its column. The
    // other mode goes through the rewrite below, so the emulator sees what a terminal behind
    // output processing would.
    if (line_end == LineEnd::down) {
        return bytes;
    }
    std::string out;
    // A line feed that already follows a CR gets another, so "\r\n" arrives as "\r\r\n". The extra
    // CR is harmless, as the cursor is in the first column by then.
    for (const char c : bytes) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

::testing::AssertionResult shows(const VirtualTerminal& vt, const Picture& wanted, Place cursor) {
    // Rows count from 1 and are compared whole, so stray characters anywhere in a row fail too.
    // The first row that differs ends the check and is the one reported.
    for (int r = 1; r <= 25; ++r) {
        if (vt.row_letters(r) != wanted.row(r)) {
            return ::testing::AssertionFailure() << "row " << r << "\n  wanted |" << wanted.row(r)
                                                 << "|\n   shown |" << vt.row_letters(r) << "|";
        }
    }
    // Past the last column the terminal holds the cursor on it, or, after a wide
    // character there, on the character's first column (libvterm).
    const Position at{std::min(cursor.column, PICTURE_COLUMNS), cursor.row};
    // This applies only when the cursor is wanted past the edge and the last cell is the second
    // half of a wide character. With such a letter in columns 79 and 80 and the cursor wanted at
    // 81, the emulator may report 80 or 79 and both pass.
    const bool on_wide = cursor.column > PICTURE_COLUMNS &&
                         wanted.at(PICTURE_COLUMNS, cursor.row).is_second_half() &&
                         vt.cursor() == Position{PICTURE_COLUMNS - 1, cursor.row};
    if (vt.cursor() != at && !on_wide) {
        return ::testing::AssertionFailure()
               << "cursor at " << vt.cursor().column << "," << vt.cursor().row << ", wanted "
               << at.column << "," << at.row;
    }
    return ::testing::AssertionSuccess();
}

// The parameter is what a line feed does on the terminal. It has to reach both ShownScreen and
// as_sent, or the bytes would be worked out for one kind of terminal and played to another.
class Frames : public ::testing::TestWithParam<LineEnd> {};

// Each a cell's character and its columns: 0 for a mark that joins the one before.
struct Drawn {
    // A view, not a copy: the text must outlive the Drawn. Both tests below point it at string
    // literals.
    std::string_view bytes;
    int width;
};

// Random drawing over many frames, text runs that overlap what is there, blanks to
// the line's end, clears, the cursor anywhere and just past the last column.
void draw_random_frames(LineEnd line_end, std::span<const Drawn> letters) {
    // The fixed seed repeats the same frames on each run, so the frame number in a failure can be
    // reached again.
    std::mt19937 random(20261223);
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    VirtualTerminal vt(80, 25);
    // The picture, the record of what is shown and the emulator all live through the 600 frames.
    // Each update is thus a change from the frame before, and a wrong belief about a cell can
    // surface many frames later.
    Picture wanted;
    ShownScreen shown;
    shown.line_end(line_end);
    for (int frame = 0; frame < 600; ++frame) {
        // Zero edits is a case of its own: the picture stays and at most the cursor moves.
        const int edits = pick(0, 6);
        for (int e = 0; e < edits; ++e) {
            const int row = pick(1, 25);
            const int column = pick(1, 80);
            // Of the ten values, 0 blanks the rest of a row, 1 may clear the picture and the other
            // eight draw text.
            switch (pick(0, 9)) {
            case 0: // blanks from here to the line's end
                for (int c = column; c <= 80; ++c) {
                    wanted.put(c, row, ' ');
                }
                break;
            case 1:
                // One in six of these edits clears, which is about one edit in sixty; the rest do
                // nothing.
                if (pick(0, 5) == 0) {
                    wanted.clear();
                    // The emulator still holds the old letters when the record is dropped. The
                    // next update must bring it to the new picture without that record, and
                    // shows() checks that nothing old is left.
                    shown.forget();
                }
                break;
            default:
                // c counts columns and n counts letters. A mark uses up one of n but leaves c
                // where it is, so a run of marks still ends.
                for (int c = column, n = pick(1, 24); c <= 80 && n > 0; --n) {
                    const Drawn& d = letters[static_cast<std::size_t>(
                        pick(0, static_cast<int>(letters.size()) - 1))];
                    if (d.width == 0) {
                        // The mark goes to the cell left of the next free column, which after a
                        // wide letter is its second half: a letter put at 13 moves c to 15, and
                        // the mark names 14. At column 1 it names column 0, so the result is not
                        // asserted here as it is in put_all.
                        wanted.join(c - 1, row, d.bytes);
                        continue;
                    }
                    // The loop tests only where a letter starts, so a wide one may also be put at
                    // column 80 with no column left for its second half.
                    wanted.put(c, row, Cell(d.bytes, d.width));
                    c += d.width;
                }
            }
        }
        // One frame in nine wants the cursor at 81, the place it holds after a character is
        // written in column 80.
        const Place cursor{pick(0, 8) == 0 ? 81 : pick(1, 80), pick(1, 25)};
        std::string bytes;
        shown.update(bytes, wanted, cursor, 80, 25);
        vt.feed(as_sent(bytes, line_end));
        ASSERT_TRUE(shows(vt, wanted, cursor)) << "frame " << frame;
        std::string again;
        // The same picture and cursor again must give no bytes at all, so the record has to follow
        // the cursor as well as the cells.
        shown.update(again, wanted, cursor, 80, 25);
        ASSERT_EQ(again, "") << "frame " << frame << ": nothing changed, nothing to send";
    }
}

TEST_P(Frames, LeaveTheTerminalShowingExactlyThePicture) {
    // Repeated characters are drawn more often: three of the fifteen are underscores and two are
    // blanks. New text then often matches what is already shown, which gives the update cells to
    // skip or write over.
    constexpr std::string_view LETTERS = "  ___//\\\\|=.-XY";
    std::vector<Drawn> letters;
    for (std::size_t k = 0; k < LETTERS.size(); ++k) {
        letters.push_back({LETTERS.substr(k, 1), 1});
    }
    draw_random_frames(GetParam(), letters);
}

// Wide letters over narrow ones and over halves of each other, letters with marks.
TEST_P(Frames, LeaveTheTerminalShowingExactlyThePictureOfWideLetters) {
    // U+00E5 takes two bytes but one column, and the last two entries take no column, so counting
    // bytes as columns would put the cursor wrong.
    const std::array<Drawn, 8> letters{{{" ", 1},
                                        {"_", 1},
                                        {"X", 1},
                                        {"\u00E5", 1},
                                        {"\u97F3", 2},
                                        {"\u697D", 2},
                                        {"\u0308", 0},
                                        {"\u0301", 0}}};
    draw_random_frames(GetParam(), letters);
}

// LineEnd has no name member for CaseName to read, so the lambda supplies the test names.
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
    // Where the text starts. With an empty text nothing is put, so the 1, 1 of those cases has no
    // effect.
    int column;
    int row;
    std::string text;
    // Where the cursor must stand after the change, which can cost bytes of its own.
    Place cursor;
    LineEnd line_end;
    std::string sent;
};

class Moves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Moves, TakeTheCheapestWay) {
    const MoveCase& c = GetParam();
    Picture wanted;
    // The letters fill columns 11 to 20, so the cursor wanted at 21 is where writing J leaves it.
    for (int k = 0; k < 10; ++k) {
        wanted.put(11 + k, 2, static_cast<char>('A' + k));
    }
    ShownScreen shown;
    shown.line_end(c.line_end);
    std::string first;
    shown.update(first, wanted, {21, 2}, 80, 25);
    // The first frame must end in the letters themselves, with no move after them. The expected
    // bytes of each case count from column 21 of row 2.
    ASSERT_EQ(first.substr(first.size() - 10), "ABCDEFGHIJ");
    // One byte goes into each cell, so the text of a case must be ASCII.
    for (std::size_t k = 0; k < c.text.size(); ++k) {
        wanted.put(c.column + static_cast<int>(k), c.row, c.text[k]);
    }
    std::string bytes;
    shown.update(bytes, wanted, c.cursor, 80, 25);
    EXPECT_EQ(bytes, c.sent);
}

// The expected strings follow from byte counts. Two columns back are two backspaces against four
// bytes for "\x1b[2D", while five back are cheaper as "\x1b[5D". From 21 to 24 three blanks beat
// "\x1b[3C"; from 21 to 31 the five bytes of "\x1b[10C" beat ten blanks. Nine blanks from column
// 12 become one erase, which leaves the cursor at 12 as wanted. Three blanks from 18 are written,
// because they also carry the cursor to 21, where an erase would need a further move.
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

// Two frames from a known screen: "ABCDEFGHIJ" on row 2 from column 11 with the cursor
// after it, then `first` drawn and sent, then `then`: what the second sends, and the
// row a terminal shows after both.
struct Put {
    int column;
    int row;
    std::string_view bytes;
    int width; // 0: joins the character in the cell
};

struct WideCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // Drawn and sent before the measured update, to set up wide letters for `then` to meet; empty
    // where the ten letters are enough.
    std::vector<Put> first;
    std::vector<Put> then;
    Place cursor;
    std::string sent;
    std::string row; // row 2 from column 11, as shown
};

// Puts apply in order, so a later one may cut a wide letter put earlier. A failed ASSERT_TRUE
// leaves only this function: the calling test is marked as failed but runs on.
void put_all(Picture& picture, const std::vector<Put>& puts) {
    for (const Put& p : puts) {
        if (p.width == 0) {
            ASSERT_TRUE(picture.join(p.column, p.row, p.bytes));
        } else {
            picture.put(p.column, p.row, Cell(p.bytes, p.width));
        }
    }
}

class WideLetters : public ::testing::TestWithParam<WideCase> {};

// Three updates run: the ten letters, then `first`, then `then`. Only the last is compared byte
// for byte, but the emulator is fed all three, so a short answer that spoils the screen fails as
// well.
TEST_P(WideLetters, SendTheFewestBytesAndLeaveThePicture) {
    const WideCase& c = GetParam();
    Picture wanted;
    for (int k = 0; k < 10; ++k) {
        wanted.put(11 + k, 2, static_cast<char>('A' + k));
    }
    ShownScreen shown;
    // The bytes are fed below without as_sent, which is right only for a line feed that moves
    // straight down.
    shown.line_end(LineEnd::down);
    VirtualTerminal vt(80, 25);
    std::string bytes;
    shown.update(bytes, wanted, {21, 2}, 80, 25);
    put_all(wanted, c.first);
    // This goes into the same string as the frame before, so update must append to it; the
    // emulator then gets both frames in order from one feed.
    shown.update(bytes, wanted, {21, 2}, 80, 25);
    vt.feed(bytes);
    put_all(wanted, c.then);
    std::string sent;
    shown.update(sent, wanted, c.cursor, 80, 25);
    EXPECT_EQ(sent, c.sent);
    vt.feed(sent);
    EXPECT_TRUE(shows(vt, wanted, c.cursor));
    // Offset 10 is column 11, because the ten columns before it are blanks of one byte each. The
    // length is in bytes too, so wide letters and marks compare whole.
    EXPECT_EQ(vt.row_letters(2).substr(10, c.row.size()), c.row);
}

// After x in column 12 the cursor is at 13. Writing U+97F3 again takes three bytes against four
// for "\x1b[2C", but two such letters take six, so "\x1b[4C" wins. A narrow letter over one half
// leaves the other half blank, and that blank must be sent. A mark joins the character just
// written, so C is sent again before it. In the last case the x on row 3 takes the cursor away
// from the edge; the letter at column 79 is written a second time to bring it back past column 80.
INSTANTIATE_TEST_SUITE_P(Cases, WideLetters,
                         ::testing::Values(WideCase{"AWideLetterOverTwoNarrow",
                                                    {},
                                                    {{13, 2, "\u97F3", 2}},
                                                    {15, 2},
                                                    "\x1b[8D\u97F3",
                                                    "AB\u97F3EFGHIJ"},
                                           WideCase{"TwoNarrowOverAWideLetter",
                                                    {{13, 2, "\u97F3", 2}},
                                                    {{13, 2, "x", 1}, {14, 2, "y", 1}},
                                                    {15, 2},
                                                    "\x1b[8Dxy",
                                                    "ABxyEFGHIJ"},
                                           WideCase{"ANarrowOverTheFirstHalfSendsTheSecondBlank",
                                                    {{13, 2, "\u97F3", 2}},
                                                    {{13, 2, "x", 1}},
                                                    {15, 2},
                                                    "\x1b[8Dx ",
                                                    "ABx EFGHIJ"},
                                           WideCase{"ANarrowOverTheSecondHalfSendsTheFirstBlank",
                                                    {{13, 2, "\u97F3", 2}},
                                                    {{14, 2, "x", 1}},
                                                    {15, 2},
                                                    "\x1b[8D x",
                                                    "AB xEFGHIJ"},
                                           WideCase{"AWideOverHalvesOfTwoWides",
                                                    {{13, 2, "\u97F3", 2}, {15, 2, "\u97F3", 2}},
                                                    {{14, 2, "\u697D", 2}},
                                                    {17, 2},
                                                    "\x1b[8D \u697D ",
                                                    "AB \u697D GHIJ"},
                                           WideCase{"AWideLetterIsWrittenOverWhereThatIsShorter",
                                                    {{13, 2, "\u97F3", 2}},
                                                    {{12, 2, "x", 1}, {15, 2, "y", 1}},
                                                    {16, 2},
                                                    "\x1b[9Dx\u97F3y",
                                                    "Ax\u97F3yFGHIJ"},
                                           WideCase{"TwoWideLettersAreSkippedWhereThatIsShorter",
                                                    {{13, 2, "\u97F3", 2}, {15, 2, "\u97F3", 2}},
                                                    {{12, 2, "x", 1}, {17, 2, "y", 1}},
                                                    {18, 2},
                                                    "\x1b[9Dx\x1b[4Cy",
                                                    "Ax\u97F3\u97F3yHIJ"},
                                           WideCase{"TheCursorIntoASecondHalfIsAMove",
                                                    {{14, 2, "\u97F3", 2}},
                                                    {{13, 2, "x", 1}},
                                                    {15, 2},
                                                    "\x1b[8Dx\x1b[C",
                                                    "ABx\u97F3FGHIJ"},
                                           WideCase{"AMarkIsSentWithItsLetter",
                                                    {},
                                                    {{13, 2, "\u0308", 0}},
                                                    {14, 2},
                                                    "\x1b[8DC\u0308",
                                                    "ABC\u0308DEFGHIJ"},
                                           WideCase{"PastTheEdgeAfterAWideLetterInTheLastColumns",
                                                    {},
                                                    {{79, 2, "\u97F3", 2}, {5, 3, "x", 1}},
                                                    {81, 2},
                                                    "\x1b[58C\u97F3\x1b[3;5Hx\x1b[2;79H\u97F3",
                                                    "ABCDEFGHIJ"}),
                         CaseName{});

} // namespace
} // namespace qh3::test
