// The judge's programs built for 64-bit ARM Linux, under qemu with keys on standard
// input: each run ends with the status the judge program gives there and says and
// writes, byte for byte, what this machine's own program says and writes in the
// same folder; the forms are the golden files.
#include "tests/support/cases.h"
#include "tests/support/contest_bytes.h"
#include "tests/support/example_forms.h"
#include "tests/support/files.h"
#include "tests/support/fixture.h"
#include "tests/support/form_edits.h"
#include "tests/support/kits.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

namespace fs = std::filesystem;

// The arm64 program under qemu, with the options given for the program.
ProgramRun run_arm64(const fs::path& program, ProgramOptions options) {
    options.arguments.insert(options.arguments.begin(), program.string());
    options.program = QH3_EMULATOR;
    return run_program(options);
}

// The folder's files and their bytes.
std::map<std::string, std::string> files_in(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : folder_entries(folder)) {
        files[name] = read_text(folder / name);
    }
    return files;
}

std::string shown(const ProgramRun& run) {
    return "[status " + std::to_string(run.status) + "]\n" + run.out + "\n[standard error] " +
           run.err;
}

// The arm64 program and this machine's, each in a folder of its own made ready by
// `prepare`, both run at once: the arm64 one's status is `status`, and it says and
// leaves what the other does. Gives the files the arm64 one left.
std::map<std::string, std::string> expect_alike(const fs::path& arm64, const fs::path& native,
                                                const ProgramOptions& options,
                                                const std::function<void(const fs::path&)>& prepare,
                                                int status, ProgramRun* said = nullptr) {
    const ScratchDir arm64_folder;
    const ScratchDir native_folder;
    prepare(arm64_folder.path());
    prepare(native_folder.path());
    ProgramOptions native_options = options;
    native_options.program = native;
    native_options.folder = native_folder.path();
    auto native_run = std::async(std::launch::async, run_program, native_options);
    ProgramOptions arm64_options = options;
    arm64_options.folder = arm64_folder.path();
    const ProgramRun run = run_arm64(arm64, arm64_options);
    const ProgramRun expected = native_run.get();
    EXPECT_EQ(run.status, status) << shown(run);
    EXPECT_EQ(run.status, expected.status) << shown(expected);
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(run.err, expected.err);
    const auto files = files_in(arm64_folder.path());
    EXPECT_EQ(files, files_in(native_folder.path()));
    if (said != nullptr) {
        *said = run;
    }
    return files;
}

void with_contest(const fs::path& folder) {
    write_bytes(folder / "QH3VOTER.DAT", contest_bytes(fixture_contest()));
}

// ---- The programs ------------------------------------------------------------------------

// What is run here is an arm64 program that needs no library at all, so that no
// program of this machine's can pass for it.
TEST(Programs, AreStaticArm64Programs) {
    for (const fs::path program : {QH3VOTER_ARM64, QH3TALLY_ARM64}) {
        const std::vector<std::uint8_t> bytes = read_bytes(program);
        ASSERT_GT(bytes.size(), 64u) << program;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "\x7F"
                                                                 "ELF")
            << program;
        EXPECT_EQ(bytes[4], 2) << program << ": not 64-bit";
        EXPECT_EQ(bytes[18] | bytes[19] << 8, 183) << program << ": not AArch64";
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.find("/lib/ld-linux-aarch64.so"), std::string::npos)
            << program << " asks for the dynamic loader";
    }
}

// ---- The judge program -------------------------------------------------------------------

struct VoterCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::vector<std::string> arguments;
    std::string keys;
    std::function<void(const fs::path&)> prepare;
    int status;
    std::string form; // a golden file it writes; empty: none
    rlim_t file_size_limit = RLIM_INFINITY;
    bool ignore_file_size_signal = false;
    // In lines (--plain): what a terminal shows of the run, the closing line
    // after the screens, as golden/plain/NAME.txt holds it.
    std::string transcript = {};
};

