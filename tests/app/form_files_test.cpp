// The forms as the real program writes them: keys on standard input, the screen on
// standard output, the files in a scratch folder.
#include "tests/support/cases.h"
#include "tests/support/contest_bytes.h"
#include "tests/support/files.h"
#include "tests/support/fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/terminal_session.h"
#include "tests/support/voter_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

namespace fs = std::filesystem;

// The judge program in `folder`, with the keys as its whole input.
ProgramRun run_voter(const fs::path& folder, ProgramOptions options) {
    // Program and folder are set last, so whatever the caller put there is overwritten. Callers
    // fill in only the rest, such as the input, a size limit or a mask.
    options.program = QH3VOTER_PROGRAM;
    options.folder = folder;
    return run_program(options);
}

// The screen's bytes, and what went to standard error, for failure messages.
std::string shown(const ProgramRun& run) {
    // Standard error is labelled and added only when there is some, so an ordinary failure message
    // shows the screen bytes alone.
    return run.out + (run.err.empty() ? "" : "\n[standard error] " + run.err);
}

// ---- The contest and the screens ------------------------------------------------------

fs::path contest_folder(const ScratchDir& scratch) {
    // The data file goes into the scratch folder itself and the path returned is that same folder,
    // so the ScratchDir has to stay alive for as long as the path is in use.
    write_bytes(scratch.path() / "QH3VOTER.DAT", contest_bytes(fixture_contest()));
    return scratch.path();
}

// The first sequence moves the cursor to the top left, the second erases the screen. Expected
// screens begin with it, so a match also proves that the text was written to a freshly cleared
// screen.
constexpr std::string_view CLEAR = "\x1b[H\x1b[2J";

// What the writers show, from the cleared screen on.
std::string voting_screen(const std::string& name) {
    // The file name is part of the screen, so each judge's voting form has an expected screen of
    // its own.
    return std::string(CLEAR) + std::string(VOTING_START) + name + "\n\n";
}
// Defined ahead of SUPPLEMENTAL, which copies it: namespace-scope objects of one source file are
// initialized in order, and a later definition would be copied while still empty.
const std::string SUPPLEMENTAL_SCREEN = std::string(CLEAR) + std::string(SUPPLEMENTAL_START);

// One whole run of the program and what it must leave behind. The keys are the complete input, so
// "12345  1 " is the five-digit ID, a space for "Slap a key!", a space for the summary, 1 for the
// voting form and a space to end.
struct FormCase {
    // Becomes part of the GoogleTest name through case_name, so it may hold only letters, digits
    // and underscores and must be unique within an instantiation.
    const char* what;
    std::string keys; // ID, "Slap a key!", the summary, the menu, the last key
    // Both the file the run must create and the name of the golden file it is compared with.
    std::string name;
    // Starts with CLEAR and runs up to where the writer begins its work. What follows it in the
    // output tells success from failure: `done` or another CLEAR with an error message.
    std::string screen;
    std::string done;
};

// A voting form is named after the ID typed, here 12345 giving 12345.FRM.
const FormCase VOTING_12345{"voting_12345", "12345  1 ", "12345.FRM", voting_screen("12345.FRM"),
                            std::string(VOTING_DONE)};
// A second judge's ID, so both the file name and the name on the screen must follow the keys.
const FormCase VOTING_NO_SONGS{"voting_no_songs", "54321  1 ", "54321.FRM",
                               voting_screen("54321.FRM"), std::string(VOTING_DONE)};
// The same judge as above, but menu choice 2. The file name no longer depends on the ID.
const FormCase SUPPLEMENTAL{"supplemental", "54321  2 ", "SUPMENT.FRM", SUPPLEMENTAL_SCREEN,
                            SUPPLEMENTAL_DONE};
// A NUL (Ctrl+Space) before the ID is one extended key, so no digit is taken with it.
const FormCase VOTING_AFTER_NUL{"voting_after_nul",
                                std::string("\0"
                                            "12345  1 ",
                                            10),
                                "12345.FRM", voting_screen("12345.FRM"), std::string(VOTING_DONE)};

// Without this, GoogleTest would have no readable way to print the struct when a case fails.
void PrintTo(const FormCase& form, std::ostream* out) {
    *out << form.what;
}

// Stands in for CaseName in the suites whose parameter is a bare FormCase.
std::string case_name(const testing::TestParamInfo<FormCase>& info) {
    return info.param.what;
}

// ---- Golden files ------------------------------------------------------------------------

class GoldenForm : public testing::TestWithParam<FormCase> {};

