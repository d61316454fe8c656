// Every way the program ends on a terminal: the screens on the alternate screen, the
// user's own screen back afterwards, and one closing line below it saying what
// happened. A stop and a resize draw the screen again.
#include "tests/support/run_program.h"
#include "tests/support/voter_screens.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

namespace fs = std::filesystem;

// What a shell leaves on the screen before it starts the program.
constexpr std::string_view SHELL_SCREEN = "earlier output\r\n$ qh3voter\r\n";
constexpr std::string_view SHELL_ROWS = "earlier output\n$ qh3voter\n";

SessionOptions after_a_shell() {
    SessionOptions options;
    options.shown_before = SHELL_SCREEN;
    return options;
}

const std::string VOTING_FORM = std::string(PLAIN_ID) + ".FRM";

using Prepare = void (*)(const fs::path& folder);
// Runs the program up to its last screen; the key that ends it comes after.
using Steps = ::testing::AssertionResult (*)(TerminalSession& s);

struct ClosingCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    Prepare prepare;
    Steps steps;
    std::string last_key; // empty: the program ends without one
    int status;
    std::string closing;
};

void nothing(const fs::path&) {}

void no_data_file(const fs::path& folder) {
    fs::remove(folder / DATA_FILE);
}

void empty_data_file(const fs::path& folder) {
    write_text(folder / DATA_FILE, "");
}

void edited_form(const fs::path& folder) {
    write_text(folder / VOTING_FORM, "a form the judge filled in");
}

void linked_form(const fs::path& folder) {
    write_text(folder / "AIM", "aimed at");
    fs::create_symlink("AIM", folder / VOTING_FORM);
}

// Every backup name taken: the form is not written.
void no_backup_name_free(const fs::path& folder) {
    edited_form(folder);
    write_text(folder / (std::string(PLAIN_ID) + ".BAK"), "older");
    for (int n = 1; n <= 99; ++n) {
        write_text(folder /
                       (std::string(PLAIN_ID) + ".B" + (n < 10 ? "0" : "") + std::to_string(n)),
                   "older");
    }
}

// The data file refused: the first screen says so, from row 3.
::testing::AssertionResult at_start(TerminalSession& s) {
    return s.wait_for_text(1, 3, DATA_FILE) ? ::testing::AssertionSuccess()
                                            : ::testing::AssertionFailure() << s.dump();
}

::testing::AssertionResult form_screen(TerminalSession& s, std::string_view choice,
                                       std::string_view last_line) {
    if (auto r = reach_menu(s, PLAIN_ID); !r) {
        return r;
    }
    s.send(choice);
    const bool shown =
        s.wait_for([&] { return s.row_text(s.cursor().row).find(last_line) == 0; }, SHORT_WAIT);
    return shown ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << s.dump();
}

::testing::AssertionResult voting_form(TerminalSession& s) {
    return form_screen(s, "1", "Hit a key to get out of here");
}

::testing::AssertionResult kept_voting_form(TerminalSession& s) {
    return form_screen(s, "1", "The " + VOTING_FORM + " that was here before is kept as");
}

::testing::AssertionResult song_list(TerminalSession& s) {
    return form_screen(s, "2", "Hit any key to exit...");
}

// The last row of the message, which the cursor ends on.
::testing::AssertionResult unwritable_form(TerminalSession& s) {
    return form_screen(s, "1", std::string(PLAIN_ID) + ".B99) are taken... hit a key to exit.");
}

::testing::AssertionResult form_in_the_way(TerminalSession& s) {
    return form_screen(
        s, "1", VOTING_FORM + " could not be opened: it is a symbolic link... hit a key to exit.");
}

::testing::AssertionResult unknown_id(TerminalSession& s) {
    return sign_in(s, UNKNOWN_ID);
}

// A judge whose division letter is not one of the table's: the program ends at once.
::testing::AssertionResult bad_letter(TerminalSession& s) {
    return reach_summary(s, "20101");
}

