// The fatal paths and signals: the message, the exit status, and the terminal's
// settings given back as they were found.
#include "tests/support/voter_screens.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

// ---- Data file missing or not a file ------------------------------------------------

enum class Unusable {
    missing,       // from the start
    gone_at_entry, // removed while the judge types the ID: seen at the lookup
    fifo,          // would hang the second pass with Ctrl+C off: refused at the start,
                   // without waiting for a writer
};

struct UnusableCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    Unusable unusable;
    std::string message; // from row 3, column 1
    std::string key;     // any key ends the program
    std::string closing;
};

ContestFolder folder_for(Unusable unusable) {
    if (unusable == Unusable::gone_at_entry) {
        return ContestFolder{};
    }
    return ContestFolder::empty();
}

class UnusableDataFile : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableDataFile, ShowsTheMessageAndEndsAfterOneKey) {
    const UnusableCase& c = GetParam();
    const ContestFolder folder = folder_for(c.unusable);
    if (c.unusable == Unusable::fifo) {
        ASSERT_EQ(mkfifo((folder.path() / DATA_FILE).c_str(), 0600), 0);
    }
    const auto s = folder.start();
    if (c.unusable == Unusable::gone_at_entry) {
        ASSERT_TRUE(reach_lock_screen(*s));
        std::filesystem::remove(folder.path() / DATA_FILE);
        s->send(PLAIN_ID);
    }
    const ExpectedScreen e = ExpectedScreen{}.put(1, 3, c.message);
    ASSERT_TRUE(s->wait_for([&] { return shows(*s, e); },
                            c.unusable == Unusable::gone_at_entry ? LONG_WAIT : SHORT_WAIT))
        << screen_difference(e, *s) << s->dump();
    s->poll_output();
    EXPECT_FALSE(s->exited()) << "the program must wait for a key";
    s->send(c.key);
    ASSERT_TRUE(exits_with(*s, 1));
    EXPECT_TRUE(closed_with(*s, c.closing));
    EXPECT_TRUE(settings_restored(*s));
}

const std::string CANNOT_OPEN = "QH3VOTER.DAT could not be opened... hit a key to exit.";
const std::string CANNOT_OPEN_CLOSING = "qh3voter: QH3VOTER.DAT could not be opened.";

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableDataFile,
    ::testing::Values(
        UnusableCase{"MissingAtStart", Unusable::missing, CANNOT_OPEN, "k", CANNOT_OPEN_CLOSING},
        UnusableCase{"MissingAtTheLookup", Unusable::gone_at_entry, CANNOT_OPEN, "\r",
                     CANNOT_OPEN_CLOSING},
        UnusableCase{"AFifo", Unusable::fifo,
                     "QH3VOTER.DAT cannot be used: it is not a regular file.\n\n"
                     "Hit a key to exit.",
                     " ", "qh3voter: QH3VOTER.DAT cannot be used: it is not a regular file."}),
    CaseName{});

TEST(MissingDataFile, ALowerCaseNameIsRead) {
    const ContestFolder folder;
    std::filesystem::rename(folder.path() / DATA_FILE, folder.path() / "qh3voter.dat");
    const auto s = folder.start();
    EXPECT_TRUE(reach_summary(*s, PLAIN_ID));
}

// ---- Data file damaged -----------------------------------------------------------------

struct DamagedCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string id; // typed when the damage shows only at the lookup
};

class DamagedDataFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedDataFile, IsRefusedWithAMessageAndOneKey) {
    const DamagedCase& c = GetParam();
    const ContestFolder folder(c.bytes);
    const auto s = folder.start();
    if (!c.id.empty()) {
        ASSERT_TRUE(reach_lock_screen(*s));
        s->send(c.id);
    }
    const std::string head = "QH3VOTER.DAT cannot be used: ";
    const std::string tail = "Hit a key to exit.";
    // "<name> cannot be used: <detail>.", a blank row, then the prompt with the cursor.
    const auto message_shown = [&] {
        const Position at = s->cursor();
        return s->text(1, 3, static_cast<int>(head.size())) == head && at.row >= 5 &&
               at.column == static_cast<int>(tail.size()) + 1 &&
               s->row_text(at.row) == tail + std::string(80 - tail.size(), ' ') &&
               s->row_text(at.row - 1) == std::string(80, ' ') &&
               s->row_text(at.row - 2).find_last_not_of(' ') != std::string::npos &&
               s->row_text(at.row - 2)[s->row_text(at.row - 2).find_last_not_of(' ')] == '.';
    };
    ASSERT_TRUE(s->wait_for(message_shown, c.id.empty() ? SHORT_WAIT : LONG_WAIT)) << s->dump();
    for (const int row : {1, 2}) {
        EXPECT_EQ(s->row_text(row), std::string(80, ' ')) << s->dump();
    }
    s->poll_output();
    EXPECT_FALSE(s->exited()) << "the program must wait for a key";
    s->send(" ");
    ASSERT_TRUE(exits_with(*s, 1));
    EXPECT_TRUE(settings_restored(*s));
}

