// qh3dat kit: kits made from the judge's programs kept as templates, as an
// installed qh3dat finds them; what is no template of this qh3dat is refused and
// nothing is written.
#include "contest/settings_block.h"
#include "tests/support/cases.h"
#include "tests/support/files.h"
#include "tests/support/kits.h"
#include "tests/support/run_program.h"
#include "tools/qh3dat/archives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

namespace fs = std::filesystem;

// Runs an installed copy of qh3dat on scratch folders and compares its exit status, messages and
// written files with exact expectations. Many cases begin with an Installed, change its fields,
// then call kit(), or install() followed by run(). install() puts the fields on disk, so a changed
// template or description must be set before it, while environment and options are read at run().
// The parameterised suites are tables of such changes, each with its wanted result. Two tests
// leave Installed out to unpack a kit or start a judge program, and the tar writer is also called
// directly for its name limit.
const fs::path TEMPLATES = QH3_KIT_TEMPLATES; // this build's, of this machine's platform
// The middle of this name is the stem of contest.toml and the end is the platform, so it fits only
// while description_name keeps its default. Cases with another description name still use it for
// the earlier kit that install() leaves in kits/.
const std::string KIT = "qh3-judge-kit-contest-linux-x86-64.tar.gz";
const std::string WINDOWS_KIT = "qh3-judge-kit-contest-windows-x86-64.zip";

// A template of this build's for `platform`; empty where that platform is not built.
std::vector<std::uint8_t> template_of(const std::string& platform, const std::string& program) {
    // Platforms are sibling folders, so the parent of this machine's folder leads to the others.
    // TEMPLATES must have no slash at its end, or parent_path() would give the same folder again.
    const fs::path file = TEMPLATES.parent_path() / platform / program;
    return fs::exists(file) ? read_bytes(file) : std::vector<std::uint8_t>{};
}

