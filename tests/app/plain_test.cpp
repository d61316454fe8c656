// The judge program in lines (--plain), for a screen reader or a braille display:
// each whole run on a pseudo-terminal, byte for byte against its transcript, and
// the environment that chooses it.
#include "tests/support/voter_screens.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qh3::test {
namespace {

namespace fs = std::filesystem;
using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

constexpr std::string_view ID_PROMPT = "Judge ID (five digits): ";
const std::string FILLED_IN = "A form the judge filled in.\r\n";

struct PlainCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string keys;
    bool piped = false; // the keys on standard input from a pipe, the terminal for output
    int status = 0;
    // The files the folder holds at the end beside the data file, each with the golden
    // form it must equal; an empty one: the filled-in form kept, as it was; "*": any.
    std::map<std::string, std::string> files{};
    std::string transcript{}; // golden/plain/NAME.txt; empty: the case's own name
    rlim_t file_size_limit = RLIM_INFINITY;
    bool earlier_form = false; // a filled-in 12345.FRM stands there at the start
};

// The program's bytes as the terminal got them, standard error's closing line too.
std::string run_in_lines(const PlainCase& c, const ContestFolder& folder) {
    SessionOptions options;
    options.arguments = {"--plain"};
    options.file_size_limit = c.file_size_limit;
    if (c.piped) {
        options.piped_input = c.keys;
    }
    const auto s = folder.start_with(options);
    if (!c.piped) {
        // Sent once the keys are raw, which they are before the first byte is written:
        // never echoed by the terminal itself.
        EXPECT_TRUE(s->wait_for([&] { return s->received().find(ID_PROMPT) != std::string::npos; },
                                SHORT_WAIT))
            << s->received();
        s->send(c.keys);
    }
    const std::optional<ExitStatus> status = s->wait_exit(LONG_WAIT);
    EXPECT_TRUE(status && status->exited && status->code == c.status)
        << (status ? status->describe() : "still running") << "\n"
        << s->received();
    EXPECT_TRUE(settings_restored(*s));
    return s->received();
}

class PlainRun : public ::testing::TestWithParam<PlainCase> {};

// QH3_UPDATE_GOLDEN=1 rewrites the transcripts from what the program writes; read
// them over before keeping them.
TEST_P(PlainRun, WritesItsTranscriptByteForByteAndTheSameFiles) {
    const PlainCase& c = GetParam();
    const ContestFolder folder;
    if (c.earlier_form) {
        write_text(folder.path() / "12345.FRM", FILLED_IN);
    }
    const std::string got = run_in_lines(c, folder);
    EXPECT_EQ(std::count(got.begin(), got.end(), '\x1b'), 0) << "an escape byte was sent";
    const auto acting = std::find_if(got.begin(), got.end(), [](char b) {
        return (static_cast<unsigned char>(b) < 0x20 && b != '\r' && b != '\n' && b != '\b') ||
               static_cast<unsigned char>(b) >= 0x7f;
    });
    EXPECT_EQ(acting, got.end()) << "a byte a terminal acts on, at " << (acting - got.begin());

    const fs::path golden = fs::path(QH3_FORMS_GOLDEN_DIR) / "plain" /
                            ((c.transcript.empty() ? c.name : c.transcript) + ".txt");
    if (std::getenv("QH3_UPDATE_GOLDEN") != nullptr && c.transcript.empty()) {
        write_text(golden, got);
    }
    EXPECT_EQ(got, read_text(golden));

    std::set<std::string> wanted{std::string(DATA_FILE)};
    for (const auto& [file, form] : c.files) {
        wanted.insert(file);
        const std::string written = read_text(folder.path() / file);
        if (form == "*") {
            continue;
        }
        EXPECT_EQ(written,
                  form.empty() ? FILLED_IN : read_text(fs::path(QH3_FORMS_GOLDEN_DIR) / form))
            << file;
    }
    EXPECT_EQ(folder_entries(folder.path()), wanted);
}

const std::map<std::string, std::string> VOTING{{"12345.FRM", "12345.FRM"}};
const std::map<std::string, std::string> SUPPLEMENTAL{{"SUPMENT.FRM", "SUPMENT.FRM"}};

INSTANTIATE_TEST_SUITE_P(
    Runs, PlainRun,
    ::testing::Values(
        PlainCase{.name = "VotingForm", .keys = "12345  1 ", .files = VOTING},
        PlainCase{.name = "SupplementalForm", .keys = "12345  2 ", .files = SUPPLEMENTAL},
        // Alt+N chooses as 1 does; Alt+M as 2.
        PlainCase{
            .name = "AltN", .keys = "12345  \x1bn ", .files = VOTING, .transcript = "VotingForm"},
        PlainCase{.name = "AltM",
                  .keys = "12345  \x1bm ",
                  .files = SUPPLEMENTAL,
                  .transcript = "SupplementalForm"},
        // Backspace (as DEL and as BS) takes back a digit, and nothing before the first.
        PlainCase{.name = "Backspace",
                  .keys = "\x7f"
                          "1299\x7f\x08"
                          "345  1 ",
                  .files = VOTING},
        // Ctrl+C is a key like any other: no digit, so the ID waits for one.
        PlainCase{.name = "CtrlC",
                  .keys = "\x03"
                          "12345\x03 1 ",
                  .files = VOTING,
                  .transcript = "VotingForm"},
        PlainCase{.name = "InvalidId", .keys = "99999 ", .status = 1},
        // Each ending of the summary: both letters in the tables (above), a division
        // letter outside them, a category letter outside them.
        PlainCase{.name = "DivisionOutsideTheTables", .keys = "20101 ", .status = 1},
        PlainCase{.name = "CategoryOutsideTheTables", .keys = "20102 ", .status = 1},
        PlainCase{.name = "NoSongs", .keys = "30000  1 ", .files = {{"30000.FRM", "*"}}},
        PlainCase{.name = "EarlierFormKept",
                  .keys = "12345  1 ",
                  .files = {{"12345.FRM", "12345.FRM"}, {"12345.BAK", ""}},
                  .earlier_form = true},
        PlainCase{.name = "FullDisk", .keys = "12345  1 ", .status = 1, .file_size_limit = 4096},
        // From a pipe the same keys say the same, byte for byte.
        PlainCase{.name = "PipedVotingForm",
                  .keys = "12345  1 ",
                  .piped = true,
                  .files = VOTING,
                  .transcript = "VotingForm"},
        PlainCase{.name = "PipedInvalidId",
                  .keys = "99999 ",
                  .piped = true,
                  .status = 1,
                  .transcript = "InvalidId"},
        // Keys that end before the form: the closing line says so.
        PlainCase{.name = "PipedKeysEnd", .keys = "123", .piped = true, .status = 1}),
    CaseName{});

