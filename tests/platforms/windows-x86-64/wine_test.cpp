// The Windows build of the judge's programs, run under wine: qh3voter.exe on a
// pseudo-terminal, where wine's console turns the console's calls into the
// terminal's sequences and the terminal's keys into key events, and qh3tally.exe.
#include "tests/support/example_forms.h"
#include "tests/support/files.h"
#include "tests/support/kits.h"
#include "tests/support/run_program.h"
#include "tests/support/voter_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL
namespace fs = std::filesystem;

// Every wine the tests start: the prefix made for this run, no window, no add-on
// installers, no debug output mixed into the program's.
const bool WINE_SET_UP = [] {
    setenv("WINEPREFIX", QH3_WINE_PREFIX, 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
    setenv("DISPLAY", "", 1);
    return true;
}();

// Enough for an Escape to come as a key of its own, not glued to the next.
constexpr auto ESCAPE_PAUSE = 300ms;

SessionOptions under_wine(SessionOptions options = {}) {
    options.program = QH3_WINE;
    options.arguments = {QH3VOTER_EXE};
    return options;
}

// Wine itself, not the program, may end at once on a loaded machine before a byte
// is written (status 1, nothing on the screen, a program that never ran): such a
// start is made again, once. Whatever the program writes or does is the test's.
std::unique_ptr<TerminalSession> start_under_wine(const ContestFolder& folder,
                                                  SessionOptions options = {}) {
    auto s = folder.start_with(under_wine(options));
    const bool ended_or_wrote =
        s->wait_for([&] { return !s->received().empty() || s->exited(); }, LONG_WAIT);
    if (ended_or_wrote && s->exited() && s->received().empty()) {
        s = folder.start_with(under_wine(options));
    }
    return s;
}

std::string golden(const std::string& name) {
    return read_text(fs::path(QH3_FORMS_GOLDEN_DIR) / name);
}

// The form written is the golden one, and nothing else was left in the folder.
::testing::AssertionResult wrote_golden(const ContestFolder& folder, const std::string& name,
                                        const std::string& data_file = std::string(DATA_FILE)) {
    const std::set<std::string> expected{data_file, name};
    if (folder_entries(folder.path()) != expected) {
        return ::testing::AssertionFailure() << "the folder holds more or less than the form";
    }
    if (read_text(folder.path() / name) != golden(name)) {
        return ::testing::AssertionFailure() << name << " differs from the golden file";
    }
    return ::testing::AssertionSuccess();
}

TEST(Wine, SignsInShowsTheSummaryAndTheMenuAndWritesTheVotingForm) {
    const ContestFolder folder;
    const auto s = start_under_wine(folder);
    ASSERT_TRUE(reach_lock_screen(*s));
    EXPECT_TRUE(s->on_alternate_screen());
    ASSERT_TRUE(reach_menu(*s, "12345"));
    s->send("1");
    ASSERT_TRUE(s->wait_for_text(1, 4, VOTING_DONE.substr(0, 38))) << s->dump();
    s->send(" ");
    ASSERT_TRUE(exits_with(*s, 0));
    EXPECT_TRUE(closed_with(*s, "qh3voter: wrote your voting form, 12345.FRM."));
    EXPECT_TRUE(settings_restored(*s));
    EXPECT_TRUE(wrote_golden(folder, "12345.FRM"));
}

struct FormCase {
    std::string name;
    std::string keys; // the ID, "Slap a key!", the summary, the menu, the last key
    bool piped;       // from a pipe, not typed ahead on the console
    std::string form;
    std::string closing_line;
    std::string data_file = std::string(DATA_FILE); // as the contest's files came
};

class WineForm : public ::testing::TestWithParam<FormCase> {};

// All the keys before the program looks: typed ahead on the console they wait for it,
// and from a pipe they are read as bytes, as on any terminal.
TEST_P(WineForm, IsTheGoldenFileFromKeysGivenAhead) {
    const FormCase& c = GetParam();
    const ContestFolder folder;
    fs::rename(folder.path() / DATA_FILE, folder.path() / c.data_file);
    SessionOptions options;
    if (c.piped) {
        options.piped_input = c.keys;
    } else {
        options.typed_ahead = c.keys;
    }
    const auto s = start_under_wine(folder, options);
    ASSERT_TRUE(exits_with(*s, 0));
    // Keys typed ahead are echoed, as on any terminal, before the program takes it.
    EXPECT_TRUE(closed_with(*s, c.closing_line, c.piped ? "" : c.keys));
    EXPECT_TRUE(settings_restored(*s));
    EXPECT_TRUE(wrote_golden(folder, c.form, c.data_file));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WineForm,
    ::testing::Values(FormCase{"SupplementalTypedAhead", "54321  2 ", false, "SUPMENT.FRM",
                               "qh3voter: wrote the song list, SUPMENT.FRM."},
                      // Copied from DOS media, the data file's name may come in lower case.
                      FormCase{"VotingFromAPipe", "54321  1 ", true, "54321.FRM",
                               "qh3voter: wrote your voting form, 54321.FRM.", "qh3voter.dat"}),
    CaseName{});

// An Escape at the lock is no digit, and takes none of those that follow with it.
TEST(Wine, EscapeThenTheIdSignsIn) {
    const ContestFolder folder;
    const auto s = start_under_wine(folder);
    ASSERT_TRUE(reach_lock_screen(*s));
    s->send("\x1b");
    std::this_thread::sleep_for(ESCAPE_PAUSE);
    ASSERT_TRUE(reach_summary(*s, PLAIN_ID));
}

// Wine's console ends what it sends of a write with "erase to the end of the line"
// where its own row is blank on: a frame that ended in blanks took the rest of the
// terminal's row with it, the lock's mark beside the key among them.
TEST(Wine, TheTurnedKeyLeavesTheLockWhole) {
    const ContestFolder folder;
    const auto s = start_under_wine(folder);
    ASSERT_TRUE(reach_lock_screen(*s));
    ASSERT_TRUE(sign_in(*s, PLAIN_ID));
    ExpectedScreen e = after_slide();
    e.put_rows(KEY_AT, KEY_TURNED).put(50, 14, WINNER).put(50, 16, SLAP);
    ASSERT_TRUE(s->wait_for([&] { return shows(*s, e); }, SHORT_WAIT))
        << screen_difference(e, *s) << s->dump();
}

// A window too small from the start: the program says what it needs. Then Ctrl+C
// sent as a signal (SIGINT comes to wine's console as a control event) ends it, with
// the console given back first. Wine (as of wine 8) never tells a Windows program of a
// later resize of its terminal, neither in the window's size nor as an input event, so
// a resize while the program runs cannot be shown here; Windows' console sends the
// event. Nor does wine read the terminal's keys while the program only waits for them
// with a timeout, as it does here. The program ends itself with the status Windows
// gives a process ended by Ctrl+C (STATUS_CONTROL_C_EXIT, 0xC000013A; wine passes
// its low byte on), never 0, which would say a form was written.
TEST(Wine, ASmallWindowIsSeenAndAnInterruptGivesTheConsoleBack) {
    const ContestFolder folder;
    SessionOptions options;
    options.columns = 70;
    options.rows = 20;
    const auto s = start_under_wine(folder, options);
    ASSERT_TRUE(s->wait_for_text(25, 9, "This window is 70x20.", LONG_WAIT)) << s->dump();
    EXPECT_EQ(s->row_text(10).substr(20, 29), "qh3voter needs 80x18 or more.") << s->dump();
    s->send_signal(SIGINT);
    const std::optional<ExitStatus> status = s->wait_exit();
    ASSERT_TRUE(status.has_value()) << s->dump();
    EXPECT_TRUE(status->exited && status->code == (0xC000013A & 0xFF)) << status->describe();
    EXPECT_EQ(folder_entries(folder.path()), std::set<std::string>{std::string(DATA_FILE)});
    EXPECT_FALSE(s->on_alternate_screen());
    const std::string line = "qh3voter: ended by Ctrl+C.";
    EXPECT_EQ(s->row_text(1), line + std::string(70 - line.size(), ' ')) << s->dump();
    EXPECT_EQ(s->cursor(), (Position{1, 2})) << s->dump();
    EXPECT_TRUE(settings_restored(*s));
}

// A fatal exit: the reason on the screen, a key, status 1 and the console given back.
TEST(Wine, NoDataFileEndsWithStatusOneAndTheConsoleGivenBack) {
    const ContestFolder folder = ContestFolder::empty();
    const auto s = start_under_wine(folder);
    ASSERT_TRUE(
        s->wait_for_text(1, 3, "QH3VOTER.DAT could not be opened... hit a key to exit.", LONG_WAIT))
        << s->dump();
    s->send(" ");
    ASSERT_TRUE(exits_with(*s, 1));
    EXPECT_TRUE(closed_with(*s, "qh3voter: QH3VOTER.DAT could not be opened."));
    EXPECT_TRUE(settings_restored(*s));
}

// A read-only form is refused with Windows' reason, and stays as it was, with no copy.
TEST(Wine, AReadOnlyFormIsRefusedWithItsReason) {
    const ContestFolder folder;
    const fs::path form = folder.path() / "12345.FRM";
    write_text(form, "a form the judge filled in\r\n");
    fs::permissions(form, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    SessionOptions options;
    options.typed_ahead = "12345  1 ";
    const auto s = start_under_wine(folder, options);
    ASSERT_TRUE(exits_with(*s, 1));
    // Windows words the reason in the user's language: only that there is one is ours.
    // The line follows the keys' echo, as on any terminal.
    const std::string opened = options.typed_ahead + "qh3voter: 12345.FRM could not be opened: ";
    const std::string line = s->row_text(1);
    EXPECT_EQ(line.substr(0, opened.size()), opened) << s->dump();
    EXPECT_GT(line.find_last_not_of(' '), opened.size()) << s->dump();
    EXPECT_FALSE(s->on_alternate_screen());
    EXPECT_TRUE(settings_restored(*s));
    EXPECT_EQ(read_text(form), "a form the judge filled in\r\n");
    EXPECT_EQ(folder_entries(folder.path()), (std::set<std::string>{"12345.FRM", "QH3VOTER.DAT"}));
}

struct TallyCase {
    std::string name;
    std::string form; // the voting form's bytes, CR LF ends
    std::string note; // a line both programs' output holds; empty: none asked for
};

class WineTally : public ::testing::TestWithParam<TallyCase> {};

// Lines as a Windows program's standard output and error carry them: in text mode.
std::string crlf(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

// Keys from a pipe and the screens into another: with no console to prepare, the
// program writes its screens' bytes as they are made, as a Windows 10 console is sent
// them (wine's own console is sent them otherwise, see console/terminal_windows.cpp),
// and they are this machine's program's bytes, byte for byte, status, messages and
// form alike.
struct PipedCase {
    std::string name;
    std::string keys;
    int status;
    std::string form; // the golden file it writes; empty: none
};

class PipedScreens : public ::testing::TestWithParam<PipedCase> {};

TEST_P(PipedScreens, AreThisMachinesBytes) {
    const PipedCase& c = GetParam();
    const ContestFolder windows_folder;
    const ContestFolder linux_folder;
    const ProgramRun windows = run_program({.program = QH3_WINE,
                                            .arguments = {QH3VOTER_EXE},
                                            .folder = windows_folder.path(),
                                            .input = c.keys,
                                            .time_limit = LONG_WAIT});
    const ProgramRun linux =
        run_program({.program = QH3VOTER_PROGRAM, .folder = linux_folder.path(), .input = c.keys});
    ASSERT_FALSE(windows.timed_out);
    EXPECT_EQ(windows.status, c.status) << windows.err;
    EXPECT_EQ(linux.status, c.status) << linux.err;
    EXPECT_GT(windows.out.size(), 1000u); // the screens themselves, not a message alone
    EXPECT_EQ(windows.out, linux.out);
    EXPECT_EQ(windows.err, linux.err); // the closing line, written as the screens are
    EXPECT_EQ(folder_entries(windows_folder.path()), folder_entries(linux_folder.path()));
    if (!c.form.empty()) {
        EXPECT_TRUE(wrote_golden(windows_folder, c.form));
    }
}

// Keys and screens on pipes, and Ctrl+C (SIGINT, a control event to wine) while the
// program shows the lock and waits for the ID: it ends as on a console, with the closing line and
// the status Windows gives such an end, never the 0 of a form written.
TEST(Wine, AnInterruptWithKeysFromAPipeEndsWithoutTheStatusOfAForm) {
    const ContestFolder folder;
    const ProgramRun run = run_program({.program = QH3_WINE,
                                        .arguments = {QH3VOTER_EXE},
                                        .folder = folder.path(),
                                        .time_limit = LONG_WAIT,
                                        .signal = SIGINT,
                                        .signal_at_output = 400}); // the lock screen's first frame
    ASSERT_FALSE(run.timed_out) << run.err;
    EXPECT_EQ(run.status, 0xC000013A & 0xFF) << run.err;
    // Wine's own client may add a line of its own when the process ends in the middle
    // of a call to its server; nothing else may follow the program's line.
    const std::string line = "qh3voter: ended by Ctrl+C.\n";
    EXPECT_TRUE(run.err == line || (run.err.starts_with(line) &&
                                    run.err.substr(line.size()).starts_with("wine client error:")))
        << run.err;
    EXPECT_EQ(folder_entries(folder.path()), std::set<std::string>{std::string(DATA_FILE)});
}

INSTANTIATE_TEST_SUITE_P(Keys, PipedScreens,
                         ::testing::Values(PipedCase{"VotingForm", "12345  1 ", 0, "12345.FRM"},
                                           PipedCase{"SupplementalForm", "54321  2 ", 0,
                                                     "SUPMENT.FRM"},
                                           PipedCase{"InvalidId", "99999 ", 1, ""}),
                         CaseName{});

// In lines (--plain), keys and screens on pipes: the bytes of this machine's program,
// no escape byte among them, which a terminal shows as the transcript of the same
// run on a pseudo-terminal.
struct InLinesCase {
    std::string name;
    std::string keys;
    int status;
    std::string form; // the golden file it writes; empty: none
    std::string transcript;
};

class InLinesPiped : public ::testing::TestWithParam<InLinesCase> {};

TEST_P(InLinesPiped, AreThisMachinesBytes) {
    const InLinesCase& c = GetParam();
    const ContestFolder windows_folder;
    const ContestFolder linux_folder;
    const ProgramRun windows = run_program({.program = QH3_WINE,
                                            .arguments = {QH3VOTER_EXE, "--plain"},
                                            .folder = windows_folder.path(),
                                            .input = c.keys,
                                            .time_limit = LONG_WAIT});
    const ProgramRun linux = run_program({.program = QH3VOTER_PROGRAM,
                                          .arguments = {"--plain"},
                                          .folder = linux_folder.path(),
                                          .input = c.keys});
    ASSERT_FALSE(windows.timed_out);
    EXPECT_EQ(windows.status, c.status) << windows.err;
    EXPECT_EQ(linux.status, c.status) << linux.err;
    EXPECT_EQ(windows.out, linux.out);
    EXPECT_EQ(windows.err, linux.err);
    EXPECT_EQ(std::count(windows.out.begin(), windows.out.end(), '\x1b'), 0);
    EXPECT_EQ(crlf(windows.out + windows.err),
              read_text(fs::path(QH3_FORMS_GOLDEN_DIR) / "plain" / (c.transcript + ".txt")));
    EXPECT_EQ(folder_entries(windows_folder.path()), folder_entries(linux_folder.path()));
    if (!c.form.empty()) {
        EXPECT_TRUE(wrote_golden(windows_folder, c.form));
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, InLinesPiped,
                         ::testing::Values(InLinesCase{"VotingForm", "12345  1 ", 0, "12345.FRM",
                                                       "VotingForm"},
                                           InLinesCase{"SupplementalForm", "12345  2 ", 0,
                                                       "SUPMENT.FRM", "SupplementalForm"},
                                           InLinesCase{"Backspace",
                                                       "\x7f"
                                                       "1299\x7f\x08"
                                                       "345  1 ",
                                                       0, "12345.FRM", "Backspace"},
                                           InLinesCase{"InvalidId", "99999 ", 1, "", "InvalidId"},
                                           InLinesCase{"KeysEnd", "123", 1, "", "PipedKeysEnd"}),
                         CaseName{});

// In lines on wine's console: no virtual-terminal mode asked for, no alternate
// screen; the lines one below the other, and the same form.
TEST(Wine, InLinesOnTheConsoleWritesTheVotingForm) {
    const ContestFolder folder;
    SessionOptions options = under_wine();
    options.arguments.emplace_back("--plain");
    const auto s = folder.start_with(options);
    const auto row_of = [&](std::string_view text) {
        for (int row = 1; row <= s->rows(); ++row) {
            if (s->row_text(row).starts_with(text)) {
                return row;
            }
        }
        return 0;
    };
    ASSERT_TRUE(s->wait_for([&] { return row_of("Judge ID (five digits): ") != 0; }, LONG_WAIT))
        << s->dump();
    EXPECT_FALSE(s->on_alternate_screen());
    s->send("12345");
    ASSERT_TRUE(s->wait_for([&] { return row_of("Slap a key!") != 0; }, LONG_WAIT)) << s->dump();
    const int welcome = row_of(WELCOME);
    EXPECT_NE(welcome, 0) << s->dump();
    EXPECT_EQ(row_of("Judge ID (five digits): 12345"), welcome + 1) << s->dump();
    EXPECT_EQ(row_of("Verifying ID Number..."), welcome + 2) << s->dump();
    EXPECT_EQ(row_of("The key turns in the lock and the lock opens. We have a winner!"),
              welcome + 3)
        << s->dump();
    EXPECT_EQ(row_of("Slap a key!"), welcome + 4) << s->dump();
    s->send("  1 ");
    ASSERT_TRUE(exits_with(*s, 0));
    EXPECT_NE(row_of("qh3voter: wrote your voting form, 12345.FRM."), 0) << s->dump();
    EXPECT_TRUE(settings_restored(*s));
    EXPECT_TRUE(wrote_golden(folder, "12345.FRM"));
}

// qh3tally.exe says of a form what this machine's qh3tally says, status and all, its
// lines ended as text on Windows is.
TEST_P(WineTally, ChecksAFormAsOnLinux) {
    const ContestFolder folder;
    write_text(folder.path() / "12345.FRM", GetParam().form);
    const ProgramRun windows = run_program({.program = QH3_WINE,
                                            .arguments = {QH3TALLY_EXE, "check", "12345.FRM"},
                                            .folder = folder.path(),
                                            .time_limit = LONG_WAIT});
    const ProgramRun linux = run_program({.program = QH3TALLY_PROGRAM,
                                          .arguments = {"check", "12345.FRM"},
                                          .folder = folder.path()});
    ASSERT_FALSE(windows.timed_out);
    EXPECT_EQ(windows.status, linux.status) << windows.err;
    EXPECT_EQ(windows.out, crlf(linux.out));
    EXPECT_EQ(windows.err, crlf(linux.err));
    EXPECT_NE(linux.out.find(GetParam().note), std::string::npos) << linux.out;
}

// The first song scored, with a rating out of range and one that is no number.
std::string broken_form() {
    const std::string row = "MOONLIT.MOD | 123456 |           |     |           |";
    std::string form = golden("12345.FRM");
    const std::size_t at = form.find(row);
    if (at == std::string::npos) {
        throw std::runtime_error("the golden form has no row " + row);
    }
    return form.replace(at, row.size(), "MOONLIT.MOD | 123456 |  11 | abc |   5 |   5 |   5 |");
}

// The first song scored and commented in Notepad, which saved it as "ANSI"
// (Windows-1252) or as "Unicode" (UTF-16 LE with its byte order mark).
std::string saved_by_notepad(bool utf16) {
    const std::string row = "MOONLIT.MOD | 123456 |           |     |           |";
    const std::string heading = " Comments About MOONLIT - \r\n";
    std::string form = golden("12345.FRM");
    const std::size_t at = form.find(row);
    const std::size_t comment = form.find(heading);
    if (at == std::string::npos || comment == std::string::npos) {
        throw std::runtime_error("the golden form has no row or comments for MOONLIT.MOD");
    }
    form.insert(comment + heading.size(), " Bl\xE5"
                                          "b\xE4r \x96 fin\r\n");
    form.replace(at, row.size(), "MOONLIT.MOD | 123456 |   7 7 |   7 |   7 7 |");
    if (!utf16) {
        return form;
    }
    std::string saved = "\xFF\xFE";
    for (const char c : form) {
        // The bytes of Windows-1252 above 127 here are U+00E5, U+00E4 and U+2013.
        const auto b = static_cast<unsigned char>(c);
        saved += b == 0x96 ? std::string("\x13\x20", 2) : std::string{c, '\0'};
    }
    return saved;
}

INSTANTIATE_TEST_SUITE_P(Forms, WineTally,
                         ::testing::Values(TallyCase{"Golden", golden("12345.FRM"), ""},
                                           TallyCase{"Broken", broken_form(), ""},
                                           TallyCase{"Ansi", saved_by_notepad(false),
                                                     "12345.FRM: note: the form is not UTF-8; it "
                                                     "was read as Windows-1252 (Notepad's "
                                                     "\"ANSI\")\n"},
                                           TallyCase{"Utf16", saved_by_notepad(true),
                                                     "12345.FRM: note: the form was saved as "
                                                     "UTF-16 (Notepad's \"Unicode\"); it was "
                                                     "read as such\n"}),
                         CaseName{});

// ---- qh3tally.exe over several forms -----------------------------------------------------

// The example's three forms and the sample contest's data file, and in forms\ a fourth
// form that has no Judge ID line, so that its judge comes from its file name alone;
// in marked\ 20001.FRM with_hiding_characters; a hard link to 10001.FRM where asked.
void with_example_forms(const fs::path& folder, bool linked) {
    fs::copy_file(QH3_SAMPLE_DATA, folder / "QH3VOTER.DAT");
    for (const char* name : {"10001.FRM", "20001.FRM", "30001.FRM"}) {
        fs::copy_file(fs::path(QH3_EXAMPLE_FORMS) / name, folder / name);
    }
    std::string unsigned_form = read_text(fs::path(QH3_EXAMPLE_FORMS) / "10001.FRM");
    const std::string id_line = " Judge ID : 10001\n";
    const std::size_t at = unsigned_form.find(id_line);
    if (at == std::string::npos) {
        throw std::runtime_error("the example's 10001.FRM has no line" + id_line);
    }
    fs::create_directory(folder / "forms");
    write_text(folder / "forms" / "40001.FRM", unsigned_form.erase(at, id_line.size()));
    fs::create_directory(folder / "marked");
    write_text(folder / "marked" / "20001.FRM",
               with_hiding_characters(read_text(fs::path(QH3_EXAMPLE_FORMS) / "20001.FRM")));
    if (linked) {
        fs::create_hard_link(folder / "10001.FRM", folder / "link.FRM");
    }
}

// The files of the folder and of its folders, by their path in it, and their bytes.
std::map<std::string, std::string> files_below(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).generic_string()] = read_text(entry.path());
        }
    }
    return files;
}