class Closing : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(Closing, GivesTheUsersScreenBackAndSaysWhatHappened) {
    const ClosingCase& c = GetParam();
    const ContestFolder folder;
    c.prepare(folder.path());
    const auto s = folder.start_with(after_a_shell());
    ASSERT_TRUE(c.steps(*s));
    if (!c.last_key.empty()) {
        EXPECT_TRUE(s->on_alternate_screen());
        s->poll_output();
        ASSERT_FALSE(s->exited()) << "the program must wait for a key\n" << s->dump();
        s->send(c.last_key);
    }
    ASSERT_TRUE(exits_with(*s, c.status));
    EXPECT_TRUE(closed_with(*s, c.closing, SHELL_ROWS));
    EXPECT_TRUE(settings_restored(*s));
}

// Where the terminal has no alternate screen (the Linux console, tmux with
// alternate-screen off, xterm with titeInhibit) the program's last screen is what
// stays: blanked, so that the closing line stands alone on a row of its own.
TEST_P(Closing, WithoutAnAlternateScreenTheLineStandsAloneOnATidyScreen) {
    const ClosingCase& c = GetParam();
    const ContestFolder folder;
    c.prepare(folder.path());
    SessionOptions options = after_a_shell();
    options.alternate_screen = false;
    const auto s = folder.start_with(options);
    ASSERT_TRUE(c.steps(*s));
    s->send(c.last_key);
    ASSERT_TRUE(exits_with(*s, c.status));
    EXPECT_TRUE(closed_alone(*s, c.closing));
    EXPECT_TRUE(settings_restored(*s));
}

INSTANTIATE_TEST_SUITE_P(
    Exits, Closing,
    ::testing::Values(
        ClosingCase{"VotingForm", nothing, voting_form, " ", 0,
                    "qh3voter: wrote your voting form, " + VOTING_FORM + "."},
        ClosingCase{"VotingFormOverAnEditedOne", edited_form, kept_voting_form, " ", 0,
                    "qh3voter: wrote your voting form, " + VOTING_FORM +
                        ". The earlier one is now " + std::string(PLAIN_ID) + ".BAK."},
        ClosingCase{"SongList", nothing, song_list, "\r", 0,
                    "qh3voter: wrote the song list, SUPMENT.FRM."},
        ClosingCase{"FormNotWritten", no_backup_name_free, unwritable_form, " ", 1,
                    "qh3voter: " + VOTING_FORM + " could not be written: all 100 backup names (" +
                        std::string(PLAIN_ID) + ".BAK,\n" + std::string(PLAIN_ID) + ".B01 to " +
                        std::string(PLAIN_ID) + ".B99) are taken."},
        ClosingCase{"FormIsASymbolicLink", linked_form, form_in_the_way, " ", 1,
                    "qh3voter: " + VOTING_FORM + " could not be opened: it is a symbolic link."},
        ClosingCase{"InvalidId", nothing, unknown_id, " ", 1, "qh3voter: Invalid ID."},
        ClosingCase{"InvalidLetter", nothing, bad_letter, "", 1,
                    "qh3voter: Invalid judge type c (CORE, etc.)..exiting!"},
        ClosingCase{"NoDataFile", no_data_file, at_start, " ", 1,
                    "qh3voter: QH3VOTER.DAT could not be opened."},
        // Longer than a row: broken between words, as on the screen.
        ClosingCase{"DamagedDataFile", empty_data_file, at_start, " ", 1,
                    "qh3voter: QH3VOTER.DAT cannot be used: song section, byte offset 0: the "
                    "file\nends where the section's count byte should stand."}),
    CaseName{});

TEST(Closing, ASmallWindowLeftWithEscape) {
    const ContestFolder folder;
    SessionOptions options = after_a_shell();
    options.columns = 60;
    options.rows = 15;
    const auto s = folder.start_with(options);
    ASSERT_TRUE(s->wait_for([&] { return s->on_alternate_screen(); }, SHORT_WAIT));
    s->send("\x1b");
    ASSERT_TRUE(exits_with(*s, 1));
    s->resize(80, 25); // as the user's screen is compared
    EXPECT_TRUE(
        closed_with(*s, "qh3voter: left while the window was smaller than 80x18.", SHELL_ROWS));
}

