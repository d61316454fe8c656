// The contest's own words (its name, due date, next edition and the coordinators'
// nicks) may be letters of any language, measured in the columns a terminal gives
// them; what would act or hide is refused, and the rest of [contest] stays ASCII.
#include "contest/settings_block.h"
#include "description/contest_settings.h"
#include "description/description.h"
#include "tests/support/cases.h"
#include "tests/support/description.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/settings_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

namespace qh3::dat {
namespace {

using test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

// Lines count from [contest]; the minimal description follows.
constexpr std::string_view SETTINGS = R"([contest]
name = "Quaverholmsby 3"
form_title = "Quaverholmsby.]I["
due_date = "July 11th, 1995"
examples_file = "qh3vote.txt"
archive_dirs = { players = "/pub/q3/players", veteran = "/pub/q3/veteran", rookie = "/pub/q3/rookie" }
next_edition = "Quaverholmsby 4"
id_coordinator = { nick = "Marlpit", email = "m@example.org" }
voting_coordinator = { nick = "Fenwhistle", email = "f@example.org" }
archive_host = "ftp.quav.test"
lock_mark = "QH 3"
[[contest.player_row]]
name = "TrackPlay 2.1"
kb = 212
archive = "trkply21.zip"

)";

std::string described(std::string_view from, std::string_view to) {
    std::string text(SETTINGS);
    const auto at = text.find(from);
    // Without this, replace would throw std::out_of_range for npos, which says nothing of a case
    // whose `from` no longer stands in SETTINGS.
    if (at == std::string::npos) {
        throw std::logic_error("no such text in the settings to edit");
    }
    return text.replace(at, from.size(), to) + std::string(test::MINIMAL_DESCRIPTION);
}

// Repeats a whole string, which std::string's own fill constructor cannot do: it takes a single
// char, and a wide letter is three bytes in UTF-8. A count of 0 gives an empty string.
std::string times(std::string_view text, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

// U+97F3 takes two columns, U+0301 (a combining acute) none.
const std::string WIDE = "\u97F3";
// Three bytes and two code points, but one column: the letter has one and the mark adds none.
const std::string ACUTE = "e\u0301";

// One edit to SETTINGS and the diagnostics it must lead to, as full formatted lines in their
// order. `to` goes into the TOML text as it stands, so it must be valid inside a quoted string
// there.
struct WordsCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string from;
    std::string to;
    std::vector<std::string> messages; // none: the description is built
};

// The measured texts come in pairs, one that just fits and one that is a column too wide, so a
// limit off by one either way fails a case. Forbidden characters are spelled with a doubled
// backslash, so the description holds a TOML escape and the check has to look at the character it
// stands for, not at the ASCII spelling.
std::vector<WordsCase> words_cases() {
    // "Welcome to the " and " Voter Program" leave 51 of the lock screen's 80
    // columns; the form's 78 leave next_edition 17, the ID coordinator's nick 28.
    const std::string name_51 = times(WIDE, 10) + std::string(31, 'Q');
    // 50 letters and one e that carries two marks: 50 + 1 + 0 + 0 = 51 columns from 53 code
    // points.
    const std::string marks_51 = std::string(50, 'Q') + ACUTE + "\u0308";
    // 8 * 2 + 1 = 17 columns, though only 9 characters.
    const std::string edition_17 = times(WIDE, 8) + "4";
    // 14 * 2 = 28 columns; with the 50 columns of the fixed text around it the line is 78 wide.
    const std::string nick_28 = times(WIDE, 14);
    return {
        {"name_of_wide_letters_at_80", "Quaverholmsby 3", name_51, {}},
        {"name_of_wide_letters_past_80",
         "Quaverholmsby 3",
         name_51 + "Q",
         {"case.toml:2: contest: name makes the line 'Welcome to the " + name_51 +
          "Q Voter Program' 81 columns wide; the lock screen has 80"}},
        {"name_with_combining_marks_at_80", "Quaverholmsby 3", marks_51, {}},
        {"name_with_combining_marks_past_80",
         "Quaverholmsby 3",
         "Q" + marks_51,
         {"case.toml:2: contest: name makes the line 'Welcome to the Q" + marks_51 +
          " Voter Program' 81 columns wide; the lock screen has 80"}},
        {"next_edition_at_78", "Quaverholmsby 4", edition_17, {}},
        {"next_edition_past_78",
         "Quaverholmsby 4",
         edition_17 + "!",
         {"case.toml:7: contest: next_edition makes the line ' make " + edition_17 +
          "! even better.  The 'Other comments :' part is the place' 79 columns wide; the form "
          "has 78"}},
        {"id_nick_at_78", "Marlpit", nick_28, {}},
        {"id_nick_past_78",
         "Marlpit",
         nick_28 + "x",
         {"case.toml:8: contest: id_coordinator: the nick makes the line ' -questions about ID "
          "numbers should be sent to " +
          nick_28 + "x at' 79 columns wide; the form has 78"}},
        {"letters_in_every_key",
         "Quaverholmsby 3",
         "Kv\u00E4rnholmsby 3 \u2014 \u0421\u043B\u0451\u0442",
         {}},
        {"due_date_in_greek",
         "July 11th, 1995",
         "11 \u0399\u03BF\u03C5\u03BB\u03AF\u03BF\u03C5",
         {}},
        {"voting_nick_in_thai", "Fenwhistle", "\u0E2A\u0E21\u0E0A\u0E32\u0E22", {}},
        {"control_in_the_name",
         "Quaverholmsby 3",
         "Quaver\\u001b[2J",
         {"case.toml:2: contest: 'name' holds U+001B, a control character, which the screens "
          "and forms must not show"}},
        {"c1_control_in_the_due_date",
         "July 11th, 1995",
         "July\\u0085 11th",
         {"case.toml:4: contest: 'due_date' holds U+0085, a control character, which the "
          "screens and forms must not show"}},
        {"bidi_control_in_the_next_edition",
         "Quaverholmsby 4",
         "Quaver\\u202Eholmsby",
         {"case.toml:7: contest: 'next_edition' holds U+202E, a bidirectional control, which "
          "the screens and forms must not show"}},
        {"invisible_format_in_a_nick",
         "Marlpit",
         "Marl\\u200Bpit",
         {"case.toml:8: contest: id_coordinator: 'nick' holds U+200B, an invisible format "
          "character, which the screens and forms must not show"}},
        {"unassigned_in_a_nick",
         "Fenwhistle",
         "Fen\\u0378",
         {"case.toml:9: contest: voting_coordinator: 'nick' holds U+0378, an unassigned code "
          "point, which the screens and forms must not show"}},
        {"private_use_in_the_name",
         "Quaverholmsby 3",
         "Quaver\\uE000",
         {"case.toml:2: contest: 'name' holds U+E000, a private-use code point, which the "
          "screens and forms must not show"}},
        {"noncharacter_in_the_name",
         "Quaverholmsby 3",
         "Quaver\\uFDD0",
         {"case.toml:2: contest: 'name' holds U+FDD0, a noncharacter, which the screens and "
          "forms must not show"}},
        {"plane_end_noncharacter_in_the_due_date",
         "July 11th, 1995",
         "July \\U0010FFFF",
         {"case.toml:4: contest: 'due_date' holds U+10FFFF, a noncharacter, which the screens "
          "and forms must not show"}},
        // The title, paths, addresses and player rows stay printable ASCII.
        {"letters_in_the_form_title",
         "Quaverholmsby.]I[",
         "Kv\u00E4rnholmsby",
         {"case.toml:3: contest: 'form_title' must be printable ASCII, and not empty"}},
        {"letters_in_an_address",
         "m@example.org",
         "m\u00E4@example.org",
         {"case.toml:8: contest: id_coordinator: 'email' must be printable ASCII, and not "
          "empty"}},
    };
}

class ContestWordsTest : public ::testing::TestWithParam<WordsCase> {};

// A case without messages must build and keep its text; a case with messages must give exactly
// those and no file.
TEST_P(ContestWordsTest, AreMeasuredInColumnsAndRefusedWhenHostile) {
    const WordsCase& c = GetParam();
    // The same name is handed to format_diagnostic below, which is where "case.toml:" at the head
    // of the expected lines comes from.
    const BuildResult result = build_data_file(described(c.from, c.to), "case.toml");
    std::vector<std::string> found;
    std::ranges::transform(result.diagnostics, std::back_inserter(found),
                           [](const Diagnostic& d) { return format_diagnostic("case.toml", d); });
    // Comparing the whole vectors makes an extra diagnostic, even a mere warning, fail like a
    // missing one.
    EXPECT_EQ(found, c.messages);
    EXPECT_EQ(result.file.has_value(), c.messages.empty());
    if (c.messages.empty()) {
        ASSERT_TRUE(result.settings.has_value());
        const ContestSettings& s = *result.settings;
        // The cases edit different keys, so the text is looked for among all five words. It must
        // be there byte for byte: an e with a combining mark may not be composed into one letter
        // on the way.
        const std::vector<std::string> words{s.name, s.due_date, s.next_edition,
                                             s.id_coordinator.nick, s.voting_coordinator.nick};
        EXPECT_NE(std::ranges::find(words, c.to), words.end()) << "not kept as written";
    }
}

// CaseName takes the test's name from the case. GoogleTest wants such names unique and made of
// ASCII letters, digits and underscores, which binds the names of new cases.
INSTANTIATE_TEST_SUITE_P(Descriptions, ContestWordsTest, ::testing::ValuesIn(words_cases()),
                         test::CaseName{});

// Measures strings directly, so a wrong width can be told from a wrong limit in the cases above.
TEST(Columns, CountWhatATerminalShows) {
    EXPECT_EQ(columns("Quaver"), 6u);
    // 2 + 1 columns, where the string has four bytes and two code points.
    EXPECT_EQ(columns(WIDE + "a"), 3u);
    EXPECT_EQ(columns(ACUTE + "\u0308"), 1u);
    // 0xC3 opens a two-byte UTF-8 sequence and the string ends before the second byte; such a byte
    // still counts as a column.
    EXPECT_EQ(columns("\xC3"), 1u); // a byte of no character
}

struct AsciiCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read by the test through GetParam()
    std::string text;
    // cppcheck-suppress unusedStructMember ; read by the test through GetParam()
    std::string shown;
};

