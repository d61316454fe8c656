// run_program against a probe that reports how it was started.
#include "tests/support/files.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace qh3::test {
namespace {

namespace fs = std::filesystem;

// The build must define this macro as the probe's path; without it the test does not compile.
const fs::path PROBE = QH3_PROBE_PROGRAM;

// The two lines a plain report begins with. The unprivileged test cuts the report just before
// "umask" and compares that part alone.
std::string ids_line(uid_t uid, gid_t gid) {
    return "uid " + std::to_string(uid) + "\ngid " + std::to_string(gid) + "\n";
}

TEST(RunProgram, PassesArgumentsAndInputAsTheyStand) {
    const ScratchDir folder;
    // Each would be taken apart or expanded by a shell.
    const std::vector<std::string> arguments{"two words", "'quoted'", "$HOME;exit 9",
                                             "",          "a\"b\\c",  "*"};
    // The length is given because the text holds a NUL: 4 + 1 + 3 + 2 + 4 = 14 bytes. Built from
    // the literal alone, the string would end after "keys".
    const std::string input("keys\0and\r\nmore", 14);
    const ProgramRun run = run_program({.program = PROBE,
                                        .arguments = arguments,
                                        .folder = folder.path(),
                                        .input = input,
                                        .mask = 027});
    // 3 is the probe's status after a plain report, so a run that merely ended with 0 would not
    // pass here.
    EXPECT_EQ(run.status, 3);
    // The folder is compared in its canonical form, so a scratch folder reached through a symbolic
    // link still matches.
    std::string expected = ids_line(getuid(), getgid()) + "umask 027\nfolder " +
                           fs::canonical(folder.path()).string() + "\n";
    for (const std::string& argument : arguments) {
        expected += "argument [" + argument + "]\n";
    }
    expected += "input [" + input + "]\n";
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "probe: on standard error\n");
}

// Neither a program that floods both streams nor one that leaves its input unread
// may stall the run, and a closed input must not end the test with SIGPIPE.
TEST(RunProgram, KeepsAllThreeStreamsFlowing) {
    // 1 << 20 is 1,048,576 bytes, far more than a pipe holds by default on Linux (64 KiB), so
    // serving the streams one after the other would block.
    const std::size_t size = 1 << 20;
    const ProgramRun run = run_program({.program = PROBE,
                                        .arguments = {"flood", std::to_string(size)},
                                        .input = std::string(size, 'i')});
    // Only the first 200 characters, as a full error stream would put a megabyte into the message.
    EXPECT_EQ(run.status, 0) << run.err.substr(0, 200);
    EXPECT_EQ(run.out, std::string(size, 'o'));
    EXPECT_EQ(run.err, std::string(size, 'e'));
}

// A program that would hang the test is killed at the limit, and the run says so.
TEST(RunProgram, KillsAProgramAtItsTimeLimit) {
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun run = run_program({.program = "/bin/sleep",
                                        .arguments = {"60"},
                                        .time_limit = std::chrono::milliseconds(200)});
    EXPECT_TRUE(run.timed_out);
    EXPECT_EQ(run.status, -SIGKILL);
    // The sleep would take 60 s and the limit is 0.2 s; 10 s leaves room for a slow machine and
    // still proves that the program was not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // A limit that is not reached must change nothing: the status is the probe's own and timed_out
    // stays false.
    const ProgramRun quick =
        run_program({.program = PROBE, .time_limit = std::chrono::seconds(30)});
    EXPECT_FALSE(quick.timed_out);
    EXPECT_EQ(quick.status, 3);
}

TEST(RunProgram, FileSizeLimitEndsTheProgramUnlessSigxfszIsIgnored) {
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGXFSZ ignored" : "SIGXFSZ by default");
        const ScratchDir folder;
        // The probe is asked for 5000 bytes under a limit of 1000. With the signal ignored, the
        // write past the limit fails with EFBIG and the probe can report it; otherwise the signal
        // ends the probe.
        const ProgramRun run = run_program({.program = PROBE,
                                            .arguments = {"fill", "5000", "big"},
                                            .folder = folder.path(),
                                            .file_size_limit = 1000,
                                            .ignore_file_size_signal = ignored});
        if (ignored) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out, "wrote 1000, then errno " + std::to_string(EFBIG) + "\n");
        } else {
            EXPECT_EQ(run.status, -SIGXFSZ) << run.out;
        }
        EXPECT_EQ(fs::file_size(folder.path() / "big"), 1000u);
        // The default action of SIGXFSZ also dumps core, which could show up as a second entry in
        // the working folder.
        EXPECT_EQ(folder_entries(folder.path()), std::set<std::string>{"big"}) << "no core file";
    }
}

// The program and the working folder both lie in folders only root may enter, as a
// checkout in a private home folder does.
TEST(RunProgram, UnprivilegedRunsAsNobodyWhereverTheProgramLies) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give up";
    }
    const ScratchDir hidden;
    fs::create_directory(hidden.path() / "build");
    const fs::path program = hidden.path() / "build" / "probe";
    // The copy belongs to root with mode 0700, inside a folder of mode 0700, so nobody could
    // neither reach nor execute it by its path.
    fs::copy_file(PROBE, program);
    fs::permissions(program, fs::perms(0700));
    const ScratchDir folder;
    // If the scratch folders were open to others, the runs below would succeed without proving
    // anything.
    ASSERT_EQ(fs::status(hidden.path()).permissions(), fs::perms(0700));
    ASSERT_EQ(fs::status(folder.path()).permissions(), fs::perms(0700));

    ProgramRun run =
        run_program({.program = program, .folder = folder.path(), .unprivileged = true});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find("umask")), ids_line(NOBODY, NOBODY));
    EXPECT_NE(run.out.find("folder " + fs::canonical(folder.path()).string() + "\n"),
              std::string::npos)
        << run.out;

    // Really nobody: the folder it stands in is root's.
    run = run_program({.program = program,
                       .arguments = {"fill", "1", "x"},
                       .folder = folder.path(),
                       .unprivileged = true});
    EXPECT_EQ(run.out, "open failed, errno " + std::to_string(EACCES) + "\n");
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// Turns the exception into a string to compare; a program that did start gives a text that no
// expected message equals.
std::string start_failure(const ProgramOptions& options) {
    try {
        run_program(options);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(it started)";
}

TEST(RunProgram, SaysWhyAProgramCouldNotStart) {
    const ScratchDir folder;
    const fs::path absent = folder.path() / "absent";
    EXPECT_EQ(start_failure({.program = absent}),
              "cannot start the program (" + absent.string() + "): " + std::strerror(ENOENT));
    // The message names the program in parentheses even here, where the folder is what is missing.
    EXPECT_EQ(start_failure({.program = PROBE, .folder = absent}),
              "cannot enter the working folder (" + PROBE.string() + "): " + std::strerror(ENOENT));
}

} // namespace
} // namespace qh3::test