// Lines as a terminal shows them, its output processing making "\n" CR LF.
std::string on_a_terminal(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

class JudgeProgram : public ::testing::TestWithParam<VoterCase> {};

TEST_P(JudgeProgram, EndsAsOnThisMachine) {
    const VoterCase& c = GetParam();
    const ProgramOptions options{.arguments = c.arguments,
                                 .input = c.keys,
                                 .file_size_limit = c.file_size_limit,
                                 .ignore_file_size_signal = c.ignore_file_size_signal};
    ProgramRun said;
    const auto files =
        expect_alike(QH3VOTER_ARM64, QH3VOTER_PROGRAM, options, c.prepare, c.status, &said);
    if (!c.transcript.empty()) {
        EXPECT_EQ(std::count(said.out.begin(), said.out.end(), '\x1b'), 0);
        EXPECT_EQ(on_a_terminal(said.out + said.err),
                  read_text(fs::path(QH3_FORMS_GOLDEN_DIR) / "plain" / (c.transcript + ".txt")));
    }
    if (!c.form.empty()) {
        ASSERT_EQ(files.count(c.form), 1u);
        EXPECT_EQ(files.at(c.form), read_text(fs::path(QH3_FORMS_GOLDEN_DIR) / c.form));
    }
}

void nothing(const fs::path&) {}

void empty_data_file(const fs::path& folder) {
    write_text(folder / "QH3VOTER.DAT", "");
}

// Every backup name of the form taken by a file of its own.
void no_backup_name_free(const fs::path& folder) {
    with_contest(folder);
    write_text(folder / "12345.FRM", "a form the judge filled in");
    write_text(folder / "12345.BAK", "older");
    for (int n = 1; n <= 99; ++n) {
        write_text(folder / ("12345.B" + std::string(n < 10 ? "0" : "") + std::to_string(n)),
                   "older " + std::to_string(n));
    }
}

// A filled-in form larger than the file size limit the runs below give: its copy
// cannot be made.
void large_earlier_form(const fs::path& folder) {
    with_contest(folder);
    write_text(folder / "12345.FRM", std::string(2000, 'f'));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, JudgeProgram,
    ::testing::Values(
        VoterCase{"VotingForm", {}, "12345  1 ", with_contest, 0, "12345.FRM"},
        VoterCase{"VotingFormWithoutSongs", {}, "54321  1 ", with_contest, 0, "54321.FRM"},
        VoterCase{"SupplementalForm", {}, "54321  2 ", with_contest, 0, "SUPMENT.FRM"},
        VoterCase{"KeysEndAfterTheForm", {}, "12345  1", with_contest, 0, "12345.FRM"},
        VoterCase{"Help", {"--help"}, "", nothing, 0, ""},
        VoterCase{"Version", {"--version"}, "", nothing, 0, ""},
        VoterCase{"InvalidId", {}, "99999 ", with_contest, 1, ""},
        VoterCase{"LettersOutsideTheTables", {}, "20101  ", with_contest, 1, ""},
        VoterCase{"KeysEndAtTheMenu", {}, "13456  ", with_contest, 1, ""},
        VoterCase{"NoDataFile", {}, " ", nothing, 1, ""},
        VoterCase{"EmptyDataFile", {}, " ", empty_data_file, 1, ""},
        VoterCase{"EveryBackupNameTaken", {}, "12345  1 ", no_backup_name_free, 1, ""},
        // Over the file size limit: the write fails whether SIGXFSZ is left to end
        // the program or ignored, and the form is not left half written.
        VoterCase{"FileTooLarge", {}, "12345  1 ", with_contest, 1, "", 1000},
        VoterCase{"FileTooLargeSignalIgnored", {}, "12345  1 ", with_contest, 1, "", 1000, true},
        VoterCase{
            "FileTooLargeInTheEarlierFormsCopy", {}, "12345  1 ", large_earlier_form, 1, "", 1000},
        VoterCase{"UnknownOption", {"-x"}, "", nothing, 2, ""},
        // In lines: the same keys, files and statuses, and the lines a terminal shows.
        VoterCase{.name = "InLinesVotingForm",
                  .arguments = {"--plain"},
                  .keys = "12345  1 ",
                  .prepare = with_contest,
                  .status = 0,
                  .form = "12345.FRM",
                  .transcript = "VotingForm"},
        VoterCase{.name = "InLinesSupplementalForm",
                  .arguments = {"--plain"},
                  .keys = "12345  2 ",
                  .prepare = with_contest,
                  .status = 0,
                  .form = "SUPMENT.FRM",
                  .transcript = "SupplementalForm"},
        VoterCase{.name = "InLinesBackspace",
                  .arguments = {"--plain"},
                  .keys = "\x7f"
                          "1299\x7f\x08"
                          "345  1 ",
                  .prepare = with_contest,
                  .status = 0,
                  .form = "12345.FRM",
                  .transcript = "Backspace"},
        VoterCase{.name = "InLinesInvalidId",
                  .arguments = {"--plain"},
                  .keys = "99999 ",
                  .prepare = with_contest,
                  .status = 1,
                  .form = "",
                  .transcript = "InvalidId"},
        VoterCase{.name = "InLinesFileTooLarge",
                  .arguments = {"--plain"},
                  .keys = "12345  1 ",
                  .prepare = with_contest,
                  .status = 1,
                  .form = "",
                  .file_size_limit = 4096,
                  .transcript = "FullDisk"},
        VoterCase{.name = "InLinesKeysEnd",
                  .arguments = {"--plain"},
                  .keys = "123",
                  .prepare = with_contest,
                  .status = 1,
                  .form = "",
                  .transcript = "PipedKeysEnd"},
        VoterCase{"AnArgument", {"QH3VOTER.DAT"}, "", with_contest, 2, ""}),
    CaseName{});

// ---- qh3tally check ----------------------------------------------------------------------

struct CheckCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::vector<std::string> arguments;
    std::string cells; // MOONLIT.MOD's scores
    int status;
};

