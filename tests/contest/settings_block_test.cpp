// The settings block at its limits: what fits comes back byte for byte, what does
// not is refused with its key and the limit.
#include "contest/settings_block.h"
#include "contest/settings_lines.h"
#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

// A contest's settings, without player rows, the voting coordinator's email given.
ContestText contest_text(std::string_view email) {
    return {"Cup",
            "Cup",
            "May 1st",
            "notes.txt",
            "/p",
            "/v",
            "/r",
            "next",
            "Ids",
            "ids@example.org",
            "Vote",
            email,
            "files.example.org",
            {},
            "Cup",
            "\1\1\1",
            "CUP 1"};
}

// One settings block described by lengths, from which the test builds its texts and rows.
struct BlockCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::size_t email;        // the voting coordinator's email's length
    std::size_t row_name;     // the last row's name's length
    std::size_t archive_base; // the last row's archive's base name's length
    std::size_t rows;
    // Otherwise the exact message that encode must give.
    std::string refused; // empty: it fits
};

class BlockLimits : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockLimits, FitAndComeBackOrAreRefused) {
    const BlockCase& c = GetParam();
    const std::string email(c.email, 'e');
    const std::string row_name(c.row_name, 'n');
    const std::string base(c.archive_base, 'b');
    ContestText text = contest_text(email);
    for (std::size_t i = 0; i < c.rows; ++i) {
        text.player_rows.push_back({row_name, static_cast<std::uint32_t>(100000 + i), base});
    }
    const auto block = settings_block::encode(text);
    if (!c.refused.empty()) {
        ASSERT_TRUE(std::holds_alternative<std::string>(block));
        EXPECT_EQ(std::get<std::string>(block), c.refused);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(block))
        << std::get<std::string>(block);
    const auto& bytes = std::get<std::vector<std::uint8_t>>(block);
    ASSERT_EQ(bytes.size(), settings_block::SIZE);
    const auto decoded = settings_block::decode(bytes);
    ASSERT_TRUE(std::holds_alternative<ContestText>(decoded))
        << std::get<settings_block::Refusal>(decoded).what;
    const ContestText& back = std::get<ContestText>(decoded);
    for (const settings_block::TextField& field : settings_block::TEXTS) {
        EXPECT_EQ(back.*field.field, text.*field.field) << field.key;
    }
    ASSERT_EQ(back.player_rows.size(), c.rows);
    for (std::size_t i = 0; i < c.rows; ++i) {
        EXPECT_EQ(back.player_rows[i].name, row_name);
        EXPECT_EQ(back.player_rows[i].kb, 100000 + i);
        EXPECT_EQ(back.player_rows[i].archive_base, base);
    }
}

// The numbers are the lengths of the email, row name and archive base, then the count of rows. The
// first case sits on each limit at once, 63, 31, 15 and MAX_PLAYERS; the others break a single
// limit by one, or have no rows. In ARowNameOver both rows are too long and the message names row
// 1, so rows are counted from 1 and the first at fault is reported.
INSTANTIATE_TEST_SUITE_P(
    Limits, BlockLimits,
    ::testing::Values(
        BlockCase{"AllAtTheirLimits", 63, 31, 15, MAX_PLAYERS, ""},
        BlockCase{"ATextOneByteOver", 64, 8, 8, 1,
                  "voting_coordinator.email: 64 bytes, more than the 63 the judge program holds"},
        BlockCase{"ARowNameOver", 10, 32, 8, 2,
                  "player_row 1 name: 32 bytes, more than the 31 the judge program holds"},
        BlockCase{"AnArchiveBaseOver", 10, 8, 16, 1,
                  "player_row 1 archive: 16 bytes, more than the 15 the judge program holds"},
        BlockCase{"NoRows", 10, 8, 8, 0, "player_row: 0 rows, the judge program holds 1 to 20"},
        BlockCase{"OneRowTooMany", 10, 8, 8, MAX_PLAYERS + 1,
                  "player_row: 21 rows, the judge program holds 1 to 20"}),
    CaseName{});

// The judge program draws the name by its widths: a name and widths that do not
// pair up, one width to each code point of sound UTF-8, are a damaged block.
struct WidthsCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string contest_name;
    std::string widths;
    bool sound;
};

