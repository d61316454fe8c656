// Runs a built program to its end without a terminal: arguments as they stand (no
// shell), all of standard input at once, standard output and error kept apart.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace qh3::test {

struct ProgramOptions {
    std::filesystem::path program{};
    std::vector<std::string> arguments{}; // after the program's name
    std::filesystem::path folder{};       // the working folder; empty: the caller's
    std::string input{};                  // all of standard input, then its end
    mode_t mask = 022;
    rlim_t file_size_limit = RLIM_INFINITY;
    bool ignore_file_size_signal = false; // SIGXFSZ ignored rather than left to end it
    // When run by root: as the user nobody, so that permissions hold. The working
    // folder is entered and the program opened while still root, so neither needs a
    // path that nobody may follow.
    bool unprivileged = false;
    // Past this the program is killed and the run says so; zero: no limit.
    std::chrono::milliseconds time_limit{0};
    // Sent once standard output holds `signal_at_output` bytes or more; standard input
    // is held open (after `input`) until the program ends. Zero: none, and the input
    // ends after `input`.
    int signal = 0;
    std::size_t signal_at_output = 0;
    // "NAME=value" each, in place of the caller's NAME where it has one.
    std::vector<std::string> environment{};
};

struct ProgramRun {
    int status = -1; // the exit status, or minus the signal that ended the program
    std::string out;
    std::string err;
    bool timed_out = false; // killed at the time limit
};

inline constexpr uid_t NOBODY = 65534;

// Throws std::runtime_error, naming the step, when the program cannot be started.
ProgramRun run_program(const ProgramOptions& options);

} // namespace qh3::test
