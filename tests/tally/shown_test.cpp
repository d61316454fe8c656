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
    std::string ascii; // the terminal's, where its locale is not UTF-8
};

// Each kind that never passes, and letters that do. The terminal's column is a UTF-8
// terminal's; `ascii` what a terminal of another locale is sent.
const std::vector<Shown> SHOWN{
    {"plain_words", "Spindle 0.95", "Spindle 0.95", "Spindle 0.95", "Spindle 0.95", "Spindle 0.95"},
    {"empty", "", "", "", "", ""},
    {"escape_sequence", "\x1B[2J\x07", "\\x1B[2J\\x07", "\\x1B[2J\\x07", "\\x1B[2J\\x07",
     "\\x1B[2J\\x07"},
    {"backslash", "a\\b", "a\\x5Cb", "a\\x5Cb", "a\\x5Cb", "a\\x5Cb"},
    // An escape typed into the text is no escape: its backslash is shown as one.
    {"forged_escape", "\\u{202E}", "\\x5Cu{202E}", "\\x5Cu{202E}", "\\x5Cu{202E}", "\\x5Cu{202E}"},
    {"utf8_letters", "Caf\xC3\xA9", "Caf\xC3\xA9", "Caf\xC3\xA9", "Caf\xC3\xA9", "Caf\\xC3\\xA9"},
    {"nordic_dash_cjk_emoji", "K\xC3\xA5re \xE2\x80\x93 \xE6\xAD\x8C \xF0\x9F\x8E\xB5",
     "K\xC3\xA5re \xE2\x80\x93 \xE6\xAD\x8C \xF0\x9F\x8E\xB5",
     "K\xC3\xA5re \xE2\x80\x93 \xE6\xAD\x8C \xF0\x9F\x8E\xB5",
     "K\xC3\xA5re \xE2\x80\x93 \xE6\xAD\x8C \xF0\x9F\x8E\xB5",
     "K\\xC3\\xA5re \\xE2\\x80\\x93 \\xE6\\xAD\\x8C \\xF0\\x9F\\x8E\\xB5"},
    {"del_and_high_byte", "\x7F\xFF", "\\x7F\\xFF", "\\x7F\\xFF", "\\x7F\\xFF", "\\x7F\\xFF"},
    {"c1_control",
     "a\xC2\x9B"
     "2J",
     "a\\u{009B}2J", "a\\u{009B}2J", "a\\u{009B}2J", "a\\u{009B}2J"},
    {"bidi_override_and_isolate",
     "\xE2\x80\xAE"
     "cba\xE2\x81\xA6",
     "\\u{202E}cba\\u{2066}", "\\u{202E}cba\\u{2066}", "\\u{202E}cba\\u{2066}",
     "\\u{202E}cba\\u{2066}"},
    {"bidi_marks", "\xE2\x80\x8F\xD8\x9C", "\\u{200F}\\u{061C}", "\\u{200F}\\u{061C}",
     "\\u{200F}\\u{061C}", "\\u{200F}\\u{061C}"},
    {"invisible_format",
     "a\xE2\x80\x8B"
     "b\xE2\x81\xA0\xEF\xBB\xBF",
     "a\\u{200B}b\\u{2060}\\u{FEFF}", "a\\u{200B}b\\u{2060}\\u{FEFF}",
     "a\\u{200B}b\\u{2060}\\u{FEFF}", "a\\u{200B}b\\u{2060}\\u{FEFF}"},
    {"unassigned_private_noncharacter", "\xF1\x90\x80\x80\xEE\x80\x80\xEF\xB7\x90",
     "\\u{50000}\\u{E000}\\u{FDD0}", "\\u{50000}\\u{E000}\\u{FDD0}", "\\u{50000}\\u{E000}\\u{FDD0}",
     "\\u{50000}\\u{E000}\\u{FDD0}"},
    {"invalid_utf8", "\xC3(\xE2\x82\xC0\x80", "\\xC3(\\xE2\\x82\\xC0\\x80",
     "\\xC3(\\xE2\\x82\\xC0\\x80", "\\xC3(\\xE2\\x82\\xC0\\x80", "\\xC3(\\xE2\\x82\\xC0\\x80"},
    // Letters beside each kind: only the letters pass.
    {"letters_among_them", "\xC3\xB8\x1B\xE2\x80\xAE\xC3\xA6\xE2\x80\x8D\xEE\x80\x81\xFF\xC3\xA5",
     "\xC3\xB8\\x1B\\u{202E}\xC3\xA6\\u{200D}\\u{E001}\\xFF\xC3\xA5",
     "\xC3\xB8\\x1B\\u{202E}\xC3\xA6\\u{200D}\\u{E001}\\xFF\xC3\xA5",
     "\xC3\xB8\\x1B\\u{202E}\xC3\xA6\\u{200D}\\u{E001}\\xFF\xC3\xA5",
     "\\xC3\\xB8\\x1B\\u{202E}\\xC3\\xA6\\u{200D}\\u{E001}\\xFF\\xC3\\xA5"},
    {"formula", "=1+1", "=1+1", "'=1+1", "=1+1", "=1+1"},
    {"tab_before_formula", "\t=1", "\\x09=1", "\\x09=1", "\\x09=1", "\\x09=1"},
    {"comma_and_quote", "a,\"b\"", "a,\"b\"", "\"a,\"\"b\"\"\"", "a,&quot;b&quot;", "a,\"b\""},
    {"formula_to_quote", "-1,2", "-1,2", "\"'-1,2\"", "-1,2", "-1,2"},
    {"markup", "<b>Tom & 'Jerry'</b>", "<b>Tom & 'Jerry'</b>", "<b>Tom & 'Jerry'</b>",
     "&lt;b&gt;Tom &amp; &#39;Jerry&#39;&lt;/b&gt;", "<b>Tom & 'Jerry'</b>"},
    {"line_break", "one\ntwo", "one\\x0Atwo", "one\\x0Atwo", "one\\x0Atwo", "one\\x0Atwo"},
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
    EXPECT_EQ(on_terminal(for_terminal(c.text), Terminal::utf8), c.terminal);
    EXPECT_EQ(on_terminal(for_terminal(c.text), Terminal::ascii), c.ascii);
}