class NameWidths : public ::testing::TestWithParam<WidthsCase> {};

TEST_P(NameWidths, PairWithTheNamesCodePointsOrTheBlockIsDamaged) {
    const WidthsCase& c = GetParam();
    ContestText text{c.contest_name,
                     "Cup",
                     "May 1st",
                     "",
                     "/p",
                     "/v",
                     "/r",
                     "next",
                     "Ids",
                     "ids@example.org",
                     "Vote",
                     "vote@example.org",
                     "files.example.org",
                     {},
                     "Cup",
                     c.widths,
                     "CUP 1"};
    text.player_rows.push_back({"Player", 10, "player"});
    const auto block = settings_block::encode(text);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(block));
    const auto decoded = settings_block::decode(std::get<std::vector<std::uint8_t>>(block));
    if (c.sound) {
        ASSERT_TRUE(std::holds_alternative<ContestText>(decoded))
            << std::get<settings_block::Refusal>(decoded).what;
        EXPECT_EQ(std::get<ContestText>(decoded).name_widths, c.widths);
    } else {
        ASSERT_TRUE(std::holds_alternative<settings_block::Refusal>(decoded));
        EXPECT_EQ(std::get<settings_block::Refusal>(decoded).what,
                  "its settings' name and the name's widths do not match: they are damaged");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameWidths,
    ::testing::Values(WidthsCase{"OneToEachLetter", "Cup", "\1\1\1", true},
                      WidthsCase{"OneShort", "Cup", "\1\1", false},
                      WidthsCase{"OneOver", "Cup", std::string("\1\1\1\0", 4), false},
                      WidthsCase{"AWideLetterAndAMark", "\u97F3a\u0308", std::string("\2\1\0", 3),
                                 true},
                      WidthsCase{"AWidthOfThree", "\u97F3", "\3", false},
                      WidthsCase{"ALetterCutShort", "Cup\xC3", "\1\1\1\1", false}),
    CaseName{});

} // namespace
} // namespace qh3::test

namespace qh3::test {
namespace {

struct MarkCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string mark;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string field;
};

class LockMark : public ::testing::TestWithParam<MarkCase> {};

// The mark stands centred in the lock's field, as the sample's "QH 3" always stood;
// an odd blank goes right of it.
TEST_P(LockMark, StandsCentredInItsField) {
    EXPECT_EQ(lock_mark_field(GetParam().mark), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(Marks, LockMark,
                         ::testing::Values(MarkCase{"Sample", "QH 3", "   QH 3   "},
                                           MarkCase{"One", "Q", "    Q     "},
                                           MarkCase{"Odd", "BRACK", "  BRACK   "},
                                           MarkCase{"Widest", "ABCDEFGH", " ABCDEFGH "}),
                         CaseName{});

// A block changed after it was written, by one byte, is refused whole: the row
// count too, which a reader trusting it would take as fewer or more rows.
struct DamageCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::size_t at;
    std::uint8_t value;
};

class DamagedBlock : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedBlock, IsRefusedAsDamaged) {
    const DamageCase& c = GetParam();
    ContestText text = contest_text("vote@example.org");
    for (std::uint32_t i = 0; i < 3; ++i) {
        text.player_rows.push_back({"Player", 100 + i, "player"});
    }
    auto bytes = std::get<std::vector<std::uint8_t>>(settings_block::encode(text));
    ASSERT_TRUE(std::holds_alternative<ContestText>(settings_block::decode(bytes)));
    ASSERT_NE(bytes[c.at], c.value);
    bytes[c.at] = c.value;
    const auto decoded = settings_block::decode(bytes);
    ASSERT_TRUE(std::holds_alternative<settings_block::Refusal>(decoded));
    EXPECT_EQ(std::get<settings_block::Refusal>(decoded).what,
              "its settings' checksum does not match: they are damaged");
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedBlock,
    ::testing::Values(DamageCase{"FewerRows", settings_block::ROWS_AT, 1},
                      DamageCase{"MoreRows", settings_block::ROWS_AT, MAX_PLAYERS},
                      DamageCase{"AText", settings_block::TEXTS_AT + 1, 'X'},
                      DamageCase{"TheLastRowsSize", settings_block::SIZE - 1, 0xff}),
    CaseName{});

} // namespace
} // namespace qh3::test
