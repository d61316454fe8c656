// The console gives the terminal back however the program ends, here after an
// exception that nobody catches.
#include "tests/support/files.h"
#include "tests/support/screens.h"
#include "tests/support/terminal_session.h"

#include <csignal>
#include <gtest/gtest.h>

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

} // namespace
} // namespace qh3::test
