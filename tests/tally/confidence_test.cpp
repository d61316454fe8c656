// How sure each rank is and how far the judges agree: the generator against its
// reference outputs, the quantiles' ranks, Krippendorff's own worked example, and a
// contest small enough that its resamples can be counted by hand.
#include "tally/agreement.h"
#include "tally/bootstrap.h"
#include "tally/random.h"
#include "tally/tally.h"

#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace qh3::tally {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

// The reference implementation's first outputs for seed 1234567 (Vigna's
// splitmix64.c, as the Rosetta Code task "Pseudo-random numbers/Splitmix64" lists
// them).
TEST(Random, SplitMix64GivesTheReferenceOutputs) {
    SplitMix64 generator(1234567);
    const std::array<std::uint64_t, 5> expected{6457827717110365317U, 3203168211198807973U,
                                                9817491932198370423U, 4593380528125082431U,
                                                16408922859458223821U};
    for (const std::uint64_t value : expected) {
        EXPECT_EQ(generator.next(), value);
    }
}

struct BelowCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::uint32_t bound;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::array<std::uint32_t, 8> draws; // from seed 1234567
};

class BelowTest : public ::testing::TestWithParam<BelowCase> {};

// Worked out from the reference outputs above: the high half of each output times
// the bound, high 32 bits; a bound past 2^31 rejects about half the draws (the
// second draw below rejects 7, the seventh 4), so a wrong threshold shifts the rest.
TEST_P(BelowTest, DrawsAsLemiresRuleSays) {
    SplitMix64 generator(1234567);
    for (const std::uint32_t expected : GetParam().draws) {
        EXPECT_EQ(generator.below(GetParam().bound), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Random, BelowTest,
    ::testing::Values(BelowCase{"one", 1, {0, 0, 0, 0, 0, 0, 0, 0}},
                      BelowCase{"three", 3, {1, 0, 1, 0, 2, 1, 1, 0}},
                      BelowCase{"judges", 256, {89, 44, 136, 63, 227, 108, 151, 70}},
                      BelowCase{"past_half",
                                2147483649U,
                                {751790091, 940154466, 1758080206, 913139296, 950396298, 1289911261,
                                 18247045, 1292768833}},
                      BelowCase{"widest",
                                4294967295U,
                                {1503580182, 745795715, 2285812964, 1069479743, 3820500070,
                                 1817148859, 2536812246, 1182350805}}),
    test::CaseName{});

struct QuantileCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::uint32_t count; // the values 1 ... count
    std::uint32_t low;
    std::uint32_t high;
};

class QuantileTest : public ::testing::TestWithParam<QuantileCase> {};

// The ceil(N p)-th smallest: at N = 40 the 1st and 39th, at 41 the 2nd and 40th.
TEST_P(QuantileTest, TakesTheNearestRank) {
    std::vector<std::uint32_t> values(GetParam().count);
    std::iota(values.begin(), values.end(), 1U);
    EXPECT_EQ(nearest_rank<std::uint32_t>(values, LOW_PER_MILLE), GetParam().low);
    EXPECT_EQ(nearest_rank<std::uint32_t>(values, HIGH_PER_MILLE), GetParam().high);
}

INSTANTIATE_TEST_SUITE_P(Bootstrap, QuantileTest,
                         ::testing::Values(QuantileCase{"one", 1, 1, 1},
                                           QuantileCase{"forty", 40, 1, 39},
                                           QuantileCase{"forty_one", 41, 2, 40},
                                           QuantileCase{"default_resamples", 2000, 50, 1950}),
                         test::CaseName{});

// Krippendorff, "Computing Krippendorff's Alpha-Reliability" (2011), section C:
// observers A to D, units 1 to 12, missing values left out.
std::vector<Rating> worked_example() {
    constexpr int MISSING = 0;
    const std::array<std::array<int, 12>, 4> table{{
        {1, 2, 3, 3, 2, 1, 4, 1, 2, MISSING, MISSING, MISSING},
        {1, 2, 3, 3, 2, 2, 4, 1, 2, 5, MISSING, 3},
        {MISSING, 3, 3, 3, 2, 3, 4, 2, 2, 5, 1, MISSING},
        {1, 2, 3, 3, 2, 4, 4, 1, 2, 5, 1, MISSING},
    }};
    std::vector<Rating> ratings;
    for (std::size_t observer = 0; observer < table.size(); ++observer) {
        for (std::size_t unit = 0; unit < table[observer].size(); ++unit) {
            if (table[observer][unit] != MISSING) {
                ratings.push_back({unit, observer, static_cast<double>(table[observer][unit])});
            }
        }
    }
    return ratings;
}

TEST(Agreement, ReproducesKrippendorffsWorkedExample) {
    const std::vector<Rating> ratings = worked_example();
    const std::optional<double> nominal = krippendorff_alpha(ratings, Metric::nominal);
    const std::optional<double> interval = krippendorff_alpha(ratings, Metric::interval);
    ASSERT_TRUE(nominal && interval);
    EXPECT_NEAR(*nominal, 0.743, 0.0005);
    EXPECT_NEAR(*interval, 0.849, 0.0005);
}

struct AlphaCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::vector<Rating> ratings;
    std::optional<double> interval;
};