// A little-endian field of a program's headers, read or written.
std::uint64_t field(const std::vector<std::uint8_t>& image, std::size_t at, int bytes) {
    // Goes from the highest byte down, so the byte at the lowest address ends in the low bits:
    // bytes 3E 00 read as a two-byte field give 0x003E. An offset past the image throws from at()
    // instead of reading stray memory.
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8U | image.at(at + static_cast<std::size_t>(i));
    }
    return value;
}
// The reverse of field(): the low byte goes first, so 0xBEEF written at 18 puts EF at 18 and BE at
// 19. Bits above the field's width are dropped, and the image never changes its size.
void set_field(std::vector<std::uint8_t>& image, std::size_t at, int bytes, std::uint64_t value) {
    for (int i = 0; i < bytes; ++i) {
        image.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::size_t block_at(const std::vector<std::uint8_t>& image) {
    // find() gives either the block's offset or a text saying why there is none. GoogleTest
    // evaluates the streamed part only when the check fails, so std::get of the text does not
    // throw when an offset was found.
    const auto found = settings_block::find(image);
    EXPECT_TRUE(std::holds_alternative<std::size_t>(found)) << std::get<std::string>(found);
    // After a failed search the offset 0 lets the case run on, but the case has already been
    // marked as failed by the check above.
    return std::holds_alternative<std::size_t>(found) ? std::get<std::size_t>(found) : 0;
}

// Lines of `text` without the description's warnings.
std::string without_warnings(const std::string& text) {
    // Drops each line that contains the warning mark and gives every kept line one newline, so a
    // last line without a newline gains one. Empty text stays empty. Tests can then compare the
    // errors exactly, whatever the description is warned about.
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (line.find(": warning: ") == std::string::npos) {
            kept += line + "\n";
        }
    }
    return kept;
}

// qh3dat installed in a folder of its own with the templates of the platform it
// makes kits for (this machine's, unless a case says otherwise), the second
// contest's description, and a kit made before in kits/.
struct Installed {
    // Declared before root because members are initialised in this order and fs::canonical needs
    // the folder to exist already.
    ScratchDir scratch;
    // Expected messages spell out template paths built from this root. With symbolic links
    // resolved here, those paths do not depend on how the system's temporary folder is reached.
    fs::path root = fs::canonical(scratch.path());
    std::string platform = "linux-x86-64";
    std::vector<std::uint8_t> voter = read_bytes(TEMPLATES / "qh3voter");
    std::vector<std::uint8_t> tally = read_bytes(TEMPLATES / "qh3tally");
    std::string description = read_text(QH3_OTHER_CONTEST);
    std::string description_name = "contest.toml";
    std::string shown = "contest/contest.toml"; // as messages give the description's name
    std::vector<std::string> environment;       // NAME=VALUE, SOURCE_DATE_EPOCH unset else
    // Filled in by the cases that cut a program or grow a section, because the figures depend on
    // the build's own programs. KitFaultTest puts them in place of ENDS_AT and RUNS_TO in the
    // wanted message.
    std::uint64_t ends_at = 0;                  // a cut program's size and where it should end
    std::uint64_t runs_to = 0;
    std::vector<std::string> options; // more of qh3dat kit's, after the rest

    // The templates of another platform of this build; false where it is not built.
    bool for_platform(const std::string& other) {
        // The platform is set first because exe() reads it for the two names below. All three
        // fields change even when false is returned, so a case that wants to keep an earlier
        // program must save it before this call.
        platform = other;
        voter = template_of(other, "qh3voter" + exe());
        tally = template_of(other, "qh3tally" + exe());
        return !voter.empty() && !tally.empty();
    }
    fs::path templates() const {
        // Folds the relative step from bin/ by text alone, without looking at the disk, so the
        // path can be asked for before install() has made any folder and has the plain form that
        // messages are compared with.
        return (root / "bin" / QH3_KIT_TEMPLATES_FROM_BIN / platform).lexically_normal();
    }
    std::string exe() const { return platform.starts_with("windows-") ? ".exe" : ""; }

    // Writes the fields as they are now, so later changes to voter, tally or description do not
    // reach the disk. The examples file is always installed as cupnotes.txt, even if the
    // description names another. The text put at the kit's name is no archive, which makes it easy
    // to tell whether a run replaced it.
    void install() {
        fs::create_directories(root / "bin");
        fs::create_directories(templates());
        fs::create_directories(root / "contest");
        fs::create_directories(root / "kits");
        fs::copy_file(QH3DAT_PROGRAM, root / "bin" / "qh3dat");
        write_bytes(templates() / ("qh3voter" + exe()), voter);
        write_bytes(templates() / ("qh3tally" + exe()), tally);
        write_text(root / "contest" / description_name, description);
        fs::copy_file(fs::path(QH3_OTHER_CONTEST).parent_path() / "cupnotes.txt",
                      root / "contest" / "cupnotes.txt");
        write_text(root / "kits" / KIT, "an earlier kit");
    }
    ProgramRun run(const std::string& platforms) const {
        // env takes its options first, then NAME=VALUE pairs, then the command, so this order must
        // be kept. Removing SOURCE_DATE_EPOCH keeps the caller's setting out of the archive dates,
        // and a case can still set it again through environment.
        std::vector<std::string> arguments{"-u", "SOURCE_DATE_EPOCH"};
        arguments.insert(arguments.end(), environment.begin(), environment.end());
        // The paths are relative and the run starts in root, which is why messages are expected to
        // say contest/contest.toml and kits/ with no scratch folder in them.
        const std::array<std::string, 7> command{(root / "bin" / "qh3dat").string(),
                                                 "kit",
                                                 "contest/" + description_name,
                                                 "-o",
                                                 "kits",
                                                 "--platform",
                                                 platforms};
        arguments.insert(arguments.end(), command.begin(), command.end());
        arguments.insert(arguments.end(), options.begin(), options.end());
        return run_program({.program = "/usr/bin/env",
                            .arguments = arguments,
                            .folder = root,
                            .time_limit = std::chrono::seconds(60)});
    }
    // For cases whose changes are all made in the fields. Those that also change files on disk
    // call install() and run() themselves and make their changes in between.
    ProgramRun kit() {
        install();
        return run(platform);
    }
};

struct KitFault {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // False where the platform the case needs is not built.
    bool (*spoil)(Installed& installed);
    // Before "SOURCE: nothing written"; TEMPLATE and TALLY for the templates' paths,
    // ENDS_AT and RUNS_TO for the installed figures.
    std::string says;
};

// Goes on after the inserted text, so a replacement that contains the searched text is not
// replaced again and the loop ends. The searched text must not be empty, since that is found at
// every place.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

// The description's examples file named `name`.
bool examples_named(Installed& installed, const std::string& name) {
    // The quotes are part of the match, so only the whole quoted value changes. No file of the new
    // name is put in contest/, and the cases still expect the message about the name, so the name
    // has to be judged before the file is missed. Returns true so that a case can return the call
    // itself.
    replace_all(installed.description, "\"cupnotes.txt\"", "\"" + name + "\"");
    return true;
}

class KitFaultTest : public ::testing::TestWithParam<KitFault> {};

// Holds every refusal to the same result: status 1, nothing on standard output, the exact message
// with its closing line, and kits/ with just the earlier kit, unchanged. A leftover temporary file
// would show in the folder's entries.
TEST_P(KitFaultTest, IsRefusedAndNothingIsWritten) {
    const KitFault& c = GetParam();
    Installed installed;
    // A case returns false when the programs it needs are not built, and it is then skipped
    // instead of failing.
    if (!c.spoil(installed)) {
        GTEST_SKIP() << "the " << installed.platform << " programs are not built";
    }
    const ProgramRun run = installed.kit();
    // The marks are filled in only now because spoil may have changed the platform, and with it
    // the template paths, and sets the two figures.
    std::string says = c.says;
    replace_all(says, "TEMPLATE",
                (installed.templates() / ("qh3voter" + installed.exe())).string());
    replace_all(says, "TALLY", (installed.templates() / ("qh3tally" + installed.exe())).string());
    replace_all(says, "ENDS_AT", std::to_string(installed.ends_at));
    replace_all(says, "RUNS_TO", std::to_string(installed.runs_to));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(without_warnings(run.err), says + installed.shown + ": nothing written\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folder_entries(installed.root / "kits"), std::set<std::string>{KIT});
    EXPECT_EQ(read_text(installed.root / "kits" / KIT), "an earlier kit");
}

// Each case changes one thing and leaves the rest good, so the message can have only that cause.
// The lambdas capture nothing, as a plain function pointer requires. CaseName makes the test names
// from the first field, so each must be unique in the suite and hold only letters, digits and
// underscores.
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
                         // The searched text must be in the description: replace() throws
                         // std::out_of_range when find() gives npos, so a changed contest file
                         // fails the case loudly. The new host has 52 + 12 = 64 bytes, one more
                         // than the block's 63, and the shorter folders make up for its length
                         // elsewhere.
                         i.description.replace(i.description.find(from), std::string(from).size(),
                                               to);
                     }
                     return true;
                 },
                 "contest/contest.toml: contest: archive_host: 64 bytes, more than the 63 the "
                 "judge program holds\n"},
        // qh3-judge-kit-NAME-linux-x86-64/QH3VOTER.DAT: 100 bytes.
        KitFault{"AKitsNameOneByteTooLong",
                 [](Installed& i) {
                     // The name adds up to 14 for the prefix, 60 for the stem, 13 for the platform
                     // with its dash and 13 for the data file with its slash, 100 in all. The case
                     // with 59 letters further down reaches 99 and is packed.
                     i.description_name = std::string(60, 'n') + ".toml";
                     i.shown = "contest/" + i.description_name;
                     return true;
                 },
                 "contest/" + std::string(60, 'n') +
                     ".toml: error: the kits are named after the description's file name, which "
                     "makes qh3-judge-kit-" +
                     std::string(60, 'n') +
                     "-linux-x86-64/QH3VOTER.DAT longer than the 99 bytes an archive's name "
                     "may have\n"},
        KitFault{"AControlByteInTheKitsName",
                 [](Installed& i) {
                     // The file's name on disk holds a real escape byte, while the message must
                     // show it as the four characters \x1B. Otherwise printing the name would send
                     // a control sequence to the terminal.
                     i.description_name = "a\x1b[2Jb.toml";
                     i.shown = "contest/a\\x1B[2Jb.toml";
                     return true;
                 },
                 "contest/a\\x1B[2Jb.toml: error: the kits are named after the description's "
                 "file name, which holds a control byte\n"},
        // A template built before the block carried the lock's mark.
        KitFault{"AnotherVersion",
                 [](Installed& i) {
                     // Takes one from the version, from 4 to 3. The checksum is not made anew, and
                     // the case still wants the message about the version, not the one about
                     // damage.
                     --i.voter[block_at(i.voter) + settings_block::VERSION_AT];
                     return true;
                 },
                 "TEMPLATE: error: not a template of this qh3dat: a template of version 3; "
                 "this qh3dat writes version 4\n"},
        KitFault{"ADamagedBlock",
                 [](Installed& i) {
                     // Changes one byte among the texts and leaves the stored checksum alone, so
                     // the two no longer agree. Mark and version stay good, which lets the check
                     // get as far as the checksum.
                     ++i.voter[block_at(i.voter) + settings_block::TEXTS_AT + 1];
                     return true;
                 },
                 "TEMPLATE: error: not a template of this qh3dat: its settings' checksum does "
                 "not match: they are damaged\n"},
        KitFault{"NoBlock",
                 [](Installed& i) {
                     // The block is recognised by how it starts, so changing its first byte makes
                     // it impossible to find, and the program counts as having none.
                     ++i.voter[block_at(i.voter)];
                     return true;
                 },
                 "TEMPLATE: error: not a template of this qh3dat: it holds no settings block\n"},
        KitFault{"TwoBlocks",
                 [](Installed& i) {
                     const std::size_t at = block_at(i.voter);
                     // The block is copied out first because a vector must not be given a range of
                     // its own elements to insert: growing could move the storage the iterators
                     // point into.
                     const std::vector<std::uint8_t> block(
                         i.voter.begin() + static_cast<std::ptrdiff_t>(at),
                         i.voter.begin() + static_cast<std::ptrdiff_t>(at + settings_block::SIZE));
                     i.voter.insert(i.voter.end(), block.begin(), block.end());
                     return true;
                 },
                 "TEMPLATE: error: not a template of this qh3dat: it holds 2 settings blocks\n"},
        // The examples file under a name the kit gives a file of its own, in any case.
        KitFault{"ExamplesNamedAsTheDataFile",
                 [](Installed& i) { return examples_named(i, "QH3VOTER.DAT"); },
                 "contest/contest.toml:7: contest: examples_file 'QH3VOTER.DAT' is the name of "
                 "the kit's data file, QH3VOTER.DAT (letter case aside), which one kit would hold "
                 "twice: name the examples file otherwise\n"},
        KitFault{"ExamplesNamedAsTheProgramInCapitals",
                 [](Installed& i) { return examples_named(i, "QH3VOTER"); },
                 "contest/contest.toml:7: contest: examples_file 'QH3VOTER' is the name of the "
                 "judge program, qh3voter (letter case aside), which one kit would hold twice: "
                 "name the examples file otherwise\n"},
        KitFault{"ExamplesNamedAsTheWindowsProgram",
                 [](Installed& i) { return examples_named(i, "qh3voter.EXE"); },
                 "contest/contest.toml:7: contest: examples_file 'qh3voter.EXE' is the name of "
                 "the Windows kit's judge program, qh3voter.exe (letter case aside), which one "
                 "kit would hold twice: name the examples file otherwise\n"},
        KitFault{"ExamplesNamedAsTheInstructions",
                 [](Installed& i) { return examples_named(i, "judges.txt"); },
                 "contest/contest.toml:7: contest: examples_file 'judges.txt' is the name of the "
                 "judges' instructions, JUDGES.TXT (letter case aside), which one kit would hold "
                 "twice: name the examples file otherwise\n"},
        KitFault{"ExamplesNamedAsTheChecksums",
                 [](Installed& i) { return examples_named(i, "SHA256SUMS"); },
                 "contest/contest.toml:7: contest: examples_file 'SHA256SUMS' is the name of the "
                 "kits' checksums, SHA256SUMS (letter case aside), which one kit would hold "
                 "twice: name the examples file otherwise\n"},
        // Templates of another format, machine or kind, or not whole.
        KitFault{"AnArm64ProgramAsTheLinuxOne",
                 [](Installed& i) {
                     // Loads both arm64 programs and then names the platform x86-64 again, so
                     // install() puts them in the x86-64 folder. Both templates are wrong, but the
                     // message wanted is about qh3voter alone.
                     const bool built = i.for_platform("linux-arm64");
                     i.platform = "linux-x86-64";
                     return built;
                 },
                 "TEMPLATE: error: not a template of the linux-x86-64 kit: it is an ELF program "
                 "for AArch64, not x86-64\n"},
        KitFault{"AnX86ProgramAsTheArm64Tally",
                 [](Installed& i) {
                     // Saved before for_platform() overwrites it. The arm64 voter stays good, so
                     // the refusal has to come from the tally, which shows that the second
                     // template is checked as well.
                     std::vector<std::uint8_t> x86_tally = i.tally;
                     const bool built = i.for_platform("linux-arm64");
                     i.tally = x86_tally;
                     return built;
                 },
                 "TALLY: error: not a template of the linux-arm64 kit: it is an ELF program for "
                 "x86-64, not AArch64\n"},
        KitFault{"LinuxProgramsAsTheWindowsOnes",
                 [](Installed& i) {
                     // The ELF program is kept from before the switch and then installed as
                     // qh3voter.exe, since exe() follows the new platform. The refusal therefore
                     // rests on the file's contents, not on its name.
                     std::vector<std::uint8_t> linux_voter = i.voter;
                     const bool built = i.for_platform("windows-x86-64");
                     i.voter = linux_voter;
                     return built;
                 },
                 "TEMPLATE: error: not a template of the windows-x86-64 kit: it is an ELF program "
                 "(for Linux), not a Windows one\n"},
        KitFault{"AWindowsProgramAsTheLinuxOne",
                 [](Installed& i) {
                     // Uses template_of() and not for_platform(), because the platform must stay
                     // linux-x86-64 and only the voter is to change.
                     const std::vector<std::uint8_t> windows =
                         template_of("windows-x86-64", "qh3voter.exe");
                     i.voter = windows;
                     return !windows.empty();
                 },
                 "TEMPLATE: error: not a template of the linux-x86-64 kit: it is a Windows "
                 "program, not an ELF one (for Linux)\n"},
        KitFault{"ATextFileAsTheTally",
                 [](Installed& i) {
                     const std::string text = "#!/bin/sh\necho 'all forms are fine'\n";
                     i.tally.assign(text.begin(), text.end());
                     return true;
                 },
                 "TALLY: error: not a template of the linux-x86-64 kit: it is no program: it does "
                 "not start as an ELF program does (\\x7FELF)\n"},
        KitFault{"AnArm64ProgramCutShortAfterItsBlock",
                 [](Installed& i) {
                     const bool built = i.for_platform("linux-arm64");
                     // Taken before the cut: the whole file's size is where the headers are
                     // expected to say the program ends.
                     i.runs_to = i.voter.size();
                     // Without the arm64 programs the image is empty, and block_at() would record
                     // a failure where the case should only be skipped.
                     if (built) {
                         // Keeps everything up to 64 bytes past the block, so the settings block
                         // is still whole and findable. Only a check of the file's length against
                         // its headers can notice this cut.
                         i.voter.resize(block_at(i.voter) + settings_block::SIZE + 64);
                     }
                     i.ends_at = i.voter.size();
                     return built;
                 },
                 "TEMPLATE: error: not a template of the linux-arm64 kit: it ends at byte "
                 "ENDS_AT, but its headers run to byte RUNS_TO\n"},
        KitFault{"AnElfProgramForAMachineOfNoName",
                 [](Installed& i) {
                     // Bytes 18 and 19 of an ELF header hold the machine. With a number that has
                     // no name in qh3dat, the message must fall back to the number in hex.
                     set_field(i.voter, 18, 2, 0xBEEF);
                     return true;
                 },
                 "TEMPLATE: error: not a template of the linux-x86-64 kit: it is an ELF program "
                 "for machine 0xBEEF, not x86-64\n"},
        KitFault{"ASectionPastTheEnd",
                 [](Installed& i) {
                     // The last section (the names') grown past the file's end, the headers
                     // whole.
                     const std::uint64_t at =
                         field(i.voter, 40, 8) + (field(i.voter, 60, 2) - 1) * 64;
                     // The place of the section table is at byte 40 of the header and the count at
                     // byte 60. With a table at 6000 and 30 headers of 64 bytes, the last one is
                     // at 6000 + 29 * 64 = 7856. Adding the whole file's size to the section's
                     // size takes its end past the file wherever the section starts.
                     set_field(i.voter, at + 32, 8, field(i.voter, at + 32, 8) + i.voter.size());
                     i.ends_at = i.voter.size();
                     // Read back after the write above, so this is the section's offset plus its
                     // new size, the end that the message must name.
                     i.runs_to = field(i.voter, at + 24, 8) + field(i.voter, at + 32, 8);
                     return true;
                 },
                 "TEMPLATE: error: not a template of the linux-x86-64 kit: it ends at byte "
                 "ENDS_AT, but its sections run to byte RUNS_TO\n"},
        KitFault{"AWindowsSectionPastTheEnd",
                 [](Installed& i) {
                     if (!i.for_platform("windows-x86-64")) {
                         return false;
                     }
                     // The section whose data comes last grown past the file's end.
                     const std::uint64_t coff = field(i.voter, 0x3C, 4) + 4;
                     // The section table comes after the 20-byte file header and the optional
                     // header, whose size is read here because it is not the same in every
                     // program. With a file header at 132 and an optional header of 240 bytes, the
                     // table is at 132 + 20 + 240 = 392.
                     const std::uint64_t table = coff + 20 + field(i.voter, coff + 16, 2);
                     std::uint64_t last = table;
                     // Finds the section with the highest data offset, since the order of the
                     // table need not be the order in the file. With offsets 1024, 9216 and 5120
                     // the second is taken. A section without data in the file has offset 0 and so
                     // does not win over one that has some.
                     for (std::uint64_t n = 0; n < field(i.voter, coff + 2, 2); ++n) {
                         if (field(i.voter, table + n * 40 + 20, 4) >
                             field(i.voter, last + 20, 4)) {
                             last = table + n * 40;
                         }
                     }
                     // The 4096 bytes added to the section's data size must be more than whatever
                     // follows that data in the file, or its end would still lie inside.
                     set_field(i.voter, last + 16, 4, field(i.voter, last + 16, 4) + 4096);
                     i.ends_at = i.voter.size();
                     i.runs_to = field(i.voter, last + 20, 4) + field(i.voter, last + 16, 4);
                     return true;
                 },
                 "TEMPLATE: error: not a template of the windows-x86-64 kit: it ends at byte "
                 "ENDS_AT, but its sections run to byte RUNS_TO\n"},
        KitFault{"AWindowsProgramWithoutAConsole",
                 [](Installed& i) {
                     if (!i.for_platform("windows-x86-64")) {
                         return false;
                     }
                     // The same way in as for the sections: past the signature's 4 bytes and the
                     // 20-byte file header. With a signature at 128 the optional header is at 152,
                     // and the subsystem, 68 bytes further, at 220. Only the tally is changed, so
                     // the message must name it.
                     const std::uint64_t optional = field(i.tally, 0x3C, 4) + 4 + 20;
                     set_field(i.tally, optional + 68, 2, 2); // a window of its own
                     return true;
                 },
                 "TALLY: error: not a template of the windows-x86-64 kit: it is a Windows program "
                 "of subsystem 2, not a console program (subsystem 3)\n"}),
    CaseName{});

