// Messages broken into lines that fit a screen.
#include "common/text.h"

#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include <string>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

struct WrapCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string text;
    std::size_t width;
    std::string wrapped;
};

class WrapWords : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapWords, BreaksAtBlanksWithinTheWidth) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(wrap_words(c.text, c.width), c.wrapped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapWords,
    ::testing::Values(WrapCase{"FitsExactly", "fits exactly", 12, "fits exactly"},
                      WrapCase{"BreaksAtTheLastBlank", "one two three", 7, "one two\nthree"},
                      // The blanks at a break go, however many there are.
                      WrapCase{"DropsTheBlanksAtABreak", "one   two", 4, "one\ntwo"},
                      WrapCase{"BreaksRightAfterAWord", "ab cd", 3, "ab\ncd"},
                      // A word longer than a line is cut; the text goes on after it.
                      WrapCase{"CutsAWordLongerThanALine", "abcdefgh ij", 3, "abc\ndef\ngh\nij"},
                      // Own line ends are kept, and each line is wrapped alone.
                      WrapCase{"KeepsItsOwnLineEnds", "aa bb\n\ncc dd", 2, "aa\nbb\n\ncc\ndd"},
                      WrapCase{"KeepsATrailingBlankThatFits", "trailing \n", 20, "trailing \n"},
                      // Indentation is not a place to break.
                      WrapCase{"DoesNotBreakInIndentation", "   indented", 5, "   in\ndente\nd"},
                      WrapCase{"Empty", "", 5, ""}),
    CaseName{});

} // namespace
} // namespace qh3::test
