/*
 * Turns the confidence and agreement figures of a report into lines of plain text for the screen
 * and the page to lay out. Both are optional in the report, and an absent one gives an empty list,
 * so a caller can loop over the lines without asking first. The agreement lines get each figure
 * from one helper, which also words the case of no alpha.
 */
#include "tally/render_confidence.h"
#include "tally/render_parts.h"
#include "tally/shown.h"

#include "common/text.h"
#include "contest/rating_layout.h"

#include <string_view>

namespace qh3::tally {
namespace {

// The usual reading: below this, conclusions are tentative at best.
constexpr double TENTATIVE_BELOW = 0.667;

// `what` is padded to 17 columns so that the figures line up; a longer name isn't cut and pushes
// its figure to the right.
std::string figure_line(std::string_view what, const AlphaFigure& figure) {
    std::string line;
    append_format(line, "  %-17s", std::string(what).c_str());
    if (!figure.alpha) {
        return line + " -  (no song scored by 2 judges, or all scores alike)";
    }
    line += " " + fixed3(*figure.alpha);
    if (figure.interval) {
        line +=
            "  (" + fixed3(figure.interval->first) + " to " + fixed3(figure.interval->second) + ")";
    }
    // The test takes the unrounded alpha, so 0.6668 prints as 0.667 and is still marked tentative.
    if (*figure.alpha < TENTATIVE_BELOW) {
        line += "  tentative";
    }
    return line;
}

} // namespace

std::vector<std::string> interval_lines(const Report& report) {
    if (!report.confidence) {
        return {};
    }
    const ConfidenceOptions& options = report.confidence->options;
    // Drawing from one judge with replacement gives that same judge each time, so no interval
    // could come of it.
    if (report.votes.size() < 2) {
        return {"Rank intervals: none; an interval needs at least 2 judges, and " +
                plural(report.votes.size(), "judge") + " counted."};
    }
    std::string seed = std::to_string(options.seed);
    return {"Rank intervals: " + plural(options.resamples, "resample") +
                " of the judges with replacement (seed " + seed + "),",
            "each ranked by the same rules. Low-High: the ranks of the middle 95% (the",
            "2.5% and 97.5% quantiles, nearest rank on the sorted ranks; a resample that",
            "ranks a song not puts it below the others). First: the share of resamples",
            "that rank it first. Neighbours whose intervals overlap are statistically tied."};
}

// A report that carries an agreement must carry its confidence too, since the heading takes the
// number of resamples from there.
std::vector<std::string> agreement_lines(const Report& report) {
    if (!report.agreement) {
        return {};
    }
    const Agreement& agreement = *report.agreement;
    std::vector<std::string> lines{
        "How far the judges agree: Krippendorff's alpha, interval metric, songs as units",
        "(95% interval over " + plural(report.confidence->options.resamples, "resample") +
            " of the judges, nearest rank)"};
    lines.push_back(figure_line("Song scores", agreement.songs));
    for (std::size_t c = 0; c < CATEGORY_COUNT; ++c) {
        lines.push_back(figure_line(SCORE_CATEGORIES[c], agreement.categories[c]));
    }
    for (const auto& [word, figure] : agreement.divisions) {
        lines.push_back(figure_line("Division " + for_terminal(word), figure));
    }
    lines.emplace_back(
        "Alpha is 1 when the judges agree fully and 0 when they agree no better than");
    lines.emplace_back(
        "chance; below 0.667 it is tentative by the usual reading. It flags no judge.");
    if (!agreement.too_few.empty()) {
        std::vector<std::string> ids;
        std::ranges::transform(agreement.too_few, std::back_inserter(ids),
                               [](const std::string& id) { return for_terminal(id); });
        lines.push_back("Too few songs to compare (fewer than 3; no correlation): " + joined(ids));
    }
    return lines;
}

// `run` holds the first and the last place, counted from 0 and both included, and both songs must
// have a rank.
std::string tied_ranks(const Report& report, std::pair<std::size_t, std::size_t> run) {
    const auto& songs = report.results.songs;
    return "ranks " + std::to_string(*songs[run.first].rank) + "-" +
           std::to_string(*songs[run.second].rank);
}

} // namespace qh3::tally