TEST(Closing, ASignalThatEndsTheProgram) {
    const ContestFolder folder;
    const auto s = folder.start_with(after_a_shell());
    ASSERT_TRUE(reach_menu(*s, PLAIN_ID));
    s->send_signal(SIGTERM);
    const std::optional<ExitStatus> status = s->wait_exit();
    ASSERT_TRUE(status.has_value()) << s->dump();
    EXPECT_EQ(status->signal, SIGTERM) << status->describe();
    EXPECT_TRUE(closed_with(*s,
                            "qh3voter: ended by signal " + std::to_string(SIGTERM) + " (" +
                                strsignal(SIGTERM) + ").",
                            SHELL_ROWS));
    EXPECT_TRUE(settings_restored(*s));
}

// A write cut short on a terminal, where the console has the signals: a file-size
// limit (`ulimit -f 4`) is a form not written, and a hang-up ends the program; either
// way no half-made file stays, the earlier form stays whole, the terminal comes back.
struct CutWriteCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string earlier; // the form already there; empty: none
    bool hang_up;        // SIGHUP once a file is half made; otherwise a 4096-byte limit
    std::string closing;
};

class CutWrite : public ::testing::TestWithParam<CutWriteCase> {};

TEST_P(CutWrite, LeavesNoHalfMadeFileAndTheEarlierFormWhole) {
    const CutWriteCase& c = GetParam();
    const ContestFolder folder;
    std::set<std::string> before{std::string(DATA_FILE)};
    if (!c.earlier.empty()) {
        write_text(folder.path() / VOTING_FORM, c.earlier);
        before.insert(VOTING_FORM);
    }
    SessionOptions options = after_a_shell();
    if (c.hang_up) {
        options.environment = {std::string("LD_PRELOAD=") + QH3_TEST_HOLD,
                               "QH3_HOLD_IN_FILE_WRITE=1"};
    } else {
        options.file_size_limit = 4096; // each form is larger
    }
    const auto s = folder.start_with(options);
    ASSERT_TRUE(reach_menu(*s, PLAIN_ID));
    s->send("1");
    if (c.hang_up) {
        // The temporary file, or the earlier form's copy, is being written.
        ASSERT_TRUE(
            s->wait_for([&] { return folder_entries(folder.path()) != before; }, SHORT_WAIT))
            << s->dump();
        s->send_signal(SIGHUP);
        const std::optional<ExitStatus> status = s->wait_exit();
        ASSERT_TRUE(status.has_value()) << s->dump();
        EXPECT_EQ(status->signal, SIGHUP) << status->describe();
    } else {
        ASSERT_TRUE(s->wait_for(
            [&] {
                return s->row_text(s->cursor().row).find("... hit a key to exit.") !=
                       std::string::npos;
            },
            SHORT_WAIT))
            << s->dump();
        s->send(" ");
        ASSERT_TRUE(exits_with(*s, 1));
    }
    EXPECT_TRUE(closed_with(*s, c.closing, SHELL_ROWS));
    EXPECT_TRUE(settings_restored(*s));
    EXPECT_EQ(folder_entries(folder.path()), before);
    if (!c.earlier.empty()) {
        EXPECT_EQ(read_text(folder.path() / VOTING_FORM), c.earlier);
    }
}

const std::string HANGUP_LINE =
    "qh3voter: ended by signal " + std::to_string(SIGHUP) + " (" + strsignal(SIGHUP) + ").";
// Longer than the limit: its copy cannot be kept.
const std::string LARGE_EARLIER(6000, 'f');

