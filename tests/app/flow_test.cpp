// After the sign-in: the judge summary, the menu, and keys typed ahead.
#include "tests/support/voter_screens.h"

#include <gtest/gtest.h>
#include <thread>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

constexpr auto ESCAPE_PAUSE = 300ms; // see signin_test.cpp

// ---- Judge summary -----------------------------------------------------------------------

struct SummaryCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string id;
    std::string sentence; // row 3, from column 1
    bool accepted;        // false: the program ends on the spot
};

class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, ShowsTheSentenceOrEndsOnABadLetter) {
    const SummaryCase& c = GetParam();
    const ContestFolder folder;
    const auto s = folder.start();
    ASSERT_TRUE(reach_summary(*s, c.id));
    ExpectedScreen e = summary_screen(c.id, c.sentence);
    if (c.accepted) {
        e.put(1, 5, CONTINUE);
    }
    // Byte by byte: a bad letter's message stands only until the program ends.
    ASSERT_TRUE(s->wait_for([&] { return shows(*s, e); }, SHORT_WAIT, Step::byte))
        << screen_difference(e, *s) << s->dump();
    if (c.accepted) {
        s->poll_output();
        EXPECT_FALSE(s->exited());
        return;
    }
    // No key is read: the message, cursor after it, is what the program closes with.
    ASSERT_TRUE(exits_with(*s, 1));
    EXPECT_TRUE(closed_with(*s, "qh3voter: " + c.sentence.substr(c.sentence.find("Invalid"))));
    EXPECT_TRUE(settings_restored(*s));
}

const std::string VOTING_AS = "You will be voting as ";

INSTANTIATE_TEST_SUITE_P(
    Judges, Summary,
    ::testing::Values(
        SummaryCase{"CoreVeteran", "10101", VOTING_AS + "a CORE judge on 3 VETERAN songs.", true},
        SummaryCase{"CoreRookie", "10102", VOTING_AS + "a CORE judge on 2 ROOKIE songs.", true},
        SummaryCase{"EntrantVeteran", "10201", VOTING_AS + "an ENTRANT judge on 4 VETERAN songs.",
                    true},
        SummaryCase{"EntrantRookie", "13456", VOTING_AS + "an ENTRANT judge on 2 ROOKIE songs.",
                    true},
        SummaryCase{"ObserverVeteran", "10301", VOTING_AS + "an OBSERVER judge on 5 VETERAN songs.",
                    true},
        SummaryCase{"ObserverRookie", "10302", VOTING_AS + "an OBSERVER judge on 1 ROOKIE songs.",
                    true},
        SummaryCase{"NoSongs", "30000", VOTING_AS + "a CORE judge on 0 VETERAN songs.", true},
        SummaryCase{"LastOfTwoRecords", "40404", VOTING_AS + "an OBSERVER judge on 2 ROOKIE songs.",
                    true},
        SummaryCase{"FiveZeros", "00000", VOTING_AS + "a CORE judge on 1 ROOKIE songs.", true},
        SummaryCase{"LowerCaseDivision", "20101",
                    VOTING_AS + "Invalid judge type c (CORE, etc.)..exiting!", false},
        // Longer than a row: it goes on at the start of row 4.
        SummaryCase{"CategoryX", "20102",
                    VOTING_AS +
                        "a CORE judge on 2 Invalid judge category X (VETERAN, etc.)..exiting!",
                    false},
        SummaryCase{"BothLettersInvalid", "20103",
                    VOTING_AS + "Invalid judge type c (CORE, etc.)..exiting!", false},
        SummaryCase{"LowerCaseCategory", "20104",
                    VOTING_AS +
                        "an OBSERVER judge on 1 Invalid judge category o (VETERAN, etc.)..exiting!",
                    false}),
    CaseName{});

// ---- Menu ----------------------------------------------------------------------------------

enum class Form { voting, supplemental };

// The form a menu choice led to, told by the first line of its screen; waits for it.
std::optional<Form> form_chosen(TerminalSession& s, Step step = Step::chunk) {
    const auto padded = [](std::string_view line) {
        return std::string(line) + std::string(80 - line.size(), ' ');
    };
    const std::string voting = padded("Now its time to create a voting form.");
    const std::string supplemental = padded("Now its time to create a supplemental voting form.");
    std::optional<Form> form;
    s.wait_for(
        [&] {
            const std::string first = s.row_text(1);
            if (first == voting) {
                form = Form::voting;
            } else if (first == supplemental) {
                form = Form::supplemental;
            }
            return form.has_value();
        },
        SHORT_WAIT, step);
    return form;
}

struct MenuCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string keys;
    bool lone_escape; // the keys end in a lone Escape
    std::string choice;
    Form form;
    // Sent after the keys, `gap` later: within the wait for a sequence's rest, and
    // past the shorter one for an Escape alone.
    std::string later{};
    std::chrono::milliseconds gap{0};
};

class IgnoredAtMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(IgnoredAtMenu, PrintNothingAndChooseNothing) {
    const MenuCase& c = GetParam();
    const ContestFolder folder;
    const auto s = folder.start();
    ASSERT_TRUE(reach_menu(*s, PLAIN_ID)); // the menu's rows, cursor after the prompt
    s->send(c.keys);
    if (!c.later.empty()) {
        std::this_thread::sleep_for(c.gap);
        s->send(c.later);
    }
    if (c.lone_escape) {
        std::this_thread::sleep_for(ESCAPE_PAUSE);
    }
    s->send(c.choice);
    // The screen as it stands when the cursor first leaves the prompt.
    ASSERT_TRUE(s->wait_for([&] { return s->cursor() != MENU_CURSOR; }, SHORT_WAIT, Step::byte))
        << s->dump();
    EXPECT_EQ(screen_difference(menu_screen(), *s), "") << "the keys printed something";
    const std::optional<Form> form = form_chosen(*s);
    ASSERT_TRUE(form.has_value()) << s->dump();
    EXPECT_EQ(*form, c.form) << s->dump();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, IgnoredAtMenu,
    ::testing::Values(
        MenuCase{"Enter", "\r\n", false, "2", Form::supplemental},
        MenuCase{"Escape", "\x1b", true, "1", Form::voting},
        MenuCase{"Letters", "nmNMq x", false, "2", Form::supplemental},
        MenuCase{"Backspace", "\x7f\x08", false, "1", Form::voting},
        MenuCase{"OtherDigits", "03456789", false, "2", Form::supplemental},
        MenuCase{"ArrowKeys", "\x1b[A\x1b[B\x1bOC\x1bOD\x1b[1;5A", false, "1", Form::voting},
        // Sequences whose bytes hold a '1' or a '2', which must not pass as the choice.
        MenuCase{"FunctionKeysWithDigits", "\x1b[11~\x1b[12~\x1b[21~\x1b[[A\x1bOP", false, "2",
                 Form::supplemental},
        MenuCase{"InsertAndUnknownWithDigits", "\x1b[2~\x1b[22~\x1b[2;2;2~", false, "1",
                 Form::voting},
        // xterm's 8-bit Alt+1 and Alt+2, in UTF-8 and in Latin-1.
        MenuCase{"AltDigits", "\xc2\xb1\xc2\xb2\xb1\xb2", false, "2", Form::supplemental},
        // Alt+N and Alt+M choose as 1 and 2 do, sent with ESC or with the eighth bit set.
        MenuCase{"AltN", "", false, "\x1bn", Form::voting},
        MenuCase{"AltM", "", false, "\x1bm", Form::supplemental},
        MenuCase{"EightBitAltNUtf8", "", false, "\xc3\xae", Form::voting},
        MenuCase{"EightBitAltMLatin1", "", false, "\xed", Form::supplemental},
        // Clicks where an earlier program left mouse tracking on: X10's press and release
        // on column 17 (its byte '1') and row 1, then SGR's and urxvt's.
        MenuCase{"MouseClicks", "\x1b[M 1!\x1b[M#1!\x1b[<0;17;1M\x1b[<0;17;1m\x1b[32;17;1M", false,
                 "2", Form::supplemental},
        // screen and tmux send a typed Escape glued to the next key.
        MenuCase{"EscapeGluedToTheChoice", "", false,
                 "\x1b"
                 "2",
                 Form::supplemental},
        // F2's bytes apart, as over a slow link: one key still, its '2' no choice.
        MenuCase{"ASequenceInPieces", "\x1b[1", false, "1", Form::voting, "2~", 120ms},
        // An Escape alone is Escape once its own shorter wait has passed: the 'n'
        // after it is a letter, not Alt+N.
        MenuCase{"AnEscapeAloneThenALetter", "\x1b", false, "2", Form::supplemental, "n", 150ms}),
    CaseName{});

// ---- Keys typed ahead ---------------------------------------------------------------------

enum class When { before_start, with_the_id };

struct AheadCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string keys; // the ID and every later key
    When when;
    std::optional<Form> form; // none: rejected
};

class TypedAhead : public ::testing::TestWithParam<AheadCase> {};

TEST_P(TypedAhead, AnswerThePromptsInOrder) {
    const AheadCase& c = GetParam();
    const ContestFolder folder;
    const auto s = folder.start(c.when == When::before_start ? c.keys : std::string{});
    if (c.when == When::with_the_id) {
        ASSERT_TRUE(reach_lock_screen(*s));
        s->send(c.keys);
    }
    if (c.form) {
        // Byte by byte: the form's screen stands only until the typed-ahead key ends it.
        const std::optional<Form> form = form_chosen(*s, Step::byte);
        ASSERT_TRUE(form.has_value()) << s->dump();
        EXPECT_EQ(*form, *c.form);
    }
    ASSERT_TRUE(exits_with(*s, c.form ? 0 : 1));
    EXPECT_TRUE(settings_restored(*s));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypedAhead,
    ::testing::Values(AheadCase{"WholeRun", "13456  2 ", When::before_start, Form::supplemental},
                      AheadCase{"WholeRunWithTheId", "13456  1 ", When::with_the_id, Form::voting},
                      // The extended key's 0 answers "Hit any key to continue...", its 49 the menu.
                      AheadCase{"AltNAtTheSummary", "13456 \x1bn ", When::before_start,
                                Form::voting},
                      // The 0 answers "Slap a key!", the 50 the summary; the menu then takes the 1.
                      AheadCase{"AltMAtSlapAKey", "13456\x1bm1 ", When::before_start, Form::voting},
                      // Backspace cannot undo the fifth digit: it answers "Slap a key!".
                      AheadCase{"BackspaceAfterFifthDigit", "13456\x7f 2 ", When::with_the_id,
                                Form::supplemental},
                      AheadCase{"Rejected", "99999q", When::before_start, std::nullopt},
                      AheadCase{"RejectedWithTheId", "99999q", When::with_the_id, std::nullopt}),
    CaseName{});

} // namespace
} // namespace qh3::test
