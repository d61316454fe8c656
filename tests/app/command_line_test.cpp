// qh3voter takes no arguments but --help, --version and --plain; anything else is a usage
// error, reported before the terminal is touched.
#include "tests/support/cases.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

// The members are read through GetParam(), which cppcheck does not follow.
struct Arguments {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    const char* name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::vector<std::string> arguments;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    int status;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string out; // standard output, whole, or "usage"
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    bool usage_on_err;
};

constexpr std::string_view USAGE_START = "Usage: qh3voter [--plain]\n";

class VoterArguments : public testing::TestWithParam<Arguments> {};

TEST_P(VoterArguments, HaveTheirStatusAndText) {
    const ScratchDir dir;
    const ProgramRun run = run_program(
        {.program = QH3VOTER_PROGRAM, .arguments = GetParam().arguments, .folder = dir.path()});
    EXPECT_EQ(run.status, GetParam().status) << run.out << run.err;
    if (GetParam().out == "usage") {
        EXPECT_EQ(run.out.rfind(USAGE_START, 0), 0u) << run.out;
    } else {
        EXPECT_EQ(run.out, GetParam().out);
    }
    EXPECT_EQ(run.err.rfind(USAGE_START, 0) == 0, GetParam().usage_on_err) << run.err;
    EXPECT_TRUE(folder_entries(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, VoterArguments,
    testing::Values(
        Arguments{"help", {"--help"}, 0, "usage", false},
        Arguments{
            "version", {"--version"}, 0, "qh3voter " QH3_VERSION " (Quaverholmsby 3)\n", false},
        Arguments{"unknown_option", {"-x"}, 2, "", true},
        Arguments{"a_file_name", {"QH3VOTER.DAT"}, 2, "", true},
        Arguments{"help_and_more", {"--help", "now"}, 2, "", true},
        Arguments{"plain_and_more", {"--plain", "now"}, 2, "", true},
        Arguments{"plain_twice", {"--plain", "--plain"}, 2, "", true}),
    CaseName{});

} // namespace
} // namespace qh3::test
