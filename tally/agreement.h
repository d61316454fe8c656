// How far the judges agree: Krippendorff's alpha over the songs they scored, each
// judge scoring only some of them.
#pragma once

#include "tally/bootstrap.h"
#include "tally/tally.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qh3::tally {

enum class Metric { nominal, interval };

// One value of one observer on one unit.
struct Rating {
    std::size_t unit = 0;
    std::size_t observer = 0;
    double value = 0;
};

// 1 for full agreement, 0 for none beyond chance; none where no unit has two values
// or all values are alike. Units with one value pair with nothing and count not.
std::optional<double> krippendorff_alpha(const std::vector<Rating>& ratings, Metric metric);

// Each observer's values, by unit.
using Observed = std::vector<std::vector<std::pair<std::size_t, double>>>;
// The interval alpha with each observer counted `times` over (a resample's judge
// drawn twice is two observers), without a map: what the bootstrap calls.
std::optional<double> interval_alpha(const Observed& observers, std::size_t units,
                                     std::span<const std::uint32_t> times);

// Judges fewer songs than this give no correlation of their own.
inline constexpr std::size_t FEWEST_TO_COMPARE = 3;

struct AlphaFigure {
    std::optional<double> alpha;
    // The 2.5% and 97.5% nearest-rank quantiles over the resamples of judges
    // that give an alpha, each judge drawn counted once.
    std::optional<std::pair<double, double>> interval;
};

struct Agreement {
    AlphaFigure songs; // on the song scores
    std::array<AlphaFigure, CATEGORY_COUNT> categories;
    std::vector<std::pair<std::string, AlphaFigure>> divisions; // with a data file
    std::vector<std::string> too_few; // the IDs of judges of fewer songs than 3
};

// The judges' agreement on the songs' scores, in all, per category and per division
// (`divisions` per judge, the words; empty ones make no division).
Agreement judges_agreement(const std::vector<JudgeVotes>& judges,
                           const std::vector<std::string>& divisions, std::size_t songs,
                           const ConfidenceOptions& options);

} // namespace qh3::tally
