/*
 * Adds up the judges' votes for each song and puts the songs in order. Ranking works out each
 * vote's sum and normalised score once; scored() weighs the judges by `times` and gives the songs
 * by index, and in_order() sorts them with Order and hands out ranks. tally() runs this with each
 * judge counted once and takes the judges' own figures from the indexed songs in between. Sums
 * stay whole numbers and are compared as fractions, so only normalised scores can differ by
 * rounding.
 */
#include "tally/tally.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>

namespace qh3::tally {
namespace {

constexpr std::int64_t TENTHS_PER_POINT = 10;
// Below this a computed correlation is taken for the 0 it stands for.
constexpr double CORRELATION_NOISE = 1e-12;

template <typename T> int sign_of(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Sums 400 and 300 give s1 = 700, s2 = 250000 and k = 2, so scaled_variance() is 10000; its root
// 100 over 50 * 2 is a spread of 1 point, as for scores of 8 and 6. In whole numbers it is 0
// exactly when the sums are all equal.
struct JudgeStats {
    std::int64_t s1 = 0; // sums added up
    std::int64_t s2 = 0; // their squares added up
    std::int64_t k = 0;
    // k² times the variance, in units of a five-score sum squared.
    std::int64_t scaled_variance() const { return k * s2 - s1 * s1; }
};

JudgeStats stats_of(const JudgeVotes& judge) {
    JudgeStats stats;
    for (const Vote& vote : judge.votes) {
        const std::int64_t sum = sum_of(vote.scores);
        stats.s1 += sum;
        stats.s2 += sum * sum;
        ++stats.k;
    }
    return stats;
}

// Sets a judge's sums against what the other judges gave the same songs. `songs` has to be indexed
// by song and count this judge once, since the judge's own sum is taken off each total.
std::optional<double> correlation(const JudgeVotes& judge, const std::vector<SongResult>& songs) {
    struct Pair {
        std::int64_t x;
        Ratio y; // the other judges' mean five-score sum
    };
    std::vector<Pair> pairs;
    for (const Vote& vote : judge.votes) {
        const SongResult& song = songs[vote.song];
        if (song.judges >= 2) {
            const std::int64_t x = sum_of(vote.scores);
            pairs.push_back({x, {song.total - x, static_cast<std::int64_t>(song.judges) - 1}});
        }
    }
    constexpr std::size_t fewest = 3;
    // Two points that differ always lie on a line and would give 1 or -1 whatever the scores.
    if (pairs.size() < fewest) {
        return std::nullopt;
    }
    // Tested on the exact values: with no variation on one side the root below would be 0 or mere
    // rounding noise, and the quotient would mean nothing.
    const bool x_varies =
        std::ranges::any_of(pairs, [&](const Pair& p) { return p.x != pairs[0].x; });
    const bool y_varies =
        std::ranges::any_of(pairs, [&](const Pair& p) { return compare(p.y, pairs[0].y) != 0; });
    if (!x_varies || !y_varies) {
        return std::nullopt;
    }
    const auto n = static_cast<long double>(pairs.size());
    long double mx = 0;
    long double my = 0;
    for (const Pair& p : pairs) {
        mx += static_cast<long double>(p.x);
        my += static_cast<long double>(p.y.num) / static_cast<long double>(p.y.den);
    }
    mx /= n;
    my /= n;
    long double cov = 0;
    long double vx = 0;
    long double vy = 0;
    for (const Pair& p : pairs) {
        const long double dx = static_cast<long double>(p.x) - mx;
        const long double dy =
            static_cast<long double>(p.y.num) / static_cast<long double>(p.y.den) - my;
        cov += dx * dy;
        vx += dx * dx;
        vy += dy * dy;
    }
    const auto r = static_cast<double>(cov / std::sqrt(vx * vy));
    // judge_results() flags what is below 0, so a rounding remainder such as -1e-17 must not stay
    // negative.
    return std::fabs(r) < CORRELATION_NOISE ? 0.0 : r;
}

} // namespace

// Cross-multiplied, which needs positive denominators: 400/50 and 800/100 both give 40000 and are
// equal.
int compare(const Ratio& a, const Ratio& b) {
    return sign_of(a.num * b.den, b.num * a.den);
}

std::string decimal(const Ratio& r, int places) {
    std::int64_t scale = 1;
    for (int i = 0; i < places; ++i) {
        scale *= 10;
    }
    // Half a unit is added before the whole-number division, which rounds half up for values not
    // negative: 1/8 to two places is (200 + 8) / 16 = 13, so 0.13.
    const std::int64_t scaled = (2 * r.num * scale + r.den) / (2 * r.den);
    std::string text = std::to_string(scaled / scale);
    if (places > 0) {
        std::string fraction = std::to_string(scaled % scale);
        // 1/20 to two places scales to 5; the zero put in front makes it 0.05 and not 0.5.
        fraction.insert(0, static_cast<std::size_t>(places) - fraction.size(), '0');
        text += "." + fraction;
    }
    return text;
}

// A total of 1200 from 3 judges is 1200/150, or 8 points. With no judges the denominator is 0.
Ratio SongResult::score() const {
    return {total, SUM_PER_POINT * static_cast<std::int64_t>(judges)};
}

Ratio SongResult::category(std::size_t c) const {
    return {categories.at(c), TENTHS_PER_POINT * static_cast<std::int64_t>(judges)};
}

namespace {

JudgeResult judge_result(const JudgeVotes& judge) {
    const JudgeStats stats = stats_of(judge);
    JudgeResult report;
    report.id = judge.id;
    report.songs = judge.votes.size();
    if (stats.k > 0) {
        report.mean = Ratio{stats.s1, SUM_PER_POINT * stats.k};
        report.spread = std::sqrt(static_cast<double>(stats.scaled_variance())) /
                        static_cast<double>(SUM_PER_POINT * stats.k);
    }
    // The same test as in Ranking's constructor; the two must change together, or this would name
    // judges whose votes get no normalised score.
    report.normalizes = stats.k >= 2 && stats.scaled_variance() > 0;
    return report;
}

// Each judge's figures, beside the songs as scored by index.
std::vector<JudgeResult> judge_results(const std::vector<JudgeVotes>& judges,
                                       const std::vector<SongResult>& songs) {
    std::vector<JudgeResult> results;
    results.reserve(judges.size());
    std::ranges::transform(judges, std::back_inserter(results), judge_result);
    for (std::size_t j = 0; j < judges.size(); ++j) {
        results[j].correlation = correlation(judges[j], songs);
        results[j].flagged = results[j].correlation && *results[j].correlation < 0;
    }
    return results;
}

// The order of the results under the options: by score (or normalised score),
// then by the tie-break, then in the contest's order.
class Order {
  public:
    // Keeps a reference, so the options must outlive the Order.
    explicit Order(const TallyOptions& options) : options_(options) {}

