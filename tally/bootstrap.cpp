/*
 * Ranks the songs again under many random weightings of the judges and turns the results into an
 * interval of ranks for each ranked song. rank_intervals has its threads fill one table of
 * resamples by songs, then reads it column by column for the quantiles, and tied_runs groups the
 * overlapping neighbours. The threads need no lock on the table, as no two write the same row.
 */
#include "tally/bootstrap.h"
#include "tally/random.h"

#include <algorithm>
#include <thread>

namespace qh3::tally {
namespace {

// Resamples first to last, in steps of `step`: each thread its own share of the
// table, row r holding resample r's rank of every song by index.
void rank_resamples(const Ranking& ranking, const ConfidenceOptions& options, std::uint32_t first,
                    std::uint32_t step, std::vector<std::uint32_t>& ranks, std::size_t songs) {
    for (std::uint32_t r = first; r < options.resamples; r += step) {
        const std::vector<std::uint32_t> times = resample_times(ranking.judges(), options.seed, r);
        const std::vector<SongResult> ranked = ranking.ranked(times);
        // If 8 of 10 songs rank in this resample, the other two both get 9.
        const auto below = static_cast<std::uint32_t>(
            std::ranges::count_if(ranked, [](const SongResult& s) { return s.rank.has_value(); }) +
            1);
        for (const SongResult& song : ranked) {
            ranks[r * songs + song.song] =
                song.rank ? static_cast<std::uint32_t>(*song.rank) : below;
        }
    }
}

} // namespace

std::vector<std::uint32_t> resample_times(std::size_t judges, std::uint64_t seed, std::uint32_t r) {
    SplitMix64 seeder(seed + r);
    // Drawing from a generator seeded with the first output keeps neighbouring resamples from
    // starting at neighbouring seeds.
    SplitMix64 draws(seeder.next());
    std::vector<std::uint32_t> times(judges, 0);
    for (std::size_t i = 0; i < judges; ++i) {
        ++times[draws.below(static_cast<std::uint32_t>(judges))];
    }
    return times;
}

std::vector<std::pair<std::size_t, std::size_t>>
tied_runs(const std::vector<std::pair<std::size_t, std::size_t>>& intervals) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t start = 0;
    std::size_t reach = 0;
    // The pass beyond the end closes the last run. (1,2), (2,4), (4,5), (7,8) give the one run
    // (0,2): 7 is above the reach of 5, and the last place stands alone.
    for (std::size_t i = 0; i <= intervals.size(); ++i) {
        const bool more = i < intervals.size();
        if (more && i > 0 && intervals[i].first <= reach) {
            // A short interval must not pull the reach back: after (1,9) and (2,3) it is still 9,
            // so (5,6) joins the run.
            reach = std::max(reach, intervals[i].second);
            continue;
        }
        if (i > start + 1) {
            runs.emplace_back(start, i - 1);
        }
        if (more) {
            start = i;
            reach = intervals[i].second;
        }
    }
    return runs;
}

Confidence rank_intervals(const Ranking& ranking, const std::vector<SongResult>& results,
                          const ConfidenceOptions& options) {
    Confidence confidence;
    confidence.options = options;
    const std::size_t songs = results.size();
    confidence.songs.resize(songs);
    std::vector<std::uint32_t> ranks(static_cast<std::size_t>(options.resamples) * songs, 0);
    // hardware_concurrency may return 0, which the clamp lifts to 1. The inner max keeps the upper
    // bound from falling below the lower.
    const unsigned threads =
        std::clamp(options.threads != 0 ? options.threads : std::thread::hardware_concurrency(), 1U,
                   std::max(options.resamples, 1U));
    {
        // The threads are joined as this block ends, so the table is complete before it is read
        // below.
        std::vector<std::jthread> workers;
        for (unsigned t = 1; t < threads; ++t) {
            workers.emplace_back(
                [&, t] { rank_resamples(ranking, options, t, threads, ranks, songs); });
        }
        rank_resamples(ranking, options, 0, threads, ranks, songs);
    }
    std::vector<std::uint32_t> column(options.resamples);
    for (const SongResult& song : results) {
        if (!song.rank) {
            continue;
        }
        std::int64_t first = 0;
        for (std::uint32_t r = 0; r < options.resamples; ++r) {
            column[r] = ranks[r * songs + song.song];
            first += column[r] == 1 ? 1 : 0;
        }
        std::ranges::sort(column);
        // Of 2000 sorted ranks these are the 50th and the 1950th.
        confidence.songs[song.song] = RankInterval{
            nearest_rank<std::uint32_t>(column, LOW_PER_MILLE),
            nearest_rank<std::uint32_t>(column, HIGH_PER_MILLE), Ratio{first, options.resamples}};
    }
    // confidence.songs goes by song index, but neighbours are a matter of output order, so the
    // intervals are laid out again.
    std::vector<std::pair<std::size_t, std::size_t>> in_order;
    for (const SongResult& song : results) {
        if (song.rank) {
            in_order.emplace_back(confidence.songs[song.song]->low,
                                  confidence.songs[song.song]->high);
        }
    }
    confidence.tied = tied_runs(in_order);
    return confidence;
}

} // namespace qh3::tally
