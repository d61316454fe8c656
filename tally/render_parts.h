// What the renderers share: how a figure is written, and a judge's cells that only
// a data file fills.
#pragma once

#include "common/text.h"
#include "tally/report.h"

#include <cmath>
#include <string>
#include <utility>

namespace qh3::tally {

// Three places; no "-0.000" for a value that rounds to nothing.
inline std::string fixed3(double value) {
    std::string text;
    append_format(text, "%.3f", std::fabs(value) < 0.0005 ? 0.0 : value);
    return text;
}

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