class AsciiFormTest : public ::testing::TestWithParam<AsciiCase> {};

// ascii_form takes UTF-8 and is compared with the exact ASCII text expected for it.
TEST_P(AsciiFormTest, GivesBaseLettersOrQuestionMarks) {
    EXPECT_EQ(ascii_form(GetParam().text), GetParam().shown);
}

// A question mark stands for a character, not a byte: U+97F3 has three bytes and gives one. U+0141
// has no decomposition and becomes "?", while U+00F3 and U+017A fall back on o and z, so the
// second word of that case gives "?odz". A combining mark leaves no question mark behind.
INSTANTIATE_TEST_SUITE_P(
    Names, AsciiFormTest,
    ::testing::Values(
        AsciiCase{"ascii_as_it_is", "Quaverholmsby 3 ~!", "Quaverholmsby 3 ~!"},
        AsciiCase{"decomposed_letters_by_their_base", "\u00C5ngstr\u00F6m \u00E9t\u00E9",
                  "Angstrom ete"},
        AsciiCase{"letters_without_a_decomposition", "\u00D8rsted \u0141\u00F3d\u017A \u00E6",
                  "?rsted ?odz ?"},
        AsciiCase{"combining_marks_left_out", "e\u0301te\u0301 Ta\u0308rn", "ete Tarn"},
        AsciiCase{"wide_letters_and_dashes", "\u97F3\u697D \u2014 \u0421\u043B", "?? ? ??"}),
    test::CaseName{});

