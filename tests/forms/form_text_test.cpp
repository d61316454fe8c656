// The text of both forms, built in-process from tables filled by the tests.
#include "contest/contest.h"
#include "contest/settings_lines.h"
#include "forms/form_file.h"
#include "forms/settings.h"
#include "forms/supplemental_form.h"
#include "forms/table_rows.h"
#include "forms/voting_form.h"
#include "tests/support/files.h"
#include "tests/support/fixture.h"
#include "tests/support/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace qh3 {
namespace {

using test::lines_of;
using test::load_tables;
using test::TestContest;

// Both titles are padded with dots to 78 columns: 29 characters and 49 dots here, 42 and 36 in the
// supplemental one.
constexpr std::string_view VOTING_TITLE =
    "Quaverholmsby.]I[.Voting.Form.................................................";
constexpr std::string_view SUPPLEMENTAL_TITLE =
    "Quaverholmsby.]I[.Supplemental.Voting.Form....................................";

// The players the settings' player rows describe.
const std::vector<test::TestPlayer> FIXTURE_PLAYERS = test::fixture_contest().players;

// `song_total` songs named SONG000, SONG001, ...; one judge with `judge_songs`.
TestContest numbered_contest(std::size_t song_total, std::vector<std::uint8_t> judge_songs) {
    // Each song differs from the others in name and sizes, so a mixed-up row shows. The number is
    // padded by dropping the leading 1: k = 7 gives "1007" and then "007", which stays unique up
    // to 999. The player is a position counted from 1 that cycles through the fixture's players.
    TestContest contest;
    for (std::size_t k = 0; k < song_total; ++k) {
        std::string name = std::to_string(1000 + k).substr(1);
        contest.songs.push_back({"SONG" + name, "MOD", static_cast<std::uint32_t>(1000 + k),
                                 static_cast<std::uint32_t>(500 + k),
                                 static_cast<std::uint8_t>(1 + k % FIXTURE_PLAYERS.size())});
    }
    contest.judges.push_back({"12345", 'E', 'C', std::move(judge_songs)});
    contest.players = FIXTURE_PLAYERS;
    return contest;
}

// Steps through the song list by 7 so that the assigned songs are not in list order. With 60 songs
// the first 50 positions are all different; with 140 they repeat from k = 20 on, since 20 * 7 %
// 140 is 0, so a judge of 50 songs holds repeats. The positions are bytes, so song_total must not
// pass 256, and it must not be 0 when n is above 0.
std::vector<std::uint8_t> spread(std::size_t n, std::size_t song_total) {
    std::vector<std::uint8_t> positions;
    for (std::size_t k = 0; k < n; ++k) {
        positions.push_back(static_cast<std::uint8_t>((k * 7) % song_total));
    }
    return positions;
}

// ---- The shape of both files ------------------------------------------------------------

struct ShapeCase {
    // Chooses the form, and with it what n counts: the judge's assigned songs for the voting form,
    // the whole song list for the supplemental one.
    bool voting;
    std::size_t n;
    // Counted by hand: the voting form's 159 fixed lines and 8 a song, the
    // supplemental form's 10 and 2 a song; 2 more between groups of three rows.
    // cppcheck-suppress unusedStructMember ; read through the structured binding
    std::size_t lines;
};

// Cases print as what they stand for, in test listings too.
void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << (c.voting ? "voting form, " : "supplemental form, ") << c.n << " songs";
}

class FormShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(FormShape, LineCountCrLfAndTitleLines) {
    const auto [voting, n, lines] = GetParam();
    // The voting form depends on the judge's songs, so its list stays at 140 while n varies. The
    // supplemental form lists every song, so there the list itself has n songs and the judge none.
    const std::size_t song_total = voting ? 140 : n;
    const LoadedContest tables =
        load_tables(numbered_contest(song_total, voting ? spread(n, song_total) : spread(0, 1)));
    // The form texts are built with plain LF; the line ends are checked after with_crlf has turned
    // them into those of the file.
    const std::string bytes = with_crlf(voting ? voting_form_text(tables.judge, tables.view())
                                               : supplemental_form_text(tables.view()));

