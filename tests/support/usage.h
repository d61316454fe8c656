// A tool's command line: the arguments, the exit status and what it says.
#pragma once

#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qh3::test {

struct Usage {
    std::string name;
    std::vector<std::string> arguments;
    int status;
    // All of standard output when the status is 0, all of standard error otherwise.
    // Standard output is empty at a usage error (2) and standard error after help
    // (0); a failed command (1) may have written what it could.
    std::string says;
    // Only found in standard output: help, which names the program by its path.
    bool in_help = false;
};

// The run ended with the case's status and said what the case says.
::testing::AssertionResult answers(const ProgramRun& run, const Usage& usage);

} // namespace qh3::test
