// Text drawn on the screen with letters beyond ASCII: the allowed ones in their
// cells by the widths the tools measured, anything else as '?', on a terminal
// emulator as the frames reach it.
#include "console/screen.h"

#include "tests/support/cases.h"
#include "tests/support/virtual_terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

// The name's letters and their widths, as the settings block carries them.
constexpr std::string_view LETTERS = "\u00E5\u97F3\u0308\u0085";
const std::string WIDTHS("\1\2\0\1", 4);

struct TextCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string widths; // allowed with LETTERS
    int column;         // where the text starts, on row 1
    std::string text;
    std::vector<std::string> rows; // rows 1 and 2 as shown, without their trailing blanks
    Position cursor; // libvterm holds it on the first column of a wide letter at the edge
};

class Letters : public ::testing::TestWithParam<TextCase> {};

TEST_P(Letters, TakeTheirCellsAndTheRestIsAQuestionMark) {
    const TextCase& c = GetParam();
    for (const Screen::Sending sending : {Screen::Sending::frames, Screen::Sending::stream}) {
        Screen screen(sending, false);
        EXPECT_EQ(screen.allow(LETTERS, c.widths), c.widths == WIDTHS);
        screen.go(c.column, 1);
        screen.text(c.text);
        std::string bytes = "\x1b[H\x1b[2J";
        screen.flush(bytes);
        VirtualTerminal vt(80, 25);
        vt.feed(bytes);
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            std::string row = vt.row_letters(static_cast<int>(r + 1));
            row.erase(row.find_last_not_of(' ') + 1);
            EXPECT_EQ(row, c.rows[r])
                << "row " << r + 1 << ", sent " << testing::PrintToString(bytes);
        }
        if (sending == Screen::Sending::frames) {
            EXPECT_EQ(vt.cursor(), c.cursor);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Letters,
    ::testing::Values(
        TextCase{"ANarrowAndAWideLetter", WIDTHS, 1, "\u00E5\u97F3x", {"\u00E5\u97F3x"}, {5, 1}},
        TextCase{"AMarkJoinsTheLetterBeforeIt", WIDTHS, 1, "a\u0308b", {"a\u0308b"}, {3, 1}},
        TextCase{"AMarkOnAWideLetter", WIDTHS, 1, "\u97F3\u0308b", {"\u97F3\u0308b"}, {4, 1}},
        TextCase{
            "AThirdMarkIsLeftOut", WIDTHS, 1, "a\u0308\u0308\u0308b", {"a\u0308\u0308b"}, {3, 1}},
        TextCase{"AMarkWithNothingBeforeItGoes", WIDTHS, 1, "\u0308", {""}, {1, 1}},
        TextCase{"AWideLetterInTheLastColumnGoesOnToTheNextRow",
                 WIDTHS,
                 80,
                 "\u97F3x",
                 {"", "\u97F3x"},
                 {4, 2}},
        TextCase{"AWideLetterInTheLastTwoColumns",
                 WIDTHS,
                 79,
                 "\u97F3",
                 {std::string(78, ' ') + "\u97F3"},
                 {79, 1}},
        TextCase{"ALetterNotAllowedIsAQuestionMarkAByte", WIDTHS, 1, "\u00F8x", {"??x"}, {4, 1}},
        TextCase{"AControlIsNeverALetter", WIDTHS, 1, "\u0085x", {"??x"}, {4, 1}},
        TextCase{"LettersCutShortAreQuestionMarks", WIDTHS, 1, "\xE9\x9Fx", {"??x"}, {4, 1}},
        TextCase{"WidthsOneShortAllowNone", WIDTHS.substr(0, 3), 1, "\u00E5x", {"??x"}, {4, 1}},
        TextCase{"WidthsOneOverAllowNone", WIDTHS + '\1', 1, "\u00E5x", {"??x"}, {4, 1}},
        TextCase{
            "AWidthOfThreeAllowsNone", std::string("\1\3\0\1", 4), 1, "\u00E5x", {"??x"}, {4, 1}}),
    CaseName{});

} // namespace
} // namespace qh3::test