// QH3_UPDATE_GOLDEN=1 rewrites the golden files from what the program writes; look
// them over before keeping them.
TEST_P(GoldenForm, IsWrittenByteForByte) {
    // Each case gets a folder of its own, so a form left by one run cannot turn up as an earlier
    // form in the next.
    const ScratchDir scratch;
    const fs::path folder = contest_folder(scratch);
    const ProgramRun run = run_voter(folder, {.input = GetParam().keys});
    // Stops here on failure, since the checks below read a file that only a successful run leaves.
    ASSERT_EQ(run.status, 0) << shown(run);
    // Searching for the two texts joined proves that nothing, such as a note about a backup, is
    // printed between them.
    EXPECT_NE(run.out.find(GetParam().screen + GetParam().done), std::string::npos) << shown(run);
    // The set is compared whole, so a stray temporary file or an unwanted backup fails the test as
    // surely as a missing form.
    EXPECT_EQ(folder_entries(folder), (std::set<std::string>{"QH3VOTER.DAT", GetParam().name}));

    const std::string written = read_text(folder / GetParam().name);
    const fs::path golden = fs::path(QH3_FORMS_GOLDEN_DIR) / GetParam().name;
    // Only the variable's presence counts: QH3_UPDATE_GOLDEN=0 rewrites the files as well. The
    // copy is made before the comparison, which then passes by construction, so an updating run
    // proves nothing about the text.
    if (std::getenv("QH3_UPDATE_GOLDEN") != nullptr) {
        write_bytes(golden, read_bytes(folder / GetParam().name));
    }
    EXPECT_EQ(written, read_text(golden));

    // The properties the golden bytes hold, asserted on their own.
    ASSERT_FALSE(written.empty());
    // The last line has no line ending. back() needs a non-empty string, which is why emptiness is
    // ruled out first.
    EXPECT_NE(written.back(), '\n');
    // Every CR and every LF must belong to a CR LF pair. For an LF the comparison starts one byte
    // earlier: with a pair at bytes 78 and 79, both i = 78 and i = 79 compare from 78. A CR as the
    // very last byte fails too, because only one byte is left to compare.
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\n' || written[i] == '\r') {
            ASSERT_EQ(written.compare(i - (written[i] == '\n'), 2, "\r\n"), 0) << "byte " << i;
        }
    }
    // The first line is 78 characters wide, 80 bytes with its ending.
    EXPECT_EQ(written.find("\r\n"), 78u);
    // Counted from the end, 80 bytes are the last CR LF and a final line of 78 characters with
    // nothing after it.
    EXPECT_EQ(written.rfind("\r\n"), written.size() - 80);
}

// VOTING_AFTER_NUL shares 12345.FRM with VOTING_12345, so the two runs must produce the same
// bytes.
INSTANTIATE_TEST_SUITE_P(Forms, GoldenForm,
                         testing::Values(VOTING_12345, VOTING_NO_SONGS, SUPPLEMENTAL,
                                         VOTING_AFTER_NUL),
                         case_name);

// A plain TEST may use this suite name: the parameterized tests are registered as
// Forms/GoldenForm, so the two do not clash.
TEST(GoldenForm, SupplementalFormIsTheSameForEveryJudge) {
    const ScratchDir first;
    const ScratchDir second;
    // Two judges choose 2 in separate folders. In a shared folder the second run would find the
    // first one's form there, and the comparison would have one file for both.
    ASSERT_EQ(run_voter(contest_folder(first), {.input = "12345  2 "}).status, 0);
    ASSERT_EQ(run_voter(contest_folder(second), {.input = "77777  2 "}).status, 0);
    EXPECT_EQ(read_bytes(first.path() / "SUPMENT.FRM"), read_bytes(second.path() / "SUPMENT.FRM"));
}

// ---- Another contest's settings -------------------------------------------------------