// This build's Windows templates installed beside `installed`'s own; false where
// they are not built.
bool add_windows_templates(const Installed& installed) {
    // The names end in .exe outright because installed.platform stays the Linux one here, and
    // exe() would give no ending. Both programs are read before any folder is made, so a build
    // without them leaves the installation as it was.
    const std::vector<std::uint8_t> voter = template_of("windows-x86-64", "qh3voter.exe");
    const std::vector<std::uint8_t> tally = template_of("windows-x86-64", "qh3tally.exe");
    if (voter.empty() || tally.empty()) {
        return false;
    }
    const fs::path folder =
        (installed.root / "bin" / QH3_KIT_TEMPLATES_FROM_BIN / "windows-x86-64").lexically_normal();
    fs::create_directories(folder);
    write_bytes(folder / "qh3voter.exe", voter);
    write_bytes(folder / "qh3tally.exe", tally);
    return true;
}

// What sha256sum says of `file`: its digest in hex.
std::string sha256sum(const fs::path& file) {
    const ProgramRun run = run_program({.program = "/usr/bin/sha256sum", .arguments = {file}});
    EXPECT_EQ(run.status, 0) << run.err;
    // The tool prints the digest, blanks and the file's name, so the text before the first blank
    // is the digest. If it printed nothing, the result is empty and a comparison with a real
    // digest fails.
    return run.out.substr(0, run.out.find(' '));
}

