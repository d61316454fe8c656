// The full screen for a judge with a magnifier or a screen reader, which follow the
// terminal's cursor: at every prompt it stands where the next key goes, and while
// the program waits for that key nothing is written.
#include "tests/support/voter_screens.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

constexpr auto QUIET_WAIT = 1s;

struct PromptCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string program;
    std::string welcome; // row 1
};

// The screen shows `text` at `at`, the cursor stands at `cursor`, and for a second
// not a byte more comes.
::testing::AssertionResult waits_at(TerminalSession& s, Position at, std::string_view text,
                                    Position cursor) {
    const bool shown = s.wait_for(
        [&] {
            return s.text(at.column, at.row, static_cast<int>(text.size())) == text &&
                   s.cursor() == cursor;
        },
        LONG_WAIT);
    if (!shown) {
        return ::testing::AssertionFailure()
               << "wanted '" << text << "' at " << at.column << "," << at.row << ", cursor at "
               << cursor.column << "," << cursor.row << "; the cursor is at " << s.cursor().column
               << "," << s.cursor().row << "\n"
               << s.dump();
    }
    const std::size_t before = s.bytes_shown();
    std::this_thread::sleep_for(QUIET_WAIT);
    s.poll_output();
    if (s.bytes_shown() != before) {
        return ::testing::AssertionFailure()
               << (s.bytes_shown() - before) << " bytes written during a wait for a key at '"
               << text << "'";
    }
    if (s.cursor() != cursor) {
        return ::testing::AssertionFailure()
               << "the cursor moved during the wait at '" << text << "'";
    }
    return ::testing::AssertionSuccess();
}

class PromptCursor : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PromptCursor, StandsWhereTheNextKeyGoesAndNothingIsWrittenMeanwhile) {
    const PromptCase& c = GetParam();
    const ContestFolder folder;
    SessionOptions options;
    options.program = c.program;
    // The long name's printable ASCII, whatever locale the tests run in.
    options.environment = {"LC_ALL=C"};
    const auto s = folder.start_with(options);
    ASSERT_TRUE(waits_at(*s, {1, 1}, c.welcome, ENTRY_START));
    s->send("13");
    ASSERT_TRUE(waits_at(*s, {4, 14}, "XX", {6, 14}));
    s->send("4");
    ASSERT_TRUE(waits_at(*s, {4, 14}, "XXX", {7, 14}));
    s->send("\x7f");
    ASSERT_TRUE(waits_at(*s, {4, 14}, "XX ", {6, 14}));
    s->send("456");
    ASSERT_TRUE(waits_at(*s, {50, 16}, SLAP, {61, 16}));
    s->send(" ");
    ASSERT_TRUE(waits_at(*s, {1, 5}, CONTINUE, {27, 5}));
    s->send(" ");
    ASSERT_TRUE(waits_at(*s, {1, 8}, SELECTION, MENU_CURSOR));
    s->send("2");
    ASSERT_TRUE(waits_at(*s, {1, 12}, SUPPLEMENTAL_WRITTEN, {23, 14}));
    s->send(" ");
    ASSERT_TRUE(exits_with(*s, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Contests, PromptCursor,
    ::testing::Values(PromptCase{"SampleContest", QH3VOTER_PROGRAM, std::string(WELCOME)},
                      PromptCase{
                          "LongContestName", QH3VOTER_WORDS_PROGRAM,
                          "Welcome to the Kvarnholmsby Angstrom Cup ? ?odz ??? Voter Program"}),
    CaseName{});

} // namespace
} // namespace qh3::test