class TallyCheck : public ::testing::TestWithParam<CheckCase> {};

// On the voting form the arm64 judge program wrote, filled in as a judge fills it.
TEST_P(TallyCheck, AnswersAsOnThisMachine) {
    const CheckCase& c = GetParam();
    const ScratchDir written;
    with_contest(written.path());
    ASSERT_EQ(run_arm64(QH3VOTER_ARM64, {.folder = written.path(), .input = "12345  1 "}).status,
              0);
    const std::string form =
        fill_row(read_text(written.path() / "12345.FRM"), "MOONLIT.MOD", c.cells);
    const auto prepare = [&](const fs::path& folder) {
        with_contest(folder);
        write_text(folder / "12345.FRM", form);
    };
    expect_alike(QH3TALLY_ARM64, QH3TALLY_PROGRAM, {.arguments = c.arguments}, prepare, c.status);
}

const std::vector<std::string> CHECK{"check", "12345.FRM", "--data", "QH3VOTER.DAT"};

INSTANTIATE_TEST_SUITE_P(
    Forms, TallyCheck,
    ::testing::Values(CheckCase{"Scored", CHECK, " 7.5 8 | 6 | 9 10.0 ", 0},
                      CheckCase{"ACommaInAScore", CHECK, " 7,5 8 | 6 | 9 10.0 ", 1},
                      CheckCase{"Mistyped", {"chek", "12345.FRM"}, " 7.5 8 | 6 | 9 10.0 ", 2}),
    CaseName{});

// ---- qh3tally over several forms ---------------------------------------------------------

struct TallyCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::vector<std::string> arguments;
    int status;
    std::string locale = "C"; // LC_ALL, of both
};

class TallyRun : public ::testing::TestWithParam<TallyCase> {};

// The example's three forms and the sample contest's data file, tallied as the
// coordinator tallies them, every file written.
TEST_P(TallyRun, SaysAndWritesWhatThisMachinesProgramDoes) {
    const TallyCase& c = GetParam();
    const auto prepare = [](const fs::path& folder) {
        fs::copy_file(QH3_SAMPLE_DATA, folder / "QH3VOTER.DAT");
        for (const char* name : {"10001.FRM", "20001.FRM", "30001.FRM"}) {
            fs::copy_file(fs::path(QH3_EXAMPLE_FORMS) / name, folder / name);
        }
        fs::create_hard_link(folder / "10001.FRM", folder / "link.FRM");
        write_text(folder / "MARKED.FRM",
                   with_hiding_characters(read_text(fs::path(QH3_EXAMPLE_FORMS) / "20001.FRM")));
    };
    expect_alike(QH3TALLY_ARM64, QH3TALLY_PROGRAM,
                 {.arguments = c.arguments, .environment = {"LC_ALL=" + c.locale}}, prepare,
                 c.status);
}

const std::vector<std::string> FORMS{"10001.FRM", "20001.FRM", "30001.FRM"};