// No --templates is given, so the templates must be found from the place of the program itself.
// The program sizes printed are those of the templates, which means that settings are written into
// the block without making a program longer.
TEST(KitCommand, InstalledFindsItsTemplatesAndReplacesTheEarlierKitAlone) {
    Installed installed;
    const ProgramRun run = installed.kit();
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path kits = installed.root / "kits";
    const std::string kit = read_text(kits / KIT);
    const std::string sums = read_text(kits / "SHA256SUMS");
    EXPECT_EQ(run.out, "wrote kits/" + KIT + " (" + std::to_string(kit.size()) + " bytes)\n" +
                           "  qh3voter " + std::to_string(installed.voter.size()) + " bytes\n" +
                           "  qh3tally " + std::to_string(installed.tally.size()) + " bytes\n" +
                           "wrote kits/SHA256SUMS (" + std::to_string(sums.size()) + " bytes)\n");
    // An exact set and not a search for the two names, so a temporary file left beside them would
    // fail the test.
    EXPECT_EQ(folder_entries(kits), (std::set<std::string>{KIT, "SHA256SUMS"}));
    EXPECT_EQ(kit.substr(0, 2), "\x1f\x8b"); // gzip's own mark
    // The line names the kit without its folder, so sha256sum -c works when it is run inside the
    // folder that holds both files.
    EXPECT_EQ(sums, sha256sum(kits / KIT) + "  " + KIT + "\n");
}