    std::size_t line_ends = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a bare LF at byte " << i;
            ++line_ends;
        }
        // Together with the check above, this pairs each CR with an LF, so that counting the LFs
        // counts the line ends.
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "a bare CR at byte " << i;
        }
    }
    // The last line carries no line end, hence one more line than line ends; the next check makes
    // sure of it.
    EXPECT_EQ(line_ends + 1, lines);
    ASSERT_NE(bytes.back(), '\n');

    const std::string_view title = voting ? VOTING_TITLE : SUPPLEMENTAL_TITLE;
    const std::size_t dots = voting ? 49 : 36;
    const std::string words =
        voting ? "Quaverholmsby.]I[.Voting.Form" : "Quaverholmsby.]I[.Supplemental.Voting.Form";
    // Holds the written-out constants against words and dots put together, so a miscounted dot in
    // them is caught before the form is compared.
    ASSERT_EQ(title, words + std::string(dots, '.'));
    // 80 bytes are the 78 columns of the title and its CR LF. The closing line is as wide but has
    // its dots first, and there the 80 bytes begin with the CR LF of the line before it.
    EXPECT_EQ(bytes.substr(0, 80), std::string(title) + "\r\n");
    EXPECT_EQ(bytes.substr(bytes.size() - 80), "\r\n" + std::string(dots, '.') + words);
}

// With 4 songs the table has two groups and one gap: 159 + 4 * 8 + 2 = 193. With 50 songs there
// are 17 groups and 16 gaps: 159 + 400 + 32 = 591.
INSTANTIATE_TEST_SUITE_P(Voting, FormShape,
                         testing::Values(ShapeCase{true, 0, 159}, ShapeCase{true, 1, 167},
                                         ShapeCase{true, 3, 183}, ShapeCase{true, 4, 193},
                                         ShapeCase{true, 7, 219}, ShapeCase{true, 50, 591}));
// Here 140 songs make 47 groups and 46 gaps: 10 + 280 + 92 = 382.
INSTANTIATE_TEST_SUITE_P(Supplemental, FormShape,
                         testing::Values(ShapeCase{false, 1, 12}, ShapeCase{false, 3, 16},
                                         ShapeCase{false, 4, 20}, ShapeCase{false, 7, 28},
                                         ShapeCase{false, 50, 142}, ShapeCase{false, 140, 382}));

// The 12 lines are the 10 fixed ones, then the song's row and the bar row after it. The judge has
// no songs, which shows that this form goes by the song list alone.
TEST(SupplementalForm, OneSongIsTwelveLinesInOrder) {
    const LoadedContest tables = load_tables(numbered_contest(1, {}));
    const std::vector<std::string> lines = lines_of(supplemental_form_text(tables.view()));
    const std::string rule(75, '-');
    // The shared row ends in a newline, which lines_of has taken off the lines compared here, so
    // just its 52 visible characters are used.
    const std::string bars(BLANK_BAR_ROW.substr(0, 52));
    const std::vector<std::string> expected{
        std::string(SUPPLEMENTAL_TITLE),
        "",
        rule,
        std::string(RATING_HEADER.substr(0, 64)),
        rule,
        bars,
        "SONG000.MOD |   1000 |           |     |           | TrackPlay 2.1",
        bars,
        rule,
        "",
        "",
        "....................................Quaverholmsby.]I[.Supplemental.Voting.Form"};
    EXPECT_EQ(lines, expected);
}

// ---- The voting form's sections ---------------------------------------------------------