    // Higher first: 1 when a ranks above b.
    int by_key(const SongResult& a, const SongResult& b) const {
        if (!options_.normalize && a.centre && b.centre) {
            return compare(*a.centre, *b.centre);
        }
        if (options_.normalize && a.normalized && b.normalized) {
            return sign_of(*a.normalized, *b.normalized);
        }
        // A song with a normalised score goes before one without, as the two figures are on
        // different scales.
        if (options_.normalize && (a.normalized || b.normalized)) {
            return a.normalized ? 1 : -1;
        }
        return compare(a.score(), b.score());
    }
    int by_tie(const SongResult& a, const SongResult& b) const {
        switch (options_.tie_break) {
        case TieBreak::judges:
            return sign_of(a.judges, b.judges);
        case TieBreak::category:
            return compare(a.category(options_.category), b.category(options_.category));
        case TieBreak::none:
            break;
        }
        return 0;
    }
    // When normalising, a song also needs a normalised score, which it lacks where none of its
    // judges normalises.
    bool ranks(const SongResult& s) const {
        return s.judges >= options_.min_ratings && (!options_.normalize || s.normalized);
    }
    bool operator()(const SongResult& a, const SongResult& b) const {
        const int key = by_key(a, b);
        if (key != 0) {
            return key > 0;
        }
        const int tie = by_tie(a, b);
        // The song index settles what is left, so that the sort, which is not stable, has one
        // possible result.
        return tie != 0 ? tie > 0 : a.song < b.song;
    }

