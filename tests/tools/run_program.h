// Runs a built program in a folder and collects what it prints.
#pragma once

#include <filesystem>
#include <string>

namespace qh3::test {

struct ProgramRun {
    int status = -1; // the exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// `arguments` and `input` go through the shell as they stand; quote them yourself.
ProgramRun run_program(const std::filesystem::path& program, const std::string& arguments,
                       const std::filesystem::path& folder, const std::string& input = {});

// A path as one single-quoted shell word.
std::string shell_word(const std::string& text);

} // namespace qh3::test
