// The forms as the real program writes them: keys on standard input, the screen on
// standard output, the files in a scratch folder.
#include "tests/support/contest_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <ostream>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qh3 {
namespace {

namespace fs = std::filesystem;
using test::ContestSpec;
using test::read_bytes;
using test::ScratchDir;
using test::write_bytes;

// ---- Running the program ---------------------------------------------------------------

struct RunOptions {
    std::string keys;
    // Becomes both the soft and the hard RLIMIT_FSIZE of the child, so the program cannot raise it
    // again without privilege. It bounds regular files only, which leaves the screen pipe
    // unaffected.
    rlim_t file_size_limit = RLIM_INFINITY;
    bool ignore_file_size_signal = false;
    // Applied in the child alone, so files the test itself writes keep the test process's own
    // mask.
    mode_t mask = 022;
    bool unprivileged = false; // when run as root: as the user nobody
};

struct RunResult {
    int status = -1; // the exit status, or minus the signal that ended it
    std::string screen;
};

// Also returned when a setup step in the child fails before exec. The forms' own failures are
// expected to end with 1, so the two cannot be confused.
constexpr int EXEC_FAILED = 127;
// Serves as both the user and the group number.
constexpr uid_t NOBODY = 65534;

// Forks a child whose standard streams are pipes, hands it all keys at once, reads the screen
// until the child's end closes, and only then collects the exit status. Standard error shares the
// screen pipe, so diagnostics turn up in `screen` too.
RunResult run_program(const fs::path& folder, const RunOptions& options) {
    int keys[2];
    int screen[2];
    if (pipe(keys) != 0 || pipe(screen) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(keys[0], STDIN_FILENO);
        dup2(screen[1], STDOUT_FILENO);
        dup2(screen[1], STDERR_FILENO);
        // The child must not keep its copy of the keys' write end, or it would never see end of
        // input after the last key.
        for (const int fd : {keys[0], keys[1], screen[0], screen[1]}) {
            close(fd);
        }
        umask(options.mask);
        const rlimit limit{options.file_size_limit, options.file_size_limit};
        // An ignored signal stays ignored across exec. With SIG_IGN a write past the limit fails
        // with EFBIG; with SIG_DFL the signal ends the process unless the program changes that
        // itself.
        signal(SIGXFSZ, options.ignore_file_size_signal ? SIG_IGN : SIG_DFL);
        if (chdir(folder.c_str()) != 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            _exit(EXEC_FAILED);
        }
        // Groups go first and the user last, because after setuid the process no longer has the
        // right to change its groups. When the test does not run as root, this step is skipped and
        // the child keeps the current user.
        if (options.unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) {
            _exit(EXEC_FAILED);
        }
        // This runs after chdir, so a relative path would be looked up in the scratch folder.
        execl(QH3VOTER_PATH, "qh3voter", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and stdio buffers copied from
        // the test process, which would otherwise run or be flushed twice.
        _exit(EXEC_FAILED);
    }
    close(keys[0]);
    // Without this close the read loop below would never reach end of file, as the parent itself
    // would still hold a write end.
    close(screen[1]);
    // The keys are written before anything is read, which works because the few bytes fit in the
    // pipe's buffer.
    if (write(keys[1], options.keys.data(), options.keys.size()) !=
        static_cast<ssize_t>(options.keys.size())) {
        ADD_FAILURE() << "could not hand the keys over";
    }
    // Closing gives the program end of input if it asks for more keys than it was given, instead
    // of leaving it waiting.
    close(keys[1]);
    RunResult result;
    char chunk[4096];
    // The screen is drained before waitpid; waiting first could hang both sides once the output
    // fills the pipe.
    for (;;) {
        const ssize_t n = read(screen[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        result.screen.append(chunk, static_cast<std::size_t>(n));
    }
    close(screen[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A normal exit gives 0 or more and a signal a negative number, so death by SIGKILL shows as
    // -9.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return result;
}

// Names only, as a set, so a comparison does not depend on directory order and shows stray files
// as well as absent ones.
std::set<std::string> folder_entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// ---- The fixture contest ---------------------------------------------------------------

const ContestSpec FIXTURE{
    .songs =
        {
            {"MOONLIT", "MOD", 123456, 54321, 1},
            {"DUSK   ", "S3M", 1000000, 400000, 2}, // padded name, seven-digit length
            {"HARBOUR", "XM", 999999, 301234, 3},   // two-letter extension
            {"ECHOES1", "", 0, 0, 4},               // empty extension
            {"TIDEPOL", "IT", 48213, 20111, 5},
            {"LASTONE", "MOD", 77777, 33333, 1}, // nobody's: only on the supplemental form
        },
    .judges =
        {
            {"12345", 'E', 'C', {0, 1, 2, 1, 3, 4}}, // song 1 twice
            {"54321", 'O', 'O', {}},
            {"77777", 'E', 'E', {5}},
        },
    .players = {{7, "TrackPlay 2.1"},
                {0, "ModBox 1.07"},
                {255, "Quaver Player 3.0"},
                {1, "Spindle 0.95"},
                {2, "Looptone 1.2"}},
};

// Puts the fixture's data file in the scratch folder and returns that folder's path, ready for
// run_program.
fs::path contest_folder(const ScratchDir& scratch) {
    write_bytes(scratch.path() / "QH3VOTER.DAT", test::contest_bytes(FIXTURE));
    return scratch.path();
}

// Terminal sequences: cursor to the top left, then erase the whole screen.
constexpr std::string_view CLEAR = "\x1b[H\x1b[2J";

// What the writers show, from the cleared screen on.
std::string voting_screen(const std::string& name) {
    return std::string(CLEAR) + "Now its time to create a voting form.\nWe will call the form " +
           name + "\n\n";
}
constexpr std::string_view VOTING_DONE = "OK, your voting form has been created.\n"
                                         "Everything you need to know should be in there.\n"
                                         "Hit a key to get out of here and start having FUN!  :)";

// The namespace-scope strings are initialised in the order they stand in, so the form cases that
// copy this one have to stay below it.
const std::string SUPPLEMENTAL_SCREEN =
    std::string(CLEAR) + "Now its time to create a supplemental voting form.\n\n"
                         "We would have just asked you to add extra songs yourself,\n"
                         "but then you wouldn't know which players to use.\n\n"
                         "We are going to create a file called SUPMENT.FRM.\n"
                         "It will contain a list of ALL songs entered in the contest\n"
                         "formatted in the same style as those on your own voting\n"
                         "form.  Take this form, cut out the extra songs you want to\n"
                         "vote on, and paste them in your own voting form.\n\n";
constexpr std::string_view SUPPLEMENTAL_DONE =
    "The supplemental file was sucessfully created.\n\nHit any key to exit...";

struct FormCase {
    const char* what;
    std::string keys; // ID, "Slap a key!", the summary, the menu, the last key
    std::string name;
    // Expected text up to the point where writing succeeds or fails. `done` follows it directly on
    // success, and an error message follows it on failure.
    std::string screen;
    std::string done;
};

// The keys read as ID "12345", one space for the prompt, one for the summary, "1" for the menu,
// and a last space to leave.
const FormCase VOTING_12345{"voting_12345", "12345  1 ", "12345.FRM", voting_screen("12345.FRM"),
                            std::string(VOTING_DONE)};
const FormCase VOTING_NO_SONGS{"voting_no_songs", "54321  1 ", "54321.FRM",
                               voting_screen("54321.FRM"), std::string(VOTING_DONE)};
// Signs in as the judge without songs and picks "2", so the list cannot come from that judge's own
// entries.
const FormCase SUPPLEMENTAL{"supplemental", "54321  2 ", "SUPMENT.FRM", SUPPLEMENTAL_SCREEN,
                            std::string(SUPPLEMENTAL_DONE)};

// GoogleTest finds this by argument-dependent lookup and prints the short name in place of the
// object's raw bytes.
void PrintTo(const FormCase& form, std::ostream* out) {
    *out << form.what;
}

// GoogleTest allows only letters, digits and underscores here and wants each name unique within a
// suite, which binds `what` too.
std::string case_name(const testing::TestParamInfo<FormCase>& info) {
    return info.param.what;
}

// ---- Golden files ------------------------------------------------------------------------

class GoldenForm : public testing::TestWithParam<FormCase> {};

// QH3_UPDATE_GOLDEN=1 rewrites the golden files from what the program writes; look
// them over before keeping them.
TEST_P(GoldenForm, IsWrittenByteForByte) {
    const ScratchDir scratch;
    const fs::path folder = contest_folder(scratch);
    const RunResult run = run_program(folder, {.keys = GetParam().keys});
    ASSERT_EQ(run.status, 0) << run.screen;
    // One search for both parts joined proves that nothing is printed between them; text before
    // the cleared screen is not looked at.
    EXPECT_NE(run.screen.find(GetParam().screen + GetParam().done), std::string::npos)
        << run.screen;
    // An exact match, so a leftover temporary file fails the test.
    EXPECT_EQ(folder_entries(folder), (std::set<std::string>{"QH3VOTER.DAT", GetParam().name}));

    const std::string written = text_of(read_bytes(folder / GetParam().name));
    const fs::path golden = fs::path(QH3_FORMS_GOLDEN_DIR) / GetParam().name;
    // Only the variable's presence counts: QH3_UPDATE_GOLDEN=0 rewrites the files as well.
    if (std::getenv("QH3_UPDATE_GOLDEN") != nullptr) {
        write_bytes(golden, read_bytes(folder / GetParam().name));
    }
    // The golden file is read after a possible rewrite, so in update mode this comparison passes
    // by construction and the checks below carry the test.
    EXPECT_EQ(written, text_of(read_bytes(golden)));

    // The properties the golden bytes hold, asserted on their own.
    ASSERT_FALSE(written.empty());
    // The form ends in the middle of a line, without a final line end.
    EXPECT_NE(written.back(), '\n');
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\n' || written[i] == '\r') {
            // For '\n' the two bytes start one earlier, for '\r' at the byte itself. Either way
            // they must be the pair "\r\n", so a lone '\r' or '\n' fails.
            ASSERT_EQ(written.compare(i - (written[i] == '\n'), 2, "\r\n"), 0) << "byte " << i;
        }
    }
    // The first line is 78 characters long, at offsets 0 to 77.
    EXPECT_EQ(written.find("\r\n"), 78u);
    // The last line is 78 characters too: in a form of 1000 bytes the last "\r\n" would stand at
    // 920 and 921, leaving 922 to 999.
    EXPECT_EQ(written.rfind("\r\n"), written.size() - 80);
}

INSTANTIATE_TEST_SUITE_P(Forms, GoldenForm,
                         testing::Values(VOTING_12345, VOTING_NO_SONGS, SUPPLEMENTAL), case_name);

// The two judges have quite different lists, six entries against song 5 alone, yet the files must
// match byte for byte.
TEST(GoldenForm, SupplementalFormIsTheSameForEveryJudge) {
    const ScratchDir first;
    const ScratchDir second;
    ASSERT_EQ(run_program(contest_folder(first), {.keys = "12345  2 "}).status, 0);
    ASSERT_EQ(run_program(contest_folder(second), {.keys = "77777  2 "}).status, 0);
    EXPECT_EQ(read_bytes(first.path() / "SUPMENT.FRM"), read_bytes(second.path() / "SUPMENT.FRM"));
}

// ---- A write that fails part way ------------------------------------------------------------

struct WriteFailureCase {
    FormCase form;
    bool earlier_form;
    // False leaves SIGXFSZ at its default action, which would kill a program that does not deal
    // with the signal.
    bool signal_ignored;
};

void PrintTo(const WriteFailureCase& c, std::ostream* out) {
    *out << c.form.what << (c.earlier_form ? " over an earlier form" : " as a new file")
         << (c.signal_ignored ? ", SIGXFSZ ignored" : ", SIGXFSZ by default");
}

class WriteFailure : public testing::TestWithParam<WriteFailureCase> {};

// The size limit stops the write part way. The program must report it and exit with 1, leave an
// earlier form's bytes untouched, and otherwise leave no form at all.
TEST_P(WriteFailure, EndsWithStatusOneAndLeavesTheEarlierFormAlone) {
    const FormCase& form = GetParam().form;
    const ScratchDir scratch;
    const fs::path folder = contest_folder(scratch);
    const std::vector<std::uint8_t> earlier{'o', 'l', 'd', '\r', '\n', 'f', 'o', 'r', 'm'};
    if (GetParam().earlier_form) {
        write_bytes(folder / form.name, earlier);
    }
    // Each form is well over 1000 bytes; the data file is only read.
    const RunResult run =
        run_program(folder, {.keys = form.keys,
                             .file_size_limit = 1000,
                             .ignore_file_size_signal = GetParam().signal_ignored});
    // Death by SIGXFSZ would give a negative status here, so this also shows that the program
    // outlives the signal.
    EXPECT_EQ(run.status, 1) << run.screen;
    const std::string message =
        std::string(CLEAR) + "\n\n" + form.name + " could not be written... hit a key to exit.";
    EXPECT_NE(run.screen.find(form.screen + message), std::string::npos) << run.screen;
    // The first 20 characters, such as "OK, your voting form", are enough to catch a success
    // message, even one cut short.
    EXPECT_EQ(run.screen.find(form.done.substr(0, 20)), std::string::npos) << run.screen;

    std::set<std::string> expected{"QH3VOTER.DAT"};
    if (GetParam().earlier_form) {
        expected.insert(form.name);
    }
    EXPECT_EQ(folder_entries(folder), expected) << "no temporary file stays behind";
    if (GetParam().earlier_form) {
        EXPECT_EQ(read_bytes(folder / form.name), earlier);
    }
}

// The four cases cover each pairing of earlier form and signal setting once, two for each form.
INSTANTIATE_TEST_SUITE_P(Forms, WriteFailure,
                         testing::Values(WriteFailureCase{VOTING_12345, true, true},
                                         WriteFailureCase{VOTING_12345, false, false},
                                         WriteFailureCase{SUPPLEMENTAL, true, false},
                                         WriteFailureCase{SUPPLEMENTAL, false, true}),
                         [](const testing::TestParamInfo<WriteFailureCase>& p) {
                             return std::string(p.param.form.what) +
                                    (p.param.earlier_form ? "_over_earlier" : "_new") +
                                    (p.param.signal_ignored ? "_sigxfsz_ignored"
                                                            : "_sigxfsz_default");
                         });

// ---- A form that cannot be created ------------------------------------------------------------

void expect_open_failure(const RunResult& run, const FormCase& form) {
    ASSERT_NE(run.status, EXEC_FAILED) << "the program could not be started: " << run.screen;
    EXPECT_EQ(run.status, 1) << run.screen;
    const std::string message =
        std::string(CLEAR) + "\n\n" + form.name + " could not be opened... hit a key to exit.";
    EXPECT_NE(run.screen.find(form.screen + message), std::string::npos) << run.screen;
}

class CannotCreate : public testing::TestWithParam<FormCase> {};

// A directory already holds the form's name. It must survive as an empty directory, with nothing
// else left beside it.
TEST_P(CannotCreate, AFolderStandingInTheWayGoesThroughFailOpen) {
    const ScratchDir scratch;
    const fs::path folder = contest_folder(scratch);
    fs::create_directory(folder / GetParam().name);
    expect_open_failure(run_program(folder, {.keys = GetParam().keys}), GetParam());
    EXPECT_TRUE(fs::is_directory(folder / GetParam().name));
    EXPECT_TRUE(fs::is_empty(folder / GetParam().name));
    EXPECT_EQ(folder_entries(folder), (std::set<std::string>{"QH3VOTER.DAT", GetParam().name}));
}

TEST_P(CannotCreate, AFolderWithoutWritePermissionGoesThroughFailOpen) {
    const ScratchDir scratch;
    const fs::path folder = contest_folder(scratch);
    // Root writes anywhere, so the program runs as nobody in a folder only root may change.
    fs::permissions(folder, geteuid() == 0 ? fs::perms(0755) : fs::perms(0555));
    expect_open_failure(run_program(folder, {.keys = GetParam().keys, .unprivileged = true}),
                        GetParam());
    // Restores the owner's write permission, without which a user other than root could not delete
    // the folder's contents.
    fs::permissions(folder, fs::perms(0755));
    EXPECT_EQ(folder_entries(folder), std::set<std::string>{"QH3VOTER.DAT"});
}

// Replacing a file by renaming another over it needs write permission on the folder, not on the
// file. The folder is therefore open to everyone and the form read-only, so the program has to
// respect the form's own mode.
TEST_P(CannotCreate, AFormWeMayNotWriteIsNotReplaced) {
    const ScratchDir scratch;
    const fs::path folder = contest_folder(scratch);
    const std::vector<std::uint8_t> earlier{'k', 'e', 'e', 'p'};
    write_bytes(folder / GetParam().name, earlier);
    fs::permissions(folder / GetParam().name, fs::perms(0444));
    fs::permissions(folder, fs::perms(0777));
    expect_open_failure(run_program(folder, {.keys = GetParam().keys, .unprivileged = true}),
                        GetParam());
    EXPECT_EQ(read_bytes(folder / GetParam().name), earlier);
    EXPECT_EQ(folder_entries(folder), (std::set<std::string>{"QH3VOTER.DAT", GetParam().name}));
}

INSTANTIATE_TEST_SUITE_P(Forms, CannotCreate, testing::Values(VOTING_12345, SUPPLEMENTAL),
                         case_name);

// ---- Permissions of a new form ------------------------------------------------------------

struct ModeCase {
    mode_t mask;
    bool earlier_form;
    // The usual 0666 for a new file without the bits in the mask: 0666 with mask 022 leaves 0644.
    fs::perms expected;
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << "umask " << std::oct << c.mask << (c.earlier_form ? " over an earlier form" : "");
}

class NewFormMode : public testing::TestWithParam<ModeCase> {};

// The mode must follow the umask even where a form exists already. The earlier one is set to 0600,
// and mask 002 must still give 0664, so the old mode is not carried over.
TEST_P(NewFormMode, IsWhatTheUmaskGivesANewFile) {
    const ScratchDir scratch;
    const fs::path folder = contest_folder(scratch);
    if (GetParam().earlier_form) {
        write_bytes(folder / "12345.FRM", {'x'});
        fs::permissions(folder / "12345.FRM", fs::perms(0600));
    }
    const RunResult run = run_program(folder, {.keys = VOTING_12345.keys, .mask = GetParam().mask});
    ASSERT_EQ(run.status, 0) << run.screen;
    EXPECT_EQ(fs::status(folder / "12345.FRM").permissions(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Masks, NewFormMode,
                         testing::Values(ModeCase{022, false, fs::perms(0644)},
                                         ModeCase{077, false, fs::perms(0600)},
                                         ModeCase{002, true, fs::perms(0664)}));

} // namespace
} // namespace qh3
