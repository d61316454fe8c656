// The Unicode library's answers for the table of texts, from utf8proc itself and,
// built a second time, from the tables that stand for it on Windows.
#include "tests/support/cases.h"
#include "tests/unicode/unicode_cases.h"
#include "unicode/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

class UnicodeText : public ::testing::TestWithParam<UnicodeCase> {};

TEST_P(UnicodeText, IsShownWithWhatMustNotPassEscaped) {
    const UnicodeCase& c = GetParam();
    const Shown s = shown(c.text);
    EXPECT_EQ(s.text, c.shown);
    std::string escaped;
    std::string rebuilt;
    std::size_t kept_from = 0;
    for (const Escaped& e : s.escaped) {
        escaped += (escaped.empty() ? "" : " ") +
                   std::string(e.kind ? kind_name(*e.kind) : "invalid") + "@" +
                   std::to_string(e.at) + "+" + std::to_string(e.size);
        rebuilt += std::string(c.text.substr(kept_from, e.at - kept_from)) + e.shown;
        kept_from = e.at + e.size;
    }
    EXPECT_EQ(escaped, c.escaped);
    // The escapes and the bytes between them make the shown text, nothing else.
    EXPECT_EQ(rebuilt + std::string(c.text.substr(kept_from)), s.text);
}

TEST_P(UnicodeText, KeptCharactersHaveTheirWidthAndBaseLetters) {
    const UnicodeCase& c = GetParam();
    int width = 0;
    std::u32string bases;
    for (std::size_t at = 0; at < c.text.size();) {
        const Decoded d = decode_at(c.text, at);
        if (d.valid && kind_of(d.code) == Kind::letter_or_visible) {
            width += display_width(d.code);
            bases += base_letter(d.code);
        }
        at += d.size;
    }
    EXPECT_EQ(width, c.width);
    std::u32string expected;
    for (std::size_t at = 0; at < c.bases.size();) {
        const Decoded d = decode_at(c.bases, at);
        ASSERT_TRUE(d.valid) << "the expected bases are UTF-8";
        expected += d.code;
        at += d.size;
    }
    EXPECT_TRUE(bases == expected);
}

// The table's names are views, shared with the other platforms' program.
INSTANTIATE_TEST_SUITE_P(Table, UnicodeText, ::testing::ValuesIn(unicode_cases),
                         [](const ::testing::TestParamInfo<UnicodeCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

struct CodeCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    char32_t code;
    Kind kind;
    std::string_view category;
    int width;
};

class CodePoint : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CodePoint, HasItsKindCategoryAndWidth) {
    const CodeCase& c = GetParam();
    EXPECT_EQ(kind_name(kind_of(c.code)), kind_name(c.kind));
    EXPECT_EQ(category_of(c.code), c.category);
    EXPECT_EQ(display_width(c.code), c.width);
}

// The edges of each list, and what no UTF-8 text can hold.
INSTANTIATE_TEST_SUITE_P(
    Edges, CodePoint,
    ::testing::Values(CodeCase{"Space", 0x20, Kind::letter_or_visible, "Zs", 1},
                      CodeCase{"Tilde", 0x7E, Kind::letter_or_visible, "Sm", 1},
                      CodeCase{"LastC1", 0x9F, Kind::control, "Cc", 0},
                      CodeCase{"BeforeTheEmbeddings", 0x2029, Kind::letter_or_visible, "Zp", 0},
                      CodeCase{"AfterTheIsolates", 0x206A, Kind::invisible_format, "Cf", 0},
                      CodeCase{"BeforeTheMarks", 0x200D, Kind::invisible_format, "Cf", 0},
                      CodeCase{"FirstTag", 0xE0001, Kind::invisible_format, "Cf", 0},
                      CodeCase{"LastPrivateBmp", 0xF8FF, Kind::private_use, "Co", 1},
                      CodeCase{"AfterTheBmpNoncharacters", 0x10000, Kind::letter_or_visible, "Lo",
                               1},
                      CodeCase{"Surrogate", 0xD800, Kind::unassigned, "Cs", 0},
                      CodeCase{"PastTheLast", 0x110000, Kind::unassigned, "Cn", 0},
                      CodeCase{"WideEmoji", 0x1F600, Kind::letter_or_visible, "So", 2},
                      CodeCase{"IdeographicSpace", 0x3000, Kind::letter_or_visible, "Zs", 2}),
    CaseName{});

} // namespace
} // namespace qh3::test
