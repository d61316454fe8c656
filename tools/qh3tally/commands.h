// The two commands. Each file declares its command's options beside the work it
// does; the run_ functions are the work alone, so that tests, the fuzz target and
// the benchmark can call them.
#pragma once

#include "tally/bootstrap.h"
#include "tally/shown.h"
#include "tally/tally.h"
#include "tools/cli/exit_status.h"
#include "tools/cli/files.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace CLI { // NOLINT(readability-identifier-naming): CLI11's namespace, declared ahead
class App;
}

namespace qh3::tally {

using cli::EXIT_FAULT;
using cli::EXIT_SOUND;
using cli::EXIT_USAGE;

struct CheckOptions {
    std::vector<std::string> forms;
    std::optional<std::string> data;
    Terminal terminal = Terminal::ascii; // what standard output and error go to
};
int run_check(const CheckOptions& options, std::ostream& out, std::ostream& err);

// The [contest] name of the description at `path`, or nothing with the reason said
// on `err`.
using ContestNameReader = std::optional<std::string> (*)(const std::string& path,
                                                         std::ostream& err);

struct ResultsOptions {
    std::vector<std::string> forms;
    std::optional<std::string> data;
    TallyOptions tally;
    std::vector<char> divisions; // letters; empty: every judge counts
    std::optional<std::string> csv;
    std::optional<std::string> judges_csv;
    std::optional<std::string> comments;
    std::optional<std::string> html;
    std::optional<std::string> title;            // the page's, with html or verify; none: as below
    std::optional<std::string> contest;          // its name gives the title "Results of NAME"
    ContestNameReader contest_name = nullptr;    // reads it; none where no TOML reader is linked
    std::optional<std::string> verify;           // a page to compare with the one these forms give
    bool name_judges = false;                    // the page shows judge IDs, not letters
    std::optional<ConfidenceOptions> confidence; // --confidence
    std::vector<Rule> rules;                     // --rules: the first ranks
    Terminal terminal = Terminal::ascii;         // what standard output and error go to
};
int run_results(const ResultsOptions& options, std::ostream& out, std::ostream& err);

// The terminal as this process's locale says, read once, by the commands' callbacks.
Terminal terminal_of_environment();

// Each a cli::AddCommand, for the program's table of commands.
void add_check_command(CLI::App& app, int& status);
void add_results_command(CLI::App& app, int& status);
// Only where the program reads mail (QH3_INBOX).
void add_inbox_command(CLI::App& app, int& status);
// With --contest, read by `contest_name`.
void add_results_command(CLI::App& app, int& status, ContestNameReader contest_name);
// The coordinator's: add_results_command with the description's reader.
void add_results_command_with_contest(CLI::App& app, int& status);

inline int after_output(std::ostream& out, std::ostream& err, int status) {
    return cli::after_output("qh3tally", out, err, status);
}

} // namespace qh3::tally
