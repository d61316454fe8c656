// The qh3dat command line: its defaults, its help and its exit statuses.
#include "contest/settings_block.h"
#include "tests/support/cases.h"
#include "tests/support/contest_bytes.h"
#include "tests/support/description.h"
#include "tests/support/fifo.h"
#include "tests/support/files.h"
#include "tests/support/fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/settings_blocks.h"
#include "tests/support/usage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <variant>
#include <vector>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

// Every run of the program starts from this path, which the build passes in as a macro. The file
// names in the tests' arguments are mostly relative, and each run is given a scratch folder to
// resolve them in.
const std::filesystem::path QH3DAT = QH3DAT_PROGRAM;

// Several tests depend on what this text holds: it builds to 46 bytes with one song, and it has no
// [contest] table, so settings refuses it. A change to MINIMAL_DESCRIPTION must keep both true or
// update the byte counts and the expected bytes below.
constexpr std::string_view DESCRIPTION = MINIMAL_DESCRIPTION;

// qh3dat with these arguments, in `folder`.
ProgramRun qh3dat(const std::filesystem::path& folder, std::vector<std::string> arguments) {
    // The time limit and the file size limit are not set here, so they keep run_program's
    // defaults. A test that needs either one calls run_program itself.
    return run_program({.program = QH3DAT, .arguments = std::move(arguments), .folder = folder});
}

// Holds no state: all that a case needs is in its Usage, and each run makes its own scratch
// folder.
class UsageTest : public ::testing::TestWithParam<Usage> {};

TEST_P(UsageTest, ExitStatusAndMessage) {
    ScratchDir dir;
    // The folder is new and empty, which the missing_source and missing_data_file cases rely on:
    // neither absent.toml nor QH3VOTER.DAT can be there.
    const ProgramRun run = qh3dat(dir.path(), GetParam().arguments);
    EXPECT_TRUE(answers(run, GetParam()));
}

// Status 2 is for a command line that cannot be understood, 1 for a command that was understood
// and then failed on its files. The empty-name cases show the order: x.toml does not exist either,
// yet the answer is 2 and names the option, so options are judged before the source is opened.
// Cases ending in true give only a fragment of the output; the others spell out the message with
// its line ends. Control bytes in an argument must come back as text such as \x1B.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, UsageTest,
    ::testing::Values(
        Usage{"help", {"--help"}, 0, "Exit status: 0 on success, 1 when the command fails", true},
        Usage{"check_help",
              {"check", "--help"},
              0,
              "0 when the file is sound (no errors; warnings allowed), 1 when",
              true},
        Usage{"build_help", {"build", "--help"}, 0, "--songs", true},
        Usage{"version", {"--version"}, 0, "qh3dat " QH3_VERSION "\n"},
        Usage{"no_command",
              {},
              2,
              "Name a command: build, dump, check, settings or kit\n"
              "Run with --help for more information.\n"},
        Usage{
            "unknown_command",
            {"frobnicate"},
            2,
            "unknown command 'frobnicate'; the commands are build, dump, check, settings and kit\n"
            "Run with --help for more information.\n"},
        Usage{"unknown_command_escaped",
              {"\x1B[2J"},
              2,
              "unknown command '\\x1B[2J'; the commands are build, dump, check, settings and kit\n"
              "Run with --help for more information.\n"},
        Usage{"misspelt_command",
              {"bild", "x.toml"},
              2,
              "unknown command 'bild'; did you mean 'build'?\nRun with --help for more "
              "information.\n"},
        Usage{"misspelt_settings",
              {"setings"},
              2,
              "unknown command 'setings'; did you mean 'settings'?\n"
              "Run with --help for more information.\n"},
        Usage{"build_without_source",
              {"build"},
              2,
              "SOURCE is required\n"
              "Run with --help for more information.\n"},
        Usage{"unknown_option",
              {"check", "--fast"},
              2,
              "The following argument was not expected: --fast\n"
              "Run with --help for more information.\n"},
        Usage{"two_files",
              {"dump", "A.DAT", "B.DAT"},
              2,
              "The following argument was not expected: B.DAT\n"
              "Run with --help for more information.\n"},
        Usage{"two_files_escaped",
              {"dump", "A.DAT", "\x1B]0;x\x07"},
              2,
              "The following argument was not expected: \\x1B]0;x\\x07\n"
              "Run with --help for more information.\n"},
        Usage{"missing_source",
              {"build", "absent.toml"},
              1,
              "absent.toml: error: cannot be opened: No such file or directory\n"},
        Usage{"missing_data_file",
              {"dump"},
              1,
              "QH3VOTER.DAT: error: cannot be opened: No such file or directory\n"},
        // An empty name would otherwise be taken for the option not given.
        Usage{"empty_output",
              {"build", "x.toml", "-o", ""},
              2,
              "--output: an empty name names no file\n"
              "Run with --help for more information.\n"},
        Usage{"empty_songs",
              {"build", "x.toml", "--songs", ""},
              2,
              "--songs: an empty name names no folder\n"
              "Run with --help for more information.\n"},
        Usage{"empty_judges",
              {"settings", "x.toml", "--judges", ""},
              2,
              "--judges: an empty name names no file\n"
              "Run with --help for more information.\n"},
        Usage{"empty_examples_to",
              {"settings", "x.toml", "--examples-to", ""},
              2,
              "--examples-to: an empty name names no folder\n"
              "Run with --help for more information.\n"},
        Usage{"unknown_platform",
              {"settings", "x.toml", "--platform", "macos\x1B[2J"},
              2,
              "--platform: 'macos\\x1B[2J' is no platform; the platforms are linux-x86-64, "
              "linux-arm64, windows-x86-64\n"
              "Run with --help for more information.\n"}),
    CaseName{});