std::vector<std::uint8_t> fixture_bytes() {
    return contest_bytes(fixture_contest());
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

std::vector<std::uint8_t> songs(std::size_t n) {
    TestContest c = fixture_contest();
    c.songs.assign(n, TestSong{"FILLER", "MOD", 1000, 500, 1});
    return contest_bytes(c);
}

// The song section: a count byte and a record of 19 bytes for each song.
const std::size_t SONG_SECTION = 1 + fixture_contest().songs.size() * 19;

// A player name that runs on past all that is read of a data file.
std::vector<std::uint8_t> endless_player_name() {
    TestContest c = fixture_contest();
    c.players.back().name = std::string(3u << 20, 'n');
    std::vector<std::uint8_t> bytes = contest_bytes(c);
    bytes.pop_back(); // and no zero ends it
    return bytes;
}

// Read whole, the file would be more than the program reads of it in all.
TEST(DataFileSize, BytesFarBehindThePlayersAreNeverRead) {
    constexpr std::size_t behind = std::size_t{3} << 20;
    std::vector<std::uint8_t> bytes = fixture_bytes();
    bytes.resize(bytes.size() + behind, 0x1A);
    const ContestFolder folder(bytes);
    const auto s = folder.start();
    ASSERT_TRUE(reach_summary(*s, PLAIN_ID));
    const std::optional<std::uint64_t> read = s->bytes_read();
    ASSERT_TRUE(read.has_value());
    EXPECT_LT(*read, behind);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedDataFile,
    ::testing::Values(DamagedCase{"Empty", {}, ""},
                      DamagedCase{"EndsInTheSongs", cut(fixture_bytes(), 30), ""},
                      DamagedCase{"TooManySongs", songs(141), ""},
                      DamagedCase{"EndsInTheJudges", cut(fixture_bytes(), SONG_SECTION + 12),
                                  std::string(PLAIN_ID)},
                      DamagedCase{"PlayerNamePastTheReadLimit", endless_player_name(),
                                  std::string(PLAIN_ID)}),
    CaseName{});

// ---- Data file replaced between the two passes ------------------------------------------

// The songs are read at the start, the judge once the ID is typed: a file put in the
// data file's place meanwhile must not give a form of one file's songs and another's
// judge.
struct ReplacedCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::vector<std::uint8_t> replacement;
    bool refused; // false: the same bytes came back, and the form is written
};

// Same judges, a single song: the plain judge's songs 1 and 3 are in no list of it.
std::vector<std::uint8_t> one_song_contest() {
    TestContest c = fixture_contest();
    c.songs.resize(1);
    return contest_bytes(c);
}

class ReplacedDataFile : public ::testing::TestWithParam<ReplacedCase> {};

