#include "tally/agreement.h"

#include <algorithm>
#include <map>
#include <thread>

namespace qh3::tally {
namespace {

// The nominal disagreement added up over the ordered pairs of distinct values in
// `values`: m² less each value's count squared. (The interval one, 2 (m Σv² -
// (Σv)²), is summed in interval_alpha.)
double nominal_disagreement(const std::vector<double>& values) {
    const auto m = static_cast<double>(values.size());
    std::map<double, double> counts;
    for (const double v : values) {
        counts[v] += 1;
    }
    double same = 0;
    for (const auto& [value, count] : counts) {
        same += count * count;
    }
    return m * m - same;
}

} // namespace

std::optional<double> interval_alpha(const Observed& observers, std::size_t units,
                                     std::span<const std::uint32_t> times) {
    // Per unit: the values' count, sum and sum of squares.
    std::vector<std::array<double, 3>> sums(units, {0, 0, 0});
    for (std::size_t o = 0; o < observers.size(); ++o) {
        const double w = times[o];
        if (w == 0) {
            continue;
        }
        for (const auto& [unit, value] : observers[o]) {
            sums[unit][0] += w;
            sums[unit][1] += w * value;
            sums[unit][2] += w * value * value;
        }
    }
    double observed = 0;
    double n = 0;
    double sum = 0;
    double squares = 0;
    for (const auto& [m, s1, s2] : sums) {
        if (m < 2) {
            continue;
        }
        observed += 2 * (m * s2 - s1 * s1) / (m - 1);
        n += m;
        sum += s1;
        squares += s2;
    }
    const double expected = n >= 2 ? 2 * (n * squares - sum * sum) / (n - 1) : 0;
    // Sums of squares of whole tenths: all alike is a difference below rounding.
    if (!(expected > 1e-9 * n * squares)) {
        return std::nullopt;
    }
    return 1 - observed / expected;
}

std::optional<double> krippendorff_alpha(const std::vector<Rating>& ratings, Metric metric) {
    if (metric == Metric::interval) {
        std::size_t observers = 0;
        std::size_t units = 0;
        for (const Rating& rating : ratings) {
            observers = std::max(observers, rating.observer + 1);
            units = std::max(units, rating.unit + 1);
        }
        Observed by_observer(observers);
        for (const Rating& rating : ratings) {
            by_observer[rating.observer].emplace_back(rating.unit, rating.value);
        }
        return interval_alpha(by_observer, units, std::vector<std::uint32_t>(observers, 1));
    }
    std::map<std::size_t, std::vector<double>> units;
    for (const Rating& rating : ratings) {
        units[rating.unit].push_back(rating.value);
    }
    std::vector<double> pairable;
    // The nominal metric alone comes this way; the interval one sums as it goes.
    double observed = 0;
    for (const auto& [unit, values] : units) {
        if (values.size() < 2) {
            continue;
        }
        observed += nominal_disagreement(values) / static_cast<double>(values.size() - 1);
        pairable.insert(pairable.end(), values.begin(), values.end());
    }
    if (pairable.size() < 2) {
        return std::nullopt;
    }
    const auto n = static_cast<double>(pairable.size());
    const double expected = nominal_disagreement(pairable) / (n - 1);
    if (expected <= 0) {
        return std::nullopt;
    }
    return 1 - observed / expected;
}

} // namespace qh3::tally

namespace qh3::tally {
namespace {

// The bootstrap's interval of an alpha: every resample's own, the undefined left out
// (a resample of one judge drawn again and again among them).
std::optional<std::pair<double, double>>
alpha_interval(const Observed& observers, std::size_t units, const ConfidenceOptions& options) {
    if (observers.size() < 2) {
        return std::nullopt;
    }
    std::vector<std::optional<double>> alphas(options.resamples);
    const unsigned threads =
        std::clamp(options.threads != 0 ? options.threads : std::thread::hardware_concurrency(), 1U,
                   std::max(options.resamples, 1U));
    const auto share = [&](std::uint32_t first) {
        for (std::uint32_t r = first; r < options.resamples; r += threads) {
            // A judge drawn more than once counts once: their copies would agree with
            // each other and pull the figure up (to 1 where one judge is drawn alone).
            std::vector<std::uint32_t> drawn = resample_times(observers.size(), options.seed, r);
            for (std::uint32_t& times : drawn) {
                times = std::min(times, 1U);
            }
            alphas[r] = interval_alpha(observers, units, drawn);
        }
    };
    {
        std::vector<std::jthread> workers;
        for (unsigned t = 1; t < threads; ++t) {
            workers.emplace_back(share, t);
        }
        share(0);
    }
    std::vector<double> sorted;
    for (const std::optional<double>& alpha : alphas) {
        if (alpha) {
            sorted.push_back(*alpha);
        }
    }
    if (sorted.empty()) {
        return std::nullopt;
    }
    std::ranges::sort(sorted);
    return std::pair{nearest_rank<double>(sorted, LOW_PER_MILLE),
                     nearest_rank<double>(sorted, HIGH_PER_MILLE)};
}

AlphaFigure figure(const Observed& observers, std::size_t units, const ConfidenceOptions& options) {
    return {interval_alpha(observers, units, std::vector<std::uint32_t>(observers.size(), 1)),
            alpha_interval(observers, units, options)};
}

// Each judge's values: the five-score sums, or one category's scores.
Observed observed(const std::vector<const JudgeVotes*>& judges,
                  std::optional<std::size_t> category) {
    Observed by_judge;
    for (const JudgeVotes* judge : judges) {
        std::ranges::transform(
            judge->votes, std::back_inserter(by_judge.emplace_back()), [&](const Vote& vote) {
                return std::pair{vote.song, static_cast<double>(category ? vote.scores[*category]
                                                                         : sum_of(vote.scores))};
            });
    }
    return by_judge;
}

} // namespace

Agreement judges_agreement(const std::vector<JudgeVotes>& judges,
                           const std::vector<std::string>& divisions, std::size_t songs,
                           const ConfidenceOptions& options) {
    Agreement agreement;
    std::vector<const JudgeVotes*> all;
    for (const JudgeVotes& judge : judges) {
        all.push_back(&judge);
        if (judge.votes.size() < FEWEST_TO_COMPARE) {
            agreement.too_few.push_back(judge.id);
        }
    }
    agreement.songs = figure(observed(all, std::nullopt), songs, options);
    for (std::size_t c = 0; c < CATEGORY_COUNT; ++c) {
        agreement.categories[c] = figure(observed(all, c), songs, options);
    }
    std::vector<std::string> words;
    for (const std::string& word : divisions) {
        if (!word.empty() && std::ranges::find(words, word) == words.end()) {
            words.push_back(word);
        }
    }
    std::ranges::sort(words);
    for (const std::string& word : words) {
        std::vector<const JudgeVotes*> of_division;
        for (std::size_t j = 0; j < judges.size() && j < divisions.size(); ++j) {
            if (divisions[j] == word) {
                of_division.push_back(&judges[j]);
            }
        }
        agreement.divisions.emplace_back(
            word, figure(observed(of_division, std::nullopt), songs, options));
    }
    return agreement;
}

} // namespace qh3::tally