TEST(VotingForm, SectionHeadingsStandOnTheirLines) {
    // The judge must have no songs: each song adds rows to the table and a comment block, which
    // would push the later headings down from these numbers.
    const LoadedContest tables = load_tables(numbered_contest(3, {}));
    const std::vector<std::string> lines = lines_of(voting_form_text(tables.judge, tables.view()));
    // Line numbers from 1, for a judge with no songs.
    const std::vector<std::pair<std::string, std::size_t>> headings{
        {"[GENERAL INFORMATION]", 3}, {"[VOTING KEY]", 47}, {"[RATING - MAIN]", 74},
        {"[RATING - COMMENTS]", 87},  {"[STATISTICS]", 96}, {"[CHECKLIST]", 104},
        {"[FINAL STUFF]", 133}};
    for (const auto& [heading, number] : headings) {
        ASSERT_GE(lines.size(), number);
        EXPECT_EQ(lines[number - 1], heading);
        // A heading has to be unique, since the other tests find a section by the first line equal
        // to it.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), heading), 1) << heading;
    }
    // The list a reader of filled-in forms goes by, and the sample's last line.
    ASSERT_EQ(headings.size(), VOTING_FORM_SECTIONS.size());
    // Compares the order too: entry i of VOTING_FORM_SECTIONS must be the i-th heading on the
    // page.
    for (std::size_t i = 0; i < headings.size(); ++i) {
        EXPECT_EQ(headings[i].first, VOTING_FORM_SECTIONS[i]);
    }
    EXPECT_EQ(lines.back(),
              ".................................................Quaverholmsby.]I[.Voting.Form");
}

TEST(VotingForm, JudgeWithNoSongsHasAnEmptyTableAndZeroStatistics) {
    const LoadedContest tables = load_tables(numbered_contest(3, {}));
    const std::vector<std::string> lines = lines_of(voting_form_text(tables.judge, tables.view()));
    const std::string header(RATING_HEADER.substr(0, 64));
    const auto at = std::find(lines.begin(), lines.end(), header);
    ASSERT_NE(at, lines.end());
    // Without songs the table keeps one bar row between its rules, and the totals line follows the
    // closing rule at once.
    const std::vector<std::string> table(at, at + 6);
    EXPECT_EQ(table, (std::vector<std::string>{
                         header, std::string(75, '-'), std::string(BLANK_BAR_ROW.substr(0, 52)),
                         std::string(75, '-'), "    0 songs        0 bytes", ""}));
    // The two distance checks come before the iterator is moved back by 2 and forward by up to 6,
    // which would otherwise leave the vector.
    const auto stats = std::find(lines.begin(), lines.end(), "[STATISTICS]");
    ASSERT_GE(lines.end() - stats, 6);
    ASSERT_GE(stats - lines.begin(), 2);
    // Two lines above the heading stands the end of the section's explanation; a song's comment
    // block would have come between them.
    EXPECT_EQ(*(stats - 2), " many extra lines as you like.") << "no comment block";
    EXPECT_EQ(std::vector<std::string>(stats + 2, stats + 6),
              (std::vector<std::string>{" Total Uncompressed Size of Songs  :        0 bytes",
                                        " Total Compressed   Size of Songs  :        0 bytes",
                                        " Estimated Download time for 14.4k :        0 minutes",
                                        " Estimated Download time for 28.8k :        0 minutes"}));
}

// E and O are used in both fields with different meanings, so the letters in the cases are chosen
// to show a swap: {'E', 'O'} is ENTRANT and ROOKIE, while the fields exchanged would give OBSERVER
// and VETERAN.
struct LettersCase {
    char division;
    char category;
    const char* division_line;
    const char* category_line;
};

void PrintTo(const LettersCase& c, std::ostream* out) {
    *out << "division " << c.division << ", category " << c.category;
}

class JudgeLetters : public testing::TestWithParam<LettersCase> {};

TEST_P(JudgeLetters, NameTheDivisionAndCategory) {
    const LettersCase& c = GetParam();
    // The count of 50 differs from the list's 60, so printing the length of the song list instead
    // of the judge's would fail.
    TestContest contest = numbered_contest(60, spread(50, 60));
    contest.judges[0].id = "40713";
    contest.judges[0].division = c.division;
    contest.judges[0].category = c.category;
    const LoadedContest tables = load_tables(contest);
    const std::vector<std::string> lines = lines_of(voting_form_text(tables.judge, tables.view()));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 8),
              (std::vector<std::string>{" Judge ID : 40713", c.division_line, c.category_line,
                                        " Songs    : 50"}));
}

INSTANTIATE_TEST_SUITE_P(
    Letters, JudgeLetters,
    testing::Values(LettersCase{'C', 'E', " Division : CORE", " Category : VETERAN"},
                    LettersCase{'E', 'O', " Division : ENTRANT", " Category : ROOKIE"},
                    LettersCase{'O', 'E', " Division : OBSERVER", " Category : VETERAN"}));