INSTANTIATE_TEST_SUITE_P(
    Writes, CutWrite,
    ::testing::Values(
        CutWriteCase{"SizeLimitNewForm", "", false,
                     "qh3voter: " + VOTING_FORM + " could not be written: File too large."},
        CutWriteCase{"SizeLimitOverAnEditedForm", "a form the judge filled in", false,
                     "qh3voter: " + VOTING_FORM + " could not be written: File too large."},
        CutWriteCase{"SizeLimitInTheEarlierFormsCopy", LARGE_EARLIER, false,
                     "qh3voter: " + VOTING_FORM +
                         " could not be written: the form already there could not be\nkept as " +
                         std::string(PLAIN_ID) + ".BAK (File too large)."},
        CutWriteCase{"HangUpInTheNewForm", "", true, HANGUP_LINE},
        CutWriteCase{"HangUpInTheEarlierFormsCopy", "a form the judge filled in", true,
                     HANGUP_LINE}),
    CaseName{});

// An earlier program may leave the keypad in application mode, where urxvt's KP_End
// with NumLock off sends what KP_1 does; the program puts it back to numeric mode
// and leaves it so.
TEST(Closing, TheKeypadIsNumericWhileTheProgramRunsAndAfter) {
    const ContestFolder folder;
    SessionOptions options = after_a_shell();
    options.shown_before += "\x1b=";
    const auto s = folder.start_with(options);
    ASSERT_TRUE(reach_lock_screen(*s));
    EXPECT_EQ(s->keypad_digit_bytes(1), "1");
    s->send(UNKNOWN_ID);
    ASSERT_TRUE(s->wait_for_text(50, 16, "Hit any key to exit.", LONG_WAIT)) << s->dump();
    s->send(" ");
    ASSERT_TRUE(exits_with(*s, 1));
    EXPECT_EQ(s->keypad_digit_bytes(7), "7");
}

// Under a program that leaves the keypad alone, it stays in application mode: the
// test above could fail.
TEST(Closing, AnotherProgramLeavesTheKeypadAsItWas) {
    const ContestFolder folder;
    SessionOptions options = after_a_shell();
    options.program = "/bin/true";
    options.folder = folder.path();
    options.shown_before += "\x1b=";
    TerminalSession s(options);
    ASSERT_TRUE(s.wait_exit().has_value()) << s.dump();
    EXPECT_EQ(s.keypad_digit_bytes(1), "\x1bOq");
}

// Keys from a pipe that end after the form is written (`printf '13456  1' | qh3voter`)
// end the program as its last key would, as do keys that end where any key ends it;
// before, the end of the keys is the reason.
struct PipedCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string keys;
    int status;
    std::string closing;
};

class PipedKeys : public ::testing::TestWithParam<PipedCase> {};

TEST_P(PipedKeys, ThatEndCloseAsTheirPlaceInTheRunSays) {
    const PipedCase& c = GetParam();
    const ContestFolder folder;
    SessionOptions options = after_a_shell();
    options.piped_input = c.keys;
    const auto s = folder.start_with(options);
    ASSERT_TRUE(exits_with(*s, c.status));
    EXPECT_TRUE(closed_with(*s, c.closing, SHELL_ROWS));
    EXPECT_EQ(fs::exists(folder.path() / VOTING_FORM), c.status == 0);
    EXPECT_TRUE(settings_restored(*s));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PipedKeys,
    ::testing::Values(PipedCase{"AfterTheForm", std::string(PLAIN_ID) + "  1", 0,
                                "qh3voter: wrote your voting form, " + VOTING_FORM + "."},
                      PipedCase{"AfterTheLastKey", std::string(PLAIN_ID) + "  1 ", 0,
                                "qh3voter: wrote your voting form, " + VOTING_FORM + "."},
                      PipedCase{"AtTheMenu", std::string(PLAIN_ID) + "  ", 1,
                                "qh3voter: the keyboard input ended while a key was awaited."},
                      // Where the program ends on any key anyway, its own reason stands.
                      PipedCase{"AtInvalidId", std::string(UNKNOWN_ID), 1,
                                "qh3voter: Invalid ID."}),
    CaseName{});

