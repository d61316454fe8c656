// The renderers of the results: each turns the plain data into the bytes of one
// output. Text from the forms and the data file is escaped where it leaves, by the
// function of tally/shown.h for that output.
#pragma once

#include "tally/ballot.h"
#include "tally/form_reader.h"
#include "tally/report.h"
#include "tally/shown.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qh3::tally {

// For the screen: the rules, the ranked table and the judges' report, its columns
// counted in what that terminal shows.
std::string results_text(const Report& report, Terminal terminal);
// UTF-8's byte-order mark, the header and one row per song, in output order; CR LF
// line ends.
std::string results_csv(const Report& report);
// UTF-8's byte-order mark, the header and one row per judge; CR LF line ends.
std::string judges_csv(const Report& report);
// Every song's comments, in the order of the results.
std::string comments_text(const Report& report);
// The page to publish: one HTML file with its style and plots inside, fetching
// nothing; the same report and title give the same bytes.
std::string results_html(const Report& report, std::string_view title);

// What the page says beyond the report: its title, a ranking for each division of
// its own, and the line at its foot that lets anyone check it.
struct PageFoot {
    std::size_t forms = 0;
    std::string sha256;
    // The options that made the page, as typed to a shell: "--data QH3VOTER.DAT ...".
    std::string options;
};
struct PageOptions {
    std::string title = "Results";
    std::string generator = "qh3tally"; // the page's generator line: the program and version
    std::vector<std::pair<std::string, Report>> divisions; // each division's word and report
    std::optional<PageFoot> foot;
};
std::string results_html(const Report& report, const PageOptions& page);

// A form's problems, one line each (FORM:LINE: error: what), the first few and
// then how many more; only the errors where `errors_only`.
std::string problem_lines(std::string_view form, const std::vector<Problem>& problems,
                          bool errors_only);
// What check says of a form after its problems: its songs, how many are fully scored
// and commented, the first few without a comment, and its errors and notes apart:
// "12 of 15 songs fully scored, 13 commented (no comment on A.MOD, B.XM), 2 errors,
// 1 note"; past 5 songs without a comment, ", ..." after the fifth.
std::string check_summary(std::string_view form, const Ballot& ballot);

} // namespace qh3::tally