TEST(VotingForm, FileNameIsTheJudgeIdWithFrm) {
    LoadedContest tables = load_tables(numbered_contest(1, {}));
    // Copies six characters, the five digits and the terminating zero. The leading 0 has to
    // survive into the file name, so the ID must not pass through a number.
    std::copy_n("09876", 6, tables.judge.id.begin());
    EXPECT_EQ(voting_form_name(tables.judge), "09876.FRM");
}

// Every described paragraph keeps its line count and indentation.
TEST(VotingForm, DescribedEntriesKeepTheirLinesAndIndentation) {
    const LoadedContest tables = load_tables(numbered_contest(1, {}));
    const std::vector<std::string> lines = lines_of(voting_form_text(tables.judge, tables.view()));
    // Checks one entry: its first line starts with first_prefix, exactly `further` lines follow
    // with exactly the given indentation, and then comes a blank line or the next box. A failed
    // ASSERT leaves just the lambda, so the later entries are still checked.
    const auto entry = [&](std::string_view first_prefix, std::size_t further,
                           std::string_view further_prefix) {
        const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.starts_with(first_prefix);
        });
        ASSERT_NE(at, lines.end()) << first_prefix;
        // A prefix ending in a blank must be followed by text at once, which pins the column the
        // text starts in. The "Personal" entry is given as a whole sentence and skips this.
        if (first_prefix.ends_with(' ')) {
            EXPECT_NE((*at)[first_prefix.size()], ' ') << *at;
        }
        for (std::size_t k = 1; k <= further; ++k) {
            const std::string& line = *(at + static_cast<std::ptrdiff_t>(k));
            EXPECT_TRUE(line.starts_with(further_prefix)) << line;
            EXPECT_NE(line[further_prefix.size()], ' ') << line;
        }
        const std::string& after = *(at + static_cast<std::ptrdiff_t>(further + 1));
        EXPECT_TRUE(after.empty() || after.starts_with(" [ ] ")) << first_prefix << ": " << after;
    };
    // " Samples     - " is 15 characters wide, so the further lines stand under the text and not
    // under the label.
    const std::string fifteen(15, ' ');
    entry(" Samples     - ", 2, fifteen);
    entry(" Technical   - ", 2, fifteen);
    entry(" Form        - ", 1, fifteen);
    entry(" Personal    - How much did you like the song?", 0, fifteen);
    entry(" Originality - ", 2, fifteen);
    entry(" [ ] If I entered a song, and it is on this list, delete it immediately.", 2, "       ");
    entry(" [ ] Listened", 2, "       ");
    entry(" [ ] I promise", 1, "     ");

    // Paragraphs: the line after the heading's blank line up to the next blank line.
    const auto paragraph = [&](std::string_view heading, std::size_t count) {
        const auto at = std::find(lines.begin(), lines.end(), heading);
        ASSERT_NE(at, lines.end()) << heading;
        // Starts at 2 to step over the heading and the blank line under it, so k - 2 is the number
        // of lines: a paragraph of 3 stops the loop at k = 5.
        std::size_t k = 2;
        while (!(at + static_cast<std::ptrdiff_t>(k))->empty()) {
            const std::string& line = *(at + static_cast<std::ptrdiff_t>(k));
            EXPECT_TRUE(line.starts_with(" ") && line[1] != ' ') << line;
            ++k;
        }
        EXPECT_EQ(k - 2, count) << heading;
    };
    paragraph("[VOTING KEY]", 3);
    paragraph("[RATING - MAIN]", 3);
    paragraph("[RATING - COMMENTS]", 6);
    paragraph("[CHECKLIST]", 2);
    paragraph("[FINAL STUFF]", 5);

    // The voting key closes with a note of two lines, then two blank lines.
    const auto main = std::find(lines.begin(), lines.end(), "[RATING - MAIN]");
    // Read backwards from the next heading: two blank lines, the two lines of the note, and a
    // blank line that sets the note off from what stands above it.
    EXPECT_TRUE((main - 1)->empty() && (main - 2)->empty());
    EXPECT_TRUE((main - 3)->starts_with(" ") && (main - 4)->starts_with(" "));
    EXPECT_TRUE((main - 5)->empty());
}