// Whether this build is the one whose sizes the coordinator's guide gives.
constexpr bool KIT_SIZES_BUILD = QH3_KIT_SIZES_BUILD;

// The coordinator's guide's table of kit sizes, row by platform: each row's cells
// after the platform's name, as written.
std::map<std::string, std::string> guide_sizes() {
    std::map<std::string, std::string> rows;
    bool in_table = false;
    // Nothing counts until the exact heading line has been seen. The row of dashes starts with |-
    // and not with a bar and a blank, so it is passed over without ending the table. The first
    // line that does not start with a bar ends it. A changed heading gives an empty map.
    for (const std::string& line : lines_of(read_text(QH3_COORDINATOR_GUIDE))) {
        if (line == "| platform | qh3voter | qh3tally |") {
            in_table = true;
        } else if (in_table && line.starts_with("| ") && !line.starts_with("|---")) {
            // In a row starting "| linux-x86-64 | " the name runs from 2 and end is 14, so the
            // name has 12 characters and the cells start at 17. They keep their closing bar, as
            // the rows made from the printed output do.
            const std::size_t end = line.find(" | ", 2);
            rows[line.substr(2, end - 2)] = line.substr(end + 3);
        } else if (in_table && !line.starts_with("|")) {
            break;
        }
    }
    return rows;
}