// A judge program built with other_contest.toml carries its coordinators, archive
// host, player rows and every fact the text states, and nothing of the sample's.
TEST(GoldenForm, CarriesTheSettingsTheProgramWasBuiltWith) {
    const ScratchDir scratch;
    const fs::path folder = contest_folder(scratch);
    const ProgramRun run = run_program(
        {.program = QH3VOTER_OTHER_PROGRAM, .folder = folder, .input = VOTING_12345.keys});
    ASSERT_EQ(run.status, 0) << shown(run);
    const fs::path golden = fs::path(QH3_FORMS_GOLDEN_DIR) / "other" / "12345.FRM";
    if (std::getenv("QH3_UPDATE_GOLDEN") != nullptr) {
        write_bytes(golden, read_bytes(folder / "12345.FRM"));
    }
    const std::string written = read_text(folder / "12345.FRM");
    EXPECT_EQ(written, read_text(golden));
    for (const char* own :
         {"Tarnwick", "ids@example.org", "Bellows", "vote@example.org",
          "    Reedpipe Player 2     (333k) reedpipe.zip", "due by March 3rd, 2027\r\n",
          "before March 3rd, 2027.\r\n", " file cupnotes.txt ", " make the next Cup even better.",
          " under /mirror/brackwater/players on\r\n",
          // The rookie path stands under the veteran path, whatever the host's length.
          "\r\n       songs.brackwater.example.org /mirror/brackwater/seasoned and\r\n"
          "                                    /mirror/brackwater/new\r\n"}) {
        EXPECT_NE(written.find(own), std::string::npos) << own;
    }
    for (const char* sample : {"Marlpit", "Fenwhistle", "ftp.quav.test", "trkply21",
                               "Quaverholmsby", "1995", "qh3vote", "gorvel"}) {
        EXPECT_EQ(written.find(sample), std::string::npos) << sample;
    }

    EXPECT_EQ(written.substr(0, 80),
              "Brackwater Cup 2.Voting.Form" + std::string(50, '.') + "\r\n");
    EXPECT_EQ(written.substr(written.size() - 78),
              std::string(50, '.') + "Brackwater Cup 2.Voting.Form");

    const ProgramRun supplemental = run_program(
        {.program = QH3VOTER_OTHER_PROGRAM, .folder = folder, .input = SUPPLEMENTAL.keys});
    ASSERT_EQ(supplemental.status, 0) << shown(supplemental);
    const std::string list = read_text(folder / "SUPMENT.FRM");
    EXPECT_EQ(list.substr(0, 80),
              "Brackwater Cup 2.Supplemental.Voting.Form" + std::string(37, '.') + "\r\n");
    EXPECT_EQ(list.substr(list.size() - 78),
              std::string(37, '.') + "Brackwater Cup 2.Supplemental.Voting.Form");
    // The lock screen and --version name the contest too.
    EXPECT_NE(run.out.find("Welcome to the Brackwater Cup 2 Voter Program"), std::string::npos);
    EXPECT_EQ(run.out.find("Quaverholmsby"), std::string::npos);
    // Its own mark in the lock, centred in the mark's field, an odd blank right of it.
    EXPECT_NE(run.out.find("=|  BRACK   \n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("QH 3"), std::string::npos);
    const ProgramRun version = run_program(
        {.program = QH3VOTER_OTHER_PROGRAM, .arguments = {"--version"}, .folder = folder});
    EXPECT_EQ(version.out, "qh3voter " QH3_VERSION " (Brackwater Cup 2)\n");
}

// ---- A contest whose own words are beyond ASCII ------------------------------------

// The forms on disk carry the words as UTF-8, whatever the terminal. The screens
// and --version show the name as written where the locale names UTF-8, and else
// as printable ASCII: base letters, '?' for a letter without an ASCII one, nothing
// for a combining mark.
constexpr std::string_view WORDS_NAME =
    "Kv\u00E4rnholmsby A\u030Angstr\u00F6m Cup \u2014 \u0141\u00F3d\u017A "
    "\u97F3\u697D\u796D";
constexpr std::string_view WORDS_NAME_SHOWN = "Kvarnholmsby Angstrom Cup ? ?odz ???";
// The name's display columns: each wide letter takes two, the ring above none.
constexpr int WORDS_NAME_COLUMNS = 39;

bool printable_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) {
        return (c >= ' ' && c <= '~') || c == '\n' || c == '\r' || c == '\x1b';
    });
}

const std::vector<std::string> C_LOCALE{"LC_ALL=C"};

TEST(GoldenForm, CarriesTheContestsOwnWordsAsUtf8) {
    const ScratchDir scratch;
    const fs::path folder = contest_folder(scratch);
    const ProgramRun run = run_program({.program = QH3VOTER_WORDS_PROGRAM,
                                        .folder = folder,
                                        .input = VOTING_12345.keys,
                                        .environment = C_LOCALE});
    ASSERT_EQ(run.status, 0) << shown(run);
    const fs::path golden = fs::path(QH3_FORMS_GOLDEN_DIR) / "words" / "12345.FRM";
    if (std::getenv("QH3_UPDATE_GOLDEN") != nullptr) {
        write_bytes(golden, read_bytes(folder / "12345.FRM"));
    }
    const std::string written = read_text(folder / "12345.FRM");
    EXPECT_EQ(written, read_text(golden));
    for (const char* own :
         {"due by 3 M\u00E4rz 2027 (3\u67083\u65E5)\r\n",
          "before 3 M\u00E4rz 2027 (3\u67083\u65E5).\r\n", "sent to Ta\u0308rnvik at\r\n",
          "sent to \u0411\u0435\u043B\u043B\u043E\u0443\u0441 at\r\n",
          " make Kv\u00E4rnholmsby 3 even better."}) {
        EXPECT_NE(written.find(own), std::string::npos) << own;
    }
}