class AlphaTest : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(AlphaTest, GivesTheFigureOrNone) {
    const std::optional<double> alpha = krippendorff_alpha(GetParam().ratings, Metric::interval);
    ASSERT_EQ(alpha.has_value(), GetParam().interval.has_value());
    if (alpha) {
        EXPECT_NEAR(*alpha, *GetParam().interval, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Agreement, AlphaTest,
    ::testing::Values(
        AlphaCase{"full_agreement", {{0, 0, 2}, {0, 1, 2}, {1, 0, 5}, {1, 1, 5}}, 1.0},
        // Each unit 1 and 2: pairs inside the units disagree by 4 in all, all
        // values' pairs by 2 (4 * 10 - 6 * 6) / 3 = 8/3; 1 - 4 / (8/3) = -0.5.
        AlphaCase{"opposed", {{0, 0, 1}, {0, 1, 2}, {1, 0, 2}, {1, 1, 1}}, -0.5},
        // A unit of one value pairs with nothing: the same as without it.
        AlphaCase{
            "lone_value_left_out", {{0, 0, 2}, {0, 1, 2}, {1, 0, 5}, {1, 1, 5}, {2, 0, 9}}, 1.0},
        AlphaCase{"all_alike", {{0, 0, 3}, {0, 1, 3}, {1, 0, 3}, {1, 1, 3}}, std::nullopt},
        AlphaCase{"no_unit_of_two", {{0, 0, 3}, {1, 1, 4}}, std::nullopt}),
    test::CaseName{});

using Runs = std::vector<std::pair<std::size_t, std::size_t>>;

struct RunCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    Runs intervals; // low, high, in the ranked order
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    Runs runs;
};

class RunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunTest, TiesNeighboursWhoseIntervalsOverlap) {
    EXPECT_EQ(tied_runs(GetParam().intervals), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(
    Bootstrap, RunTest,
    ::testing::Values(RunCase{"none", {}, {}}, RunCase{"apart", {{1, 1}, {2, 2}, {3, 3}}, {}},
                      // 2 reaches 2: sharing one rank is overlapping.
                      RunCase{"touching", {{1, 2}, {2, 3}, {4, 4}}, {{0, 1}}},
                      // The third overlaps the first's reach, not the second's.
                      RunCase{"reach_of_the_run", {{1, 4}, {1, 2}, {3, 4}, {5, 5}}, {{0, 2}}},
                      RunCase{"last_run_closed", {{1, 1}, {2, 3}, {2, 3}}, {{1, 2}}},
                      RunCase{"all_one_run", {{1, 3}, {1, 3}, {2, 3}}, {{0, 2}}}),
    test::CaseName{});

Scores same(std::uint8_t tenths) {
    return {tenths, tenths, tenths, tenths, tenths};
}

// A judge of two songs gives no correlation, but is named for it and still counts
// towards the alpha; each division's alpha is of its own judges.
TEST(Agreement, NamesJudgesOfTooFewSongsAndKeepsThemInTheFigure) {
    const std::vector<JudgeVotes> judges{
        {"1", {{0, same(80)}, {1, same(60)}, {2, same(40)}}},
        {"2", {{0, same(70)}, {1, same(60)}, {2, same(50)}}},
        {"3", {{0, same(20)}, {1, same(90)}}},
    };
    const Agreement agreement = judges_agreement(judges, {"core", "core", "entrant"}, 3, {});
    EXPECT_EQ(agreement.too_few, std::vector<std::string>{"3"});
    const Agreement without = judges_agreement({judges[0], judges[1]}, {}, 3, {});
    ASSERT_TRUE(agreement.songs.alpha && without.songs.alpha);
    EXPECT_LT(*agreement.songs.alpha, *without.songs.alpha - 0.1);
    ASSERT_EQ(agreement.divisions.size(), 2U);
    EXPECT_EQ(agreement.divisions[0].first, "core");
    ASSERT_TRUE(agreement.divisions[0].second.alpha);
    EXPECT_NEAR(*agreement.divisions[0].second.alpha, *without.songs.alpha, 1e-12);
    EXPECT_EQ(agreement.divisions[1].first, "entrant");
    EXPECT_FALSE(agreement.divisions[1].second.alpha); // one judge: no pairs
}

// Two judges who disagree: a resample that draws one of them twice holds one judge
// and gives no alpha, not the 1 of a judge agreeing with their own copy; every
// other resample holds both, so the interval is the figure itself.
TEST(Agreement, AJudgeDrawnTwiceIsNotTwoJudgesAgreeing) {
    const std::vector<JudgeVotes> judges{
        {"1", {{0, same(80)}, {1, same(60)}, {2, same(40)}}},
        {"2", {{0, same(50)}, {1, same(70)}, {2, same(60)}}},
    };
    const Agreement agreement = judges_agreement(judges, {}, 3, {});
    ASSERT_TRUE(agreement.songs.alpha && agreement.songs.interval);
    EXPECT_LT(*agreement.songs.alpha, 0.5);
    EXPECT_EQ(agreement.songs.interval->first, *agreement.songs.alpha);
    EXPECT_EQ(agreement.songs.interval->second, *agreement.songs.alpha);
}

struct CentreCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::vector<std::uint8_t> a; // song 0's judges, in tenths
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::vector<std::uint8_t> b; // song 1's
    Rule rule;
    std::size_t first; // the song that ranks first
};

class CentreTest : public ::testing::TestWithParam<CentreCase> {};

// Each judge scores both songs; the rules part them.
TEST_P(CentreTest, RanksByTheRulesCentre) {
    const CentreCase& c = GetParam();
    std::vector<JudgeVotes> judges;
    for (std::size_t j = 0; j < c.a.size(); ++j) {
        judges.push_back({std::to_string(j), {{0, same(c.a[j])}, {1, same(c.b[j])}}});
    }
    const Results results = tally(2, judges, ranked_by({}, c.rule));
    EXPECT_EQ(results.songs[0].song, c.first);
    EXPECT_EQ(results.songs[1].rank, 2U);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CentreTest,
    ::testing::Values(
        // 6, 7, 10: mean 7.667 above 7.5, median 7 below.
        CentreCase{"odd_mean", {60, 70, 100}, {75, 75, 75}, Rule::mean, 0},
        CentreCase{"odd_median", {60, 70, 100}, {75, 75, 75}, Rule::median, 1},
        // 5, 6, 8, 10: mean 7.25 above 7.1, median (6 + 8) / 2 = 7 below.
        CentreCase{"even_mean", {50, 60, 80, 100}, {71, 71, 71, 71}, Rule::mean, 0},
        CentreCase{"even_median", {50, 60, 80, 100}, {71, 71, 71, 71}, Rule::median, 1},
        // 2, 8, 8, 8, 10: mean 7.2 below 7.5, trimmed (8 + 8 + 8) / 3 = 8 above.
        CentreCase{"five_mean", {20, 80, 80, 80, 100}, {75, 75, 75, 75, 75}, Rule::mean, 1},
        CentreCase{"five_trimmed", {20, 80, 80, 80, 100}, {75, 75, 75, 75, 75}, Rule::trimmed, 0},
        // Four judges are too few to drop any: 2, 8, 8, 10 is 7, below 7.5.
        CentreCase{"four_untrimmed", {20, 80, 80, 100}, {75, 75, 75, 75}, Rule::trimmed, 1}),
    test::CaseName{});

// Counting a judge twice ranks as the same judge's form twice over, under every rule.
TEST(Ranking, CountsEachJudgeAsOftenAsTold) {
    const std::vector<JudgeVotes> judges{
        {"1", {{0, same(80)}, {1, same(60)}, {2, {50, 60, 70, 80, 90}}}},
        {"2", {{0, same(40)}, {1, same(90)}}},
        {"3", {{1, same(70)}, {2, same(20)}}},
    };
    // Songs 0 and 1 five times scored: enough to trim.
    const std::vector<JudgeVotes> twice{judges[0], judges[0], judges[1], judges[1], judges[1]};
    for (const Rule rule : {Rule::mean, Rule::median, Rule::trimmed, Rule::normalized}) {
        const TallyOptions options = ranked_by({}, rule);
        const Ranking ranking(3, judges, options);
        const std::vector<std::uint32_t> times{2, 3, 0};
        const std::vector<SongResult> ranked = ranking.ranked(times);
        const Results expected = tally(3, twice, options);
        ASSERT_EQ(ranked.size(), expected.songs.size());
        for (std::size_t i = 0; i < ranked.size(); ++i) {
            EXPECT_EQ(ranked[i].song, expected.songs[i].song);
            EXPECT_EQ(ranked[i].rank, expected.songs[i].rank);
            EXPECT_EQ(ranked[i].total, expected.songs[i].total);
            EXPECT_EQ(ranked[i].normalized, expected.songs[i].normalized);
            EXPECT_EQ(ranked[i].centre.has_value(), expected.songs[i].centre.has_value());
            if (ranked[i].centre && expected.songs[i].centre) {
                EXPECT_EQ(compare(*ranked[i].centre, *expected.songs[i].centre), 0);
            }
        }
    }
}

// Songs: 0 first by every judge, 3 last by every judge; 1 and 2 as judge "3"
// decides. Judges 1 and 2 rank song 2 above song 1, judge 3 the other way and by so
// much that one draw of judge 3 in three turns them: song 2 ranks 2nd only when
// judge 3 is never drawn, in (2/3)^3 = 8/27 of the resamples.
std::vector<JudgeVotes> one_judge_decides() {
    const std::vector<Vote> follows{{0, same(100)}, {1, same(60)}, {2, same(80)}, {3, same(10)}};
    return {{"1", follows},
            {"2", follows},
            {"3", {{0, same(100)}, {1, same(90)}, {2, same(40)}, {3, same(10)}}}};
}

TEST(Bootstrap, IntervalsHoldWhereOneJudgeDecidesARank) {
    const std::vector<JudgeVotes> judges = one_judge_decides();
    const Ranking ranking(4, judges, {});
    const Results results = tally(4, judges, {});
    // In full: 0, then 1 (21.0 / 3) above 2 (20.0 / 3), then 3.
    ASSERT_EQ(results.songs[1].song, 1U);
    const Confidence confidence = rank_intervals(ranking, results.songs, {.resamples = 4000});
    const auto interval = [&](std::size_t song) { return *confidence.songs.at(song); };
    EXPECT_EQ(interval(0).low, 1U);
    EXPECT_EQ(interval(0).high, 1U);
    EXPECT_EQ(decimal(interval(0).first, 3), "1.000");
    EXPECT_EQ(interval(1).low, 2U);
    EXPECT_EQ(interval(1).high, 3U);
    EXPECT_EQ(interval(2).low, 2U);
    EXPECT_EQ(interval(2).high, 3U);
    EXPECT_EQ(interval(3).low, 4U);
    EXPECT_EQ(interval(3).high, 4U);
    EXPECT_EQ(decimal(interval(3).first, 3), "0.000");
    // Songs 1 and 2, in places 1 and 2 of the results, and no other run.
    EXPECT_EQ(confidence.tied, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 2}}));
    // 8/27 of the resamples have song 2 above song 1; 4000 of them within 4 standard
    // deviations (0.0072 each).
    std::int64_t second = 0;
    for (std::uint32_t r = 0; r < 4000; ++r) {
        const std::vector<std::uint32_t> times = resample_times(3, DEFAULT_SEED, r);
        EXPECT_EQ(std::accumulate(times.begin(), times.end(), 0U), 3U);
        second += times[2] == 0 ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(second) / 4000, 8.0 / 27, 0.029);
}

