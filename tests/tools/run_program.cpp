/*
 * Runs a program through the shell with its input and both outputs in files of a scratch folder,
 * then reads the outputs back into a ProgramRun. Paths are quoted by shell_word; the arguments are
 * not.
 */
#include "tests/tools/run_program.h"

#include "tests/support/contest_bytes.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace qh3::test {
namespace {

std::string slurp(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

} // namespace

std::string shell_word(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        // A quote cannot stand inside single quotes, so it closes the word, adds an escaped quote
        // and reopens: it's becomes 'it'\''s'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

ProgramRun run_program(const std::filesystem::path& program, const std::string& arguments,
                       const std::filesystem::path& folder, const std::string& input) {
    ScratchDir capture;
    const auto in = capture.path() / "in";
    const auto out = capture.path() / "out";
    const auto err = capture.path() / "err";
    // The temporary stream closes at the end of this statement, so the input is written out before
    // the shell opens it.
    std::ofstream(in, std::ios::binary) << input;
    const std::string command = "cd " + shell_word(folder.string()) + " && " +
                                shell_word(program.string()) + " " + arguments + " <" +
                                shell_word(in.string()) + " >" + shell_word(out.string()) + " 2>" +
                                shell_word(err.string());
    const int raw = std::system(command.c_str());
    ProgramRun run;
    run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = slurp(out);
    run.err = slurp(err);
    return run;
}

} // namespace qh3::test