// The sizes the guide gives are the ones qh3dat kit prints for the sample contest,
// on every platform this build has templates of; they are a GCC 12 RelWithDebInfo
// build's, as scripts/test.sh makes, and another build's programs differ.
TEST(KitCommand, TheGuidesKitSizesAreTheOnesItPrints) {
    if (!KIT_SIZES_BUILD) {
        GTEST_SKIP() << "the guide's sizes are of a GCC 12 RelWithDebInfo build without sanitizers";
    }
    std::string platforms; // the ones this build has templates of
    // Every entry beside this machine's template folder is taken as a platform and joined with
    // commas, so that folder must hold nothing but platform folders.
    for (const std::string& name : folder_entries(TEMPLATES.parent_path())) {
        platforms += (platforms.empty() ? "" : ",") + name;
    }
    const ScratchDir scratch;
    const ProgramRun run =
        run_program({.program = "/usr/bin/env",
                     .arguments = {"-u", "SOURCE_DATE_EPOCH", QH3DAT_PROGRAM, "kit",
                                   QH3_SAMPLE_SOURCE, "-o", scratch.path().string(), "--templates",
                                   TEMPLATES.parent_path().string(), "--platform", platforms},
                     .time_limit = std::chrono::seconds(60)});
    ASSERT_EQ(run.status, 0) << run.err;
    // Each kit's line, then its programs' lines: a row of the table a kit.
    std::map<std::string, std::string> printed;
    std::string platform;
    std::vector<std::string> programs;
    // The programs' sizes: an archive's own size follows its programs' bytes, which
    // differ a little with the folder a build is made in, though their sizes do not.
    const auto add_row = [&] {
        // Stores the kit read so far. An empty platform means that there is none, as at the start
        // or after the SHA256SUMS line. ASSERT_EQ leaves only this lambda, not the test, so a kit
        // without exactly two programs gets no row but the test still counts as failed.
        if (!platform.empty()) {
            ASSERT_EQ(programs.size(), 2U) << run.out;
            printed[platform] = programs[0] + " | " + programs[1] + " |";
        }
    };
    for (const std::string& line : lines_of(run.out)) {
        if (line.starts_with("  qh3")) {
            // In a line starting "  qh3voter " the search from 2 skips the indent and finds the
            // blank at 10, so the size with its unit is kept from 11 on, in the form the guide's
            // cells use.
            programs.push_back(line.substr(line.find(' ', 2) + 1));
        } else if (line.starts_with("wrote ")) {
            // The earlier kit's row must be stored before platform and programs are overwritten
            // for the new line.
            add_row();
            // Searched from the end, because the path before the size could itself contain a blank
            // and a bracket.
            const std::size_t open = line.rfind(" (");
            const std::string name = fs::path(line.substr(6, open - 6)).filename().string();
            // The nine characters looked for come before the platform: in
            // qh3-judge-kit-contest-linux-x86-64.tar.gz they are at 13, the platform starts at 22
            // and the dot is at 34, which leaves 34 - 13 - 9 = 12 characters. SHA256SUMS has no
            // such part and gets an empty platform.
            const std::size_t at = name.find("-contest-");
            platform =
                at == std::string::npos ? "" : name.substr(at + 9, name.find('.', at) - at - 9);
            programs.clear();
        }
    }
    // Stores a kit whose lines end the output. When the checksums line came last, the platform is
    // empty and this does nothing.
    add_row();
    const std::map<std::string, std::string> guide = guide_sizes();
    // With no rows the loop below would compare nothing and pass.
    ASSERT_FALSE(printed.empty()) << run.out;
    std::string wanted;
    for (const auto& [name, row] : printed) {
        wanted.append("| ").append(name).append(" | ").append(row).append("\n");
    }
    // Goes by the printed rows, so a row of the guide for a platform that is not built here is
    // left unchecked. Each failure shows all the printed rows, ready to be put into the guide.
    for (const auto& [name, row] : printed) {
        EXPECT_TRUE(guide.contains(name) && guide.at(name) == row)
            << "docs/coordinator.md's table of kit sizes should have these rows:\n"
            << wanted;
    }
}

// The same description and templates make the same bytes, whenever and wherever
// they are made: two runs a second apart, in time zones apart, each with the
// checksums sha256sum -c takes.
TEST(KitCommand, TheSameDescriptionMakesTheSameBytesAndChecksums) {
    Installed installed;
    installed.install();
    std::vector<std::string> names{KIT};
    std::string platforms = "linux-x86-64";
    if (add_windows_templates(installed)) { // the zip too, where it is built
        names.push_back(WINDOWS_KIT);
        platforms += ",windows-x86-64";
    }
    // Must stay last: the loop over the expected OK lines leaves out the last name, as the
    // checksums file does not list itself. The names before it must be in the order in which
    // SHA256SUMS lists the kits.
    names.emplace_back("SHA256SUMS");
    std::vector<std::string> first;
    // KIT-14 is a POSIX zone 14 hours ahead of UTC, since the sign counts westward. Any local time
    // that got into an archive would differ between the two runs.
    for (const char* zone : {"TZ=UTC", "TZ=KIT-14"}) {
        installed.environment = {zone};
        const ProgramRun run = installed.run(platforms);
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<std::string> made(names.size());
        std::ranges::transform(names, made.begin(), [&](const std::string& name) {
            return read_text(installed.root / "kits" / name);
        });
        if (first.empty()) {
            first = made;
            // Zip entries hold times in steps of two seconds, so a shorter wait could leave both
            // runs in the same step and hide a clock time written into the archive.
            std::this_thread::sleep_for(std::chrono::milliseconds(2100)); // a zip's 2 s too
        } else {
            EXPECT_EQ(made, first) << zone;
        }
        // Run inside kits/ because the listed names have no folder. With --strict a badly formed
        // line is an error too, where it would otherwise bring only a warning.
        const ProgramRun check = run_program({.program = "/usr/bin/sha256sum",
                                              .arguments = {"-c", "--strict", "SHA256SUMS"},
                                              .folder = installed.root / "kits"});
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        std::string oks;
        for (std::size_t i = 0; i + 1 < names.size(); ++i) {
            oks += names[i] + ": OK\n";
        }
        EXPECT_EQ(check.out, oks);
    }
}

// The files of a kit are dated SOURCE_DATE_EPOCH where it is set, and else
// 1980-01-01 00:00 UTC; a value that is no count of seconds is refused.
struct KitTime {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::vector<std::string> environment;
    std::string dated; // as tar lists the files in UTC; empty: refused
    std::string says;  // the refusal
};

class KitTimeTest : public ::testing::TestWithParam<KitTime> {};

