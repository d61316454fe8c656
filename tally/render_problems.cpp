// A form's problems as check and results list them.
#include "tally/render.h"

#include "common/paths.h"
#include "common/text.h"
#include "tally/shown.h"

#include <algorithm>

namespace qh3::tally {
namespace {

// A form of junk has a problem on nearly every line: past this many, one line says
// how many more.
constexpr std::size_t PROBLEMS_LISTED = 40;

// Songs without a comment named in check's line: enough for a judge to find them,
// few enough for one line.
constexpr std::size_t UNCOMMENTED_NAMED = 5;

std::string uncommented_named(const std::vector<std::string>& songs) {
    if (songs.empty()) {
        return {};
    }
    std::string list = " (no comment on ";
    for (std::size_t i = 0; i < songs.size() && i < UNCOMMENTED_NAMED; ++i) {
        list += (i > 0 ? ", " : "") + for_terminal(songs[i]);
    }
    return list + (songs.size() > UNCOMMENTED_NAMED ? ", ...)" : ")");
}

std::string problem_line(std::string_view form, const Problem& problem) {
    std::string line = shown_path(form) + ":";
    if (problem.line > 0) {
        line += std::to_string(problem.line) + ":";
    }
    return line + (problem.severity == Severity::error ? " error: " : " note: ") + problem.what;
}

} // namespace

std::string problem_lines(std::string_view form, const std::vector<Problem>& problems,
                          bool errors_only) {
    std::string out;
    std::size_t listed = 0;
    for (const Problem& problem : problems) {
        if (errors_only && problem.severity != Severity::error) {
            continue;
        }
        if (listed++ < PROBLEMS_LISTED) {
            out += problem_line(form, problem) + "\n";
        }
    }
    if (listed > PROBLEMS_LISTED) {
        out += shown_path(form) + ": " +
               plural(listed - PROBLEMS_LISTED, errors_only ? "more error" : "more problem") +
               " not listed\n";
    }
    return out;
}

std::string check_summary(std::string_view form, const Ballot& ballot) {
    const auto errors = static_cast<std::size_t>(
        std::ranges::count(ballot.problems, Severity::error, &Problem::severity));
    return shown_path(form) + ": " + std::to_string(ballot.scored) + " of " +
           plural(ballot.songs, "song") + " fully scored, " + std::to_string(ballot.commented) +
           " commented" + uncommented_named(ballot.uncommented) + ", " + plural(errors, "error") +
           ", " + plural(ballot.problems.size() - errors, "note") + "\n";
}

} // namespace qh3::tally
