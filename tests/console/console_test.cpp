// The console gives the terminal back however the program ends, here after an
// exception that nobody catches.
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/screens.h"
#include "tests/support/terminal_session.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace qh3::test {
namespace {

TEST(Console, AnUncaughtExceptionGivesTheTerminalBackBeforeTheAbort) {
    const ScratchDir folder;
    SessionOptions options;
    options.program = QH3_TERMINATE_PROBE;
    options.folder = folder.path();
    TerminalSession s(options);
    const std::optional<ExitStatus> status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_FALSE(status->exited) << status->describe();
    EXPECT_EQ(status->signal, SIGABRT) << status->describe();
    // The user's screen back, what happened said on it, and the report after that.
    EXPECT_FALSE(s.on_alternate_screen()) << s.dump();
    EXPECT_EQ(s.row_text(1).substr(0, 44), "qh3voter: ended by an error in the program. ")
        << s.dump();
    EXPECT_EQ(s.text(1, 2, 10), "terminate ") << s.dump();
    EXPECT_TRUE(settings_restored(s));
}

// The console speaks for the program that opened it, by the name that program gave:
// each of its own closing lines, and the wait for a larger window.
SessionOptions named_probe(const ScratchDir& folder, int columns, int rows) {
    SessionOptions options;
    options.program = QH3_NAMED_PROBE;
    options.folder = folder.path();
    options.columns = columns;
    options.rows = rows;
    return options;
}

TEST(Console, NamesTheProgramWhenTheKeysEnd) {
    const ProgramRun run = run_program({.program = QH3_NAMED_PROBE});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "sandpiper: the keyboard input ended while a key was awaited.\n");
}

TEST(Console, NamesTheProgramWhenASignalEndsIt) {
    const ScratchDir folder;
    TerminalSession s(named_probe(folder, 80, 25));
    ASSERT_TRUE(s.wait_for_text(1, 1, "ready")) << s.dump();
    s.send_signal(SIGTERM);
    ASSERT_TRUE(s.wait_exit().has_value()) << s.dump();
    EXPECT_TRUE(closed_with(s, "sandpiper: ended by signal " + std::to_string(SIGTERM) + " (" +
                                   strsignal(SIGTERM) + ")."));
}

TEST(Console, NamesTheProgramInTheWaitForALargerWindow) {
    const ScratchDir folder;
    TerminalSession s(named_probe(folder, 60, 15));
    ASSERT_TRUE(s.wait_for_text(16, 7, "sandpiper needs 80x18 or more.")) << s.dump();
    s.send("\x1b");
    ASSERT_TRUE(exits_with(s, 1));
    EXPECT_EQ(s.text(1, 1, 56), "sandpiper: left while the window was smaller than 80x18.")
        << s.dump();
}

} // namespace
} // namespace qh3::test