// The settings block carries the words as UTF-8, and its 63-byte slots hold bytes,
// not columns: 21 wide letters fit, 22 are refused though the screen has room.
// JUDGES.TXT's title is underlined under its 59 columns, not its 80 bytes.
TEST(ContestWordsBlock, KeepsUtf8AndLimitsBytes) {
    const std::filesystem::path qh3dat = QH3DAT_PROGRAM;
    // A wide letter has 3 bytes and 2 columns: 21 of them fill the slot with 63 bytes, and 22 need
    // 66. In columns they are 42 and 44, both under the 51 the lock screen leaves, so the byte
    // limit alone decides.
    for (const std::size_t letters : {std::size_t{21}, std::size_t{22}}) {
        test::ScratchDir dir;
        test::write_text(dir.path() / "contest.toml",
                         described("Quaverholmsby 3", times(WIDE, letters)));
        // SETTINGS names this file as examples_file, so it is laid in the folder the command runs
        // in.
        test::write_text(dir.path() / "qh3vote.txt", "Say what you heard.\n");
        const test::ProgramRun run = test::run_program(
            {.program = qh3dat,
             .arguments = {"settings", "contest.toml", "-o", "s.cpp", "--judges", "J.TXT"},
             .folder = dir.path()});
        // The refused run writes no s.cpp, so the loop goes on before the part that reads it.
        if (letters == 22) {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, "contest.toml: contest: name: 66 bytes, more than the 63 the judge "
                               "program holds\ncontest.toml: nothing written\n");
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.err;
        // The decoded texts are views into the block, which must outlive them.
        const auto block = test::block_in_source(test::read_text(dir.path() / "s.cpp"));
        const auto decoded = settings_block::decode(block);
        // decode gives either the texts or a Refusal. The streamed part is evaluated just when the
        // assertion fails, so std::get<Refusal> does not throw on a good result.
        ASSERT_TRUE(std::holds_alternative<ContestText>(decoded))
            << std::get<settings_block::Refusal>(decoded).what;
        EXPECT_EQ(std::get<ContestText>(decoded).name, times(WIDE, 21));
        // One question mark for each letter: 21 bytes against the 63 of name.
        EXPECT_EQ(std::get<ContestText>(decoded).name_shown, std::string(21, '?'));
        // The length adds up to 63 bytes of name, 17 of ": the judge's kit", a line end, 59 signs
        // and a line end. The underline is 21 * 2 + 17 = 59 columns; measured in bytes it would be
        // 63 + 17 = 80.
        EXPECT_EQ(test::read_text(dir.path() / "J.TXT").substr(0, 63 + 17 + 1 + 59 + 1),
                  times(WIDE, 21) + ": the judge's kit\n" + std::string(59, '=') + "\n");
    }
}

} // namespace
} // namespace qh3::dat