INSTANTIATE_TEST_SUITE_P(Outputs, ShownTest, ::testing::ValuesIn(SHOWN), test::CaseName());

struct Locale {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    Terminal terminal;
};

const std::vector<Locale> LOCALES{
    {"none_set", nullptr, nullptr, nullptr, Terminal::ascii},
    {"lang_utf8", nullptr, nullptr, "sv_SE.UTF-8", Terminal::utf8},
    {"lang_utf8_lower_with_modifier", nullptr, nullptr, "de_DE.utf8@euro", Terminal::utf8},
    {"lang_latin1", nullptr, nullptr, "sv_SE.ISO-8859-1", Terminal::ascii},
    {"lang_without_codeset", nullptr, nullptr, "sv_SE", Terminal::ascii},
    {"lc_all_c_over_utf8", "C", "C.UTF-8", "sv_SE.UTF-8", Terminal::ascii},
    {"lc_ctype_over_lang", nullptr, "C.UTF-8", "C", Terminal::utf8},
    {"empty_is_not_set", "", "", "en_GB.UTF-8", Terminal::utf8},
    {"codeset_named_alike", nullptr, nullptr, "xx.UTF-80", Terminal::ascii},
};

class LocaleTest : public ::testing::TestWithParam<Locale> {};

TEST_P(LocaleTest, TheFirstSetDecides) {
    const Locale& c = GetParam();
    EXPECT_EQ(terminal_of_locale(c.lc_all, c.lc_ctype, c.lang), c.terminal);
}

INSTANTIATE_TEST_SUITE_P(Terminals, LocaleTest, ::testing::ValuesIn(LOCALES), test::CaseName());

struct Named {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read by the test through GetParam()
    std::string text;
    // cppcheck-suppress unusedStructMember ; read by the test through GetParam()
    std::string said;
};

const std::vector<Named> NAMED{
    {"letters_need_no_note",
     "Bl\xC3\xA5"
     "b\xC3\xA4r \xE2\x80\x93 \xF0\x9F\x8E\xB5",
     ""},
    {"bidi_control",
     "a\xE2\x80\xAE"
     "b",
     "U+202E (a bidirectional control)"},
    {"each_once_in_order", "\xE2\x80\x8B\t\xE2\x80\x8B\xC0",
     "U+200B (an invisible format character), U+0009 (a control character) and the byte "
     "0xC0 (no UTF-8)"},
    {"backslash", "a\\b", "U+005C (a backslash)"},
    {"past_three", "\x01\x02\x03\x04\x04\x05",
     "U+0001 (a control character), U+0002 (a control character), U+0003 (a control "
     "character) and 2 more"},
    {"private_unassigned_noncharacter", "\xEE\x80\x80\xF1\x90\x80\x80\xEF\xBF\xBE",
     "U+E000 (a private-use code point), U+50000 (an unassigned code point) and U+FFFE (a "
     "noncharacter)"},
};

class EscapedInTest : public ::testing::TestWithParam<Named> {};

TEST_P(EscapedInTest, NamesWhatIsEscaped) {
    EXPECT_EQ(escaped_in(GetParam().text), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(Notes, EscapedInTest, ::testing::ValuesIn(NAMED), test::CaseName());

} // namespace
} // namespace qh3::tally