  private:
    const TallyOptions& options_;
};

// Ranked first, in order and with their ranks; then the scored songs that rank
// not, in the same order; then the songs nobody scored.
std::vector<SongResult> in_order(const std::vector<SongResult>& songs, const Order& order) {
    std::vector<SongResult> ranked;
    std::vector<SongResult> scored;
    std::vector<SongResult> unscored;
    for (const SongResult& song : songs) {
        (order.ranks(song) ? ranked : song.judges > 0 ? scored : unscored).push_back(song);
    }
    std::ranges::sort(ranked, order);
    std::ranges::sort(scored, order);
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        // Compared with the song just before by key and tie-break, not by index. Two songs level
        // behind the first get 1, 2, 2, and the next one 4.
        const bool shares = i > 0 && order.by_key(ranked[i - 1], ranked[i]) == 0 &&
                            order.by_tie(ranked[i - 1], ranked[i]) == 0;
        ranked[i].rank = shares ? ranked[i - 1].rank : i + 1;
    }
    ranked.insert(ranked.end(), scored.begin(), scored.end());
    ranked.insert(ranked.end(), unscored.begin(), unscored.end());
    return ranked;
}

} // namespace

std::int64_t sum_of(const Scores& scores) {
    return std::accumulate(scores.begin(), scores.end(), std::int64_t{0});
}

Ranking::Ranking(std::size_t song_count, const std::vector<JudgeVotes>& judges,
                 const TallyOptions& options)
    : song_count_(song_count), options_(options), once_(judges.size(), 1) {
    judges_.reserve(judges.size());
    for (const JudgeVotes& judge : judges) {
        const JudgeStats stats = stats_of(judge);
        // With one vote, or the same sum throughout, the root would be 0 and could not divide.
        const bool normalizes = stats.k >= 2 && stats.scaled_variance() > 0;
        const double root =
            normalizes ? std::sqrt(static_cast<double>(stats.scaled_variance())) : 1.0;
        // Added for a judge without votes too, as judges_[j] and times[j] belong together.
        std::vector<Counted>& counted = judges_.emplace_back();
        counted.reserve(judge.votes.size());
        for (const Vote& vote : judge.votes) {
            const std::int64_t sum = sum_of(vote.scores);
            std::optional<double> z;
            // Sums 400 and 300 give (2 * 400 - 700) / 100 = 1 and (2 * 300 - 700) / 100 = -1.
            if (normalizes) {
                // (x - m) / s with both sides scaled by k: exact up to the root.
                z = static_cast<double>(stats.k * sum - stats.s1) / root;
            }
            counted.push_back({vote.song, sum, vote.scores, z});
        }
    }
}

namespace {

// The median or trimmed mean of a song's five-score sums, each counted n times over,
// in points.
Ratio centre_of(std::vector<std::pair<std::int64_t, std::uint32_t>>& sums, Centre centre) {
    // Sorted in place, so the caller's list changes order; it must hold at least one sum.
    std::ranges::sort(sums);
    std::int64_t count = 0;
    std::int64_t total = 0;
    for (const auto& [sum, n] : sums) {
        count += n;
        total += sum * n;
    }
    // The k-th smallest, 1 first.
    const auto nth = [&](std::int64_t k) {
        for (const auto& [sum, n] : sums) {
            k -= n;
            if (k <= 0) {
                return sum;
            }
        }
        return sums.back().first;
    };
    if (centre == Centre::median) {
        return count % 2 == 1 ? Ratio{nth((count + 1) / 2), SUM_PER_POINT}
                              : Ratio{nth(count / 2) + nth(count / 2 + 1), 2 * SUM_PER_POINT};
    }
    if (count >= static_cast<std::int64_t>(FEWEST_TO_TRIM)) {
        // One count is taken off each end, not the whole entry: 300 twice, 350, 400 and 450 add up
        // to 1800; less 300 and 450 that is 1050, and over 3 * 50 it is 7 points.
        return {total - sums.front().first - sums.back().first, (count - 2) * SUM_PER_POINT};
    }
    return {total, count * SUM_PER_POINT};
}

} // namespace

// `times` needs an entry for each judge, in the constructor's order.
std::vector<SongResult> Ranking::scored(std::span<const std::uint32_t> times) const {
    std::vector<SongResult> songs(song_count_);
    for (std::size_t i = 0; i < song_count_; ++i) {
        songs[i].song = i;
    }
    std::vector<double> z_sums(song_count_, 0.0);
    std::vector<std::size_t> z_counts(song_count_, 0);
    for (std::size_t j = 0; j < judges_.size(); ++j) {
        const std::uint32_t n = times[j];
        if (n == 0) {
            continue;
        }
        for (const Counted& vote : judges_[j]) {
            // An index past the songs throws here, before the unchecked ones below are reached.
            SongResult& song = songs.at(vote.song);
            song.judges += n;
            song.total += vote.sum * n;
            for (std::size_t c = 0; c < CATEGORY_COUNT; ++c) {
                song.categories[c] += static_cast<std::int64_t>(vote.scores[c]) * n;
            }
            // Counted apart from song.judges, since a judge who does not normalise adds to the
            // total but not to the normalised mean.
            if (vote.z) {
                z_sums[vote.song] += *vote.z * n;
                z_counts[vote.song] += n;
            }
        }
    }
    for (std::size_t i = 0; i < song_count_; ++i) {
        if (z_counts[i] > 0) {
            songs[i].normalized = z_sums[i] / static_cast<double>(z_counts[i]);
        }
    }
    // A second pass, made only where Order reads the centre; without one, by_key() compares the
    // mean scores.
    if (options_.centre != Centre::mean && !options_.normalize) {
        std::vector<std::vector<std::pair<std::int64_t, std::uint32_t>>> sums(song_count_);
        for (std::size_t j = 0; j < judges_.size(); ++j) {
            if (times[j] > 0) {
                for (const Counted& vote : judges_[j]) {
                    sums[vote.song].emplace_back(vote.sum, times[j]);
                }
            }
        }
        for (std::size_t i = 0; i < song_count_; ++i) {
            if (!sums[i].empty()) {
                songs[i].centre = centre_of(sums[i], options_.centre);
            }
        }
    }
    return songs;
}

std::vector<SongResult> Ranking::ranked(std::span<const std::uint32_t> times) const {
    return in_order(scored(times), Order(options_));
}

TallyOptions ranked_by(TallyOptions options, Rule rule) {
    options.normalize = rule == Rule::normalized;
    options.centre = rule == Rule::median    ? Centre::median
                     : rule == Rule::trimmed ? Centre::trimmed
                                             : Centre::mean;
    return options;
}

Results tally(std::size_t song_count, const std::vector<JudgeVotes>& judges,
              const TallyOptions& options) {
    const Ranking ranking(song_count, judges, options);
    // Kept by song index for correlation(), which looks songs up by it; in_order() then copies
    // them into output order.
    const std::vector<SongResult> songs = ranking.scored(ranking.once());
    Results results;
    results.judges = judge_results(judges, songs);
    results.songs = in_order(songs, Order(options));
    return results;
}

} // namespace qh3::tally