// What the program writes where its output is no screen, and --version, in each
// locale: the first of LC_ALL, LC_CTYPE and LANG that is set and not empty decides.
struct LocaleCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::vector<std::string> environment;
    bool utf8;
};

const std::vector<LocaleCase> LOCALES{
    {"CLocale", {"LC_ALL=C"}, false},
    {"NoneSet", {"LC_ALL=", "LC_CTYPE=", "LANG="}, false},
    {"LangUtf8", {"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"}, true},
    {"LcCtypeUtf8OverLang", {"LC_ALL=", "LC_CTYPE=sv_SE.utf8", "LANG=C"}, true},
    {"LcAllOverLangUtf8", {"LC_ALL=sv_SE.ISO-8859-1", "LC_CTYPE=", "LANG=sv_SE.UTF-8"}, false},
};

class WordsLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(WordsLocale, ShowsTheNameAsTheTerminalCan) {
    const LocaleCase& c = GetParam();
    const ScratchDir scratch;
    const fs::path folder = contest_folder(scratch);
    const std::string name(c.utf8 ? WORDS_NAME : WORDS_NAME_SHOWN);
    const ProgramRun run = run_program({.program = QH3VOTER_WORDS_PROGRAM,
                                        .folder = folder,
                                        .input = VOTING_12345.keys,
                                        .environment = c.environment});
    ASSERT_EQ(run.status, 0) << shown(run);
    EXPECT_NE(run.out.find("Welcome to the " + name + " Voter Program\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(printable_ascii(run.out), !c.utf8) << run.out;
    const ProgramRun version = run_program({.program = QH3VOTER_WORDS_PROGRAM,
                                            .arguments = {"--version"},
                                            .folder = folder,
                                            .environment = c.environment});
    EXPECT_EQ(version.out, "qh3voter " QH3_VERSION " (" + name + ")\n");
    // In lines as on the screen: the letters as written, or none at all.
    const ScratchDir plain_scratch;
    const ProgramRun plain = run_program({.program = QH3VOTER_WORDS_PROGRAM,
                                          .arguments = {"--plain"},
                                          .folder = contest_folder(plain_scratch),
                                          .input = VOTING_12345.keys,
                                          .environment = c.environment});
    ASSERT_EQ(plain.status, 0) << shown(plain);
    EXPECT_TRUE(plain.out.starts_with("Welcome to the " + name + " Voter Program\n")) << plain.out;
    EXPECT_EQ(printable_ascii(plain.out), !c.utf8) << plain.out;
}

INSTANTIATE_TEST_SUITE_P(Locales, WordsLocale, ::testing::ValuesIn(LOCALES), CaseName{});

// The lock screen on a terminal: the letters in their cells, a wide one in two, the
// ring above on its A; the rest of the line in the columns after them.
class WordsScreen : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(WordsScreen, ShowsTheNameInItsCells) {
    const LocaleCase& c = GetParam();
    const ScratchDir scratch;
    SessionOptions options;
    options.program = QH3VOTER_WORDS_PROGRAM;
    options.folder = contest_folder(scratch);
    options.environment = c.environment;
    TerminalSession s(options);
    const std::string welcome =
        "Welcome to the " + std::string(c.utf8 ? WORDS_NAME : WORDS_NAME_SHOWN) + " Voter Program";
    const int columns =
        15 + (c.utf8 ? WORDS_NAME_COLUMNS : static_cast<int>(WORDS_NAME_SHOWN.size())) + 14;
    ASSERT_TRUE(s.wait_for_text(1, 3, ENTER_ID)) << s.dump();
    EXPECT_EQ(s.row_letters(1), welcome + std::string(static_cast<std::size_t>(80 - columns), ' '));
    EXPECT_EQ(s.text(columns - 13, 1, 14), " Voter Program");
    EXPECT_EQ(s.text(28, 12, 12), "=| KC 2027  ") << "the contest's own mark in the lock";
    EXPECT_EQ(s.text(28, 13, 12), "=| Security ");
    if (c.utf8) {
        EXPECT_EQ(s.text(49, 1, 6), "??????") << "the three wide letters, in two cells each";
        EXPECT_EQ(s.text(29, 1, 2), "An") << "the ring above joins its A, taking no cell";
    }
    s.send("99999");
    EXPECT_TRUE(s.wait_for_text(50, 14, "Invalid ID.", std::chrono::seconds(10))) << s.dump();
    EXPECT_EQ(s.row_letters(1), welcome + std::string(static_cast<std::size_t>(80 - columns), ' '));
    s.send(" ");
    EXPECT_TRUE(s.wait_exit(std::chrono::seconds(10)).has_value());
}

INSTANTIATE_TEST_SUITE_P(Locales, WordsScreen, ::testing::ValuesIn(LOCALES), CaseName{});

// ---- An earlier form is never lost --------------------------------------------------

// What stands in the folder before the program runs, besides the data file.
enum class Earlier {
    none,
    identical, // the very form the program writes
    edited,    // a judge's filled-in form
    bak_taken, // an edited form, and NAME.BAK from an earlier run
    one_free,  // an edited form, NAME.BAK and NAME.B01 to NAME.B98
    all_taken, // an edited form, NAME.BAK and NAME.B01 to NAME.B99
};

struct BackupCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    const char* name;
    FormCase form;
    Earlier earlier;
};

// Cuts at the last dot: 12345.FRM gives 12345. A name without a dot comes back whole, because
// substr then gets npos as its length.
std::string stem_of(const std::string& name) {
    return name.substr(0, name.rfind('.'));
}

class EarlierForm : public testing::TestWithParam<BackupCase> {};

TEST_P(EarlierForm, IsKeptUnderTheFirstFreeBackupNameWhenItDiffers) {
    const BackupCase& c = GetParam();
    const ScratchDir scratch;
    const fs::path folder = contest_folder(scratch);
    const std::string golden = read_text(fs::path(QH3_FORMS_GOLDEN_DIR) / c.form.name);
    const std::string edited = golden.substr(0, 300) + "7.5 | 8 | 9 | 10 filled in";
    std::set<std::string> before{"QH3VOTER.DAT"};
    if (c.earlier != Earlier::none) {
        write_text(folder / c.form.name, c.earlier == Earlier::identical ? golden : edited);
        before.insert(c.form.name);
    }
    const int taken = c.earlier == Earlier::bak_taken   ? 1
                      : c.earlier == Earlier::one_free  ? 99
                      : c.earlier == Earlier::all_taken ? 100
                                                        : 0;
    const auto backup_ext = [](int n) {
        return n == 0 ? std::string(".BAK")
                      : ".B" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    };
    for (int n = 0; n < taken; ++n) {
        const std::string ext = backup_ext(n);
        write_text(folder / (stem_of(c.form.name) + ext), "older " + std::to_string(n));
        before.insert(stem_of(c.form.name) + ext);
    }

    const ProgramRun run = run_voter(folder, {.input = c.form.keys});

    if (c.earlier == Earlier::all_taken) {
        EXPECT_EQ(run.status, 1) << shown(run);
        const std::string stem = stem_of(c.form.name);
        // Broken between words to fit the screen.
        const std::string says =
            c.form.name == "SUPMENT.FRM"
                ? "SUPMENT.FRM could not be written: all 100 backup names (SUPMENT.BAK, "
                  "SUPMENT.B01\nto SUPMENT.B99) are taken... hit a key to exit."
                : stem + ".FRM could not be written: all 100 backup names (" + stem + ".BAK, " +
                      stem + ".B01 to\n" + stem + ".B99) are taken... hit a key to exit.";
        EXPECT_NE(run.out.find(says), std::string::npos) << shown(run);
        EXPECT_EQ(folder_entries(folder), before);
        EXPECT_EQ(read_text(folder / c.form.name), edited);
        return;
    }
    ASSERT_EQ(run.status, 0) << shown(run);
    EXPECT_EQ(read_text(folder / c.form.name), golden);
    const bool kept = c.earlier == Earlier::edited || c.earlier == Earlier::bak_taken ||
                      c.earlier == Earlier::one_free;
    const std::string backup = stem_of(c.form.name) + backup_ext(taken);
    std::set<std::string> after = before;
    after.insert(c.form.name);
    if (kept) {
        after.insert(backup);
        EXPECT_EQ(read_text(folder / backup), edited);
    }
    EXPECT_EQ(folder_entries(folder), after);
    for (int n = 0; n < taken; ++n) {
        EXPECT_EQ(read_text(folder / (stem_of(c.form.name) + backup_ext(n))),
                  "older " + std::to_string(n));
    }
    // One more line under the writer's last message, only when a copy was kept.
    const std::string line =
        "\nThe " + c.form.name + " that was here before is kept as " + backup + ".";
    EXPECT_EQ(run.out.find(c.form.screen + c.form.done + (kept ? line : "")) != std::string::npos,
              true)
        << shown(run);
    EXPECT_EQ(run.out.find("that was here before") != std::string::npos, kept) << shown(run);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, EarlierForm,
    testing::Values(BackupCase{"voting_none", VOTING_12345, Earlier::none},
                    BackupCase{"voting_identical", VOTING_12345, Earlier::identical},
                    BackupCase{"voting_edited", VOTING_12345, Earlier::edited},
                    BackupCase{"voting_bak_taken", VOTING_12345, Earlier::bak_taken},
                    BackupCase{"voting_one_free", VOTING_12345, Earlier::one_free},
                    BackupCase{"voting_all_taken", VOTING_12345, Earlier::all_taken},
                    BackupCase{"supplemental_edited", SUPPLEMENTAL, Earlier::edited},
                    BackupCase{"supplemental_all_taken", SUPPLEMENTAL, Earlier::all_taken}),
    CaseName{});

// ---- A write that fails part way ------------------------------------------------------------

struct WriteFailureCase {
    // The form gives the keys and the texts; the two flags choose what is in the way and how the
    // system reports the limit.
    FormCase form;
    bool earlier_form;
    // A write past the file size limit raises SIGXFSZ, which by default kills the process; when
    // ignored, the write fails with an error instead. The program must end the same way in both
    // cases.
    bool signal_ignored;
};

void PrintTo(const WriteFailureCase& c, std::ostream* out) {
    *out << c.form.what << (c.earlier_form ? " over an earlier form" : " as a new file")
         << (c.signal_ignored ? ", SIGXFSZ ignored" : ", SIGXFSZ by default");
}

class WriteFailure : public testing::TestWithParam<WriteFailureCase> {};

TEST_P(WriteFailure, EndsWithStatusOneAndLeavesTheEarlierFormAlone) {
    const FormCase& form = GetParam().form;
    const ScratchDir scratch;
    const fs::path folder = contest_folder(scratch);
    // Differs from the form about to be written, so a backup would be due if the write succeeded.
    // After the failure neither a backup nor a change to these bytes may be seen.
    const std::vector<std::uint8_t> earlier{'o', 'l', 'd', '\r', '\n', 'f', 'o', 'r', 'm'};
    if (GetParam().earlier_form) {
        write_bytes(folder / form.name, earlier);
    }
    // Each form is well over 1000 bytes; the data file is only read.
    const ProgramRun run =
        run_voter(folder, {.input = form.keys,
                           .file_size_limit = 1000,
                           .ignore_file_size_signal = GetParam().signal_ignored});
    // An ordinary exit with 1, even where SIGXFSZ starts out with its default action.
    EXPECT_EQ(run.status, 1) << shown(run);
    // The screen is cleared a second time and two line feeds put the message on row 3.
    const std::string message = std::string(CLEAR) + "\n\n" + form.name +
                                " could not be written: File too large... hit a key to exit.";
    EXPECT_NE(run.out.find(form.screen + message), std::string::npos) << shown(run);
    // The first 20 characters are enough to show that the success message was not even begun.
    EXPECT_EQ(run.out.find(form.done.substr(0, 20)), std::string::npos) << shown(run);

    std::set<std::string> expected{"QH3VOTER.DAT"};
    if (GetParam().earlier_form) {
        expected.insert(form.name);
    }
    EXPECT_EQ(folder_entries(folder), expected) << "no temporary file stays behind";
    if (GetParam().earlier_form) {
        EXPECT_EQ(read_bytes(folder / form.name), earlier);
    }
}

// Two cases for each form, which together cover all four pairs of the flags.
INSTANTIATE_TEST_SUITE_P(Forms, WriteFailure,
                         testing::Values(WriteFailureCase{VOTING_12345, true, true},
                                         WriteFailureCase{VOTING_12345, false, false},
                                         WriteFailureCase{SUPPLEMENTAL, true, false},
                                         WriteFailureCase{SUPPLEMENTAL, false, true}),
                         [](const testing::TestParamInfo<WriteFailureCase>& p) {
                             // Builds names such as voting_12345_over_earlier_sigxfsz_ignored,
                             // made of characters GoogleTest accepts.
                             return std::string(p.param.form.what) +
                                    (p.param.earlier_form ? "_over_earlier" : "_new") +
                                    (p.param.signal_ignored ? "_sigxfsz_ignored"
                                                            : "_sigxfsz_default");
                         });

// ---- Refused, and why ----------------------------------------------------------------------

// Whatever is refused stays as it was, and nothing is added beside it.
struct RefusalCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    const char* name;
    FormCase form;
    // Sets up the obstacle before the folder is recorded. A plain function pointer, so a lambda
    // given here must not capture anything.
    void (*prepare)(const fs::path& folder, const std::string& name);
    bool unprivileged; // run as nobody where the tests run as root
    bool root_only;    // a file of another user's is needed
    bool append_only;  // the folder marked append-only once prepared
    std::string says;  // after the form's name, broken between words to fit
};

