// The arithmetic of the results: exact sums of tenths for every score and mean,
// floating point only where a square root comes in (spread, normalised scores,
// correlations).
#pragma once

#include "tally/form_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::tally {

// Five scores of tenths added up: a judge's song score times 50, in points.
inline constexpr std::int64_t SUM_PER_POINT = 50;

struct Vote {
    std::size_t song = 0; // index into the contest's song list
    Scores scores{};
};

// A row's five scores added up, in tenths.
std::int64_t sum_of(const Scores& scores);

struct JudgeVotes {
    std::string id;
    std::vector<Vote> votes; // one per song at the most
};

// An exact non-negative mean: num / den.
struct Ratio {
    std::int64_t num = 0;
    std::int64_t den = 1;
};
// -1, 0 or 1 as a is below, equal to or above b.
int compare(const Ratio& a, const Ratio& b);
// Rounded half up to `places` decimals.
std::string decimal(const Ratio& r, int places);

enum class TieBreak { none, judges, category };

// Which centre of the judges' scores ranks, where the normalised score does not.
enum class Centre : std::uint8_t {
    mean,
    median,
    trimmed, // the highest and lowest judge dropped where 5 or more scored the song
};
inline constexpr std::size_t FEWEST_TO_TRIM = 5;

struct TallyOptions {
    TieBreak tie_break = TieBreak::none;
    std::size_t category = 0; // 0 SAM ... 4 PER, for TieBreak::category
    std::size_t min_ratings = 1;
    bool normalize = false; // rank by the normalised score
    Centre centre = Centre::mean;
};

// The rules --rules compares, by their words.
enum class Rule : std::uint8_t { mean, median, trimmed, normalized };
inline constexpr std::array<std::string_view, 4> RULE_WORDS{"mean", "median", "trimmed",
                                                            "normalized"};
// `options` ranking by `rule`, the tie-break and min ratings as they are.
TallyOptions ranked_by(TallyOptions options, Rule rule);

struct SongResult {
    std::size_t song = 0;
    std::optional<std::size_t> rank; // none: listed after the ranked songs
    std::size_t judges = 0;
    std::int64_t total = 0; // the judges' five-score sums added up, in tenths
    std::array<std::int64_t, CATEGORY_COUNT> categories{}; // each category's tenths added up
    std::optional<double> normalized;
    std::optional<Ratio> centre; // in points: the median or trimmed mean, where it ranks

    // In points; only when judges > 0.
    Ratio score() const;
    Ratio category(std::size_t c) const;
};

struct JudgeResult {
    std::string id;
    std::size_t songs = 0;
    std::optional<Ratio> mean;    // of the judge's song scores, in points
    std::optional<double> spread; // population standard deviation, in points
    bool normalizes = false;      // counts towards the normalised scores
    std::optional<double> correlation;
    bool flagged = false;
};

struct Results {
    std::vector<SongResult> songs; // in output order: ranked first
    std::vector<JudgeResult> judges;
};

// The songs ranked and nothing of the judges: what a resample of the judges needs,
// many times over. Each vote's sums and normalised score are worked out once; a
// ranking then counts each judge as many times as `times` says.
class Ranking {
  public:
    Ranking(std::size_t song_count, const std::vector<JudgeVotes>& judges,
            const TallyOptions& options);

    // By song index, with the votes added up and the normalised scores.
    std::vector<SongResult> scored(std::span<const std::uint32_t> times) const;
    // In output order, with the ranks.
    std::vector<SongResult> ranked(std::span<const std::uint32_t> times) const;
    // Each judge once.
    std::span<const std::uint32_t> once() const { return once_; }
    std::size_t judges() const { return judges_.size(); }

  private:
    struct Counted {
        std::size_t song;
        std::int64_t sum;
        Scores scores;
        std::optional<double> z; // the judge normalises
    };
    std::size_t song_count_;
    TallyOptions options_;
    std::vector<std::vector<Counted>> judges_;
    std::vector<std::uint32_t> once_;
};

// Every song of `song_count` is listed, scored or not. A judge's votes name each
// song once.
Results tally(std::size_t song_count, const std::vector<JudgeVotes>& judges,
              const TallyOptions& options);

} // namespace qh3::tally
