// The rank intervals of a large contest: 256 judges, each scoring all 140 songs,
// resampled 10,000 times on 2 threads; the time is what a coordinator waits for
// beside the ranking, and then the judges' alpha over the same resamples. Run as:
// qh3_confidence_bench [THREADS [RESAMPLES]]
#include "tally/agreement.h"
#include "tally/bootstrap.h"
#include "tally/random.h"
#include "tally/tally.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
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
            for (std::uint8_t& score : row) {
                // Each song its own level, each judge a spread around it.
                score = static_cast<std::uint8_t>(20 + (s * 37) % 60 + scores.below(21));
            }
            judge.votes.push_back({s, row});
        }
    }
    return all;
}

} // namespace

int main(int argc, char** argv) {
    const unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 2;
    const auto resamples = static_cast<std::uint32_t>(argc > 2 ? std::atoi(argv[2]) : 10000);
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