// With no file named, each command works on QH3VOTER.DAT in the current folder.
TEST(CommandLineDefaults, BuildDumpAndCheckTheCurrentFolder) {
    ScratchDir dir;
    // The three commands run in a chain, each on what the one before left in the folder: build
    // writes the data file, check and dump find it by its default name, and the dump is built
    // again.
    write_text(dir.path() / "contest.toml", DESCRIPTION);
    ProgramRun run = qh3dat(dir.path(), {"build", "contest.toml"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "wrote QH3VOTER.DAT (46 bytes)\n");
    const auto built = read_bytes(dir.path() / "QH3VOTER.DAT");
    // The expected bytes come from the test support's own encoder, so build is held to the format
    // itself and not just to what dump can read back.
    EXPECT_EQ(built, contest_bytes({{{"AURORAS", "MOD", 100, 50, 1}},
                                    {{"10001", 'E', 'C', {0}}},
                                    {{0, "TrackPlay 2.1"}}}));

    run = qh3dat(dir.path(), {"check"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "QH3VOTER.DAT: sound, 0 errors, 0 warnings\n");

    run = qh3dat(dir.path(), {"dump"});
    ASSERT_EQ(run.status, 0) << run.err;
    // A dump goes to standard output, so the test saves it as a description before building it
    // again. The second build has its own output name, AGAIN.DAT, and is compared with the bytes
    // read earlier; equality means the dump lost nothing that the data file holds.
    write_text(dir.path() / "dumped.toml", run.out);
    run = qh3dat(dir.path(), {"build", "dumped.toml", "-o", "AGAIN.DAT"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_bytes(dir.path() / "AGAIN.DAT"), built);
}

TEST(CommandLineDefaults, DumpOfAFileThatEndsEarly) {
    ScratchDir dir;
    // 30 bytes: the count byte, the first song's 19 and the start of the second's.
    std::vector<std::uint8_t> file = contest_bytes(fixture_contest());
    // The second record starts at offset 1 + 19 = 20 and would need bytes 20 to 38, but the last
    // byte left is 29. The cut therefore falls inside record 2, which gives the two offsets, 20
    // and 30, in the message expected below.
    file.resize(30);
    write_bytes(dir.path() / "QH3VOTER.DAT", file);
    const ProgramRun run = qh3dat(dir.path(), {"dump"});
    EXPECT_EQ(run.status, 1);
    // A dump of a damaged file is both useful and a failure: the whole first record is still
    // written to standard output, nothing of the cut one is, and the status is 1, so that a script
    // does not take the partial description for a full one.
    EXPECT_NE(run.out.find("file = \"MOONLIT.MOD\""), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("DUSK"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "QH3VOTER.DAT: song section, record 2, byte offset 20: the file ends at "
                       "byte offset 30, inside this record; the description holds only the "
                       "records before that\n");
}

// A FIFO no one writes to is an empty file, read at once; one with a writer is
// read to its end, however slowly it comes.
TEST(CommandInput, AFifoWithoutAWriterIsAnEmptyFileAndOneWithAWriterIsReadWhole) {
    ScratchDir dir;
    ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    // Only the first list is spelt out as a vector. That fixes the element type of the whole
    // braced list, from which the others are converted.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"check", "fifo"},
                                                      {"dump", "fifo"},
                                                      {"build", "fifo"},
                                                      {"settings", "fifo"}}) {
        // Opening a FIFO for reading normally blocks until a writer comes, and here none ever
        // does. The limit turns such a hang into a failed expectation instead of a test run that
        // never ends.
        const ProgramRun run = run_program({.program = QH3DAT,
                                            .arguments = arguments,
                                            .folder = dir.path(),
                                            .time_limit = std::chrono::seconds(10)});
        EXPECT_FALSE(run.timed_out) << arguments[0];
        // Status 1 and not 2: the command line is right, but an empty file is no usable input for
        // any of the four commands.
        EXPECT_EQ(run.status, 1) << arguments[0] << ": " << run.out << run.err;
    }
    // Past a pipe's page, so that the reader must wait for the rest.
    std::string description(DESCRIPTION);
    // The filler lines are TOML comments, so they lengthen the text without changing what it
    // describes. That is why the build below still reports the same 46 bytes as the bare
    // description; a reader that stopped early could still get that far, but only on a text that
    // was already complete.
    while (description.size() < 10000) {
        description += "# the writer is slow, and the reader waits for it\n";
    }
    // Must be made before the run and stay alive through it, since it is the writer at the other
    // end of the FIFO that build opens.
    const FedFifo fed(dir.path() / "fed.toml", description);
    const ProgramRun run = run_program({.program = QH3DAT,
                                        .arguments = {"build", "fed.toml"},
                                        .folder = dir.path(),
                                        .time_limit = std::chrono::seconds(10)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "wrote QH3VOTER.DAT (46 bytes)\n");
}

// ---- settings ------------------------------------------------------------------------

TEST(SettingsCommand, WritesTheSourceOfTheProgramsSettingsBlock) {
    ScratchDir dir;
    // Two values pass through two layers of escaping. The title is written with four backslashes
    // in C++, which is two in the TOML and one in the value; the nick Bel"lows has its quote
    // escaped once for each layer. Both check that the text survives being read as TOML and then
    // written into C++ source.
    write_text(dir.path() / "contest.toml",
               "[contest]\n"
               "name = \"Brackwater Cup 2\"\n"
               "form_title = \"Brackwater.Cup.\\\\2\"\n"
               "due_date = \"March 3rd, 2027\"\n"
               "examples_file = \"cupnotes.txt\"\n"
               "archive_dirs = { players = \"/p\", veteran = \"/v\", rookie = \"/r\" }\n"
               "next_edition = \"the next Cup\"\n"
               "id_coordinator = { nick = \"Tarnwick\", email = \"ids@example.org\" }\n"
               "voting_coordinator = { nick = \"Bel\\\"lows\", email = \"vote@example.org\" }\n"
               "archive_host = \"files.tarn.ex\"\n"
               "lock_mark = \"BC 2\"\n"
               "[[contest.player_row]]\nname = \"Gull 1.0\"\nkb = 9\narchive = \"gull.zip\"\n\n" +
                   std::string(DESCRIPTION));
    // The name must match examples_file above: it is this file, beside the description, that
    // --examples-to copies into the kit folder.
    write_text(dir.path() / "cupnotes.txt", "Say what you heard.\n");
    std::filesystem::create_directory(dir.path() / "kit");
    const ProgramRun run = qh3dat(dir.path(), {"settings", "contest.toml", "-o", "settings.cpp",
                                               "--judges", "JUDGES.TXT", "--examples-to", "kit"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "wrote settings.cpp\nwrote JUDGES.TXT\nwrote kit/cupnotes.txt\n");
    EXPECT_EQ(read_text(dir.path() / "kit" / "cupnotes.txt"), "Say what you heard.\n");
    // 77 is the length of the expected opening: a title of 33 characters and its line end make 34,
    // the underline of 33 makes 67, and two line ends with "This kit" make 77. The underline is as
    // long as the title, so another contest name changes both numbers.
    EXPECT_EQ(read_text(dir.path() / "JUDGES.TXT").substr(0, 77),
              "Brackwater Cup 2: the judge's kit\n" + std::string(33, '=') + "\n\nThis kit");
    // The bytes are picked out of the generated C++ text and decoded, so the test sees what a
    // program with that source would hold without compiling it.
    const std::vector<std::uint8_t> block = block_in_source(read_text(dir.path() / "settings.cpp"));
    const auto decoded = settings_block::decode(block);
    // This has to be an ASSERT: std::get on the wrong alternative throws. The refusal in the
    // message is fetched only when the assertion fails, which is just when the variant does hold
    // one.
    ASSERT_TRUE(std::holds_alternative<ContestText>(decoded))
        << std::get<settings_block::Refusal>(decoded).what;
    const ContestText& text = std::get<ContestText>(decoded);
    // The pairs are views, not copies, so they are good only while the decoded text and the block
    // live; both last to the end of the test.
    const std::vector<std::pair<std::string_view, std::string_view>> expected{
        {text.name, "Brackwater Cup 2"},
        {text.form_title, "Brackwater.Cup.\\2"},
        {text.due_date, "March 3rd, 2027"},
        {text.examples_file, "cupnotes.txt"},
        {text.players_dir, "/p"},
        {text.veteran_dir, "/v"},
        {text.rookie_dir, "/r"},
        {text.next_edition, "the next Cup"},
        {text.id_nick, "Tarnwick"},
        {text.id_email, "ids@example.org"},
        {text.voting_nick, "Bel\"lows"},
        {text.voting_email, "vote@example.org"},
        {text.archive_host, "files.tarn.ex"}};
    for (const auto& [got, want] : expected) {
        EXPECT_EQ(got, want);
    }
    // Stops the test before the indexing below if the row is missing, since reading element 0 of
    // an empty vector is undefined.
    ASSERT_EQ(text.player_rows.size(), 1u);
    EXPECT_EQ(text.player_rows[0].name, "Gull 1.0");
    EXPECT_EQ(text.player_rows[0].kb, 9u);
    // The description says gull.zip, while the block keeps the name without its extension.
    EXPECT_EQ(text.player_rows[0].archive_base, "gull");
}

TEST(SettingsCommand, RefusesADescriptionWithoutContestSettings) {
    ScratchDir dir;
    write_text(dir.path() / "contest.toml", DESCRIPTION);
    const ProgramRun run = qh3dat(dir.path(), {"settings", "contest.toml"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "contest.toml:1: no [contest] table: the program's screens and forms need "
                       "its name, form title, dates, archive, coordinators and player "
                       "rows\ncontest.toml: nothing written\n");
    // Looks at the whole folder rather than for one output name, so a file left behind under any
    // name, a temporary one included, fails the test.
    EXPECT_EQ(folder_entries(dir.path()), std::set<std::string>{"contest.toml"});
}

// JUDGES.TXT for each platform's judges: the sample's, written in their line ends,
// plain ASCII within 78 columns, with their steps and their commands.
struct PlatformCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // The option and its value are two separate elements, as the program receives them, for
    // example "--platform" and "linux-arm64".
    std::vector<std::string> platform; // the option, or none for the default
    std::string line_end;
    // Compared for equality with lines whose ends are taken off, so the leading spaces count.
    // Other lines may stand between them, but each must come after the one before it in this list.
    std::vector<std::string> lines; // each a whole line, in this order
};

// Each case runs settings on the same sample, so that the differences between the texts come from
// the platform alone.
class JudgesText : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(JudgesText, HasThePlatformsStepsAndLineEnds) {
    const PlatformCase& c = GetParam();
    ScratchDir dir;
    // The whole sample folder is copied, not just the description, because the description names
    // other files that are looked for beside it.
    std::filesystem::copy(std::filesystem::path(QH3_SAMPLE_SOURCE).parent_path(), dir.path(),
                          std::filesystem::copy_options::recursive);
    std::vector<std::string> arguments{"settings", "contest.toml", "-o", "s.h", "--judges", "J"};
    arguments.insert(arguments.end(), c.platform.begin(), c.platform.end());
    const ProgramRun run = qh3dat(dir.path(), arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = read_text(dir.path() / "J");
    // Guards the checks below from running over a near-empty text, where the loops over lines
    // would have little to look at.
    ASSERT_GT(text.size(), 3000u);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits the text at the platform's line end and moves start past each one. When the last line
    // is ended, start finishes at the size of the text; for "ab\ncd" it would stop at 3 with a
    // size of 5, and the check after the loop would fail.
    for (std::size_t end = text.find(c.line_end); end != std::string::npos;
         end = text.find(c.line_end, start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + c.line_end.size();
    }
    EXPECT_EQ(start, text.size()) << "the last line is not ended";
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 78u) << line;
        for (const char ch : line) {
            // This also catches mixed line ends. In a Linux text a stray CR stays in its line, and
            // in a Windows text a lone LF does, and both are below the space character. A byte
            // above 127 fails whether char is signed or not: it is either negative or greater than
            // '~'.
            ASSERT_TRUE(ch >= ' ' && ch <= '~')
                << "byte " << static_cast<int>(ch) << " in: " << line;
        }
    }
    // The search goes on from the last line found and never back to the start, which is what makes
    // the order of the expected lines count.
    auto at = lines.begin();
    for (const std::string& expected : c.lines) {
        at = std::find(at, lines.end(), expected);
        ASSERT_NE(at, lines.end()) << "no line, or not in order: " << expected;
    }
}

// The date is the sample contest's, as the kit's text shows it, so a new due date in the sample
// must be carried over here.
const std::string DUE = "  Your form is due by July 11th, 1995.";
// Comments in any language, and what becomes of a form not saved as UTF-8.
const std::string LANGUAGE_1 =
    "  Write your comments in any language. Where your editor asks how to save";
const std::string LANGUAGE_2 =
    "  the form, choose UTF-8 (in Notepad's Save As: Encoding, UTF-8). A form";
const std::string LANGUAGE_3 =
    "  saved as Windows-1252 (Notepad's \"ANSI\") or as UTF-16 with a byte order";
const std::string LANGUAGE_4 =
    "  mark (Notepad's \"Unicode\") is read as well, and qh3tally check says so";
const std::string LANGUAGE_5 =
    "  in a note. In any other encoding the letters beyond ASCII are read as";
const std::string LANGUAGE_6 =
    "  Windows-1252's, which may be other letters than yours, and UTF-16 without";
const std::string LANGUAGE_7 = "  a byte order mark cannot be read at all.";
// Copies the constants above when it is initialised, so it must stay below them: objects in one
// source file are initialised in the order they are defined.
const std::vector<std::string> LINUX_LINES{
    "any x86-64 Linux and need nothing else.",
    "      ./qh3voter",
    "  With a screen reader or a braille display, type instead",
    "      ./qh3voter --plain",
    LANGUAGE_1,
    LANGUAGE_2,
    LANGUAGE_3,
    LANGUAGE_4,
    LANGUAGE_5,
    LANGUAGE_6,
    LANGUAGE_7,
    "",
    "Scoring",
    "      ./qh3tally check 12345.FRM --data QH3VOTER.DAT",
    "      echo $?",
    DUE};

INSTANTIATE_TEST_SUITE_P(
    SettingsCommand, JudgesText,
    ::testing::Values(
        PlatformCase{"default", {}, "\n", LINUX_LINES},
        PlatformCase{"linux_x86_64", {"--platform", "linux-x86-64"}, "\n", LINUX_LINES},
        PlatformCase{"linux_arm64",
                     {"--platform", "linux-arm64"},
                     "\n",
                     {"any 64-bit ARM Linux (arm64) and need nothing else.", "      ./qh3voter",
                      "      ./qh3voter --plain", LANGUAGE_1, LANGUAGE_2, LANGUAGE_3, LANGUAGE_4,
                      LANGUAGE_5, LANGUAGE_6, LANGUAGE_7, "", "Scoring",
                      "      ./qh3tally check 12345.FRM --data QH3VOTER.DAT", "      echo $?",
                      DUE}},
        PlatformCase{"windows_x86_64",
                     {"--platform", "windows-x86-64"},
                     "\r\n",
                     {"64-bit Windows 10 or later and need nothing else.",
                      "  Unzip the kit (in File Explorer: right-click it, Extract All), then open",
                      "  Explorer and choose Open in Terminal, which opens PowerShell, or type cmd",
                      "  In PowerShell type",
                      "      .\\qh3voter",
                      "  and in the command prompt",
                      "      qh3voter",
                      "  \"Windows protected your PC\": choose More info, then Run anyway. To be",
                      "  Properties, tick Unblock at the bottom of the General tab and choose OK.",
                      "      .\\qh3voter --plain      in PowerShell",
                      "      qh3voter --plain        in the command prompt",
                      LANGUAGE_1,
                      LANGUAGE_2,
                      LANGUAGE_3,
                      LANGUAGE_4,
                      LANGUAGE_5,
                      LANGUAGE_6,
                      LANGUAGE_7,
                      "",
                      "Scoring",
                      "  In PowerShell type",
                      "      .\\qh3tally check 12345.FRM --data QH3VOTER.DAT",
                      "  and in the command prompt",
                      "      qh3tally check 12345.FRM --data QH3VOTER.DAT",
                      "      echo %errorlevel%       in the command prompt",
                      "      echo $LASTEXITCODE      in PowerShell",
                      DUE}}),
    CaseName{});

// The examples file for Windows judges in CR LF line ends, as JUDGES.TXT is: a
// line already so ended keeps its one CR, a CR alone stays, an unended last line
// stays unended; for Linux judges the file as it is.
TEST(SettingsCommand, CopiesTheExamplesInThePlatformsLineEnds) {
    // One sample of each kind of line end: a plain LF, a CR LF, an empty line, a CR inside a line
    // and a last line with no end.
    const std::string examples = "Say what you heard.\nbrief\r\n\nold mac\rlast";
    // Both pairs must have the same type for the braced list to compile, so the Linux one uses
    // c_str() to match the string literals. That is sound here because the text holds no null
    // character.
    for (const auto& [platform, expected] :
         {std::pair{"windows-x86-64", "Say what you heard.\r\nbrief\r\n\r\nold mac\rlast"},
          std::pair{"linux-x86-64", examples.c_str()}}) {
        SCOPED_TRACE(platform);
        ScratchDir dir;
        std::filesystem::copy(std::filesystem::path(QH3_SAMPLE_SOURCE).parent_path(), dir.path(),
                              std::filesystem::copy_options::recursive);
        // Must come after the copy, as it replaces the sample's own examples file of that name.
        write_text(dir.path() / "qh3vote.txt", examples);
        std::filesystem::create_directory(dir.path() / "kit");
        const ProgramRun run = qh3dat(dir.path(), {"settings", "contest.toml", "-o", "s.cpp",
                                                   "--examples-to", "kit", "--platform", platform});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(read_text(dir.path() / "kit" / "qh3vote.txt"), expected);
    }
}

// The sample and the files beside it copied into `dir`; gives the sample's text
// with its first song's length left out (empty if it has none).
std::string sample_cut_short(const std::filesystem::path& dir) {
    const std::filesystem::path sample = QH3_SAMPLE_SOURCE;
    std::filesystem::copy(sample.parent_path(), dir, std::filesystem::copy_options::recursive);
    std::string description = read_text(sample);
    // The newline in front ties the match to the start of a line, so a longer key that merely ends
    // in "length" is not taken for it.
    const std::size_t length = description.find("\nlength = ");
    if (length == std::string::npos) {
        return "";
    }
    // Erases from the newline before the key up to, but not including, the one after it, so the
    // neighbouring lines stay apart: "a\nlength = 5\nb" becomes "a\nb". The search starts at
    // length + 1 because the character at length is itself a newline.
    return description.erase(length, description.find('\n', length + 1) - length);
}

// A length left out is taken from the songs folder as build takes it, so that a
// description build accepts with --songs is one settings accepts too. The sample,
// with the files beside it, and its first song's length left out.
TEST(SettingsCommand, ReadsTheDescriptionAsBuildDoesWithTheSameSongsFolder) {
    ScratchDir dir;
    const std::string description = sample_cut_short(dir.path());
    ASSERT_FALSE(description.empty());
    write_text(dir.path() / "contest.toml", description);
    // 9 is the length of the text searched for, newline and opening quote included, so name is the
    // first character of the song's file name and the next quote ends it.
    const std::size_t name = description.find("\nfile = \"") + 9;
    const std::string song = description.substr(name, description.find('"', name) - name);
    std::filesystem::create_directory(dir.path() / "songs");
    // The content does not matter, only that the file exists under the song's name and has a size,
    // here 4 bytes, to stand in for the missing length.
    write_text(dir.path() / "songs" / song, "1234");
    for (const char* command : {"build", "settings"}) {
        SCOPED_TRACE(command);
        // Run first without the folder, then with it, on the same description, so that the option
        // alone makes the difference between refusal and success.
        const ProgramRun without = qh3dat(dir.path(), {command, "contest.toml", "-o", "OUT"});
        EXPECT_EQ(without.status, 1);
        // Searched for rather than compared whole, because the text in front of it, such as the
        // position in the description, depends on the sample. Both commands must use these same
        // words, even though the advice speaks of build.
        EXPECT_NE(without.err.find(": song 1 (" + song +
                                   "): no length; give length = BYTES, or build with --songs DIR "
                                   "to take its size from " +
                                   song + "\ncontest.toml: nothing written\n"),
                  std::string::npos)
            << without.err;
        const ProgramRun with =
            qh3dat(dir.path(), {command, "contest.toml", "-o", "OUT", "--songs", "songs"});
        EXPECT_EQ(with.status, 0) << with.err;
    }
}

// The build makes the settings block's source with its own small program, which
// must write what `qh3dat settings` writes and refuse what it refuses, with the
// same words.
TEST(SettingsCommand, TheBuildsSourceMakerWritesAndRefusesAsSettingsDoes) {
    ScratchDir dir;
    const std::string cut = sample_cut_short(dir.path());
    ASSERT_FALSE(cut.empty());
    // Given its own name, so that the sample stays intact beside it and can be the accepted source
    // in the first round.
    write_text(dir.path() / "cut.toml", cut);
    const std::filesystem::path sample = QH3_SAMPLE_SOURCE;
    for (const auto& [source, status] :
         {std::pair{sample.filename().string(), 0}, std::pair{std::string("cut.toml"), 1}}) {
        SCOPED_TRACE(source);
        // Clears what the round before wrote; otherwise the accepted source's output would still
        // be there when the refused one checks that no file exists. Removing a file that is not
        // there is no error.
        std::filesystem::remove(dir.path() / "by_maker.cpp");
        const ProgramRun settings = qh3dat(dir.path(), {"settings", source, "-o", "by_qh3dat.cpp"});
        const ProgramRun maker = run_program({.program = QH3_MAKE_SETTINGS_PROGRAM,
                                              .arguments = {source, "-o", "by_maker.cpp"},
                                              .folder = dir.path()});
        EXPECT_EQ(settings.status, status) << settings.err;
        EXPECT_EQ(maker.status, status) << maker.err;
        // Compared in the accepted round too, so warnings must agree as well as errors. Both
        // programs are given the same source name but different output names, so the messages
        // match only if they leave the output's name out.
        EXPECT_EQ(maker.err, settings.err);
        if (status == 0) {
            EXPECT_EQ(read_text(dir.path() / "by_maker.cpp"),
                      read_text(dir.path() / "by_qh3dat.cpp"));
        } else {
            EXPECT_FALSE(std::filesystem::exists(dir.path() / "by_maker.cpp"));
        }
    }
}

// ---- Where build may write ---------------------------------------------------------

struct Output {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // Makes the output path in the folder (which holds contest.toml); gives its name.
    std::string (*make)(const std::filesystem::path& folder);
    // What follows the output's name and ": " on standard error, without the line end. The test
    // compares the whole of standard error, so nothing else may be printed.
    std::string says;
};

// Each case sets up its own forbidden output through make; the test body then treats them all
// alike.
class OutputTest : public ::testing::TestWithParam<Output> {};

// What is not a regular file is never replaced by one (as root, `-o /dev/null`
// would otherwise replace the machine's /dev/null), and the description is never
// overwritten with its own data file.
TEST_P(OutputTest, IsRefusedAndLeftAsItWas) {
    const Output& c = GetParam();
    ScratchDir dir;
    write_text(dir.path() / "contest.toml", DESCRIPTION);
    // Must run before the type and the entries are recorded, so that what it creates itself counts
    // as the state to be kept.
    const std::string output = c.make(dir.path());
    // symlink_status looks at the link and not at its target, so a link replaced by a regular file
    // would show. For the device case the joined path is just /dev/null, since an absolute path on
    // the right of / replaces the left side.
    const auto type_before = std::filesystem::symlink_status(dir.path() / output).type();
    const std::set<std::string> entries_before = folder_entries(dir.path());
    const ProgramRun run = qh3dat(dir.path(), {"build", "contest.toml", "-o", output});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, output + ": " + c.says + "\n");
    EXPECT_EQ(std::filesystem::symlink_status(dir.path() / output).type(), type_before);
    EXPECT_EQ(read_text(dir.path() / "contest.toml"), DESCRIPTION);
    EXPECT_EQ(folder_entries(dir.path()), entries_before);
}

INSTANTIATE_TEST_SUITE_P(
    Build, OutputTest,
    ::testing::Values(
        Output{"fifo",
               [](const std::filesystem::path& folder) {
                   mkfifo((folder / "PIPE").c_str(), 0600);
                   return std::string("PIPE");
               },
               "error: cannot be written: it is not a regular file"},
        Output{"device", [](const std::filesystem::path&) { return std::string("/dev/null"); },
               "error: cannot be written: it is not a regular file"},
        Output{"symbolic_link",
               [](const std::filesystem::path& folder) {
                   // The target exists and is a regular file, so the refusal can only be because
                   // of the link itself.
                   write_text(folder / "ELSEWHERE.DAT", "kept");
                   std::filesystem::create_symlink("ELSEWHERE.DAT", folder / "LINK.DAT");
                   return std::string("LINK.DAT");
               },
               "error: cannot be written: it is a symbolic link"},
        Output{"the_source",
               [](const std::filesystem::path&) { return std::string("contest.toml"); },
               "is the description itself; name another output"},
        Output{"a_hard_link_to_the_source",
               [](const std::filesystem::path& folder) {
                   // A hard link is the same file under a second name, so comparing paths would
                   // not find it out; the program has to recognise the file itself.
                   std::filesystem::create_hard_link(folder / "contest.toml", folder / "SAME.DAT");
                   return std::string("SAME.DAT");
               },
               "is the description itself; name another output"}),
    CaseName{});

TEST(BuildOutput, AFileSizeLimitFailsTheBuildAndLeavesNoTemporaryFile) {
    ScratchDir dir;
    write_text(dir.path() / "contest.toml", DESCRIPTION);
    write_text(dir.path() / "QH3VOTER.DAT", "earlier");
    // The data file takes 46 bytes and the limit is 10, so writing must fail partway. By default
    // the system ends a process that passes its file size limit with a signal; the program has to
    // survive that to report the error and clean up.
    const ProgramRun run = run_program({.program = QH3DAT,
                                        .arguments = {"build", "contest.toml"},
                                        .folder = dir.path(),
                                        .file_size_limit = 10});
    EXPECT_EQ(run.status, 1) << "the limit's signal must not end the program";
    EXPECT_EQ(run.err, "QH3VOTER.DAT: error: cannot be written: File too large\n");
    // The earlier file must be whole after the failure, which rules out writing straight over it.
    EXPECT_EQ(read_text(dir.path() / "QH3VOTER.DAT"), "earlier");
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(folder_entries(dir.path()), (std::set<std::string>{"QH3VOTER.DAT", "contest.toml"}));
}

// ---- Output that cannot be written -------------------------------------------------------

struct Unwritable {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // Joined with spaces into a shell command without quoting, so these must be plain words with
    // nothing the shell would interpret.
    std::vector<std::string> arguments;
};

class UnwritableOutputTest : public ::testing::TestWithParam<Unwritable> {};

// A full disk is a failure, not a success with nothing shown.
TEST_P(UnwritableOutputTest, EndsWithStatusOne) {
    const Unwritable& c = GetParam();
    ScratchDir dir;
    // A data file both commands can read, so that they have something to print and the failure
    // comes from the output.
    write_bytes(dir.path() / "QH3VOTER.DAT", contest_bytes(fixture_contest()));
    // exec puts qh3dat in the shell's place, so the status the test sees is the program's own. The
    // single quotes allow spaces in the path, but not a single quote.
    std::string command = "exec '" + QH3DAT.string() + "'";
    for (const std::string& argument : c.arguments) {
        command += " " + argument;
    }
    // On Linux, writes to /dev/full fail as if the disk were full. With buffered output that may
    // show only when the buffer is flushed, so the program has to check at its end as well.
    // Standard error is not redirected and still carries the message.
    const ProgramRun run = run_program(
        {.program = "/bin/sh", .arguments = {"-c", command + " >/dev/full"}, .folder = dir.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("qh3dat: the output could not be written"), std::string::npos)
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(CommandLine, UnwritableOutputTest,
                         ::testing::Values(Unwritable{"dump", {"dump"}},
                                           Unwritable{"check", {"check"}}),
                         CaseName{});

// ---- Names of files ----------------------------------------------------------------

// A file's name never acts on the terminal, and never breaks the header out of its
// comment line: wherever qh3dat names a file it is shown escaped.
TEST(FileNames, AreShownEscapedAndTheHeaderCommentStaysOneLine) {
    ScratchDir dir;
    // Holds both dangers at once: an escape sequence that would clear a terminal, and a newline
    // that would end a comment line.
    const std::string name = "odd\x1b[2J\nname.toml";
    const std::string shown = "odd\\x1B[2J\\x0Aname.toml";
    const std::filesystem::path sample = QH3_SAMPLE_SOURCE;
    std::filesystem::copy_file(sample, dir.path() / name);
    std::filesystem::copy_file(sample.parent_path() / "qh3vote.txt", dir.path() / "qh3vote.txt");

    const ProgramRun settings = qh3dat(dir.path(), {"settings", name, "-o", "s\x07.cpp"});
    ASSERT_EQ(settings.status, 0) << settings.err;
    EXPECT_EQ(settings.out, "wrote s\\x07.cpp\n");
    const std::vector<std::string> source = lines_of(read_text(dir.path() / "s\x07.cpp"));
    ASSERT_GE(source.size(), 3u);
    // If the newline were written as it is, the comment would stop after the first part of the
    // name and "name.toml" would stand as code on the next line. The two checks that follow show
    // that the header goes on as it should.
    EXPECT_TRUE(source[0].ends_with(" made from " + shown + ":")) << source[0];
    EXPECT_EQ(source[1], "// edit that description, not this file.");
    EXPECT_EQ(source[2], "#include \"forms/settings.h\"");

    const ProgramRun built = qh3dat(dir.path(), {"build", name, "-o", "o\x07.DAT"});
    ASSERT_EQ(built.status, 0) << built.err;
    // rfind with position 0 can match only at the very start, so this tests for a prefix; the byte
    // count after it is left open.
    EXPECT_EQ(built.out.rfind("wrote o\\x07.DAT (", 0), 0u) << built.out;
    EXPECT_EQ(built.err.rfind(shown + ":", 0), 0u) << built.err; // the sample's warnings

    // Takes away the examples file that the sample names, so the same description that was just
    // built is now refused and the name appears in error messages too.
    std::filesystem::remove(dir.path() / "qh3vote.txt");
    const ProgramRun refused = qh3dat(dir.path(), {"build", name, "-o", "x.DAT"});
    EXPECT_EQ(refused.status, 1);
    // The newline in front means that this line follows at least one other message, the one that
    // gives the reason.
    EXPECT_NE(refused.err.find("\n" + shown + ": nothing written\n"), std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.err.find('\x1b'), std::string::npos) << refused.err;
}

} // namespace
} // namespace qh3::test
