// A form's problems as check and results list them.
#include "tally/render.h"

#include "common/paths.h"
#include "common/text.h"

namespace qh3::tally {
namespace {

// A form of junk has a problem on nearly every line: past this many, one line says
// how many more.
constexpr std::size_t PROBLEMS_LISTED = 40;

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
    return shown_path(form) + ": " + std::to_string(ballot.scored) + " of " +
           plural(ballot.songs, "song") + " fully scored, " + std::to_string(ballot.commented) +
           " commented, " + plural(ballot.problems.size(), "problem") + "\n";
}

} // namespace qh3::tally
