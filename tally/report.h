// The results as plain data: the tally of the forms that count, with what the
// coordinator is told beside it. The renderers (render.h) turn it into the table
// on the screen, the CSV files and the comments file.
#pragma once

#include "tally/agreement.h"
#include "tally/ballot.h"
#include "tally/bootstrap.h"
#include "tally/tally.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qh3::tally {

// A form as read, by the name it was given.
struct ReadBallot {
    std::string form;
    Ballot ballot;
};

struct Report {
    std::vector<BookSong> songs; // by song index
    Results results;
    TallyOptions options;
    std::vector<std::string> divisions; // per judge of results.judges; empty words without data
    // Per judge of results.judges, with data: songs counted that were assigned, and
    // the others.
    std::vector<std::pair<std::size_t, std::size_t>> assignment;
    std::vector<std::vector<std::string>> comments; // per song index
    // Per song index: each judge's five scores added up, in tenths, lowest first and
    // so by no judge's order, as the comments are.
    std::vector<std::vector<std::int64_t>> sums;
    std::size_t forms = 0; // forms counted
    // With divisions chosen: their words, and the judges of the others (ID, division).
    std::vector<std::string> divisions_counted;
    std::vector<std::pair<std::string, std::string>> judges_not_counted;
    bool songs_from_forms = false; // no data file: the forms' names are the songs
    std::vector<std::pair<std::size_t, std::string>> named_once; // song, the one form naming it
    std::vector<JudgeVotes> votes; // per judge of results.judges, as counted
    // Asked for: how sure each rank is (none with fewer than 2 judges) and how far
    // the judges agree.
    std::optional<Confidence> confidence;
    std::optional<Agreement> agreement;
    // With --rules: each rule's rank of every song, by song index, the first rule's
    // being the ranking's.
    std::vector<std::pair<Rule, std::vector<std::optional<std::size_t>>>> rule_ranks;
};

// One judge, two forms: which is the right one is the coordinator's call. Each is
// left out with an error that names the others. A form left out already for its ID
// takes no other form with it.
void leave_out_judges_twice(std::vector<ReadBallot>& ballots);

// The forms that can be counted, tallied; with data and `divisions` (letters) given,
// only those of judges of these divisions.
Report make_report(const std::vector<ReadBallot>& ballots, const SongBook& book,
                   const TallyOptions& options, const std::vector<char>& divisions);

// The report's intervals of ranks and the judges' agreement, from its own votes.
void add_confidence(Report& report, const ConfidenceOptions& options);

// Each rule's ranks, from the report's own votes.
void add_rules(Report& report, const std::vector<Rule>& rules);
// The songs whose ranks under two rules differ by more than one, in output order.
std::vector<std::size_t> songs_moved_by_rules(const Report& report);

// The form that names the most songs, where too many are named.
std::string most_songs(const std::vector<ReadBallot>& ballots);

// A division's word in lower case ("core"); an unknown letter, escaped.
std::string division_word(char letter);

} // namespace qh3::tally
