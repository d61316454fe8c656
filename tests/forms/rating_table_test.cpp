// The rating table's fixed lines and rows, checked column by column.
#include "forms/table_rows.h"
#include "forms/voting_form.h"

#include "tests/support/cases.h"
#include "tests/support/files.h"
#include "tests/support/tables.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qh3 {
namespace {

using test::lines_of;
using test::load_tables;
using test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL
using test::TestContest;

// Columns count from 1, as in the expected lists, so a bar at index 12 is reported as 13. A line
// without bars gives an empty list.
std::vector<int> bar_columns(std::string_view line) {
    std::vector<int> columns;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '|') {
            columns.push_back(static_cast<int>(i) + 1);
        }
    }
    return columns;
}

// Columns counted from 1, both ends included.
std::string_view cols(std::string_view line, std::size_t first, std::size_t last) {
    // With both ends included, columns 4 to 7 become substr(3, 4). Column 0 must not be passed,
    // since first - 1 would wrap to a huge offset and substr would throw. The result is a view, so
    // the text behind line has to outlive it.
    return line.substr(first - 1, last - first + 1);
}

TEST(RatingTableFixedLines, StandInTheirColumnsWithOneLineEnd) {
    for (std::string_view line : {RATING_HEADER, RATING_RULE, BLANK_BAR_ROW, GROUP_DASH_LINE}) {
        ASSERT_EQ(line.back(), '\n');
        // The first line end found must also be the last character, which rules out a second one
        // inside the constant.
        EXPECT_EQ(line.find('\n'), line.size() - 1);
    }
    // The line end is cut off so that sizes and columns count visible characters alone.
    const std::string_view header = RATING_HEADER.substr(0, RATING_HEADER.size() - 1);
    EXPECT_EQ(header.size(), 64u);
    EXPECT_EQ(bar_columns(header), (std::vector<int>{13, 22, 28, 34, 40, 46, 52}));
    EXPECT_EQ(cols(header, 4, 7), "Song");
    EXPECT_EQ(cols(header, 15, 20), "Length");
    EXPECT_EQ(cols(header, 24, 26), "SAM");
    EXPECT_EQ(cols(header, 30, 32), "TEC");
    EXPECT_EQ(cols(header, 36, 38), "FRM");
    EXPECT_EQ(cols(header, 42, 44), "ORI");
    EXPECT_EQ(cols(header, 48, 50), "PER");
    EXPECT_EQ(cols(header, 54, 64), "Song Player");

    EXPECT_EQ(RATING_RULE, std::string(75, '-') + "\n");

    const std::string_view bars = BLANK_BAR_ROW.substr(0, BLANK_BAR_ROW.size() - 1);
    EXPECT_EQ(bars.size(), 52u);
    EXPECT_EQ(bar_columns(bars), (std::vector<int>{13, 22, 28, 34, 40, 46, 52}));
    EXPECT_EQ(bars.find_first_not_of(" |"), std::string_view::npos);

    const std::string_view dashes = GROUP_DASH_LINE.substr(0, GROUP_DASH_LINE.size() - 1);
    ASSERT_EQ(dashes.size(), 76u);
    // Dashes stand in the odd columns and blanks in the even ones, so the line ends with a blank
    // in column 76. An editor that strips trailing blanks from the constant would break this.
    for (std::size_t column = 1; column <= 76; ++column) {
        EXPECT_EQ(dashes[column - 1], column % 2 == 1 ? '-' : ' ') << "column " << column;
    }
}