TEST_P(KitTimeTest, DatesTheKitsFiles) {
    const KitTime& c = GetParam();
    Installed installed;
    installed.install();
    installed.environment = c.environment;
    const ProgramRun run = installed.run("linux-x86-64");
    // A refusal must also leave the earlier kit as it was. The return keeps tar from being run on
    // that text, which is no archive.
    if (c.dated.empty()) {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(without_warnings(run.err), c.says + installed.shown + ": nothing written\n");
        EXPECT_EQ(read_text(installed.root / "kits" / KIT), "an earlier kit");
        return;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    const ProgramRun listed =
        run_program({.program = "/usr/bin/env",
                     .arguments = {"TZ=UTC", "/usr/bin/tar", "tvzf",
                                   (installed.root / "kits" / KIT).string(), "--full-time"}});
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::istringstream lines(listed.out);
    int files = 0;
    for (std::string line; std::getline(lines, line); ++files) {
        // The text looked for joins the date to the start of the entry's name, so a date elsewhere
        // in the line cannot match, and every entry, the folder included, must carry it.
        EXPECT_NE(line.find(" " + c.dated + " qh3-judge-kit-contest-linux-x86-64/"),
                  std::string::npos)
            << line;
    }
    // Six entries: the folder and its five files. Without this count an empty listing would pass,
    // as the loop would have checked nothing.
    EXPECT_EQ(files, 6);
}

// A tar header holds the time in 11 octal digits, so the greatest is 8 to the 11th less one,
// 8589934591, and the last case is one more. An empty value counts as unset and gives 1980, while
// 0 is a real count and gives 1970.
INSTANTIATE_TEST_SUITE_P(
    KitCommand, KitTimeTest,
    ::testing::Values(
        KitTime{"Unset", {}, "1980-01-01 00:00:00", ""},
        KitTime{"Empty", {"SOURCE_DATE_EPOCH="}, "1980-01-01 00:00:00", ""},
        KitTime{"Set", {"SOURCE_DATE_EPOCH=1700000000"}, "2023-11-14 22:13:20", ""},
        KitTime{"TheEpoch", {"SOURCE_DATE_EPOCH=0"}, "1970-01-01 00:00:00", ""},
        KitTime{"NoNumber",
                {"SOURCE_DATE_EPOCH=yesterday\x1b[2J"},
                "",
                "qh3dat: error: SOURCE_DATE_EPOCH is 'yesterday\\x1B[2J', not a count of seconds "
                "since 1970-01-01 00:00 UTC from 0 to 8589934591\n"},
        KitTime{"Negative",
                {"SOURCE_DATE_EPOCH=-1"},
                "",
                "qh3dat: error: SOURCE_DATE_EPOCH is '-1', not a count of seconds since "
                "1970-01-01 00:00 UTC from 0 to 8589934591\n"},
        KitTime{"PastATarsDigits",
                {"SOURCE_DATE_EPOCH=8589934592"},
                "",
                "qh3dat: error: SOURCE_DATE_EPOCH is '8589934592', not a count of seconds since "
                "1970-01-01 00:00 UTC from 0 to 8589934591\n"}),
    CaseName{});

// A name among the kits' that cannot be replaced: no kit is replaced, no
// temporary file stays, and the message says what stands there.
struct Blocked {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string platforms;
    std::string blocked; // a folder of this name in kits/
};

class KitBlockedTest : public ::testing::TestWithParam<Blocked> {};

// The folder stands at the name of a file that comes after the Linux kit in the output, and still
// that kit must stay the earlier one. All the names must therefore be checked before the first is
// replaced.
TEST_P(KitBlockedTest, ReplacesNoKit) {
    const Blocked& c = GetParam();
    Installed installed;
    installed.install();
    if (c.platforms.find("windows-x86-64") != std::string::npos &&
        !add_windows_templates(installed)) {
        GTEST_SKIP() << "the windows-x86-64 programs are not built";
    }
    const fs::path kits = installed.root / "kits";
    fs::create_directory(kits / c.blocked);
    // A file inside shows afterwards that the folder was neither emptied nor replaced by a new
    // one.
    write_text(kits / c.blocked / "kept", "kept");
    const ProgramRun run = installed.run(c.platforms);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(without_warnings(run.err), "kits/" + c.blocked +
                                             ": error: cannot be written: it is a folder\n" +
                                             installed.shown + ": nothing written\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folder_entries(kits), (std::set<std::string>{KIT, c.blocked}));
    EXPECT_EQ(read_text(kits / KIT), "an earlier kit");
    EXPECT_EQ(folder_entries(kits / c.blocked), std::set<std::string>{"kept"});
}

INSTANTIATE_TEST_SUITE_P(KitCommand, KitBlockedTest,
                         ::testing::Values(Blocked{"AFolderAtTheWindowsKitsName",
                                                   "linux-x86-64,windows-x86-64", WINDOWS_KIT},
                                           Blocked{"AFolderAtTheChecksumsName", "linux-x86-64",
                                                   "SHA256SUMS"}),
                         CaseName{});

// Written by the kit's program and by the one compiled for the contest, byte for byte.
TEST(KitCommand, TheKitsProgramWritesTheFormsOfTheOneCompiledForTheContest) {
    const ScratchDir dir;
    const fs::path kit =
        unpacked_kit(QH3DAT_PROGRAM, QH3_OTHER_CONTEST, "linux-x86-64", dir.path());
    ASSERT_FALSE(kit.empty());
    EXPECT_EQ(folder_entries(kit), (std::set<std::string>{"JUDGES.TXT", "QH3VOTER.DAT",
                                                          "cupnotes.txt", "qh3tally", "qh3voter"}));
    const std::vector<FormsWritten> forms = forms_of({}, kit / "qh3voter", QH3VOTER_OTHER_PROGRAM);
    // Must stop the test here, as forms[0] is read below and a loop over no forms would pass.
    ASSERT_EQ(forms.size(), 2u);
    for (const FormsWritten& form : forms) {
        EXPECT_EQ(form.by_kit, form.by_compiled) << form.name;
    }
    // Two programs with the same mistake would agree with each other, so one form is also held
    // against the stored text.
    EXPECT_EQ(forms[0].by_kit, read_text(fs::path(QH3_FORMS_GOLDEN_DIR) / "other" / "12345.FRM"));
}

// Templates are looked for in --templates DIR first, then where qh3dat is installed.
struct TemplatesCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // The three flags set up the folders before the run. spoiled counts only where installed is
    // true, as there is otherwise no program to spoil.
    bool given;       // the templates in given/linux-x86-64, --templates given
    bool installed;   // the templates where qh3dat is installed; else none there
    bool spoiled;     // the installed qh3voter no program
    std::string says; // empty: the kit is made
};

class TemplateFolders : public ::testing::TestWithParam<TemplatesCase> {};

TEST_P(TemplateFolders, AreLookedInInTheirOrder) {
    const TemplatesCase& c = GetParam();
    Installed installed;
    installed.install();
    const fs::path given = installed.root / "given";
    fs::create_directories(given);
    if (c.given) {
        // The given folder is a copy of the installed one, so it must be made before the installed
        // templates are removed or spoiled below.
        fs::copy(installed.templates(), given / "linux-x86-64");
        installed.options = {"--templates", "given"};
    }
    if (!c.installed) {
        fs::remove_all(installed.templates());
    } else if (c.spoiled) {
        write_text(installed.templates() / "qh3voter", "#!/bin/sh\n");
    }
    const ProgramRun run = installed.run("linux-x86-64");
    std::string says = c.says;
    replace_all(says, "INSTALLED", installed.templates().string());
    if (says.empty()) {
        EXPECT_EQ(run.status, 0) << run.err;
        // Status 0 alone would not show that anything was written, so the earlier text must be
        // gone as well.
        EXPECT_NE(read_text(installed.root / "kits" / KIT), "an earlier kit");
    } else {
        EXPECT_EQ(run.status, 1);
        // Unlike in KitFaultTest, the wanted text here already contains the closing line that
        // nothing was written.
        EXPECT_EQ(without_warnings(run.err), says);
    }
}

// The second case is the one that proves the order: if the installed folder were looked in first,
// its script in place of qh3voter would be refused.
INSTANTIATE_TEST_SUITE_P(
    Folders, TemplateFolders,
    ::testing::Values(TemplatesCase{"GivenAlone", true, false, false, ""},
                      // The installed program is a script: the given one is taken first.
                      TemplatesCase{"GivenBeforeInstalled", true, true, true, ""},
                      TemplatesCase{"InstalledWhereNoneIsGiven", false, true, false, ""},
                      TemplatesCase{
                          "Neither", false, false, false,
                          "qh3dat: error: no templates of the linux-x86-64 programs: looked in "
                          "INSTALLED\ncontest/contest.toml: nothing written\n"}),
    CaseName{});

// A name of the 99 bytes a tar entry takes, as tar reads it back.
TEST(KitCommand, AKitsNameAtTheLongestATarTakesIsPacked) {
    Installed installed;
    installed.description_name = std::string(59, 'n') + ".toml";
    const ProgramRun run = installed.kit();
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string folder = "qh3-judge-kit-" + std::string(59, 'n') + "-linux-x86-64";
    const ProgramRun listed = run_program(
        {.program = "/bin/tar",
         .arguments = {"-tzf", (installed.root / "kits" / (folder + ".tar.gz")).string()},
         .folder = installed.root});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, folder + "/\n" + folder + "/qh3voter\n" + folder + "/qh3tally\n" +
                              folder + "/QH3VOTER.DAT\n" + folder + "/cupnotes.txt\n" + folder +
                              "/JUDGES.TXT\n");
    // Ties the 59 letters to the writer's own limit: 14 + 59 + 13 + 13 = 99. If the limit moves,
    // this fails and shows that the case no longer tests the longest name.
    EXPECT_EQ((folder + "/QH3VOTER.DAT").size(), dat::TAR_NAME_MOST);
}