TEST(VotingForm, ChecklistHasFourteenBoxesWithTheirFurtherLines) {
    const LoadedContest tables = load_tables(numbered_contest(1, {}));
    const std::vector<std::string> lines = lines_of(voting_form_text(tables.judge, tables.view()));
    // The first box is 5 lines below the heading: after the heading itself come a blank line, the
    // paragraph of 2 lines and another blank line.
    auto at = std::find(lines.begin(), lines.end(), "[CHECKLIST]") + 5;
    std::vector<std::size_t> further;
    while (at->starts_with(" [ ] ")) {
        std::size_t k = 0;
        // Looks one line ahead and moves only onto further lines, so `at` ends on the last line of
        // this box and the step after the loop reaches the next one.
        while ((at + 1)->starts_with("       ")) {
            ++k;
            ++at;
        }
        further.push_back(k);
        ++at;
    }
    EXPECT_EQ(further, (std::vector<std::size_t>{0, 2, 0, 2, 1, 0, 2, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_TRUE(at->empty() && (at + 1)->empty() && *(at + 2) == "[FINAL STUFF]");
}

TEST(VotingForm, NoFixedLineIsWiderThan78Columns) {
    const LoadedContest tables = load_tables(numbered_contest(1, {}));
    for (const std::string& line : lines_of(voting_form_text(tables.judge, tables.view()))) {
        // Lines with " | " are rows of the rating table, whose width is not bound to the 78
        // columns of the titles.
        if (line.find(" | ") == std::string::npos) {
            EXPECT_LE(line.size(), 78u) << line;
        }
    }
}

TEST(VotingForm, SettingsStandInTheirLines) {
    const LoadedContest tables = load_tables(numbered_contest(1, {}));
    const std::string form = voting_form_text(tables.judge, tables.view());
    // The blanks before the rookie path below are counted for a host of 13 characters: 7 of
    // indentation, 13 for the host and 1 between host and path make 21. A host of another length
    // needs another count there.
    EXPECT_EQ(contest_settings().archive_host.size(), 13u);
    const std::string host(contest_settings().archive_host);
    for (const std::string& expected : std::vector<std::string>{
             " -questions about ID numbers should be sent to Marlpit at\n    marlpit@example.org\n",
             // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one entry in two pieces
             " -questions about the voting system should be sent to Fenwhistle at\n"
             "    fenw@example.org\n",
             " All players can be found under /pub/demos/gorvel/qh3/players on\n " + host +
                 ".\n\n\n[VOTING KEY]",
             "       " + host + " /pub/demos/gorvel/qh3/veteran and\n" + std::string(21, ' ') +
                 "/pub/demos/gorvel/qh3/rookie\n",
             " [ ] Downloaded the players I'm supposed to vote with.\n       " + host +
                 " /pub/demos/gorvel/qh3/players\n",
             " [ ] I will send this form to fenw@example.org so that Fenwhistle can put\n"
             "       the final results together.\n"}) {
        EXPECT_NE(form.find(expected), std::string::npos) << expected;
    }
    // The rookie path starts in the column of the veteran path.
    const std::vector<std::string> lines = lines_of(form);
    // Repeats the alignment check without a fixed number, by comparing the columns in which the
    // two paths start.
    const auto veteran = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.ends_with("/pub/demos/gorvel/qh3/veteran and");
    });
    ASSERT_GE(lines.end() - veteran, 2);
    EXPECT_EQ(veteran->find("/pub"), (veteran + 1)->find("/pub"));
}

// The rows between "Here is the information on the players:" and "All players".
std::vector<std::string> player_rows_of(const std::string& form) {
    const std::vector<std::string> lines = lines_of(form);
    auto at = std::find(lines.begin(), lines.end(), " Here is the information on the players:");
    std::vector<std::string> rows;
    // Also covers a heading that was not found, where the distance is 0. The caller's check on the
    // number of rows then fails instead of this loop running past the end.
    if (lines.end() - at <= 2) {
        return rows;
    }
    for (at += 2; at != lines.end() && !at->empty(); ++at) {
        rows.push_back(*at);
    }
    return rows;
}

TEST(PlayerInfoRows, KeepTheirColumnsAndNameTheSamplePlayers) {
    const auto all_of = [](std::string_view text, auto predicate) {
        // std::all_of is true for an empty range, so an empty field has to be refused separately.
        return !text.empty() && std::all_of(text.begin(), text.end(), predicate);
    };
    const LoadedContest tables = load_tables(numbered_contest(1, {}));
    const std::vector<std::string> rows =
        player_rows_of(voting_form_text(tables.judge, tables.view()));
    ASSERT_EQ(rows.size(), contest_settings().player_rows.size());
    std::vector<std::string> names;
    for (const std::string_view row : rows) {
        // 4 blanks, the name and size up to "k) " in columns 31 to 33, 8 characters of archive
        // name and ".zip" make 45.
        ASSERT_EQ(row.size(), 45u) << row;
        EXPECT_EQ(row.substr(0, 4), "    ") << row;
        EXPECT_NE(row[4], ' ') << row;
        // Columns 31-33: "k) "; the size's digits run back to the "(".
        EXPECT_EQ(row.substr(30, 3), "k) ") << row;
        // Searches backwards from the "k", so a parenthesis inside the player's name is not taken
        // for the one before the size.
        const std::size_t open = row.rfind('(', 30);
        ASSERT_NE(open, std::string_view::npos) << row;
        EXPECT_TRUE(all_of(row.substr(open + 1, 30 - open - 1), ::isdigit)) << row;
        ASSERT_EQ(row[open - 1], ' ') << row;
        // The name runs from column 5 to the last character before the padding. For "TrackPlay
        // 2.1" that character is at index 16, and 16 - 3 gives its length of 13.
        const std::string_view name = row.substr(4, row.find_last_not_of(' ', open - 1) - 3);
        EXPECT_TRUE(all_of(row.substr(33, 8), [](char c) { return std::isalnum(c) || c == '_'; }))
            << row;
        EXPECT_EQ(row.substr(41, 4), ".zip") << row;
        names.emplace_back(name);
    }
    // The rows come from the settings and the fixture's players from the tests, so this makes sure
    // the two still agree on the names.
    for (const test::TestPlayer& player : FIXTURE_PLAYERS) {
        EXPECT_NE(std::find(names.begin(), names.end(), player.name), names.end()) << player.name;
    }
}

// A row's columns hold whatever the settings give, short names and sizes too.
TEST(PlayerInfoRows, PadAShortArchiveNameAndAlignTheSize) {
    // The size is aligned to the right, so "k" keeps its column: three digits put the "(" at index
    // 26, four at 25. A short archive name is filled up to 8 characters before ".zip", as the last
    // case shows.
    EXPECT_EQ(player_row("TrackPlay 2.1", 212, "trkply21"),
              "    TrackPlay 2.1         (212k) trkply21.zip");
    EXPECT_EQ(player_row("Hornbeam Tracker 4", 1024, "hrnbmtr4"),
              "    Hornbeam Tracker 4   (1024k) hrnbmtr4.zip");
    EXPECT_EQ(player_row("X", 0, "x"), "    X                       (0k) x       .zip");
}

// ---- Totals -------------------------------------------------------------------------------

std::string field_line(const char* label, std::uint64_t value, const char* unit) {
    std::ostringstream line;
    // setw sets a least width, so a longer number widens the line and is not cut: 8589934592 takes
    // 10 places. Labels are passed padded to 33 characters, which keeps the colons in one column.
    line << " " << label << " : " << std::setw(8) << value << " " << unit;
    return line.str();
}

// The expected minutes are whole ones, rounded down. In these cases 85200 packed bytes are the
// first full minute at 14.4k and 170400 at 28.8k.
struct DownloadCase {
    std::vector<std::uint32_t> packed_sizes;
    std::uint64_t total;
    std::uint64_t minutes_14k4;
    std::uint64_t minutes_28k8;
};

void PrintTo(const DownloadCase& c, std::ostream* out) {
    *out << "packed sizes";
    for (const std::uint32_t size : c.packed_sizes) {
        *out << " " << size;
    }
}

class DownloadTime : public testing::TestWithParam<DownloadCase> {};

TEST_P(DownloadTime, DropsTheRemainderOfEachDivision) {
    TestContest contest;
    contest.players = FIXTURE_PLAYERS;
    std::vector<std::uint8_t> assigned;
    for (const std::uint32_t packed : GetParam().packed_sizes) {
        // The position has to be taken before the song is added, while size() is still the index
        // the new song will get.
        assigned.push_back(static_cast<std::uint8_t>(contest.songs.size()));
        // The uncompressed length is 1 for each song, so a form that took it for the packed size
        // would give a wrong total and wrong times.
        contest.songs.push_back({"PACKED" + std::to_string(assigned.size()), "MOD", 1, packed, 1});
    }
    contest.judges.push_back({"12345", 'E', 'C', assigned});
    const LoadedContest tables = load_tables(contest);
    const std::vector<std::string> lines = lines_of(voting_form_text(tables.judge, tables.view()));
    const auto stats = std::find(lines.begin(), lines.end(), "[STATISTICS]");
    ASSERT_GE(lines.end() - stats, 6);
    EXPECT_EQ(*(stats + 3),
              field_line("Total Compressed   Size of Songs ", GetParam().total, "bytes"));
    EXPECT_EQ(*(stats + 4),
              field_line("Estimated Download time for 14.4k", GetParam().minutes_14k4, "minutes"));
    EXPECT_EQ(*(stats + 5),
              field_line("Estimated Download time for 28.8k", GetParam().minutes_28k8, "minutes"));
}

// Both sides of each boundary are tried: 85199 gives 0 minutes and 85200 gives 1. The pair 85000
// and 200 gives 1 as well, which holds only if the sizes are added before dividing; taken song by
// song each would come to 0.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, DownloadTime,
    testing::Values(DownloadCase{{85199}, 85199, 0, 0}, DownloadCase{{85200}, 85200, 1, 0},
                    DownloadCase{{170399}, 170399, 1, 0}, DownloadCase{{170400}, 170400, 2, 1},
                    DownloadCase{{85000, 200}, 85200, 1, 0},
                    DownloadCase{{4294967295u}, 4294967295u, 50410, 25205},
                    // Past 2^32 the sum no longer wraps.
                    DownloadCase{{4294967295u, 4294967295u}, 8589934590u, 100820, 50410},
                    DownloadCase{{4294967295u, 1}, 4294967296u, 50410, 25205}));