// A song's index here is the position the tests ask for, and its last number picks the player
// counting from 1: song 1 has player 2 and so prints "ModBox 1.07". Tests below name these entries
// by index and count, so adding or reordering songs changes their expected text; position 8, for
// instance, must stay the first one past the end. The judge's list holds just position 7, which
// puts the control-byte song on the voting form.
const TestContest ROW_CONTEST{
    .songs =
        {
            {"MOONLIT", "MOD", 123456, 1, 1},  // 0: every field full
            {"HARBOUR", "XM", 999999, 1, 2},   // 1: two-letter extension, widest length
            {"ECHOES1", "", 0, 1, 3},          // 2: empty extension, length 0, empty player name
            {"DUSK   ", "S3M", 1000000, 1, 1}, // 3: padded name, seven-digit length
            {"AB", "IT", 42, 1, 2},            // 4: short name
            {"NOPLAYR", "MOD", 5, 1, 0},       // 5: player number 0
            {"FARPLAY", "MOD", 5, 1, 5},       // 6: player above the loaded four
            {"AB\x1b[2J", "\a\r", 5, 1, 4},    // 7: control bytes in every name
        },
    .judges = {{"10001", 'E', 'C', {7}}},
    .players = {{0, "TrackPlay 2.1"}, {0, "ModBox 1.07"}, {0, ""}, {0, "Line\nBreak"}},
};

struct SongLineCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    const char* name;
    std::uint8_t position;
    // Written without its line end, which the test appends.
    std::string line;
    std::vector<int> bars;
};

class SongLine : public testing::TestWithParam<SongLineCase> {};

TEST_P(SongLine, IsABlankBarRowThenTheSongLine) {
    const SongLineCase& c = GetParam();
    const LoadedContest tables = load_tables(ROW_CONTEST);
    std::string form;
    write_song_row(form, row_for_position(tables.view(), c.position));
    EXPECT_EQ(form, std::string(BLANK_BAR_ROW) + c.line + "\n");
    // The line above has already matched the form against c.line, so this checks the expected text
    // itself: a bar misplaced in both the literal and the output still shows up here.
    EXPECT_EQ(bar_columns(c.line), c.bars);
}

// The song line lacks the header's bars at 28 and 46, so its blanks for scores run from 23 to 33,
// 35 to 39 and 41 to 51.
const std::vector<int> SONG_BARS{13, 22, 34, 40, 52};

// The name is not padded, while the extension fills three columns and the length is right-aligned
// in six, so unusual values shift the bars after them. "AB" is five characters short of seven and
// moves every bar left by five, 13 to 8 and 52 to 47. The length 1000000 is one digit too wide, so
// the bar at 13 stays and the later ones move right by one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SongLine,
    testing::Values(
        SongLineCase{"full", 0,
                     "MOONLIT.MOD | 123456 |           |     |           | TrackPlay 2.1",
                     SONG_BARS},
        SongLineCase{"two_letter_ext", 1,
                     "HARBOUR.XM  | 999999 |           |     |           | ModBox 1.07", SONG_BARS},
        SongLineCase{"empty_ext_zero_length", 2,
                     "ECHOES1.    |      0 |           |     |           | ", SONG_BARS},
        SongLineCase{"padded_name_seven_digits",
                     3,
                     "DUSK   .S3M | 1000000 |           |     |           | TrackPlay 2.1",
                     {13, 23, 35, 41, 53}},
        SongLineCase{"short_name_moves_left",
                     4,
                     "AB.IT  |     42 |           |     |           | ModBox 1.07",
                     {8, 17, 29, 35, 47}},
        SongLineCase{"player_zero", 5,
                     "NOPLAYR.MOD |      5 |           |     |           | "
                     "(player 0 is not in the player list)",
                     SONG_BARS},
        SongLineCase{"player_not_loaded", 6,
                     "FARPLAY.MOD |      5 |           |     |           | "
                     "(player 5 is not in the player list)",
                     SONG_BARS},
        // An escape sequence, BEL, a bare line break: each shown as '?'.
        SongLineCase{"control_bytes_shown_as_question_marks",
                     7,
                     "AB?[2J.??  |      5 |           |     |           | Line?Break",
                     {12, 21, 33, 39, 51}},
        SongLineCase{"position_past_song_count", 8,
                     "(no song)   |      - |           |     |           | "
                     "(position 8 is not in the song list)",
                     SONG_BARS},
        SongLineCase{"last_position", 255,
                     "(no song)   |      - |           |     |           | "
                     "(position 255 is not in the song list)",
                     SONG_BARS}),
    test::CaseName{});