// The tar writer holds every entry to its header's name field, whoever calls it.
struct TarNameCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string folder;
    std::string file; // empty: the folder alone
    bool fits;
};

class TarNames : public ::testing::TestWithParam<TarNameCase> {};

TEST_P(TarNames, FitTheirFieldOrAreRefused) {
    const TarNameCase& c = GetParam();
    std::vector<dat::KitFile> files;
    if (!c.file.empty()) {
        files.push_back({c.file, "bytes", false});
    }
    if (c.fits) {
        // Only whether it throws matters here, so the archive is made and dropped.
        EXPECT_NO_THROW(static_cast<void>(dat::tar_gz(c.folder, files, 0)));
    } else {
        EXPECT_THROW(static_cast<void>(dat::tar_gz(c.folder, files, 0)), std::length_error);
    }
}

// A file's entry is folder, slash and name: 86 + 1 + 12 = 99 fits and 87 makes 100. The folder's
// own entry ends in a slash, so 98 letters give 99 and 99 letters give 100.
INSTANTIATE_TEST_SUITE_P(
    Names, TarNames,
    ::testing::Values(TarNameCase{"AFileAtTheLimit", std::string(86, 'f'), "QH3VOTER.DAT", true},
                      TarNameCase{"AFileOneOver", std::string(87, 'f'), "QH3VOTER.DAT", false},
                      TarNameCase{"TheFolderAtTheLimit", std::string(98, 'f'), "", true},
                      TarNameCase{"TheFolderOneOver", std::string(99, 'f'), "", false}),
    CaseName{});

// A template is itself a program that can be started, so it is run here without qh3dat. Even
// --version must give only the error, which means that the settings are checked before any option
// is answered.
TEST(KitCommand, AJudgeProgramWithADamagedBlockSaysSoAndShowsNothing) {
    const ScratchDir dir;
    std::vector<std::uint8_t> voter = read_bytes(TEMPLATES / "qh3voter");
    ++voter[block_at(voter) + settings_block::TEXTS_AT + 1];
    write_bytes(dir.path() / "qh3voter", voter);
    // The file was written as plain bytes, so the right to run it is given here, whatever mode it
    // was made with.
    fs::permissions(dir.path() / "qh3voter", fs::perms::owner_all);
    const ProgramRun run = run_program(
        {.program = dir.path() / "qh3voter", .arguments = {"--version"}, .folder = dir.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "qh3voter: its settings' checksum does not match: they are damaged; get the "
                       "judge kit again\n");
}

} // namespace
} // namespace qh3::test
