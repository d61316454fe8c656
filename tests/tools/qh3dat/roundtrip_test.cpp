// dump followed by build gives back the very bytes of every sound file.
#include "contest/records.h"
#include "description/check.h"
#include "description/description.h"
#include "tests/support/cases.h"
#include "tests/support/contest_bytes.h"
#include "tests/support/fixture.h"
#include "tools/qh3dat/describe.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qh3::dat {
namespace {

using test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

using test::TestContest;

struct RoundTrip {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    TestContest contest;
    std::vector<std::uint8_t> trailing;
};

std::string digits(std::size_t n) {
    std::string id = std::to_string(n);
    return std::string(5 - id.size(), '0') + id;
}

TestContest largest() {
    TestContest c;
    for (std::size_t i = 0; i < 140; ++i) {
        c.songs.push_back({"S" + digits(i).substr(1) + "X", "MOD",
                           static_cast<std::uint32_t>(0xFFFFFFFFu - i),
                           static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(i % 20 + 1)});
    }
    for (std::size_t j = 0; j < 256; ++j) {
        std::vector<std::uint8_t> songs;
        for (std::size_t k = 0; k < (j == 0 ? 50 : j % 51); ++k) {
            songs.push_back(static_cast<std::uint8_t>((j + 3 * k) % 140));
        }
        c.judges.push_back({digits(10000 + j), j % 2 == 0 ? 'E' : 'O', "CEO"[j % 3], songs});
    }
    for (std::size_t p = 0; p < 20; ++p) {
        c.players.push_back(
            {static_cast<std::uint8_t>(255 - p), std::string(45, static_cast<char>('A' + p))});
    }
    return c;
}

std::vector<RoundTrip> round_trips() {
    std::vector<RoundTrip> cases;
    cases.push_back({"smallest", {{{"A", "", 0, 0, 1}}, {{"00000", 'E', 'C', {}}}, {{0, ""}}}, {}});
    // Letters the judge program rejects, an ID given twice, a judge without songs.
    cases.push_back({"fixture", test::fixture_contest(), {}});
    cases.push_back({"largest", largest(), {}});
    // Names padded with blanks, a name with a dot, bytes behind a zero, bytes outside
    // ASCII, a quote and a backslash: each needs its own spelling in the description.
    // (Control bytes in what the forms show are refused by build; see check_test.)
    cases.push_back({"odd_text",
                     {{{"AB     ", "M  ", 1, 2, 1},
                       {"A.B", "", 3, 4, 2},
                       {std::string("AB\0XYZW", 7), std::string("\0D", 2), 5, 6, 3},
                       {"\xE9t\xE9", "\x80\xFF", 7, 8, 4},
                       {"Q\"\\", "~", 9, 10, 1},
                       {"", "MOD", 11, 12, 1}},
                      {{std::string("1234\0", 5), '\0', '\xFF', {0, 1, 2, 3, 4, 5}},
                       {"ab\"\\ ", 'e', 'o', {5}}},
                      {{0, "TrackPlay 2.1"}, {7, ""}, {128, "Caf\xE9 \x7E"}, {255, "x\\y\"z"}}},
                     {}});
    // Two songs and two players sharing a name are referred to by number; a judge
    // given twice, and a song listed twice.
    cases.push_back(
        {"shared_names",
         {{{"SAME", "MOD", 1, 1, 2}, {"SAME", "MOD", 2, 2, 3}, {"OTHER", "IT", 3, 3, 1}},
          {{"10001", 'E', 'C', {0, 1, 2, 2}}, {"10001", 'O', 'E', {1}}},
          {{0, "Twin"}, {1, "Twin"}, {2, "Solo"}}},
         {}});
    cases.push_back({"trailing_bytes",
                     {{{"A", "MOD", 1, 1, 1}}, {{"10001", 'E', 'C', {0}}}, {{0, "P"}}},
                     {0x00, 0x41, 0xFF}});
    return cases;
}

class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

void expect_round_trip(const std::vector<std::uint8_t>& file) {
    for (const Problem& problem : check_data_file(file)) {
        ASSERT_EQ(problem.severity, Severity::warning)
            << "the case must be a sound file: " << format_problem(problem);
    }
    const DecodedImage decoded = decode_image(file);
    ASSERT_FALSE(decoded.ended_early.has_value());
    const std::string description = describe(decoded.image);
    const BuildResult built = build_data_file(description, "dump.toml");
    for (const Diagnostic& d : built.diagnostics) {
        if (d.error) {
            ADD_FAILURE() << format_diagnostic("dump.toml", d) << "\n" << description;
        }
    }
    ASSERT_TRUE(built.file.has_value());
    EXPECT_EQ(*built.file, file) << description;
}

TEST_P(RoundTripTest, DumpThenBuildGivesTheSameBytes) {
    const RoundTrip& c = GetParam();
    std::vector<std::uint8_t> file = test::contest_bytes(c.contest);
    file.insert(file.end(), c.trailing.begin(), c.trailing.end());
    expect_round_trip(file);
}

INSTANTIATE_TEST_SUITE_P(Contests, RoundTripTest, ::testing::ValuesIn(round_trips()),
                         test::CaseName{});

// Every count byte value a sound file can hold, in each section.
TEST(RoundTripCounts, EveryCountTheJudgeProgramHolds) {
    for (std::size_t n = 1; n <= 256; ++n) {
        TestContest c;
        for (std::size_t i = 0; i < std::min<std::size_t>(n, 140); ++i) {
            c.songs.push_back({"S" + std::to_string(i), "", static_cast<std::uint32_t>(i), 0,
                               static_cast<std::uint8_t>(i % std::min<std::size_t>(n, 20) + 1)});
        }
        for (std::size_t j = 0; j < n; ++j) {
            c.judges.push_back(
                {digits(j), 'E', 'C', {static_cast<std::uint8_t>(j % c.songs.size())}});
        }
        for (std::size_t p = 0; p < std::min<std::size_t>(n, 20); ++p) {
            c.players.push_back({static_cast<std::uint8_t>(p), "P" + std::to_string(p)});
        }
        SCOPED_TRACE("count " + std::to_string(n));
        expect_round_trip(test::contest_bytes(c));
    }
}

} // namespace
} // namespace qh3::dat