// Without a terminal too: the keys' end after the form is the last key.
TEST(Closing, WithoutATerminalKeysThatEndAfterTheFormAreTheLastKey) {
    const ContestFolder with_key;
    const ContestFolder without;
    const std::string keys = std::string(PLAIN_ID) + "  1";
    const ProgramRun keyed =
        run_program({.program = QH3VOTER_PROGRAM, .folder = with_key.path(), .input = keys + " "});
    const ProgramRun ended =
        run_program({.program = QH3VOTER_PROGRAM, .folder = without.path(), .input = keys});
    ASSERT_EQ(keyed.status, 0) << keyed.err;
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(ended.out, keyed.out);
    EXPECT_EQ(ended.err, keyed.err);
    EXPECT_EQ(read_bytes(without.path() / VOTING_FORM), read_bytes(with_key.path() / VOTING_FORM));
}

// Without a terminal there is no screen to give back: keys from a pipe, the
// screens into a file, the screens stay alone in the file as the program wrote
// them, and the closing line, or a reason to end, goes where errors go.
struct UnattendedCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string input;
    int status;
    std::string closing;
};

class WithoutATerminal : public ::testing::TestWithParam<UnattendedCase> {};

TEST_P(WithoutATerminal, TheClosingLineGoesToStandardError) {
    const UnattendedCase& c = GetParam();
    const ContestFolder folder;
    const ProgramRun run =
        run_program({.program = QH3VOTER_PROGRAM, .folder = folder.path(), .input = c.input});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.closing);
    EXPECT_EQ(run.out.find("qh3voter:"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\x1b[?1049"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, WithoutATerminal,
    ::testing::Values(UnattendedCase{"FormWritten", std::string(PLAIN_ID) + "  1 ", 0,
                                     "qh3voter: wrote your voting form, " + VOTING_FORM + ".\n"},
                      UnattendedCase{"InvalidId", std::string(UNKNOWN_ID) + " ", 1,
                                     "qh3voter: Invalid ID.\n"},
                      UnattendedCase{"KeysEnded", "1", 1,
                                     "qh3voter: the keyboard input ended while a key was "
                                     "awaited.\n"}),
    CaseName{});

// Keys from the terminal, standard output into a file (qh3voter >log): the closing
// line comes on the terminal, through standard error, once the settings are back.
TEST(Closing, WithStandardOutputRedirectedTheLineComesThroughStandardError) {
    const ContestFolder folder;
    SessionOptions options = after_a_shell();
    options.output = folder.path() / "screens.txt";
    const auto s = folder.start_with(options);
    // Typed once the keys are raw, so that the terminal echoes none.
    ASSERT_TRUE(s->wait_for([&] { return (s->settings_now().c_lflag & ICANON) == 0; }, SHORT_WAIT));
    s->send(std::string(PLAIN_ID) + "  1 ");
    ASSERT_TRUE(exits_with(*s, 0));
    EXPECT_TRUE(
        closed_with(*s, "qh3voter: wrote your voting form, " + VOTING_FORM + ".", SHELL_ROWS));
    EXPECT_TRUE(settings_restored(*s));
    const std::string screens = read_text(options.output);
    EXPECT_NE(screens.find("Hit a key to get out of here"), std::string::npos) << screens;
    EXPECT_EQ(screens.find("qh3voter:"), std::string::npos) << screens;
    EXPECT_EQ(screens.find("\x1b[?1049"), std::string::npos) << screens;
}

// A paste far longer than the keys the program takes: its tail is never read, and is
// thrown away rather than left for the shell to run.
TEST(Closing, InputTheProgramNeverReadIsNotLeftForTheShell) {
    const ContestFolder folder;
    const auto s = folder.start_with(after_a_shell());
    ASSERT_TRUE(reach_lock_screen(*s));
    s->send(std::string(PLAIN_ID) + "  1 " + std::string(1000, 'z') + "; touch x\r");
    ASSERT_TRUE(exits_with(*s, 0));
    EXPECT_EQ(s->unread_input(), 0);
    EXPECT_TRUE(
        closed_with(*s, "qh3voter: wrote your voting form, " + VOTING_FORM + ".", SHELL_ROWS));
    EXPECT_TRUE(settings_restored(*s));
}

// ---- Back on the screen ------------------------------------------------------------------

TEST(Redraw, AStopShowsTheUsersScreenAndAContinueTheProgramsAgain) {
    const ContestFolder folder;
    const auto s = folder.start_with(after_a_shell());
    ASSERT_TRUE(reach_menu(*s, PLAIN_ID));
    s->send_signal(SIGTSTP);
    ASSERT_TRUE(s->wait_for([&] { return s->program_stopped(); }, SHORT_WAIT));
    s->poll_output();
    EXPECT_FALSE(s->on_alternate_screen()) << s->dump();
    EXPECT_EQ(s->row_text(2).substr(0, 10), "$ qh3voter") << s->dump();

    s->send_signal(SIGCONT);
    // A terminal gives the alternate screen back blank: all of the menu is drawn again.
    const ExpectedScreen e = menu_screen();
    ASSERT_TRUE(s->wait_for([&] { return s->on_alternate_screen() && shows(*s, e); }, SHORT_WAIT))
        << screen_difference(e, *s) << s->dump();
    s->send("2");
    ASSERT_TRUE(s->wait_for_text(1, 12, SUPPLEMENTAL_WRITTEN)) << s->dump();
}

// The stop and the continue come while the program is between the menu it has just
// sent and its wait for a key (held there for a while): the continue is not lost on
// the way to the wait, and the menu is drawn again before a key is awaited.
TEST(Redraw, AContinueBeforeTheWaitForAKeyDrawsTheScreenAgain) {
    const ContestFolder folder;
    SessionOptions options = after_a_shell();
    options.environment = {std::string("LD_PRELOAD=") + QH3_TEST_HOLD,
                           "QH3_HOLD_AFTER=YOUR SELECTION"};
    const auto s = folder.start_with(options);
    ASSERT_TRUE(reach_menu(*s, PLAIN_ID));
    s->send_signal(SIGTSTP);
    ASSERT_TRUE(s->wait_for([&] { return s->program_stopped(); }, SHORT_WAIT));
    s->poll_output();
    EXPECT_FALSE(s->on_alternate_screen()) << s->dump();
    s->send_signal(SIGCONT);
    const ExpectedScreen e = menu_screen();
    ASSERT_TRUE(s->wait_for([&] { return s->on_alternate_screen() && shows(*s, e); }, SHORT_WAIT))
        << screen_difference(e, *s) << s->dump();
}

enum class When { at_the_menu, in_the_animation };

struct ResizeCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    When when;
    int columns;
    int rows;
};

class Redraw : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(Redraw, AWindowShrunkAndGrownShowsTheScreenAgain) {
    const ResizeCase& c = GetParam();
    const ContestFolder folder;
    const auto s = folder.start();
    ExpectedScreen e;
    if (c.when == When::at_the_menu) {
        ASSERT_TRUE(reach_menu(*s, PLAIN_ID));
        e = menu_screen();
    } else {
        ASSERT_TRUE(reach_lock_screen(*s));
        s->send(PLAIN_ID);
        ASSERT_TRUE(s->wait_for_text(50, 13, VERIFYING)) << s->dump();
        e = after_slide();
        e.put_rows(KEY_AT, KEY_TURNED).put(50, 14, WINNER).put(50, 16, SLAP);
    }
    s->resize(c.columns, c.rows);
    // A few frames are drawn at the small size before the window grows again.
    s->wait_for([] { return false; }, 400ms);
    s->resize(80, 25);
    ASSERT_TRUE(s->wait_for([&] { return shows(*s, e); }, LONG_WAIT))
        << screen_difference(e, *s) << s->dump();
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Redraw,
    ::testing::Values(ResizeCase{"MenuNarrow", When::at_the_menu, 40, 10},
                      ResizeCase{"AnimationNarrow", When::in_the_animation, 60, 20},
                      ResizeCase{"AnimationShort", When::in_the_animation, 80, 15}),
    CaseName{});

} // namespace
} // namespace qh3::test