const std::string FILLED_IN = "a form the judge filled in\r\n1 | 9 | 8";

void symbolic_link(const fs::path& folder, const std::string& name) {
    // The link's target is a real file in the same folder, so a form written through the link
    // would show up as changed bytes in AIM.
    write_text(folder / "AIM", "aimed at");
    fs::create_symlink("AIM", folder / name);
}

void fifo(const fs::path& folder, const std::string& name) {
    // Opening a FIFO normally waits for the other end, so a program that simply opened it would
    // hang here instead of answering.
    ASSERT_EQ(mkfifo((folder / name).c_str(), 0666), 0);
}

void filled_in(const fs::path& folder, const std::string& name) {
    write_text(folder / name, FILLED_IN);
}

// Write-only: it may be replaced, but what the judge typed cannot be kept first.
void write_only(const fs::path& folder, const std::string& name) {
    filled_in(folder, name);
    // The write bit is there for the owner and for everyone else, so the outcome is the same
    // whether the program runs as the file's owner or as nobody.
    fs::permissions(folder / name, fs::perms(0222));
    fs::permissions(folder, fs::perms(0777));
}

// Sticky, with the form another user's: writable, yet not ours to rename over. The
// copy of it is made before the rename is refused, and must go again.
void sticky_folder(const fs::path& folder, const std::string& name) {
    filled_in(folder, name);
    fs::permissions(folder / name, fs::perms(0666));
    // In a sticky folder only the owner of the file, the owner of the folder or root may rename
    // over an entry. Everyone can still create files, which is why the failure comes as late as
    // the rename.
    fs::permissions(folder, fs::perms(01777));
}

