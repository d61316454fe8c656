// qh3dat kit: kits made from the judge's programs kept as templates, as an
// installed qh3dat finds them; what is no template of this qh3dat is refused and
// nothing is written.
#include "contest/settings_block.h"
#include "tests/support/cases.h"
#include "tests/support/files.h"
#include "tests/support/kits.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

namespace fs = std::filesystem;

// Both tests below that damage a template load it from here into memory and write the altered
// bytes to a scratch folder, so the build's own templates stay unchanged for the other tests.
const fs::path TEMPLATES = QH3_KIT_TEMPLATES; // this build's, of this machine's platform
const std::string KIT = "qh3-judge-kit-contest-linux-x86-64.tar.gz";

// Gives the offset of the settings block in a program image. When the search fails, its message is
// added to the test failure and 0 is returned, so the caller runs on with a usable index instead
// of throwing from std::get.
std::size_t block_at(const std::vector<std::uint8_t>& image) {
    const auto found = settings_block::find(image);
    EXPECT_TRUE(std::holds_alternative<std::size_t>(found)) << std::get<std::string>(found);
    return std::holds_alternative<std::size_t>(found) ? std::get<std::size_t>(found) : 0;
}

// Lines of `text` without the description's warnings.
std::string without_warnings(const std::string& text) {
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        // Drops whole lines only. Each line kept gets a newline back, so text whose last line had
        // none gains one.
        if (line.find(": warning: ") == std::string::npos) {
            kept += line + "\n";
        }
    }
    return kept;
}

// qh3dat installed in a folder of its own with this platform's templates, the
// second contest's description, and a kit made before in kits/.
struct Installed {
    // Must stay the first member: root and templates are initialised from it, in the order of
    // declaration.
    ScratchDir scratch;
    // Made absolute and free of symbolic links, since the expected messages are compared with the
    // program's output character by character.
    fs::path root = fs::canonical(scratch.path());
    // The relative step from bin is folded away as text, which works before the folders exist. The
    // refusal cases expect the template's path in this form.
    fs::path templates =
        (root / "bin" / QH3_KIT_TEMPLATES_FROM_BIN / "linux-x86-64").lexically_normal();
    // Held in memory so that a test can alter it, like the description below, before kit() writes
    // it out.
    std::vector<std::uint8_t> voter = read_bytes(TEMPLATES / "qh3voter");
    std::string description = read_text(QH3_OTHER_CONTEST);
    std::string description_name = "contest.toml";
    std::string shown = "contest/contest.toml"; // as messages give the description's name

    // Lays out the installation from the members as they stand, then runs the program from root,
    // so relative arguments such as contest/contest.toml come back unchanged in messages. Changes
    // to members must be made before the call. Call it once per object: copy_file throws when its
    // target already exists.
    ProgramRun kit() {
        fs::create_directories(root / "bin");
        fs::create_directories(templates);
        fs::create_directories(root / "contest");
        fs::create_directories(root / "kits");
        fs::copy_file(QH3DAT_PROGRAM, root / "bin" / "qh3dat");
        fs::copy_file(TEMPLATES / "qh3tally", templates / "qh3tally");
        write_bytes(templates / "qh3voter", voter);
        write_text(root / "contest" / description_name, description);
        fs::copy_file(fs::path(QH3_OTHER_CONTEST).parent_path() / "cupnotes.txt",
                      root / "contest" / "cupnotes.txt");
        // Known text under the very name the new kit will get, so a test can tell whether the file
        // was left alone or replaced.
        write_text(root / "kits" / KIT, "an earlier kit");
        return run_program({.program = root / "bin" / "qh3dat",
                            .arguments = {"kit", "contest/" + description_name, "-o", "kits",
                                          "--platform", "linux-x86-64"},
                            .folder = root});
    }
};

struct KitFault {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // A plain function pointer, so the lambdas given for it cannot capture anything; all they
    // change is reached through the argument.
    void (*spoil)(Installed& installed);
    std::string says; // before "SOURCE: nothing written"; TEMPLATE for the template's path
};

class KitFaultTest : public ::testing::TestWithParam<KitFault> {};

