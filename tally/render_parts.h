// What the renderers share: how a figure is written, the sentences around the
// tables, and a judge's cells that only a data file fills.
#pragma once

#include "common/text.h"
#include "tally/report.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qh3::tally {

// Three places; no "-0.000" for a value that rounds to nothing.
inline std::string fixed3(double value) {
    std::string text;
    append_format(text, "%.3f", std::fabs(value) < 0.0005 ? 0.0 : value);
    return text;
}

// A song's figures as the tables print them; empty where there are none.
struct SongFigures {
    std::string score;
    std::array<std::string, CATEGORY_COUNT> categories;
    std::string normalized;
};
SongFigures song_figures(const SongResult& song);

struct JudgeFigures {
    std::string mean;
    std::string spread;
    std::string correlation;
};
JudgeFigures judge_figures(const JudgeResult& judge);

// "a, b, c".
std::string joined(const std::vector<std::string>& items);

// What was counted and by which rules, a line each, for the terminal (the page takes
// them through page_words) without line ends; a list of songs is wrapped at `width`
// columns.
std::vector<std::string> summary_lines(const Report& report, std::size_t width);

inline constexpr std::string_view FLAG_RULE =
    "Flagged (correlation below 0, disagreeing with the others)";
// Below the judges' figures: what the correlation is, who is flagged, who is left out
// of the normalised scores.
std::vector<std::string> judge_notes(const Report& report);

inline std::string division_of(const Report& report, std::size_t judge) {
    return judge < report.divisions.size() ? report.divisions[judge] : std::string();
}

// The judge's assigned and extra songs, or two empty cells without a data file.
inline std::pair<std::string, std::string> assignment_of(const Report& report, std::size_t judge) {
    if (judge >= report.assignment.size()) {
        return {};
    }
    const auto [assigned, extra] = report.assignment[judge];
    return {std::to_string(assigned), std::to_string(extra)};
}

} // namespace qh3::tally