void folder_in_the_way(const fs::path& folder, const std::string& name) {
    fs::create_directory(folder / name);
}

// Root writes anywhere, so the program runs as nobody in a folder only root may change.
void unwritable_folder(const fs::path& folder, const std::string&) {
    fs::permissions(folder, geteuid() == 0 ? fs::perms(0755) : fs::perms(0555));
}

void read_only_form(const fs::path& folder, const std::string& name) {
    write_text(folder / name, "keep");
    fs::permissions(folder / name, fs::perms(0444));
    fs::permissions(folder, fs::perms(0777));
}

void all_backups_taken(const fs::path& folder, const std::string& name) {
    filled_in(folder, name);
    const std::string stem = stem_of(name);
    write_text(folder / (stem + ".BAK"), "older");
    for (int n = 1; n <= 99; ++n) {
        write_text(folder / (stem + ".B" + (n < 10 ? "0" : "") + std::to_string(n)), "older");
    }
}

// What a folder holds: each name, and a regular file's mode and bytes. A file whose
// mode keeps its owner from reading it (a write-only form) is read all the same,
// for a user who is not root too.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> held;
    for (const std::string& name : folder_entries(folder)) {
        const fs::path path = folder / name;
        if (fs::is_directory(fs::symlink_status(path))) {
            held[name] = "folder of";
            for (const std::string& inside : folder_entries(path)) {
                held[name] += " " + inside;
            }
            continue;
        }
        if (!fs::is_regular_file(fs::symlink_status(path))) {
            held[name] = "-";
            continue;
        }
        const fs::perms mode = fs::status(path).permissions();
        const bool unreadable = (mode & fs::perms::owner_read) == fs::perms::none;
        if (unreadable) {
            fs::permissions(path, fs::perms::owner_read, fs::perm_options::add);
        }
        const std::string bytes = read_text(path);
        if (unreadable) {
            fs::permissions(path, mode);
        }
        held[name] = std::to_string(static_cast<unsigned>(mode)) + " " + bytes;
    }
    return held;
}