// A line once written stands: a resize, a stop and a continue write nothing again,
// and the run goes on to the same bytes.
TEST(InLines, AResizeAStopAndAContinueWriteNothing) {
    const ContestFolder folder;
    SessionOptions options;
    options.arguments = {"--plain"};
    const auto s = folder.start_with(options);
    ASSERT_TRUE(s->wait_for([&] { return s->received().find(ID_PROMPT) != std::string::npos; },
                            SHORT_WAIT));
    s->send("12");
    ASSERT_TRUE(s->wait_for([&] { return s->received().ends_with("12"); }, SHORT_WAIT));
    const std::string before = s->received();
    s->resize(40, 10);
    s->send_signal(SIGTSTP);
    ASSERT_TRUE(s->wait_for([&] { return s->program_stopped(); }, SHORT_WAIT));
    s->send_signal(SIGCONT);
    s->resize(100, 30);
    std::this_thread::sleep_for(1s);
    s->poll_output();
    EXPECT_EQ(s->received(), before);
    s->send("345  1 ");
    ASSERT_TRUE(exits_with(*s, 0));
    EXPECT_EQ(s->received(),
              read_text(fs::path(QH3_FORMS_GOLDEN_DIR) / "plain" / "VotingForm.txt"));
}

// A signal that ends the program while a prompt's line stands open: its line
// starts a line of its own, as every message does, and the terminal is given back.
TEST(InLines, ASignalsLineStartsALineOfItsOwn) {
    const ContestFolder folder;
    SessionOptions options;
    options.arguments = {"--plain"};
    const auto s = folder.start_with(options);
    ASSERT_TRUE(s->wait_for([&] { return s->received().find(ID_PROMPT) != std::string::npos; },
                            SHORT_WAIT));
    s->send("12");
    ASSERT_TRUE(s->wait_for([&] { return s->received().ends_with("12"); }, SHORT_WAIT));
    s->send_signal(SIGTERM);
    const std::optional<ExitStatus> status = s->wait_exit();
    ASSERT_TRUE(status.has_value()) << "still running";
    ASSERT_TRUE(!status->exited && status->signal == SIGTERM) << status->describe();
    EXPECT_EQ(s->received(), "Welcome to the Quaverholmsby 3 Voter Program\r\n"
                             "Judge ID (five digits): 12\r\n"
                             "qh3voter: ended by signal 15 (Terminated).\r\n");
    EXPECT_TRUE(settings_restored(*s));
}

// ---- What chooses the mode ---------------------------------------------------------

struct ChoiceCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::vector<std::string> environment;
    bool in_lines;
};

class ModeChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ModeChoice, PlainOrFullScreen) {
    const ChoiceCase& c = GetParam();
    const ContestFolder folder;
    SessionOptions options;
    options.environment = c.environment;
    const auto s = folder.start_with(options);
    ASSERT_TRUE(s->wait_for(
        [&] { return s->received().find(c.in_lines ? ID_PROMPT : ENTER_ID) != std::string::npos; },
        SHORT_WAIT))
        << s->received();
    s->send("99999 ");
    ASSERT_TRUE(exits_with(*s, 1));
    if (c.in_lines) {
        EXPECT_EQ(s->received(),
                  read_text(fs::path(QH3_FORMS_GOLDEN_DIR) / "plain" / "InvalidId.txt"));
    } else {
        EXPECT_NE(s->received().find("\x1b[?1049h"), std::string::npos) << "no alternate screen";
        EXPECT_TRUE(closed_with(*s, "qh3voter: Invalid ID."));
    }
}

INSTANTIATE_TEST_SUITE_P(Environment, ModeChoice,
                         ::testing::Values(ChoiceCase{"TermDumb", {"TERM=dumb"}, true},
                                           ChoiceCase{"Accessible1", {"ACCESSIBLE=1"}, true},
                                           ChoiceCase{"AccessibleYes", {"ACCESSIBLE=yes"}, true},
                                           ChoiceCase{"Accessible0", {"ACCESSIBLE=0"}, false},
                                           ChoiceCase{"AccessibleEmpty", {"ACCESSIBLE="}, false},
                                           ChoiceCase{"TermXterm", {"TERM=xterm"}, false}),
                         CaseName{});

} // namespace
} // namespace qh3::test
