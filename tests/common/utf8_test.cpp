// One character of UTF-8 at a time, strictly.
#include "common/utf8.h"

#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

struct Utf8Case {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // Bytes may follow the character, as the x after C3 A9 does; they must not change the code or
    // the size.
    std::string bytes;
    std::optional<char32_t> code; // nothing: no character begins here
    // Left at 0 in the rows without a character, where the test does not look at it.
    std::size_t size = 0;
};

class Utf8At : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8At, ReadsTheFirstCharacterOrNone) {
    const Utf8Case& c = GetParam();
    const auto found = utf8_at(c.bytes);
    // A mismatch ends the test here, so a found character below means that c.code holds a value to
    // read.
    ASSERT_EQ(found.has_value(), c.code.has_value());
    if (found) {
        EXPECT_EQ(found->code, *c.code);
        EXPECT_EQ(found->size, c.size);
        EXPECT_EQ(utf8_size(static_cast<unsigned char>(c.bytes[0])), c.size);
    }
}

// C3 A9 gives 3 * 64 + 0x29 = 0xE9. Most refused rows have a value if decoded loosely: C0 AF gives
// 0x2F, which fits in one byte, ED A0 80 gives the surrogate 0xD800, and F4 90 80 80 gives
// 0x110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8At,
    ::testing::Values(Utf8Case{"Ascii", "A-", U'A', 1},
                      Utf8Case{"TwoBytes", "\xC3\xA9x", U'\u00E9', 2},
                      Utf8Case{"ThreeBytes", "\xE2\x82\xAC", U'\u20AC', 3},
                      Utf8Case{"FourBytes", "\xF0\x9F\x8E\xB5", U'\U0001F3B5', 4},
                      Utf8Case{"LastCodePoint", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
                      Utf8Case{"Empty", "", std::nullopt},
                      Utf8Case{"LoneContinuation", "\x80", std::nullopt},
                      Utf8Case{"OverlongTwoBytes", "\xC0\xAF", std::nullopt},
                      Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", std::nullopt},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", std::nullopt},
                      Utf8Case{"PastTheLastCodePoint", "\xF4\x90\x80\x80", std::nullopt},
                      Utf8Case{"CutShort", "\xE2\x82", std::nullopt},
                      Utf8Case{"BadContinuation", "\xC3\x41", std::nullopt}),
    CaseName{});

} // namespace
} // namespace qh3::test
