// The page's plots: inline SVG, each with a title and a description that say in
// words what it draws, and marks told apart by shape and label, not colour alone.
#pragma once

#include "tally/report.h"

#include <string>
#include <string_view>

namespace qh3::tally {

// One song: a ring per judge's score, a bar at the song's score, 0 to 10.
std::string song_plot(const Report& report, const SongResult& song);
// The key to the song plots' marks.
std::string song_plot_key();
// Every judge's mean with the spread about it, and their correlation with the others,
// the flagged ones marked.
std::string judges_plot(const Report& report);
// Each ranked song's rank and its interval of ranks, the tied runs banded; empty
// without intervals.
std::string rank_interval_plot(const Report& report);

} // namespace qh3::tally