class Refused : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refused, SaysWhyAndLeavesTheFolderAsItWas) {
    const RefusalCase& c = GetParam();
    // Run as an ordinary user, the program would own the form and the sticky bit would not stop
    // it.
    if (c.root_only && geteuid() != 0) {
        GTEST_SKIP() << "a file of another user's needs root to make";
    }
    const ScratchDir scratch;
    const fs::path folder = contest_folder(scratch);
    c.prepare(folder, c.form.name);
    // Recorded after the preparation, so the obstacle itself counts as part of what must stay the
    // same.
    const std::map<std::string, std::string> before = contents(folder);
    // Declared after the ScratchDir and therefore destroyed before it, even when the test is
    // skipped halfway.
    std::optional<AppendOnlyFolder> append_only;
    if (c.append_only) {
        append_only.emplace(folder);
        if (!append_only->marked()) {
            GTEST_SKIP() << append_only->why_not();
        }
    }
    const ProgramRun run =
        run_voter(folder, {.input = c.form.keys, .unprivileged = c.unprivileged});
    // Ends the append-only state's holder right after the run, ahead of the checks and of the
    // ScratchDir's own end.
    append_only.reset();
    EXPECT_EQ(run.status, 1) << shown(run);
    // The refusal comes after the writer's screen has been shown, then on a cleared screen from
    // row 3.
    EXPECT_NE(run.out.find(c.form.screen + std::string(CLEAR) + "\n\n" + c.form.name + c.says),
              std::string::npos)
        << shown(run);
    EXPECT_EQ(contents(folder), before) << "nothing changed, nothing left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Refused,
    testing::Values(
        RefusalCase{"voting_folder_in_the_way", VOTING_12345, folder_in_the_way, false, false,
                    false, " could not be opened: it is a folder... hit a key to exit."},
        RefusalCase{"supplemental_folder_in_the_way", SUPPLEMENTAL, folder_in_the_way, false, false,
                    false, " could not be opened: it is a folder... hit a key to exit."},
        RefusalCase{"voting_folder_without_write_permission", VOTING_12345, unwritable_folder, true,
                    false, false,
                    " could not be opened: no file can be made in its folder (Permission\n"
                    "denied)... hit a key to exit."},
        RefusalCase{"supplemental_folder_without_write_permission", SUPPLEMENTAL, unwritable_folder,
                    true, false, false,
                    " could not be opened: no file can be made in its folder (Permission\n"
                    "denied)... hit a key to exit."},
        RefusalCase{"voting_read_only_form", VOTING_12345, read_only_form, true, false, false,
                    " could not be opened: Permission denied... hit a key to exit."},
        RefusalCase{"supplemental_read_only_form", SUPPLEMENTAL, read_only_form, true, false, false,
                    " could not be opened: Permission denied... hit a key to exit."},
        RefusalCase{"symbolic_link", VOTING_12345, symbolic_link, false, false, false,
                    " could not be opened: it is a symbolic link... hit a key to exit."},
        RefusalCase{"fifo", SUPPLEMENTAL, fifo, false, false, false,
                    " could not be opened: it is not a regular file... hit a key to exit."},
        RefusalCase{"write_only_form", VOTING_12345, write_only, true, false, false,
                    " could not be written: the form already there cannot be read\n"
                    "(Permission denied)... hit a key to exit."},
        RefusalCase{"all_backup_names_taken", VOTING_12345, all_backups_taken, false, false, false,
                    " could not be written: all 100 backup names (12345.BAK, 12345.B01 to\n"
                    "12345.B99) are taken... hit a key to exit."},
        RefusalCase{"rename_refused", VOTING_12345, sticky_folder, true, true, false,
                    " could not be written: the new file could not be put in its place\n"
                    "(Operation not permitted)... hit a key to exit."},
        RefusalCase{"append_only_folder_new_form", SUPPLEMENTAL,
                    [](const fs::path&, const std::string&) {}, false, false, true,
                    " could not be opened: its folder is append-only, where no file can be\n"
                    "replaced... hit a key to exit."},
        RefusalCase{"append_only_folder_filled_in_form", VOTING_12345, filled_in, false, false,
                    true,
                    " could not be opened: its folder is append-only, where no file can be\n"
                    "replaced... hit a key to exit."}),
    CaseName{});

