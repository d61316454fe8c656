// Menu choice to written form: the writer's screen messages, the one file it
// leaves, and the last key.
#include "tests/support/voter_screens.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

ExpectedScreen voting_screen() {
    return ExpectedScreen{}.put(1, 1,
                                std::string(VOTING_START) + std::string(PLAIN_ID) + ".FRM\n\n" +
                                    std::string(VOTING_DONE));
}

ExpectedScreen supplemental_screen() {
    return ExpectedScreen{}.put(1, 1, std::string(SUPPLEMENTAL_START) + SUPPLEMENTAL_DONE);
}

struct FormCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string choice;
    std::string last_key;
    bool voting;
};

class FormScreen : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormScreen, WritesTheFormShowsTheMessagesAndEndsOnAnyKey) {
    const FormCase& c = GetParam();
    const ContestFolder folder;
    const auto s = folder.start();
    ASSERT_TRUE(reach_menu(*s, PLAIN_ID));
    s->send(c.choice);
    const ExpectedScreen e = c.voting ? voting_screen() : supplemental_screen();
    ASSERT_TRUE(s->wait_for([&] { return shows(*s, e); }, SHORT_WAIT))
        << screen_difference(e, *s) << s->dump();

    // Written and closed before the closing prompt; nothing else left behind.
    const std::string form = c.voting ? std::string(PLAIN_ID) + ".FRM" : "SUPMENT.FRM";
    EXPECT_EQ(folder_entries(folder.path()), (std::set<std::string>{std::string(DATA_FILE), form}));
    std::error_code error;
    EXPECT_GT(std::filesystem::file_size(folder.path() / form, error), 0u) << error.message();

    s->poll_output();
    EXPECT_FALSE(s->exited()) << "the program must wait for a key";
    s->send(c.last_key);
    ASSERT_TRUE(exits_with(*s, 0));
    EXPECT_TRUE(closed_with(
        *s, c.voting ? "qh3voter: wrote your voting form, " + std::string(PLAIN_ID) + ".FRM."
                     : std::string("qh3voter: wrote the song list, SUPMENT.FRM.")));
    EXPECT_TRUE(settings_restored(*s));
}

INSTANTIATE_TEST_SUITE_P(
    Choices, FormScreen,
    ::testing::Values(FormCase{"One", "1", " ", true},
                      FormCase{"AltN", "\x1bn", "\x1bOP", true}, // F1: one extended key
                      FormCase{"Two", "2", "\r", false},
                      FormCase{"AltM", "\x1bm", "\x1b", false}), // a lone Escape
    CaseName{});

} // namespace
} // namespace qh3::test
