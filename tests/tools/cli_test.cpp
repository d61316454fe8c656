// The qh3dat command line: its defaults, its help and its exit statuses.
#include "tests/support/contest_bytes.h"
#include "tests/support/files.h"
#include "tests/support/fixture.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qh3::test {
namespace {

const std::filesystem::path QH3DAT = QH3DAT_PROGRAM;

// One song, one player and one judge. The song names its player and the judge names the song, so a
// build must turn both names into numbers: player 1 counted from one, song 0 counted from zero.
constexpr std::string_view DESCRIPTION = R"([[player]]
name = "Spindle 0.95"

[[song]]
file = "COPPERS.IT"
length = 598210
packed = 287946
player = "Spindle 0.95"

[[judge]]
id = "20001"
division = "entrant"
category = "veteran"
songs = ["COPPERS.IT"]
)";

// qh3dat with these arguments, in `folder`.
ProgramRun qh3dat(const std::filesystem::path& folder, std::vector<std::string> arguments) {
    return run_program({.program = QH3DAT, .arguments = std::move(arguments), .folder = folder});
}

// One command line and how it must end. Status 2 is for arguments that do not make a command, 1
// for a well-formed command that fails at its work, as when its file cannot be opened.
struct Usage {
    std::string label;
    std::vector<std::string> arguments;
    int status;
    std::string says; // found on standard output for help, on standard error otherwise
    // Names the case in test listings instead of dumping its bytes.
    friend void PrintTo(const Usage& c, std::ostream* os) { *os << c.label; }
};

class UsageTest : public ::testing::TestWithParam<Usage> {};

TEST_P(UsageTest, ExitStatusAndMessage) {
    ScratchDir dir;
    const ProgramRun run = qh3dat(dir.path(), GetParam().arguments);
    EXPECT_EQ(run.status, GetParam().status) << run.out << run.err;
    // Help goes to standard output and complaints to standard error, so the expected status picks
    // the stream to search. A right message on the wrong stream fails the case.
    const std::string& text = GetParam().status == 0 ? run.out : run.err;
    EXPECT_NE(text.find(GetParam().says), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, UsageTest,
    ::testing::Values(
        Usage{"help", {"--help"}, 0, "Exit status: 0 on success, 1 when the command fails"},
        Usage{"check_help",
              {"check", "--help"},
              0,
              "0 when the file is sound (no errors; warnings allowed), 1 when"},
        Usage{"build_help", {"build", "--help"}, 0, "--songs"},
        Usage{"no_command", {}, 2, "Name a command: build, dump or check"},
        Usage{"unknown_command", {"frobnicate"}, 2, "frobnicate"},
        Usage{"build_without_source", {"build"}, 2, "SOURCE"},
        Usage{"unknown_option", {"check", "--fast"}, 2, "--fast"},
        Usage{"two_files", {"dump", "A.DAT", "B.DAT"}, 2, "B.DAT"},
        Usage{"missing_source", {"build", "absent.toml"}, 1, "absent.toml: cannot be opened"},
        Usage{"missing_data_file", {"dump"}, 1, "QH3VOTER.DAT: cannot be opened"}),
    [](const auto& run) { return run.param.label; });

// With no file named, each command works on QH3VOTER.DAT in the current folder.
TEST(CommandLineDefaults, BuildDumpAndCheckTheCurrentFolder) {
    ScratchDir dir;
    write_text(dir.path() / "contest.toml", DESCRIPTION);
    ProgramRun run = qh3dat(dir.path(), {"build", "contest.toml"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The song section takes 20 of the 45 bytes: its count byte and one record of 19. The judge
    // and the player take the other 25.
    EXPECT_EQ(run.out, "wrote QH3VOTER.DAT (45 bytes)\n");
    const auto built = read_bytes(dir.path() / "QH3VOTER.DAT");
    // The judge's letters stand category first, then division. Here both are E, for veteran and
    // for entrant.
    EXPECT_EQ(built, contest_bytes({{{"COPPERS", "IT", 598210, 287946, 1}},
                                    {{"20001", 'E', 'E', {0}}},
                                    {{0, "Spindle 0.95"}}}));

    run = qh3dat(dir.path(), {"check"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "QH3VOTER.DAT: sound, 0 errors, 0 warnings\n");

    // The round trip compares bytes, not text: a dump may spell a field in another way than the
    // description did, as long as building it stores the same file.
    run = qh3dat(dir.path(), {"dump"});
    ASSERT_EQ(run.status, 0) << run.err;
    write_text(dir.path() / "dumped.toml", run.out);
    run = qh3dat(dir.path(), {"build", "dumped.toml", "-o", "AGAIN.DAT"});
    // Without this stop, a failed second build would show up below as a difference in bytes and
    // hide the message that explains it.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_bytes(dir.path() / "AGAIN.DAT"), built);
}

TEST(CommandLineDefaults, DumpOfAFileThatEndsEarly) {
    ScratchDir dir;
    // 30 bytes: the count byte, the first song's 19 and the start of the second's.
    std::vector<std::uint8_t> file = contest_bytes(fixture_contest());
    // The second record starts at offset 1 + 19 = 20, so the cut at 30 leaves it 10 of its 19
    // bytes. Both offsets return in the message below.
    file.resize(30);
    write_bytes(dir.path() / "QH3VOTER.DAT", file);
    const ProgramRun run = qh3dat(dir.path(), {"dump"});
    EXPECT_EQ(run.status, 1);
    // The whole first record is still dumped although the status is 1; the half-read second one
    // must leave no trace on standard output.
    EXPECT_NE(run.out.find("file = \"MOONLIT.MOD\""), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("DUSK"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "QH3VOTER.DAT: song section, record 2, byte offset 20: the file ends at "
                       "byte offset 30, inside this record; the description holds only the "
                       "records before that\n");
}

} // namespace
} // namespace qh3::test