TEST(VotingTotals, CountARepeatedSongTwiceAndWidenPast32Bits) {
    TestContest contest;
    contest.players = FIXTURE_PLAYERS;
    contest.songs = {{"BIGSONG", "MOD", 4294967295u, 10, 1}, {"LITTLE1", "XM", 2, 20, 2}};
    // Song 0 is assigned twice, so the length is 2 * 4294967295 + 2 = 8589934592, which is 2 to
    // the 33rd and would be 0 in 32 bits. The packed size is 10 + 20 + 10 = 40.
    contest.judges = {{"12345", 'E', 'C', {0, 1, 0}}};
    const LoadedContest tables = load_tables(contest);
    const VotingTotals totals = voting_totals(tables.judge, tables.view());
    EXPECT_EQ(totals.length, 8589934592u);
    EXPECT_EQ(totals.packed_size, 40u);
    const std::string form = voting_form_text(tables.judge, tables.view());
    EXPECT_NE(form.find("\n    3 songs 8589934592 bytes\n\n\n[RATING - COMMENTS]"),
              std::string::npos);
    EXPECT_NE(form.find("\n" +
                        field_line("Total Uncompressed Size of Songs ", 8589934592u, "bytes") +
                        "\n"),
              std::string::npos);
}

TEST(VotingForm, UnknownSongCountsNothingAndSaysSoInItsRowAndComment) {
    TestContest contest;
    contest.players = FIXTURE_PLAYERS;
    contest.songs = {{"DUSK   ", "S3M", 300, 30, 1}};
    // Position 9 lies past the one song in the list and stands between two valid entries, so the
    // form must carry on after it.
    contest.judges = {{"12345", 'E', 'C', {0, 9, 0}}};
    const LoadedContest tables = load_tables(contest);
    const std::string form = voting_form_text(tables.judge, tables.view());
    EXPECT_NE(form.find("\n(no song)   |      - |           |     |           | "
                        "(position 9 is not in the song list)\n"),
              std::string::npos);
    // The song's name keeps its trailing blanks in the comment line, and the unknown position gets
    // a block of its own, so the blocks match the table's rows in number and order.
    EXPECT_NE(form.find("\n Comments About DUSK    - \n\n\n\n\n\n"
                        " Comments About (no song at position 9) - \n\n\n\n\n\n"
                        " Comments About DUSK    - \n\n\n\n\n\n[STATISTICS]"),
              std::string::npos);
    // The unknown song counts among the 3 songs but adds no bytes: 2 * 300 = 600 uncompressed and
    // 2 * 30 = 60 packed.
    EXPECT_NE(form.find("\n    3 songs      600 bytes\n"), std::string::npos);
    EXPECT_NE(form.find("\n" + field_line("Total Compressed   Size of Songs ", 60, "bytes") + "\n"),
              std::string::npos);
}

