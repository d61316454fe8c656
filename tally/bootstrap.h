// How sure each rank is: the judges resampled with replacement, each judge with all
// the songs they scored, and each resample ranked by the same rules.
#pragma once

#include "tally/tally.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace qh3::tally {

inline constexpr std::uint32_t DEFAULT_RESAMPLES = 2000;
inline constexpr std::uint32_t MOST_RESAMPLES = 1000000;
inline constexpr std::uint64_t DEFAULT_SEED = 20270102;

// The quantiles of the intervals, in thousandths.
inline constexpr std::size_t LOW_PER_MILLE = 25;
inline constexpr std::size_t HIGH_PER_MILLE = 975;

// The nearest-rank quantile of N sorted values, N above 0: the ceil(N * per_mille /
// 1000)-th smallest, the first at least. No value between two is made up.
template <typename T> T nearest_rank(std::span<const T> sorted, std::size_t per_mille) {
    const std::size_t k = std::max<std::size_t>((sorted.size() * per_mille + 999) / 1000, 1);
    return sorted[k - 1];
}

struct ConfidenceOptions {
    std::uint32_t resamples = DEFAULT_RESAMPLES;
    std::uint64_t seed = DEFAULT_SEED;
    unsigned threads = 0; // 0: as many as the processors; the results are the same
};

struct RankInterval {
    std::size_t low = 0;  // the 2.5% quantile of the song's ranks
    std::size_t high = 0; // the 97.5% quantile
    Ratio first;          // the share of the resamples that ranked it first
};

// How often each judge counts in resample r: as many draws as judges, with
// replacement. Resample r's draws come from a generator of its own, seeded from the
// seed and r, so that any thread may take any resample and give the same bytes.
std::vector<std::uint32_t> resample_times(std::size_t judges, std::uint64_t seed, std::uint32_t r);

struct Confidence {
    ConfidenceOptions options;
    std::vector<std::optional<RankInterval>> songs; // by song index; the ranked songs
    // The songs of the results as runs of neighbours whose intervals overlap, each by
    // its first and last place in the ranked order (0 first); runs of one left out.
    std::vector<std::pair<std::size_t, std::size_t>> tied;
};

// Runs of neighbours whose intervals (low, high) overlap, in the order given: one
// run while each next low reaches the highest high of the run so far; each run by
// its first and last place, runs of one left out.
std::vector<std::pair<std::size_t, std::size_t>>
tied_runs(const std::vector<std::pair<std::size_t, std::size_t>>& intervals);

// The intervals of the songs ranked in `results` (ranking's songs in output order).
// In a resample a song that ranks not stands below every song that does. Needs 2
// judges or more.
Confidence rank_intervals(const Ranking& ranking, const std::vector<SongResult>& results,
                          const ConfidenceOptions& options);

} // namespace qh3::tally