INSTANTIATE_TEST_SUITE_P(
    Forms, TallyRun,
    ::testing::Values(
        TallyCase{"CheckSeveral", plus({"check", "--data", "QH3VOTER.DAT"}, FORMS), 0},
        TallyCase{"ResultsEveryFile",
                  plus({"results", "--data", "QH3VOTER.DAT", "--csv", "results.csv", "--judges-csv",
                        "judges.csv", "--comments", "comments.txt", "--html", "results.html"},
                       FORMS),
                  0},
        TallyCase{"ResultsWithoutData", plus({"results", "--csv", "results.csv"}, FORMS), 0},
        TallyCase{
            "OneFileNamedThreeWays",
            plus({"results", "--data", "QH3VOTER.DAT"}, plus(FORMS, {"./10001.FRM", "link.FRM"})),
            0},
        TallyCase{"AnOutputOverAForm", plus({"results", "--csv", "./20001.FRM"}, FORMS), 2},
        // The resamples' random numbers are the generator's own, not the library's.
        TallyCase{"ResultsConfidence",
                  plus({"results", "--data", "QH3VOTER.DAT", "--confidence", "--seed", "7",
                        "--resamples", "3000", "--csv", "results.csv", "--html", "results.html"},
                       FORMS),
                  0},
        TallyCase{"ResultsConfidenceNormalized",
                  plus({"results", "--normalize", "--confidence", "--seed", "18446744073709551615",
                        "--csv", "results.csv"},
                       FORMS),
                  0},
        TallyCase{"AMissingForm", plus({"check"}, plus(FORMS, {"40001.FRM"})), 1},
        // Letters as written on a UTF-8 terminal, as \xNN on another; what hides
        // text escaped on both, and in every file.
        TallyCase{"CheckHidingCharactersUtf8",
                  {"check", "--data", "QH3VOTER.DAT", "MARKED.FRM"},
                  0,
                  "C.UTF-8"},
        TallyCase{"CheckHidingCharacters", {"check", "--data", "QH3VOTER.DAT", "MARKED.FRM"}, 0},
        TallyCase{"ResultsHidingCharactersUtf8",
                  {"results", "--data", "QH3VOTER.DAT", "--csv", "results.csv", "--judges-csv",
                   "judges.csv", "--comments", "comments.txt", "--html", "results.html",
                   "10001.FRM", "MARKED.FRM", "30001.FRM"},
                  0,
                  "C.UTF-8"}),
    CaseName{});

// The kit `qh3dat kit` makes of a second contest from this platform's templates:
// its judge program writes the forms of the one compiled for that contest.
TEST(Kit, TheKitsProgramWritesTheFormsOfTheOneCompiledForItsContest) {
    const ScratchDir dir;
    const fs::path kit = unpacked_kit(QH3DAT_PROGRAM, QH3_OTHER_CONTEST, "linux-arm64", dir.path());
    ASSERT_FALSE(kit.empty());
    const std::vector<FormsWritten> forms =
        forms_of({QH3_EMULATOR}, kit / "qh3voter", QH3VOTER_OTHER_PROGRAM);
    ASSERT_EQ(forms.size(), 2u);
    for (const FormsWritten& form : forms) {
        EXPECT_EQ(form.by_kit, form.by_compiled) << form.name;
    }
    EXPECT_EQ(forms[0].by_kit, read_text(fs::path(QH3_FORMS_GOLDEN_DIR) / "other" / "12345.FRM"));
}

// And of a contest whose own words are beyond ASCII: the kit's settings block, written
// by qh3dat, gives the forms the same UTF-8 as the one compiled for it.
TEST(Kit, TheKitsProgramWritesTheFormsOfAContestInAnyLetters) {
    const ScratchDir dir;
    const fs::path kit = unpacked_kit(QH3DAT_PROGRAM, QH3_WORDS_CONTEST, "linux-arm64", dir.path());
    ASSERT_FALSE(kit.empty());
    const std::vector<FormsWritten> forms =
        forms_of({QH3_EMULATOR}, kit / "qh3voter", QH3VOTER_WORDS_PROGRAM);
    ASSERT_EQ(forms.size(), 2u);
    for (const FormsWritten& form : forms) {
        EXPECT_EQ(form.by_kit, form.by_compiled) << form.name;
    }
    EXPECT_EQ(forms[0].by_kit, read_text(fs::path(QH3_FORMS_GOLDEN_DIR) / "words" / "12345.FRM"));
}

// And its screens, on pipes, are the compiled program's bytes: the name as written
// under a UTF-8 locale, its printable ASCII under the C locale.
TEST(Kit, TheKitsProgramShowsTheNameOfAContestInAnyLettersAsThisMachines) {
    const ScratchDir dir;
    const fs::path kit = unpacked_kit(QH3DAT_PROGRAM, QH3_WORDS_CONTEST, "linux-arm64", dir.path());
    ASSERT_FALSE(kit.empty());
    expect_words_screens_as_compiled({QH3_EMULATOR}, kit / "qh3voter", QH3VOTER_WORDS_PROGRAM);
}

// ---- Unicode -----------------------------------------------------------------------------

// The arm64 build's utf8proc (Debian's arm64 package, linked statically) decides of
// the table of texts and of every code point what this machine's does.
TEST(Unicode, DecidesAsThisMachine) {
    const ProgramRun arm64 = run_arm64(QH3_UNICODE_DECISIONS_ARM64, {});
    const ProgramRun native = run_program({.program = QH3_UNICODE_DECISIONS});
    ASSERT_EQ(native.status, 0) << native.err;
    EXPECT_NE(native.out.find("\nhash "), std::string::npos);
    EXPECT_EQ(arm64.status, 0) << arm64.err;
    EXPECT_EQ(arm64.out, native.out);
}

} // namespace
} // namespace qh3::test