// Many songs and judges, each resample on whichever thread takes it.
TEST(Bootstrap, AnyThreadCountGivesTheSameIntervals) {
    std::vector<JudgeVotes> judges;
    SplitMix64 scores(99);
    for (std::size_t j = 0; j < 24; ++j) {
        JudgeVotes& judge = judges.emplace_back(JudgeVotes{std::to_string(j), {}});
        for (std::size_t s = j % 3; s < 30; s += 1 + j % 2) {
            judge.votes.push_back({s, same(static_cast<std::uint8_t>(10 + scores.below(91)))});
        }
    }
    for (const bool normalize : {false, true}) {
        const TallyOptions options{.normalize = normalize};
        const Ranking ranking(30, judges, options);
        const Results results = tally(30, judges, options);
        const Confidence one = rank_intervals(ranking, results.songs, {.threads = 1});
        const Confidence four = rank_intervals(ranking, results.songs, {.threads = 4});
        EXPECT_EQ(one.tied, four.tied);
        for (std::size_t s = 0; s < 30; ++s) {
            ASSERT_TRUE(one.songs[s] && four.songs[s]);
            EXPECT_EQ(one.songs[s]->low, four.songs[s]->low);
            EXPECT_EQ(one.songs[s]->high, four.songs[s]->high);
            EXPECT_EQ(compare(one.songs[s]->first, four.songs[s]->first), 0);
        }
        const Agreement alone = judges_agreement(judges, {}, 30, {.threads = 1});
        const Agreement shared = judges_agreement(judges, {}, 30, {.threads = 4});
        EXPECT_EQ(alone.songs.interval, shared.songs.interval);
    }
}

} // namespace
} // namespace qh3::tally
