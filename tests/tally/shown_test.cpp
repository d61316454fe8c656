// Text from outside as each output shows it: the one table of what gets through.
#include "tally/shown.h"

#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qh3::tally {
namespace {

using test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

struct Shown {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string text;
    std::string terminal; // and the comments file
    std::string csv_cell;
    std::string page;
};

const std::vector<Shown> SHOWN{
    {"plain_words", "Spindle 0.95", "Spindle 0.95", "Spindle 0.95", "Spindle 0.95"},
    {"empty", "", "", "", ""},
    {"escape_sequence", "\x1B[2J\x07", "\\x1B[2J\\x07", "\\x1B[2J\\x07", "\\x1B[2J\\x07"},
    {"backslash", "a\\b", "a\\x5Cb", "a\\x5Cb", "a\\x5Cb"},
    {"utf8_letters", "Caf\xC3\xA9", "Caf\\xC3\\xA9", "Caf\\xC3\\xA9", "Caf\\xC3\\xA9"},
    {"del_and_high_byte", "\x7F\xFF", "\\x7F\\xFF", "\\x7F\\xFF", "\\x7F\\xFF"},
    {"formula", "=1+1", "=1+1", "'=1+1", "=1+1"},
    {"tab_before_formula", "\t=1", "\\x09=1", "\\x09=1", "\\x09=1"},
    {"comma_and_quote", "a,\"b\"", "a,\"b\"", "\"a,\"\"b\"\"\"", "a,&quot;b&quot;"},
    {"formula_to_quote", "-1,2", "-1,2", "\"'-1,2\"", "-1,2"},
    {"markup", "<b>Tom & 'Jerry'</b>", "<b>Tom & 'Jerry'</b>", "<b>Tom & 'Jerry'</b>",
     "&lt;b&gt;Tom &amp; &#39;Jerry&#39;&lt;/b&gt;"},
    {"line_break", "one\ntwo", "one\\x0Atwo", "one\\x0Atwo", "one\\x0Atwo"},
};

class ShownTest : public ::testing::TestWithParam<Shown> {};

TEST_P(ShownTest, EachOutputShowsItsWay) {
    const Shown& c = GetParam();
    EXPECT_EQ(for_terminal(c.text), c.terminal);
    EXPECT_EQ(for_comments_file(c.text), c.terminal);
    EXPECT_EQ(for_csv_cell(c.text), c.csv_cell);
    EXPECT_EQ(for_page(c.text), c.page);
    // The words of the program's own take the same way after the terminal's.
    EXPECT_EQ(csv_words(for_terminal(c.text)), c.csv_cell);
    EXPECT_EQ(page_words(for_terminal(c.text)), c.page);
}

INSTANTIATE_TEST_SUITE_P(Outputs, ShownTest, ::testing::ValuesIn(SHOWN), test::CaseName());

} // namespace
} // namespace qh3::tally
