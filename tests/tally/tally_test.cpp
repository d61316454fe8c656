// The arithmetic where floating point would go wrong or a judge cannot be used:
// exact ties, judges left out of the normalised scores, correlations left blank.
#include "tally/tally.h"
#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace qh3::tally {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

Scores same(std::uint8_t tenths) {
    return {tenths, tenths, tenths, tenths, tenths};
}

std::vector<std::optional<std::size_t>> ranks_by_song(const Results& results, std::size_t songs) {
    std::vector<std::optional<std::size_t>> ranks(songs);
    for (const SongResult& song : results.songs) {
        ranks.at(song.song) = song.rank;
    }
    return ranks;
}

// 6.0, 6.0 and 6.3 average to 6.1 exactly, which added up in doubles comes out
// as 6.1000000000000005: a float comparison would rank song 0 above song 1.
TEST(Tally, MeansEqualAsFractionsShareTheRank) {
    const std::vector<JudgeVotes> judges{
        {"1", {{0, same(60)}, {1, {60, 60, 60, 60, 65}}}},
        {"2", {{0, same(60)}}},
        {"3", {{0, same(63)}}},
    };
    const Results results = tally(2, judges, {});
    EXPECT_EQ(ranks_by_song(results, 2), (std::vector<std::optional<std::size_t>>{1, 1}));
    EXPECT_EQ(compare(results.songs[0].score(), results.songs[1].score()), 0);
    EXPECT_EQ(decimal(results.songs[0].score(), 3), "6.100");
    // Half up, from the exact value: 6.1 / 3 = 2.0333...; 0.0005 rounds to 0.001.
    EXPECT_EQ(decimal({61, 30}, 3), "2.033");
    EXPECT_EQ(decimal({1, 2000}, 3), "0.001");
    EXPECT_EQ(decimal({0, 5}, 3), "0.000");
}

// Judge "one" scored a single song and "flat" gave every song the same: neither has
// a spread to standardise by, so only "wide" counts towards the normalised scores.
// With three judges sharing only two songs, no correlation can be taken.
TEST(Tally, JudgesWithoutSpreadAreLeftOutOfNormalisation) {
    const std::vector<JudgeVotes> judges{
        {"one", {{0, same(90)}}},
        {"flat", {{0, same(50)}, {1, same(50)}}},
        {"wide", {{0, same(80)}, {1, same(40)}, {2, same(60)}}},
    };
    const Results results = tally(4, judges, {.normalize = true});
    ASSERT_EQ(results.judges.size(), 3u);
    EXPECT_FALSE(results.judges[0].normalizes);
    EXPECT_FALSE(results.judges[1].normalizes);
    EXPECT_TRUE(results.judges[2].normalizes);
    // wide: m = 6, s = sqrt(8/3): z = +-2 / 1.63299 = +-1.22474, and 0.
    std::vector<std::optional<double>> normalized(4);
    for (const SongResult& song : results.songs) {
        normalized.at(song.song) = song.normalized;
    }
    ASSERT_TRUE(normalized[0] && normalized[1] && normalized[2]);
    EXPECT_NEAR(*normalized[0], 1.224745, 1e-6);
    EXPECT_NEAR(*normalized[1], -1.224745, 1e-6);
    EXPECT_EQ(*normalized[2], 0.0);
    EXPECT_FALSE(normalized[3]);
    // Ranked by the normalised score, the unscored song after the rest, unranked.
    EXPECT_EQ(ranks_by_song(results, 4),
              (std::vector<std::optional<std::size_t>>{1, 3, 2, std::nullopt}));
    EXPECT_EQ(results.songs.back().song, 3u);
    for (const JudgeResult& judge : results.judges) {
        EXPECT_FALSE(judge.correlation) << judge.id;
        EXPECT_FALSE(judge.flagged) << judge.id;
    }
    EXPECT_EQ(decimal(*results.judges[2].mean, 3), "6.000");
    EXPECT_NEAR(*results.judges[2].spread, 1.632993, 1e-6);
    EXPECT_EQ(*results.judges[1].spread, 0.0);
}

// Three shared songs, but the other judges' mean is the same on each: no
// correlation rather than a division by zero.
TEST(Tally, NoCorrelationWhereTheOthersDoNotVary) {
    const std::vector<JudgeVotes> judges{
        {"a", {{0, same(80)}, {1, same(40)}, {2, same(60)}}},
        {"b", {{0, same(70)}, {1, same(70)}, {2, same(70)}}},
    };
    const Results results = tally(3, judges, {});
    EXPECT_FALSE(results.judges[0].correlation);
    EXPECT_FALSE(results.judges[1].correlation);
}

// Under --normalize the songs that rank not keep an order of their own: those with
// a normalised score first, by it, then those scored only by judges who do not
// normalise, by their plain score; the unscored last. Songs 1 to 3 have one
// judge each, under the two wanted; songs 4 and 5 only a judge of one song.
TEST(Tally, UnrankedSongsUnderNormalizeKeepTheirOrder) {
    const std::vector<JudgeVotes> judges{
        {"w1", {{0, same(80)}, {1, same(40)}, {2, same(60)}}},
        {"w2", {{0, same(70)}, {3, same(30)}}},
        {"low", {{4, same(30)}}},
        {"high", {{5, same(90)}}},
    };
    const Results results = tally(7, judges, {.min_ratings = 2, .normalize = true});
    std::vector<std::size_t> order;
    std::ranges::transform(results.songs, std::back_inserter(order), &SongResult::song);
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 2, 3, 1, 5, 4, 6}));
    EXPECT_EQ(ranks_by_song(results, 7),
              (std::vector<std::optional<std::size_t>>{1, std::nullopt, std::nullopt, std::nullopt,
                                                       std::nullopt, std::nullopt, std::nullopt}));
}

// A judge is flagged for a correlation below zero, never for zero itself, nor for
// the rounding left where the exact value is zero.
struct ZeroCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read by the test through GetParam
    std::vector<JudgeVotes> judges;
};

class ZeroCorrelation : public ::testing::TestWithParam<ZeroCase> {};

TEST_P(ZeroCorrelation, IsZeroAndNotFlagged) {
    const Results results = tally(4, GetParam().judges, {});
    ASSERT_TRUE(results.judges[0].correlation);
    EXPECT_EQ(*results.judges[0].correlation, 0.0);
    EXPECT_FALSE(results.judges[0].flagged);
}

INSTANTIATE_TEST_SUITE_P(
    Judges, ZeroCorrelation,
    ::testing::Values(
        // Exactly zero in any arithmetic.
        ZeroCase{"Exact",
                 {{"a", {{0, same(10)}, {1, same(20)}, {2, same(20)}, {3, same(10)}}},
                  {"b", {{0, same(10)}, {1, same(10)}, {2, same(20)}, {3, same(20)}}}}},
        // Zero as fractions; the others' means in thirds leave -3e-20 in floating point.
        ZeroCase{"ZeroUpToRounding",
                 {{"a", {{0, same(72)}, {1, same(12)}, {2, same(60)}, {3, same(83)}}},
                  {"b", {{0, same(66)}, {1, same(38)}, {2, same(64)}, {3, same(19)}}},
                  {"c", {{0, same(66)}, {1, same(38)}, {2, same(65)}, {3, same(19)}}},
                  {"d", {{0, same(66)}, {1, same(39)}, {2, same(65)}, {3, same(19)}}}}}),
    qh3::test::CaseName{});

} // namespace
} // namespace qh3::tally