TEST_P(KitFaultTest, IsRefusedAndNothingIsWritten) {
    const KitFault& c = GetParam();
    Installed installed;
    c.spoil(installed);
    const ProgramRun run = installed.kit();
    std::string says = c.says;
    // The template's path is known only once the scratch folder exists, so it is put in here. The
    // 8 is the length of the word TEMPLATE; cases about the description do not hold it and pass
    // unchanged.
    if (const std::size_t at = says.find("TEMPLATE"); at != std::string::npos) {
        says.replace(at, 8, (installed.templates / "qh3voter").string());
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(without_warnings(run.err), says + installed.shown + ": nothing written\n");
    EXPECT_EQ(run.out, "");
    // Comparing the whole set of names also catches a partial or temporary file left beside the
    // earlier kit.
    EXPECT_EQ(folder_entries(installed.root / "kits"), std::set<std::string>{KIT});
    EXPECT_EQ(read_text(installed.root / "kits" / KIT), "an earlier kit");
}

// Each case starts from a fresh, sound installation and spoils one thing. Adding one to a single
// byte is enough for three of them: the version byte goes from 1 to 2, a changed text byte no
// longer fits the checksum, and a changed first byte keeps the block from being found.
INSTANTIATE_TEST_SUITE_P(
    Faults, KitFaultTest,
    ::testing::Values(
        KitFault{"ASettingTooLongForTheBlock",
                 [](Installed& i) {
                     // Within the form's lines with the shortest of folders.
                     for (const auto& [from, to] :
                          {std::pair{"songs.brackwater.example.org",
                                     std::string(52, 'm') + ".example.org"},
                           std::pair{"/mirror/brackwater/players", std::string("/p")},
                           std::pair{"/mirror/brackwater/seasoned", std::string("/v")},
                           std::pair{"/mirror/brackwater/new", std::string("/r")}}) {
                         // The text must occur in the description: if find gave npos, replace
                         // would throw. The new host is 52 letters plus the 12 of ".example.org",
                         // 64 bytes and so one over the limit.
                         i.description.replace(i.description.find(from), std::string(from).size(),
                                               to);
                     }
                 },
                 "contest/contest.toml: contest: archive_host: 64 bytes, more than the 63 the "
                 "judge program holds\n"},
        KitFault{"AControlByteInTheKitsName",
                 [](Installed& i) {
                     // The raw escape byte goes into the real file name, while the expected
                     // messages spell it as the four characters \x1B.
                     i.description_name = "a\x1b[2Jb.toml";
                     i.shown = "contest/a\\x1B[2Jb.toml";
                 },
                 "contest/a\\x1B[2Jb.toml: error: the kits are named after the description's "
                 "file name, which holds a control byte\n"},
        KitFault{"AnotherVersion",
                 [](Installed& i) { ++i.voter[block_at(i.voter) + settings_block::VERSION_AT]; },
                 "TEMPLATE: error: not a template of this qh3dat: a template of version 2; "
                 "this qh3dat writes version 1\n"},
        KitFault{"ADamagedBlock",
                 [](Installed& i) { ++i.voter[block_at(i.voter) + settings_block::TEXTS_AT + 1]; },
                 "TEMPLATE: error: not a template of this qh3dat: its settings' checksum does "
                 "not match: they are damaged\n"},
        KitFault{"NoBlock", [](Installed& i) { ++i.voter[block_at(i.voter)]; },
                 "TEMPLATE: error: not a template of this qh3dat: it holds no settings block\n"},
        KitFault{"TwoBlocks",
                 [](Installed& i) {
                     const std::size_t at = block_at(i.voter);
                     // Copied out first, because a vector must not be given iterators into itself
                     // as the range to insert.
                     const std::vector<std::uint8_t> block(
                         i.voter.begin() + static_cast<std::ptrdiff_t>(at),
                         i.voter.begin() + static_cast<std::ptrdiff_t>(at + settings_block::SIZE));
                     i.voter.insert(i.voter.end(), block.begin(), block.end());
                 },
                 "TEMPLATE: error: not a template of this qh3dat: it holds 2 settings blocks\n"}),
    CaseName{});

TEST(KitCommand, InstalledFindsItsTemplatesAndReplacesTheEarlierKitAlone) {
    Installed installed;
    const ProgramRun run = installed.kit();
    // Stops here on failure, as the earlier kit would still be in place and the checks below would
    // only mislead.
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string kit = read_text(installed.root / "kits" / KIT);
    EXPECT_EQ(run.out, "wrote kits/" + KIT + " (" + std::to_string(kit.size()) + " bytes)\n");
    EXPECT_EQ(folder_entries(installed.root / "kits"), std::set<std::string>{KIT});
    EXPECT_EQ(kit.substr(0, 2), "\x1f\x8b"); // gzip's own mark
}

// Written by the kit's program and by the one compiled for the contest, byte for byte.
TEST(KitCommand, TheKitsProgramWritesTheFormsOfTheOneCompiledForTheContest) {
    const ScratchDir dir;
    const fs::path kit =
        unpacked_kit(QH3DAT_PROGRAM, QH3_OTHER_CONTEST, "linux-x86-64", dir.path());
    ASSERT_FALSE(kit.empty());
    EXPECT_EQ(folder_entries(kit), (std::set<std::string>{"JUDGES.TXT", "QH3VOTER.DAT",
                                                          "cupnotes.txt", "qh3tally", "qh3voter"}));
    const std::vector<FormsWritten> forms = forms_of({}, kit / "qh3voter", QH3VOTER_OTHER_PROGRAM);
    // Must stop the test when it fails, since forms[0] is read below.
    ASSERT_EQ(forms.size(), 2u);
    for (const FormsWritten& form : forms) {
        EXPECT_EQ(form.by_kit, form.by_compiled) << form.name;
    }
    // Two programs could agree and both be wrong, so one form is also held against a stored copy.
    EXPECT_EQ(forms[0].by_kit, read_text(fs::path(QH3_FORMS_GOLDEN_DIR) / "other" / "12345.FRM"));
}

TEST(KitCommand, AJudgeProgramWithADamagedBlockSaysSoAndShowsNothing) {
    const ScratchDir dir;
    std::vector<std::uint8_t> voter = read_bytes(TEMPLATES / "qh3voter");
    // Changes a text byte and leaves the stored checksum as it was, so the program itself has to
    // notice the mismatch when it starts.
    ++voter[block_at(voter) + settings_block::TEXTS_AT + 1];
    write_bytes(dir.path() / "qh3voter", voter);
    // The file was written as plain bytes, so the right to execute it is set explicitly before the
    // run.
    fs::permissions(dir.path() / "qh3voter", fs::perms::owner_all);
    const ProgramRun run = run_program(
        {.program = dir.path() / "qh3voter", .arguments = {"--version"}, .folder = dir.path()});
    EXPECT_EQ(run.status, 1);
    // Even a request for the version must print nothing to standard output once the settings are
    // found damaged.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "qh3voter: its settings' checksum does not match: they are damaged; get the "
                       "judge kit again\n");
}

} // namespace
} // namespace qh3::test