TEST_P(ReplacedDataFile, GivesAFormOfOneFileOrNone) {
    const ReplacedCase& c = GetParam();
    const ContestFolder folder;
    const auto s = folder.start();
    ASSERT_TRUE(reach_lock_screen(*s));
    const std::filesystem::path fresh = folder.path() / "fresh";
    write_bytes(fresh, c.replacement);
    std::filesystem::rename(fresh, folder.path() / DATA_FILE);
    if (c.refused) {
        s->send(PLAIN_ID);
        const std::string message =
            "QH3VOTER.DAT cannot be used: it changed while the program ran.";
        const ExpectedScreen e = ExpectedScreen{}.put(1, 3, message + "\n\nHit a key to exit.");
        ASSERT_TRUE(s->wait_for([&] { return shows(*s, e); }, LONG_WAIT))
            << screen_difference(e, *s) << s->dump();
        s->send(" ");
        ASSERT_TRUE(exits_with(*s, 1));
        EXPECT_TRUE(closed_with(*s, "qh3voter: " + message));
        EXPECT_EQ(folder_entries(folder.path()), std::set<std::string>{std::string(DATA_FILE)});
    } else {
        ASSERT_TRUE(reach_menu(*s, PLAIN_ID));
        s->send("1");
        ASSERT_TRUE(s->wait_for_text(1, 4, VOTING_DONE.substr(0, 38))) << s->dump();
        s->send(" ");
        ASSERT_TRUE(exits_with(*s, 0));
        EXPECT_TRUE(std::filesystem::exists(folder.path() / (std::string(PLAIN_ID) + ".FRM")));
    }
    EXPECT_TRUE(settings_restored(*s));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReplacedDataFile,
    ::testing::Values(ReplacedCase{"ByAnotherContest", one_song_contest(), true},
                      ReplacedCase{"ByTheSameBytes", contest_bytes(fixture_contest()), false}),
    CaseName{});

// ---- Signals ---------------------------------------------------------------------------

enum class Stage { entry, animation, menu };

struct SignalCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    int signal;
    Stage stage;
};

class Signalled : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Signalled, EndsByTheSignalWithTheTerminalGivenBack) {
    const SignalCase& c = GetParam();
    const ContestFolder folder;
    const auto s = folder.start();
    switch (c.stage) {
    case Stage::entry:
        ASSERT_TRUE(reach_lock_screen(*s));
        break;
    case Stage::animation:
        ASSERT_TRUE(reach_lock_screen(*s));
        s->send(PLAIN_ID);
        ASSERT_TRUE(s->wait_for_text(50, 13, VERIFYING)) << s->dump();
        break;
    case Stage::menu:
        ASSERT_TRUE(reach_menu(*s, PLAIN_ID));
        break;
    }
    s->send_signal(c.signal);
    const std::optional<ExitStatus> status = s->wait_exit();
    ASSERT_TRUE(status.has_value()) << s->dump();
    EXPECT_FALSE(status->exited) << status->describe();
    EXPECT_EQ(status->signal, c.signal) << status->describe();
    EXPECT_TRUE(settings_restored(*s));
}

INSTANTIATE_TEST_SUITE_P(Signals, Signalled,
                         ::testing::Values(SignalCase{"TermInAnimation", SIGTERM, Stage::animation},
                                           SignalCase{"IntInAnimation", SIGINT, Stage::animation},
                                           SignalCase{"HupAtEntry", SIGHUP, Stage::entry},
                                           SignalCase{"QuitAtEntry", SIGQUIT, Stage::entry},
                                           SignalCase{"TermAtMenu", SIGTERM, Stage::menu},
                                           // Signals the program has no use for end it too,
                                           // and must not leave the terminal raw.
                                           SignalCase{"Usr1AtEntry", SIGUSR1, Stage::entry},
                                           SignalCase{"Usr2AtMenu", SIGUSR2, Stage::menu},
                                           SignalCase{"AlrmInAnimation", SIGALRM, Stage::animation},
                                           SignalCase{"AbrtAtEntry", SIGABRT, Stage::entry}),
                         CaseName{});

bool raw(const termios& t) {
    return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

TEST(JobControl, StopGivesTheTerminalBackAndContinueTakesRawModeAgain) {
    const ContestFolder folder;
    const auto s = folder.start();
    ASSERT_TRUE(reach_lock_screen(*s));
    s->send("1");
    ASSERT_TRUE(s->wait_for(
        [&] {
            return s->cell(4, 14) == 'X' && s->cursor() == Position{5, 14};
        },
        SHORT_WAIT))
        << s->dump();

    s->send_signal(SIGTSTP);
    ASSERT_TRUE(s->wait_for([&] { return s->program_stopped(); }, SHORT_WAIT));
    EXPECT_TRUE(settings_restored(*s)) << "while stopped";

    s->send_signal(SIGCONT);
    ASSERT_TRUE(
        s->wait_for([&] { return !s->program_stopped() && raw(s->settings_now()); }, SHORT_WAIT))
        << settings_difference(s->settings_before(), s->settings_now());
    // Keys work as before: no echo from the terminal, no line to end with Enter.
    s->send("3");
    ExpectedScreen e = lock_screen(2);
    e.cursor_at({6, 14});
    ASSERT_TRUE(s->wait_for([&] { return shows(*s, e); }, SHORT_WAIT))
        << screen_difference(e, *s) << s->dump();

    s->send_signal(SIGTERM);
    const std::optional<ExitStatus> status = s->wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->signal, SIGTERM) << status->describe();
    EXPECT_TRUE(settings_restored(*s));
}