// ---- Permissions -----------------------------------------------------------------------------

struct ModeCase {
    mode_t mask;
    mode_t earlier; // 0: no earlier form
    fs::perms expected;
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << "umask " << std::oct << c.mask;
    if (c.earlier != 0) {
        *out << " over an earlier form of mode " << c.earlier;
    }
}

class FormMode : public testing::TestWithParam<ModeCase> {};

TEST_P(FormMode, IsTheEarlierFormsOrWhatTheUmaskGivesANewFile) {
    const ScratchDir scratch;
    const fs::path folder = contest_folder(scratch);
    if (GetParam().earlier != 0) {
        // One byte that differs from the form, so the run has to keep a copy whose mode can be
        // checked as well.
        write_bytes(folder / "12345.FRM", {'x'});
        // Sets the mode outright, whatever umask the test itself runs under.
        fs::permissions(folder / "12345.FRM", fs::perms(GetParam().earlier));
    }
    const ProgramRun run = run_voter(folder, {.input = VOTING_12345.keys, .mask = GetParam().mask});
    ASSERT_EQ(run.status, 0) << shown(run);
    EXPECT_EQ(fs::status(folder / "12345.FRM").permissions(), GetParam().expected);
    if (GetParam().earlier != 0) {
        // The judge's scores are no more readable in their copy than they were.
        EXPECT_EQ(fs::status(folder / "12345.BAK").permissions(), fs::perms(GetParam().earlier));
    }
}

// A new file starts from 0666 less the mask: 022 gives 0644 and 077 gives 0600. The last two masks
// would give 0664 and 0600 for a new file, so the expected 0600 and 0664 can only come from the
// earlier form.
INSTANTIATE_TEST_SUITE_P(Masks, FormMode,
                         testing::Values(ModeCase{022, 0, fs::perms(0644)},
                                         ModeCase{077, 0, fs::perms(0600)},
                                         ModeCase{002, 0600, fs::perms(0600)},
                                         ModeCase{077, 0664, fs::perms(0664)}));

} // namespace
} // namespace qh3::test