TEST(SongLine, EndsDirectlyAfterThePlayersName) {
    const LoadedContest tables = load_tables(ROW_CONTEST);
    std::string form;
    write_song_row(form, row_for_position(tables.view(), 0));
    // Index 0 is the blank bar row, so the song line is at 1.
    const std::string line = lines_of(form)[1];
    // The last bar is in column 52 and a blank follows it, so the name starts in column 54 and the
    // line is 53 + 13 = 66 long, with no padding after the name.
    EXPECT_EQ(line.size(), 53u + std::string_view("TrackPlay 2.1").size());
    EXPECT_EQ(cols(line, 54, line.size()), "TrackPlay 2.1");
}

TEST(GroupRule, IsABlankBarRowThenTheDashLine) {
    std::string form;
    write_group_rule(form);
    EXPECT_EQ(form, std::string(BLANK_BAR_ROW) + std::string(GROUP_DASH_LINE));
}

// B blank bar row, S song line, D dash line.
std::string line_kinds(std::string_view body) {
    std::string kinds;
    for (const std::string& line : lines_of(body)) {
        if (line.empty()) {
            continue; // after the last line end
        }
        // The line end is put back because both constants include theirs. Whatever matches neither
        // constant counts as S, so S alone does not prove that a line is a well-formed song line.
        kinds += line + "\n" == BLANK_BAR_ROW ? 'B' : line + "\n" == GROUP_DASH_LINE ? 'D' : 'S';
    }
    return kinds;
}

// The count works out as 2n + 2 * ((n - 1) / 3) + 1 for n of at least 1, with whole-number
// division: 50 songs give 100 + 32 + 1 = 133. With no songs the closing row alone remains.
struct BodyCase {
    std::size_t n;
    std::string kinds; // empty: check the count only
    // Counted by hand: two lines a song, two between groups of three, one at the end.
    std::size_t lines;
};

// GoogleTest finds this through the argument's namespace and uses it to show the parameter;
// without it the struct would be printed as raw bytes.
void PrintTo(const BodyCase& c, std::ostream* out) {
    *out << c.n << " songs";
}

class RatingRows : public testing::TestWithParam<BodyCase> {};

TEST_P(RatingRows, GroupThreeRowsAndCloseWithABlankBarRow) {
    const BodyCase& c = GetParam();
    const LoadedContest tables = load_tables(ROW_CONTEST);
    const std::size_t n = c.n;
    std::vector<std::uint8_t> positions(n);
    for (std::size_t k = 0; k < n; ++k) {
        // Cycling through positions 0 to 2 keeps to songs that are in the list, however many rows
        // a case asks for.
        positions[k] = static_cast<std::uint8_t>(k % 3);
    }
    std::string body;
    write_rating_rows(body, tables.view(), positions);
    const std::string kinds = line_kinds(body);
    // One letter stands for one non-empty line, so the string's length is the line count.
    EXPECT_EQ(kinds.size(), c.lines);
    EXPECT_EQ(body.back(), '\n');
    if (!c.kinds.empty()) {
        EXPECT_EQ(kinds, c.kinds);
    }
}

// The small counts sit on both sides of a group's edge: 3 and 6 songs end without a dash line
// after the last group, while 4 and 7 show that it appears once another song follows.
INSTANTIATE_TEST_SUITE_P(Counts, RatingRows,
                         testing::Values(BodyCase{0, "B", 1}, BodyCase{1, "BSB", 3},
                                         BodyCase{3, "BSBSBSB", 7}, BodyCase{4, "BSBSBSBDBSB", 11},
                                         BodyCase{6, "BSBSBSBDBSBSBSB", 15},
                                         BodyCase{7, "BSBSBSBDBSBSBSBDBSB", 19},
                                         BodyCase{50, "", 133}, BodyCase{140, "", 373}));