// Stops and continues as fast as a script sends them, each continue coming at some
// point of the stop before it: the last continue wins. The program runs on, raw, on
// its own screen drawn again, and takes keys.
TEST(JobControl, ABurstOfStopsAndContinuesLeavesItRunningWithTheTerminalTaken) {
    const ContestFolder folder;
    const auto s = folder.start();
    ASSERT_TRUE(reach_menu(*s, PLAIN_ID));
    for (int i = 0; i < 50; ++i) {
        s->send_signal(SIGTSTP);
        s->send_signal(SIGCONT);
    }
    const ExpectedScreen e = menu_screen();
    ASSERT_TRUE(s->wait_for(
        [&] {
            return !s->program_stopped() && raw(s->settings_now()) && s->on_alternate_screen() &&
                   shows(*s, e);
        },
        SHORT_WAIT))
        << (s->program_stopped() ? "stopped; " : "running; ")
        << settings_difference(s->settings_before(), s->settings_now()) << "\n"
        << screen_difference(e, *s) << s->dump();
    s->send("2");
    ASSERT_TRUE(s->wait_for_text(1, 12, SUPPLEMENTAL_WRITTEN)) << s->dump();
    s->send(" ");
    ASSERT_TRUE(exits_with(*s, 0));
    EXPECT_TRUE(settings_restored(*s));
}

// Under an interactive bash, which takes the terminal back when it sees its job
// stop: after the burst the program runs on in the foreground, or waits in the
// background, stopped, the terminal left as the shell set it. Either way `fg` (keys
// that do nothing at the menu, where the program kept the terminal) brings it back
// with its screen drawn again.
TEST(JobControl, ABurstUnderAnInteractiveShellEndsWithTheProgramBackAtFg) {
    const ContestFolder folder;
    SessionOptions options;
    options.program = folder.path() / "shell";
    options.folder = folder.path();
    write_text(options.program, "#!/bin/sh\nexec env PS1='$ ' bash --norc --noprofile -i\n");
    std::filesystem::permissions(options.program, std::filesystem::perms::owner_all);
    TerminalSession s(options);
    ASSERT_TRUE(s.wait_for_text(1, 1, "$ ")) << s.dump();
    s.send("'" + std::string(QH3VOTER_PROGRAM) + "'\r");
    ASSERT_TRUE(reach_menu(s, PLAIN_ID));
    const pid_t program = s.program_child();
    ASSERT_GT(program, 0);
    for (int i = 0; i < 50; ++i) {
        kill(program, SIGTSTP);
        kill(program, SIGCONT);
    }
    s.wait_for([] { return false; }, 1s); // the shell notices its job stopped, or not
    if (process_stopped(program)) {
        EXPECT_FALSE(raw(s.settings_now())) << "stopped with the terminal raw";
    }
    s.send("fg\r");
    const ExpectedScreen e = menu_screen();
    ASSERT_TRUE(s.wait_for(
        [&] {
            return !process_stopped(program) && raw(s.settings_now()) && s.on_alternate_screen() &&
                   shows(s, e);
        },
        SHORT_WAIT))
        << (process_stopped(program) ? "stopped; " : "running; ")
        << settings_difference(s.settings_before(), s.settings_now()) << "\n"
        << screen_difference(e, s) << s.dump();
    s.send("2");
    ASSERT_TRUE(s.wait_for_text(1, 12, SUPPLEMENTAL_WRITTEN)) << s.dump();
    s.send(" ");
    const std::string closing = "qh3voter: wrote the song list, SUPMENT.FRM.";
    ASSERT_TRUE(s.wait_for(
        [&] {
            for (int row = 1; row <= s.rows(); ++row) {
                if (s.row_text(row).starts_with(closing)) {
                    return true;
                }
            }
            return false;
        },
        SHORT_WAIT))
        << s.dump();
}

} // namespace
} // namespace qh3::test
