// The two commands; the run_ functions are the work alone, so that tests and the
// benchmark can call them.
#pragma once

#include "tally/tally.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace CLI { // NOLINT(readability-identifier-naming): CLI11's namespace, declared ahead
class App;
}

namespace qh3::tally {

inline constexpr int EXIT_SOUND = 0;
inline constexpr int EXIT_FAULT = 1;
inline constexpr int EXIT_USAGE = 2;

struct CheckOptions {
    std::vector<std::string> forms;
    std::optional<std::string> data;
};
int run_check(const CheckOptions& options, std::ostream& out, std::ostream& err);

struct ResultsOptions {
    std::vector<std::string> forms;
    std::optional<std::string> data;
    TallyOptions tally;
    std::vector<char> divisions; // letters; empty: every judge counts
    std::optional<std::string> csv;
    std::optional<std::string> judges_csv;
    std::optional<std::string> comments;
};
int run_results(const ResultsOptions& options, std::ostream& out, std::ostream& err);

void add_check_command(CLI::App& app, int& status);
void add_results_command(CLI::App& app, int& status);

} // namespace qh3::tally