std::string respelled(std::string text,
                      const std::vector<std::pair<std::string, std::string>>& spellings) {
    for (const auto& [from, to] : spellings) {
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

struct TallyRunCase {
    std::string name;
    std::vector<std::string> windows; // the arguments as typed in cmd.exe
    std::vector<std::string> linux;   // the same as this machine's shell hands them over
    // This machine's output with its spelling of a name as the Windows one typed it.
    std::vector<std::pair<std::string, std::string>> spelled{};
    std::string first_out{}; // said before this machine's output: a name that matches nothing
    std::string first_err{};
    int status_added = 0; // besides this machine's status (that name, missing)
    bool linked = false;
    std::string locale = "C"; // LC_ALL, of both
};

class WineTallyRun : public ::testing::TestWithParam<TallyRunCase> {};

// qh3tally.exe, in a folder as this machine's qh3tally in a copy of it: the same
// messages, status and files, byte for byte, where the names given are the same
// files spelled as each system spells them.
TEST_P(WineTallyRun, SaysAndWritesWhatThisMachinesProgramDoes) {
    const TallyRunCase& c = GetParam();
    const ScratchDir windows_folder;
    const ScratchDir linux_folder;
    with_example_forms(windows_folder.path(), c.linked);
    with_example_forms(linux_folder.path(), c.linked);
    std::vector<std::string> arguments{QH3TALLY_EXE};
    arguments.insert(arguments.end(), c.windows.begin(), c.windows.end());
    const ProgramRun windows = run_program({.program = QH3_WINE,
                                            .arguments = arguments,
                                            .folder = windows_folder.path(),
                                            .time_limit = LONG_WAIT,
                                            .environment = {"LC_ALL=" + c.locale}});
    const ProgramRun linux = run_program({.program = QH3TALLY_PROGRAM,
                                          .arguments = c.linux,
                                          .folder = linux_folder.path(),
                                          .environment = {"LC_ALL=" + c.locale}});
    ASSERT_FALSE(windows.timed_out);
    EXPECT_GT(linux.out.size(), 50u) << linux.err; // a report of the forms, not a message alone
    EXPECT_EQ(windows.status, std::max(linux.status, c.status_added)) << windows.err;
    EXPECT_EQ(windows.out, crlf(c.first_out + respelled(linux.out, c.spelled)));
    EXPECT_EQ(windows.err, crlf(c.first_err + respelled(linux.err, c.spelled)));
    EXPECT_EQ(files_below(windows_folder.path()), files_below(linux_folder.path()));
}

const std::vector<std::string> EXAMPLE{"10001.FRM", "20001.FRM", "30001.FRM"};

const std::vector<std::string> EVERY_FILE{
    "--data",     "QH3VOTER.DAT", "--csv",        "results.csv", "--judges-csv",
    "judges.csv", "--comments",   "comments.txt", "--html",      "results.html"};
const std::vector<std::string> CONFIDENCE{"results", "--data",      "QH3VOTER.DAT", "--confidence",
                                          "--seed",  "7",           "--resamples",  "3000",
                                          "--csv",   "results.csv", "--html",       "results.html"};
const std::vector<std::string> CONFIDENCE_NORMALIZED{
    "results", "--normalize", "--confidence", "--seed", "18446744073709551615",
    "--csv",   "results.csv"};

INSTANTIATE_TEST_SUITE_P(
    Forms, WineTallyRun,
    ::testing::Values(
        TallyRunCase{"CheckSeveral", plus({"check", "--data", "QH3VOTER.DAT"}, EXAMPLE),
                     plus({"check", "--data", "QH3VOTER.DAT"}, EXAMPLE)},
        TallyRunCase{"ResultsSeveral", plus({"results", "--data", "QH3VOTER.DAT"}, EXAMPLE),
                     plus({"results", "--data", "QH3VOTER.DAT"}, EXAMPLE)},
        TallyRunCase{"ResultsEveryFile", plus(plus({"results"}, EVERY_FILE), EXAMPLE),
                     plus(plus({"results"}, EVERY_FILE), EXAMPLE)},
        TallyRunCase{"ResultsWithoutData", plus({"results", "--csv", "results.csv"}, EXAMPLE),
                     plus({"results", "--csv", "results.csv"}, EXAMPLE)},
        // The resamples' random numbers are the generator's own, not the library's.
        TallyRunCase{"ResultsConfidence", plus(CONFIDENCE, EXAMPLE), plus(CONFIDENCE, EXAMPLE)},
        TallyRunCase{"ResultsConfidenceNormalized", plus(CONFIDENCE_NORMALIZED, EXAMPLE),
                     plus(CONFIDENCE_NORMALIZED, EXAMPLE)},
        // cmd.exe hands *.FRM over as typed; bash hands over the names, sorted.
        TallyRunCase{"ResultsOfAWildcard", plus({"results"}, plus(EVERY_FILE, {"*.FRM"})),
                     plus({"results"}, plus(EVERY_FILE, EXAMPLE))},
        TallyRunCase{"CheckOfAWildcardInAFolder",
                     {"check", "*.FRM", "forms\\4????.frm"},
                     plus({"check"}, plus(EXAMPLE, {"forms/40001.FRM"})),
                     {{"forms/", "forms\\"}}},
        TallyRunCase{"CheckBackslashes",
                     {"check", "forms\\40001.FRM", ".\\20001.FRM"},
                     {"check", "forms/40001.FRM", "./20001.FRM"},
                     {{"forms/", "forms\\"}, {"./", ".\\"}}},
        TallyRunCase{"ResultsBackslashes",
                     {"results", "--csv", "forms\\results.csv", "forms\\40001.FRM", "20001.FRM"},
                     {"results", "--csv", "forms/results.csv", "forms/40001.FRM", "20001.FRM"},
                     {{"forms/", "forms\\"}}},
        TallyRunCase{"CheckOneFileNamedFourWays",
                     {"check", "10001.FRM", ".\\10001.FRM", "10001.frm", "link.FRM"},
                     {"check", "10001.FRM", "./10001.FRM", "forms/../10001.FRM", "link.FRM"},
                     {{"forms/../10001.FRM", "10001.frm"}, {"./", ".\\"}},
                     "",
                     "",
                     0,
                     true},
        TallyRunCase{"ResultsOneFileNamedTwice",
                     plus({"results", "--data", "QH3VOTER.DAT", "*.FRM", "20001.frm"}, {}),
                     plus({"results", "--data", "QH3VOTER.DAT"}, plus(EXAMPLE, {"./20001.FRM"})),
                     {{"./20001.FRM", "20001.frm"}}},
        TallyRunCase{"CheckAWildcardMatchingNothing",
                     {"check", "*.TXT", "10001.FRM", "forms\\*.BAK"},
                     {"check", "10001.FRM"},
                     {},
                     "*.TXT: error: cannot be opened: no file matches the name\n"
                     "forms\\*.BAK: error: cannot be opened: no file matches the name\n",
                     "",
                     1},
        TallyRunCase{"ResultsOfAWildcardMatchingNothing",
                     {"results", "--data", "QH3VOTER.DAT", "1*.FRM", "5*.FRM"},
                     {"results", "--data", "QH3VOTER.DAT", "10001.FRM"},
                     {},
                     "",
                     "5*.FRM: error: cannot be opened: no file matches the name\n",
                     1},
        // Letters as written on a UTF-8 terminal, as \xNN on another; what hides
        // text escaped on both, and in every file.
        TallyRunCase{"CheckHidingCharactersUtf8",
                     {"check", "--data", "QH3VOTER.DAT", "marked\\20001.FRM"},
                     {"check", "--data", "QH3VOTER.DAT", "marked/20001.FRM"},
                     {{"marked/", "marked\\"}},
                     "",
                     "",
                     0,
                     false,
                     "C.UTF-8"},
        TallyRunCase{"CheckHidingCharacters",
                     {"check", "--data", "QH3VOTER.DAT", "marked\\20001.FRM"},
                     {"check", "--data", "QH3VOTER.DAT", "marked/20001.FRM"},
                     {{"marked/", "marked\\"}}},
        TallyRunCase{
            "ResultsHidingCharactersUtf8",
            plus(plus({"results"}, EVERY_FILE), {"10001.FRM", "marked\\20001.FRM", "30001.FRM"}),
            plus(plus({"results"}, EVERY_FILE), {"10001.FRM", "marked/20001.FRM", "30001.FRM"}),
            {{"marked/", "marked\\"}},
            "",
            "",
            0,
            false,
            "C.UTF-8"}),
    CaseName{});

struct OutputCase {
    std::string name;
    std::vector<std::string> arguments; // after "results"
    std::string refusal;                // on standard error, status 2, nothing written
};

class WineTallyOutputs : public ::testing::TestWithParam<OutputCase> {};

// Names that differ in letter case are one file to Windows: an output that would
// overwrite a form, the data file or another output is refused, as "out.csv" and
// "./out.csv" are everywhere, whether the file stands there yet or not.
TEST_P(WineTallyOutputs, OneFileInAnyLetterCaseIsRefused) {
    const OutputCase& c = GetParam();
    const ScratchDir folder;
    with_example_forms(folder.path(), false);
    write_text(folder.path() / "old.csv", "an earlier table\r\n");
    const std::map<std::string, std::string> before = files_below(folder.path());
    std::vector<std::string> arguments{QH3TALLY_EXE, "results"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = run_program({.program = QH3_WINE,
                                        .arguments = arguments,
                                        .folder = folder.path(),
                                        .time_limit = LONG_WAIT});
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, crlf(c.refusal + "\n"));
    EXPECT_EQ(files_below(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Names, WineTallyOutputs,
    ::testing::Values(OutputCase{"TwoNewOutputs",
                                 {"10001.FRM", "--csv", "out.csv", "--comments", "OUT.CSV"},
                                 "--comments OUT.CSV is also the name of another output"},
                      OutputCase{"TwoNewOutputsInAFolder",
                                 {"10001.FRM", "--judges-csv", "forms\\judges.csv", "--html",
                                  ".\\FORMS/Judges.CSV"},
                                 "--html .\\FORMS/Judges.CSV is also the name of another output"},
                      OutputCase{"AnExistingOutput",
                                 {"10001.FRM", "--csv", "old.csv", "--comments", "OLD.CSV"},
                                 "--comments OLD.CSV is also the name of another output"},
                      OutputCase{"AForm",
                                 {"10001.FRM", "20001.FRM", "--csv", "20001.frm"},
                                 "--csv 20001.frm would replace the input 20001.FRM"},
                      OutputCase{
                          "AFormOfAWildcard",
                          {"forms\\*.FRM", "--html", "forms\\40001.frm"},
                          "--html forms\\40001.frm would replace the input forms\\40001.FRM"},
                      OutputCase{"TheDataFile",
                                 {"--data", "QH3VOTER.DAT", "10001.FRM", "--csv", "qh3voter.dat"},
                                 "--csv qh3voter.dat would replace the input QH3VOTER.DAT"}),
    CaseName{});

// The kit `qh3dat kit` makes of a second contest from this platform's templates:
// its judge program writes the forms of the one compiled for that contest.
TEST(Wine, TheKitsProgramWritesTheFormsOfTheOneCompiledForItsContest) {
    const ScratchDir dir;
    const fs::path kit =
        unpacked_kit(QH3DAT_PROGRAM, QH3_OTHER_CONTEST, "windows-x86-64", dir.path());
    ASSERT_FALSE(kit.empty());
    const std::vector<FormsWritten> forms =
        forms_of({QH3_WINE}, kit / "qh3voter.exe", QH3VOTER_OTHER_PROGRAM);
    ASSERT_EQ(forms.size(), 2u);
    for (const FormsWritten& form : forms) {
        EXPECT_EQ(form.by_kit, form.by_compiled) << form.name;
    }
    EXPECT_EQ(forms[0].by_kit, read_text(fs::path(QH3_FORMS_GOLDEN_DIR) / "other" / "12345.FRM"));
}

// And of a contest whose own words are beyond ASCII: the kit's settings block, written
// by qh3dat, gives the forms the same UTF-8 as the one compiled for it.
TEST(Wine, TheKitsProgramWritesTheFormsOfAContestInAnyLetters) {
    const ScratchDir dir;
    const fs::path kit =
        unpacked_kit(QH3DAT_PROGRAM, QH3_WORDS_CONTEST, "windows-x86-64", dir.path());
    ASSERT_FALSE(kit.empty());
    const std::vector<FormsWritten> forms =
        forms_of({QH3_WINE}, kit / "qh3voter.exe", QH3VOTER_WORDS_PROGRAM);
    ASSERT_EQ(forms.size(), 2u);
    for (const FormsWritten& form : forms) {
        EXPECT_EQ(form.by_kit, form.by_compiled) << form.name;
    }
    EXPECT_EQ(forms[0].by_kit, read_text(fs::path(QH3_FORMS_GOLDEN_DIR) / "words" / "12345.FRM"));
}

// And its screens, on pipes, are the compiled program's bytes: the name as written
// under a UTF-8 locale, its printable ASCII under the C locale.
TEST(Wine, TheKitsProgramShowsTheNameOfAContestInAnyLettersAsThisMachines) {
    const ScratchDir dir;
    const fs::path kit =
        unpacked_kit(QH3DAT_PROGRAM, QH3_WORDS_CONTEST, "windows-x86-64", dir.path());
    ASSERT_FALSE(kit.empty());
    expect_words_screens_as_compiled({QH3_WINE}, kit / "qh3voter.exe", QH3VOTER_WORDS_PROGRAM);
}

// The Windows build's tables, made from this machine's utf8proc, decide of the table
// of texts and of every code point what this machine's library does.
TEST(Wine, UnicodeIsDecidedAsOnLinux) {
    const ProgramRun windows = run_program(
        {.program = QH3_WINE, .arguments = {QH3_UNICODE_DECISIONS_EXE}, .time_limit = LONG_WAIT});
    const ProgramRun linux = run_program({.program = QH3_UNICODE_DECISIONS});
    ASSERT_FALSE(windows.timed_out);
    ASSERT_EQ(linux.status, 0) << linux.err;
    EXPECT_NE(linux.out.find("\nhash "), std::string::npos);
    EXPECT_EQ(windows.status, 0) << windows.err;
    EXPECT_EQ(windows.out, linux.out);
}

} // namespace
} // namespace qh3::test
