// What the renderers say of how sure each rank is and how far the judges agree,
// when it was asked for.
#pragma once

#include "tally/report.h"

#include <string>
#include <vector>

namespace qh3::tally {

// How the intervals were taken, a line each, without line ends; for the screen and
// the page.
std::vector<std::string> interval_lines(const Report& report);
// The alpha figures and what they mean, a line each, without line ends.
std::vector<std::string> agreement_lines(const Report& report);
// "ranks 2-4": the ranks of a run of tied songs, by their places in the results.
std::string tied_ranks(const Report& report, std::pair<std::size_t, std::size_t> run);

} // namespace qh3::tally