TEST(RatingRows, FollowThePositionsInOrderAndRepeatARepeatedSong) {
    const LoadedContest tables = load_tables(ROW_CONTEST);
    // Three songs fill just one group, so no dash line is due and the expected text is simply the
    // three rows and the closing bar row.
    const std::vector<std::uint8_t> positions{3, 0, 3};
    std::string body;
    write_rating_rows(body, tables.view(), positions);
    std::string expected;
    for (const std::uint8_t p : positions) {
        write_song_row(expected, row_for_position(tables.view(), p));
    }
    expected += BLANK_BAR_ROW;
    EXPECT_EQ(body, expected);
    const std::vector<std::string> lines = lines_of(body);
    // With two lines a song, the first song's line is at index 1 and the third's at 5.
    EXPECT_EQ(lines[1], lines[5]);
    EXPECT_EQ(lines[1].substr(0, 11), "DUSK   .S3M");
}

// The named cell layout is the one the lines above are checked against, so a
// program that reads a filled-in table can go by it.
TEST(RatingTableCells, NameTheColumnsTheLinesUse) {
    std::vector<int> bar_row_bars;
    // A bar stands one column after a cell's last column, so a cell ending at 12 gives 13. The
    // final cell has no bar to its right and is left out.
    for (std::size_t i = 0; i + 1 < BAR_ROW_CELLS.size(); ++i) {
        bar_row_bars.push_back(static_cast<int>(BAR_ROW_CELLS[i].last) + 1);
    }
    EXPECT_EQ(bar_row_bars, (std::vector<int>{13, 22, 28, 34, 40, 46, 52}));
    std::vector<int> song_line_bars;
    for (std::size_t i = 0; i + 1 < SONG_LINE_CELLS.size(); ++i) {
        song_line_bars.push_back(static_cast<int>(SONG_LINE_CELLS[i].last) + 1);
    }
    EXPECT_EQ(song_line_bars, SONG_BARS);

    const LoadedContest tables = load_tables(ROW_CONTEST);
    std::string form;
    write_song_row(form, row_for_position(tables.view(), 0));
    const std::string line = lines_of(form)[1];
    EXPECT_EQ(bar_columns(line), song_line_bars);
    const TableCell& player = SONG_LINE_CELLS[PLAYER_CELL];
    // The player cell starts right after the bar, in column 53, so its text includes the leading
    // blank. It is read to the end of the line because the name has no fixed width.
    EXPECT_EQ(line.substr(player.first - 1), " TrackPlay 2.1");
    // The cells from the first score up to the player must be blank across their full width, since
    // a judge has yet to fill them in.
    for (std::size_t cell = FIRST_SCORE_CELL; cell < PLAYER_CELL; ++cell) {
        const TableCell& c = SONG_LINE_CELLS[cell];
        EXPECT_EQ(std::string(cols(line, c.first, c.last)), std::string(width(c), ' '));
    }
}

// Whatever bytes the data file holds, the form carries no byte a terminal or
// editor acts on but its line ends.
TEST(VotingForm, ControlBytesInStoredNamesReachTheFormAsQuestionMarks) {
    const LoadedContest tables = load_tables(ROW_CONTEST);
    const std::string form = voting_form_text(tables.judge, tables.view());
    // This is song 7, the judge's single position, with its escape byte replaced and its extension
    // not shown.
    EXPECT_NE(form.find(" Comments About AB?[2J - \n"), std::string::npos);
    for (const char c : form) {
        // Plain char may be signed, and then bytes from 0x80 up would compare as negative and fail
        // the check below.
        const auto byte = static_cast<unsigned char>(c);
        // Widening to unsigned makes the failure message show the byte's number instead of the raw
        // character.
        EXPECT_TRUE(byte >= 0x20 || c == '\n') << "byte " << unsigned{byte};
    }
}

} // namespace
} // namespace qh3
