// The settings block at its limits: what fits comes back byte for byte, what does
// not is refused with its key and the limit.
#include "contest/settings_block.h"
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
            "Cup"};
}

struct BlockCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::size_t email;        // the voting coordinator's email's length
    std::size_t row_name;     // the last row's name's length
    std::size_t archive_base; // the last row's archive's base name's length
    std::size_t rows;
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
    ASSERT_TRUE(std::holds_alternative<ContestText>(decoded)) << std::get<std::string>(decoded);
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
    ASSERT_TRUE(std::holds_alternative<std::string>(decoded));
    EXPECT_EQ(std::get<std::string>(decoded),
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
