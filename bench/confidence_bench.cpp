// The rank intervals of a large contest: 256 judges, each scoring all 140 songs,
// resampled 10,000 times on 2 threads; the time is what a coordinator waits for
// beside the ranking, and then the judges' alpha over the same resamples. Run as:
// qh3_confidence_bench [THREADS [RESAMPLES]]
#include "tally/agreement.h"
#include "tally/bootstrap.h"
#include "tally/random.h"
#include "tally/tally.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t SONGS = 140;
constexpr std::size_t JUDGES = 256;

std::vector<qh3::tally::JudgeVotes> judges() {
    qh3::tally::SplitMix64 scores(1);
    std::vector<qh3::tally::JudgeVotes> all;
    for (std::size_t j = 0; j < JUDGES; ++j) {
        qh3::tally::JudgeVotes& judge = all.emplace_back();
        judge.id = std::to_string(10000 + j);
        for (std::size_t s = 0; s < SONGS; ++s) {
            qh3::tally::Scores row{};
            // Each song its own level, each judge a spread around it.
            std::ranges::generate(row, [&] {
                return static_cast<std::uint8_t>(20 + (s * 37) % 60 + scores.below(21));
            });
            judge.votes.push_back({s, row});
        }
    }
    return all;
}

} // namespace

// A count given on the command line, or `otherwise`.
std::uint32_t count_of(int argc, char** argv, int at, std::uint32_t otherwise) {
    if (argc <= at) {
        return otherwise;
    }
    const std::string_view text = argv[at];
    std::uint32_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count == 0) {
        std::cerr << "qh3_confidence_bench: '" << text << "' is no count\n";
        std::exit(2);
    }
    return count;
}

int main(int argc, char** argv) {
    const unsigned threads = count_of(argc, argv, 1, 2);
    const std::uint32_t resamples = count_of(argc, argv, 2, 10000);
    const std::vector<qh3::tally::JudgeVotes> votes = judges();
    const qh3::tally::Ranking ranking(SONGS, votes, {});
    const qh3::tally::Results results = qh3::tally::tally(SONGS, votes, {});
    const Clock::time_point start = Clock::now();
    const qh3::tally::Confidence confidence = qh3::tally::rank_intervals(
        ranking, results.songs, {.resamples = resamples, .threads = threads});
    const std::chrono::duration<double> taken = Clock::now() - start;
    std::printf("%zu judges x %zu songs x %u resamples on %u threads: %.3f s (first song's ranks "
                "%zu-%zu)\n",
                JUDGES, SONGS, resamples, threads, taken.count(),
                confidence.songs[results.songs[0].song]->low,
                confidence.songs[results.songs[0].song]->high);
    const Clock::time_point agreed = Clock::now();
    const qh3::tally::Agreement agreement = qh3::tally::judges_agreement(
        votes, {}, SONGS, {.resamples = resamples, .threads = threads});
    const std::chrono::duration<double> alpha_taken = Clock::now() - agreed;
    std::printf("the judges' alpha, in all and per category, with its intervals: %.3f s (alpha "
                "%.3f)\n",
                alpha_taken.count(), agreement.songs.alpha.value_or(0));
    return 0;
}