// ---- The two forms' rows ----------------------------------------------------------------

// The table body: the lines between the rule under the header and the closing rule.
std::vector<std::string> table_body(const std::string& form) {
    const std::vector<std::string> lines = lines_of(form);
    const std::string rule(75, '-');
    auto header = std::find(lines.begin(), lines.end(), std::string(RATING_HEADER.substr(0, 64)));
    // GoogleTest's ASSERT macros need a function returning void, so a missing header or rule is
    // reported by EXPECT here.
    EXPECT_NE(header, lines.end());
    const auto first = header + 2;
    // Searching from behind the header's own rule finds the closing one. The dash line between
    // groups has to differ from this rule, or the body would end after three songs.
    const auto last = std::find(first, lines.end(), rule);
    EXPECT_NE(last, lines.end());
    return {first, last};
}

TEST(RatingRowsInBothForms, AreIdenticalCharacterForCharacter) {
    TestContest contest = test::fixture_contest();
    contest.songs.push_back({"STRAYPL", "MOD", 7, 1, 9}); // a player past the list
    // The first judge has a repeat and an order unlike the list's; the second holds positions 0 to
    // 6 in order. The number given to load_tables below picks which of them is loaded.
    contest.judges = {{"12345", 'E', 'C', {6, 0, 3, 6, 1}},
                      {"23456", 'O', 'E', {0, 1, 2, 3, 4, 5, 6}}};

    const LoadedContest every_song = load_tables(contest, 1);
    const std::vector<std::string> supplemental =
        table_body(supplemental_form_text(every_song.view()));
    // A judge assigned every song in list order has the very same table body.
    EXPECT_EQ(table_body(voting_form_text(every_song.judge, every_song.view())), supplemental);

    // Any other judge's rows are rows of the supplemental table, bar row included.
    const LoadedContest tables = load_tables(contest, 0);
    const std::vector<std::string> voting =
        table_body(voting_form_text(tables.judge, tables.view()));
    std::size_t song_lines = 0;
    for (std::size_t i = 0; i < voting.size(); ++i) {
        // Bar and dash lines fall in different places when the songs are grouped differently, so
        // just the song rows are looked up. The constants end in a newline, which has to be added
        // to the split lines.
        if (voting[i] + "\n" == BLANK_BAR_ROW || voting[i] + "\n" == GROUP_DASH_LINE) {
            continue;
        }
        ++song_lines;
        const auto at = std::find(supplemental.begin(), supplemental.end(), voting[i]);
        ASSERT_NE(at, supplemental.end()) << voting[i];
        // The line above a song row is compared as well. Each song follows a bar row, also at the
        // start of a group, so position 6 matches although it opens the judge's table and comes
        // last in the full list.
        EXPECT_EQ(*(at - 1), voting[i - 1]);
    }
    // Makes sure the loop compared something: all 5 assigned songs, the repeated one counted
    // twice.
    EXPECT_EQ(song_lines, 5u);
}

} // namespace
} // namespace qh3
