// The results as the coordinator gets them: the table and judge report on the
// screen, the two CSV files and the collected comments.
#pragma once

#include "tally/ballot.h"
#include "tally/tally.h"

#include <string>
#include <utility>
#include <vector>

namespace qh3::tally {

struct Report {
    std::vector<BookSong> songs; // by song index
    Results results;
    TallyOptions options;
    std::vector<std::string> divisions; // per judge of results.judges; empty without data
    // Per judge of results.judges, with data: songs counted that were assigned, and
    // the others.
    std::vector<std::pair<std::size_t, std::size_t>> assignment;
    std::vector<std::vector<std::string>> comments; // per song index
    std::size_t forms = 0;                          // forms counted
    std::string counted;                            // which divisions counted, when chosen
    bool songs_from_forms = false;                  // no data file: the forms' names are the songs
    std::vector<std::pair<std::size_t, std::string>> named_once; // song, the one form naming it
};

std::string results_text(const Report& report);
// The header and one row per song, in output order.
std::string results_csv(const Report& report);
std::string judges_csv(const Report& report);
std::string comments_text(const Report& report);

// RFC 4180: quoted when it holds a comma, a quote or a line break.
std::string csv_field(std::string_view text);
// A text cell from outside, for a spreadsheet: its bytes as the terminal shows them,
// a leading ' where a spreadsheet would take it for a formula, then csv_field.
std::string csv_text(std::string_view text);

} // namespace qh3::tally
