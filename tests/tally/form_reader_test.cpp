// The form reader on small pieces of form, one case per thing a judge's editor can
// do to one: every row, comment and problem it finds, with their lines.
#include "tally/form_reader.h"

#include "common/text.h"
#include "contest/title_lines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace qh3::tally {
namespace {

// Lines 1 and 2 of every case.
constexpr std::string_view HEAD =
    "   Song     | Length | SAM | TEC | FRM | ORI | PER | Song Player\n"
    "---------------------------------------------------------------------------\n";

// One line per row and per problem, so that a case states all the reader found.
std::string render(const Form& form) {
    // The id and the conflict mark print independently, since the reader can report either without
    // the other: a Judge ID line of '1234' gives "id none conflict", a sound line against another
    // file name "id 12345 conflict". This line is printed for each form, so a refused form still
    // renders as "id none" and then its error.
    std::string out =
        "id " + form.id.value_or("none") + (form.id_conflict ? " conflict" : "") + "\n";
    for (const SongLine& row : form.rows) {
        // The brackets keep an empty player visible: a row with too few bars shows as "ALPHA.MOD
        // [] faulty". The song's name comes joined by song(), so a row typed as "DUSK   .S3M" is
        // expected as "DUSK.S3M", without the padding.
        out += std::to_string(row.line) + " " + row.song() + " [" + row.player + "] ";
        // The numbers are printed for a scored row alone. What a faulty row keeps in its scores is
        // therefore not compared by any case here; the problems listed below it say what was
        // wrong. There is no default label, so a new state would print nothing after the player
        // until it gets a case of its own.
        switch (row.state) {
        case RowState::scored:
            // Scores are whole tenths, in the order SAM TEC FRM ORI PER: cells typed as 7, 7.5, 8,
            // 10 and 10.0 print as 70,75,80,100,100. The comma goes before each score but the
            // first, so that none trails.
            for (std::size_t i = 0; i < row.scores.size(); ++i) {
                out += (i == 0 ? "" : ",") + std::to_string(row.scores[i]);
            }
            break;
        case RowState::not_scored:
            out += "not scored";
            break;
        case RowState::faulty:
            out += "faulty";
            break;
        }
        // Each comment block gets its own braces, with its text as stored: a line feed inside it
        // breaks the rendered line too, and a control character stays raw. The escaped form of
        // such a character appears in the note about it, not here.
        for (const std::string& c : row.comments) {
            out += " {" + c + "}";
        }
        out += "\n";
    }
    // An open comment is one whose heading fits several rows with nothing to choose between them.
    // It is listed apart from the rows because it belongs to none of them yet.
    for (const OpenComment& open : form.open_comments) {
        out += std::to_string(open.line) + " open " + open.name + " rows";
        for (const std::size_t row : open.rows) {
            out += " " + std::to_string(form.rows.at(row).line);
        }
        // The braces are printed even round an empty text, so that a blank block left open shows
        // as {} and can be told from one that was dropped.
        out += " {" + open.text + "}\n";
    }
    for (const Problem& p : form.problems) {
        out += std::to_string(p.line) + (p.severity == Severity::error ? ": error: " : ": note: ") +
               p.what + "\n";
    }
    return out;
}

struct ReaderCase {
    std::string label;
    // The name matters as well as the text: 11111.FRM supplies the judge ID for cases that have no
    // Judge ID line, which keeps the missing ID error out of their expected output. No file of
    // this name is opened; the contents are passed in.
    std::string file;
    std::string text; // after HEAD
    // The complete output of render(), byte for byte, with its final line feed.
    std::string found;
    // GoogleTest finds this overload by argument-dependent lookup and prints the label for the
    // parameter. Without it a failure would show the struct as a dump of its bytes.
    friend void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.label; }
};

// Empty, as it serves just to give the tests their parameter type. Several groups below
// instantiate it, and each needs a prefix of its own, because the prefix is what tells their tests
// apart.
class ReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTest, FindsExactlyThis) {
    const ReaderCase& c = GetParam();
    // The whole rendering is compared as one string, so a surplus note fails a case just as a
    // missing row does. A change to the wording of a problem in the reader has to be made in the
    // cases too.
    EXPECT_EQ(render(read_form(c.file, std::string(HEAD) + c.text)), c.found);
}

// The row that several layouts must all yield: shared cells, a bar between each pair of scores, or
// tabs with CR LF and trailing blanks. Sharing the string states that the layout makes no
// difference to what is read.
const std::string SCORED = "3 ALPHA.MOD [Spin 1.0] 70,75,80,100,100\n";

// Scores are taken in sequence across the cells, not by column: "0 0.1 | 5 | 9.9 10" gives
// 0,1,50,99,100 although the row has shifted under the header. No scores at all means not scored,
// while one, four or six make the row faulty. In the pasted case the two blank lines are 3 and 4,
// BETA is 5, the rules and the total are 6 to 9, and the heading on 11 puts ALPHA on 13. A number
// in the player cell is a fault if it looks like scores, as "8 8 Spin 1.0" does, but "8 Bit 2"
// stays a name.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReaderTest,
    ::testing::Values(
        ReaderCase{"scored", "11111.FRM",
                   "ALPHA.MOD   |   1000 | 7  7.5     | 8   | 10  10.0  | Spin 1.0\n",
                   "id 11111\n" + SCORED},
        ReaderCase{"judges_own_bars_in_shared_cells", "11111.FRM",
                   "ALPHA.MOD   |   1000 | 7 | 7.5 | 8   | 10 | 10.0 | Spin 1.0\n",
                   "id 11111\n" + SCORED},
        ReaderCase{"tabs_crlf_and_trailing_blanks", "11111.FRM",
                   "ALPHA.MOD\t|\t1000\t|\t7\t7.5\t|\t8\t|\t10 10.0\t| Spin 1.0  \t\r\n",
                   "id 11111\n" + SCORED},
        ReaderCase{"shifted_by_short_name_and_long_length", "11111.FRM",
                   "TIDE.XM  | 12345678 | 0 0.1 | 5 | 9.9 10 | Loop 2.0\n"
                   "ECHO.   |      0 |  |  |  | Loop 2.0\n",
                   "id 11111\n3 TIDE.XM [Loop 2.0] 0,1,50,99,100\n4 ECHO. [Loop 2.0] not "
                   "scored\n"},
        ReaderCase{"pasted_rows_and_blank_lines_anywhere", "11111.FRM",
                   "\n\nBETA.S3M    |   2000 | 1 1 | 1 | 1 1 | Loop 2.0\n"
                   "            |        |     |     |     |     |     |\n"
                   "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - \n"
                   "---------------------------------------------------------------------------\n"
                   "    2 songs   3000 bytes\n\n"
                   "[RATING - COMMENTS]\n\n"
                   "ALPHA.MOD   |   1000 | 2 2 | 2 | 2 2 | Spin 1.0\n",
                   "id 11111\n5 BETA.S3M [Loop 2.0] 10,10,10,10,10\n13 ALPHA.MOD [Spin 1.0] "
                   "20,20,20,20,20\n13: note: ALPHA.MOD: the row stands under [RATING - "
                   "COMMENTS], outside [RATING - MAIN]; it is read all the same\n"},
        // Rows count wherever they stand; those outside the rating table are said.
        ReaderCase{
            "rows_outside_the_rating_table", "11111.FRM",
            "[VOTING KEY]\n"
            "ALPHA.MOD   |   1000 | 1 1 | 1 | 1 1 | Spin 1.0\n"
            "[RATING - MAIN]\n"
            "BETA.S3M    |   2000 | 2 2 | 2 | 2 2 | Loop 2.0\n"
            ".................................................Quaverholmsby.]I[.Voting.Form\n"
            "GAMMA.XM    |   3000 | 3 3 | 3 | 3 3 | Loop 2.0\n",
            "id 11111\n4 ALPHA.MOD [Spin 1.0] 10,10,10,10,10\n"
            "6 BETA.S3M [Loop 2.0] 20,20,20,20,20\n8 GAMMA.XM [Loop 2.0] 30,30,30,30,30\n"
            "4: note: ALPHA.MOD: the row stands under [VOTING KEY], outside [RATING - "
            "MAIN]; it is read all the same\n"
            "8: note: GAMMA.XM: the row stands after the form's closing line, outside "
            "[RATING - MAIN]; it is read all the same\n"},
        ReaderCase{"missing_and_extra_scores", "11111.FRM",
                   "ALPHA.MOD   |   1000 | 7 7 | 7 | 7 | Spin 1.0\n"
                   "BETA.S3M    |   2000 | 7 7 | 7 7 | 7 7 | Loop 2.0\n"
                   "GAMMA.XM    |   3000 | 7 | | | Loop 2.0\n",
                   "id 11111\n3 ALPHA.MOD [Spin 1.0] faulty\n4 BETA.S3M [Loop 2.0] faulty\n"
                   "5 GAMMA.XM [Loop 2.0] faulty\n"
                   "3: error: ALPHA.MOD: 4 scores where 5 go (SAM TEC FRM ORI PER)\n"
                   "4: error: BETA.S3M: 6 scores where 5 go (SAM TEC FRM ORI PER)\n"
                   "5: error: GAMMA.XM: 1 score where 5 go (SAM TEC FRM ORI PER)\n"},
        ReaderCase{"bad_scores_each_named", "11111.FRM",
                   "ALPHA.MOD   |   1000 | 11 7.55    | -1  | 7,5 x     | Spin 1.0\n",
                   "id 11111\n3 ALPHA.MOD [Spin 1.0] faulty\n"
                   "3: error: ALPHA.MOD: '11' is no score (0 to 10, at most one digit after the "
                   "point)\n"
                   "3: error: ALPHA.MOD: '7.55' is no score (0 to 10, at most one digit after the "
                   "point)\n"
                   "3: error: ALPHA.MOD: '-1' is no score (0 to 10, at most one digit after the "
                   "point)\n"
                   "3: error: ALPHA.MOD: '7,5' is no score (0 to 10, at most one digit after the "
                   "point)\n"
                   "3: error: ALPHA.MOD: 'x' is no score (0 to 10, at most one digit after the "
                   "point)\n"},
        ReaderCase{"numbers_in_bar_rows_and_outside_cells", "11111.FRM",
                   "            |        | 7 7 | 7   |     | 7   |     |\n"
                   "ALPHA.MOD   |   1000 |           |     |           | Spin 1.0\n"
                   "            |        |     |     |     |     |  x  |\n"
                   "BETA.S3M 2000 7 7 7 7 7 Loop 2.0\n"
                   "a note to myself\n"
                   "NOTASONG    |   2000 | 7 |\n",
                   "id 11111\n4 ALPHA.MOD [Spin 1.0] not scored\n"
                   "3: error: numbers in a bar row: '|        | 7 7 | 7   |     | 7   |     |' is "
                   "not counted; a song's scores go on its own line\n"
                   "5: note: text in a bar row: '|        |     |     |     |     |  x  |'\n"
                   "6: error: numbers outside the table's cells: 'BETA.S3M 2000 7 7 7 7 7 Loop "
                   "2.0' is not counted\n"
                   "7: note: text in the rating table that is no row: 'a note to myself'\n"
                   "8: error: a line with bars that is no song line: 'NOTASONG    |   2000 | 7 |' "
                   "is not counted\n"},
        // Scores typed where none go are errors; a player's name may start with a number.
        ReaderCase{"scores_in_cells_that_hold_none", "11111.FRM",
                   "ALPHA.MOD   |   1000 | 8 8 8 8 8   Spin 1.0\n"
                   "BETA.S3M    | 8 8 8 8 8 |  |  |  | Loop 2.0\n"
                   "GAMMA.XM    | 3000 7.5 |  |  |  | Loop 2.0\n"
                   "DELTA.IT    |   7.5 |  |  |  | Loop 2.0\n"
                   "OMEGA.MOD   |   4000 |  |  |  | 8 Bit 2\n"
                   "ZETA.MOD    |   5000 | 8 8 Spin 1.0\n",
                   "id 11111\n3 ALPHA.MOD [Spin 1.0] faulty\n4 BETA.S3M [Loop 2.0] faulty\n"
                   "5 GAMMA.XM [Loop 2.0] faulty\n6 DELTA.IT [Loop 2.0] faulty\n"
                   "7 OMEGA.MOD [8 Bit 2] not scored\n8 ZETA.MOD [Spin 1.0] faulty\n"
                   "3: error: ALPHA.MOD: '8 8 8 8 8' in the player cell can only be scores: they "
                   "go in the score cells, between the bars; the row is not counted\n"
                   "4: error: BETA.S3M: '8 8 8 8 8' in the Length cell can only be scores: they "
                   "go in the score cells, between the bars; the row is not counted\n"
                   "5: error: GAMMA.XM: '3000 7.5' in the Length cell can only be scores: they "
                   "go in the score cells, between the bars; the row is not counted\n"
                   "6: error: DELTA.IT: '7.5' in the Length cell can only be scores: they go in "
                   "the score cells, between the bars; the row is not counted\n"
                   "8: error: ZETA.MOD: '8 8' in the player cell can only be scores: they go in "
                   "the score cells, between the bars; the row is not counted\n"},
        ReaderCase{"too_few_bars", "11111.FRM", "ALPHA.MOD   |   1000 7 7 7 7 7 Spin 1.0\n",
                   "id 11111\n3 ALPHA.MOD [] faulty\n3: error: ALPHA.MOD: the line needs bars "
                   "between its length, its scores and its player\n"}));

// A name that the outputs will show escaped is noted where it was typed, as a
// comment line is; letters are no note.
INSTANTIATE_TEST_SUITE_P(
    EscapedNames, ReaderTest,
    ::testing::Values(
        ReaderCase{"control_in_the_song_name", "11111.FRM",
                   "AL\x1BPHA.MOD | 1000 | 7 8 | 9 | 7 8 | Spin 1.0\n",
                   "id 11111\n3 AL\x1BPHA.MOD [Spin 1.0] 70,80,90,70,80\n3: note: the song's "
                   "name holds U+001B (a control character), shown escaped: 'AL\\x1BPHA.MOD'\n"},
        ReaderCase{"reordering_in_the_player", "11111.FRM",
                   "ALPHA.MOD | 1000 | 7 8 | 9 | 7 8 | \xC3\x85ke \xE2\x80\xAEniS\n",
                   "id 11111\n3 ALPHA.MOD [\xC3\x85ke \xE2\x80\xAEniS] 70,80,90,70,80\n3: note: "
                   "ALPHA.MOD: the player holds U+202E (a bidirectional control), shown "
                   "escaped: '\xC3\x85ke \\u{202E}niS'\n"},
        ReaderCase{"hidden_space_in_a_heading", "11111.FRM",
                   "ALPHA.MOD | 1000 | 7 8 | 9 | 7 8 | Spin 1.0\n"
                   " Comments About AL\xE2\x80\x8BPHA - \n Fine\n",
                   "id 11111\n3 ALPHA.MOD [Spin 1.0] 70,80,90,70,80\n4: note: the comment's "
                   "heading holds U+200B (an invisible format character), shown escaped: "
                   "'AL\\u{200B}PHA'\n4: error: comments about AL\\u{200B}PHA match no song "
                   "line of the table and are not counted\n"},
        ReaderCase{
            "letters_are_no_note", "11111.FRM",
            "ALPHA.MOD | 1000 | 7 8 | 9 | 7 8 | \xC3\x85ke Spin\n"
            " Comments About ALPHA - \n F\xC3\xB6rs\xC3\xB6k\n",
            "id 11111\n3 ALPHA.MOD [\xC3\x85ke Spin] 70,80,90,70,80 {F\xC3\xB6rs\xC3\xB6k}\n"}));

INSTANTIATE_TEST_SUITE_P(
    JudgeIds, ReaderTest,
    ::testing::Values(
        ReaderCase{"from_the_line", "forms/x.txt", " Judge ID : 12345\r\n", "id 12345\n"},
        ReaderCase{"from_the_file_name", "forms/54321.frm", "", "id 54321\n"},
        ReaderCase{"line_and_name_agree", "12345.FRM", " Judge ID : 12345\n", "id 12345\n"},
        ReaderCase{"line_and_name_differ", "54321.FRM", "\n Judge ID : 12345\n",
                   "id 12345 conflict\n4: error: the Judge ID line says 12345 but the file is "
                   "named for 54321\n"},
        ReaderCase{"two_lines_differ", "x", " Judge ID : 12345\n Judge ID: 12346\n",
                   "id 12345 conflict\n4: error: a second Judge ID line says 12346, the first "
                   "(line 3) 12345\n"},
        ReaderCase{"none_at_all", "SUPMENT.FRM", "",
                   "id none\n0: error: no judge ID: the form has no 'Judge ID :' line and its "
                   "file name is not <ID>.FRM\n"},
        // A judge ID is five digits, on the line and in the file name alike.
        ReaderCase{"line_not_five_digits", "x", " Judge ID : 1234\n",
                   "id none conflict\n3: error: the Judge ID line says '1234', which is no "
                   "five-digit judge ID\n"},
        ReaderCase{"name_of_the_judges_own", "my form.FRM", "",
                   "id none\n0: error: no judge ID: the form has no 'Judge ID :' line and its "
                   "file name is not <ID>.FRM\n"}));

// A mail program's name for a second file of one name still names the judge, and a
// note says so; any other addition to the five digits names none.
INSTANTIATE_TEST_SUITE_P(
    CopyNames, ReaderTest,
    ::testing::Values(
        ReaderCase{"parenthesis", "52001(1).FRM", "",
                   "id 52001\n0: note: judge ID 52001 taken from the file name 52001(1).FRM (a "
                   "copy's name)\n"},
        ReaderCase{"blank_and_parenthesis", "mail/52001 (2).frm", "",
                   "id 52001\n0: note: judge ID 52001 taken from the file name 52001 (2).frm (a "
                   "copy's name)\n"},
        ReaderCase{"dash", "52001-1.Frm", "",
                   "id 52001\n0: note: judge ID 52001 taken from the file name 52001-1.Frm (a "
                   "copy's name)\n"},
        ReaderCase{"underscore_and_two_digits", "52001_12.fRM", "",
                   "id 52001\n0: note: judge ID 52001 taken from the file name 52001_12.fRM (a "
                   "copy's name)\n"},
        // The Judge ID line is the form's own word: no note, and a name that
        // disagrees is an error as for <ID>.FRM.
        ReaderCase{"line_and_copy_name_agree", "52001 (2).frm", " Judge ID : 52001\n",
                   "id 52001\n"},
        ReaderCase{"line_and_copy_name_differ", "52001 (2).frm", " Judge ID : 52002\n",
                   "id 52002 conflict\n3: error: the Judge ID line says 52002 but the file is "
                   "named for 52001\n"}));

// A file name alone, since the form and the expected result are the same for each of these cases.
// The name is printed through printable() so that odd characters in it can be read in a failure.
struct NameCase {
    std::string file;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << printable(c.file); }
};

class NoIdNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NoIdNameTest, NamesNoJudge) {
    // HEAD alone has the table's header but no Judge ID line, so the name is the one place an ID
    // could come from, and the header keeps out the error for text that is no form. Comparing the
    // full output also proves that no note about a copy's name is given when the name is turned
    // down.
    EXPECT_EQ(render(read_form(GetParam().file, HEAD)),
              "id none\n0: error: no judge ID: the form has no 'Judge ID :' line and its file "
              "name is not <ID>.FRM\n");
}

// Near misses of the accepted copy names, such as 52001(1), 52001 (2), 52001-1 and 52001_12 before
// .FRM. Here the digits are six or four, the number is missing, doubled or a letter, a parenthesis
// is left open, there are two blanks, or a blank before the dash, or the extension is absent or
// not last. 520012.FRM matters most: it must not pass for judge 52001 with a 2 added.
INSTANTIATE_TEST_SUITE_P(Names, NoIdNameTest,
                         ::testing::Values(NameCase{"52001x.FRM"}, NameCase{"520012.FRM"},
                                           NameCase{"5200.FRM"}, NameCase{"5200 (1).FRM"},
                                           NameCase{"52001(1)(2).FRM"}, NameCase{"52001 (a).FRM"},
                                           NameCase{"52001 ().FRM"}, NameCase{"52001-.FRM"},
                                           NameCase{"52001 -1.FRM"}, NameCase{"52001  (2).FRM"},
                                           NameCase{"52001 (2.FRM"}, NameCase{"52001 (12.FRM"},
                                           NameCase{"52001 (2).FRM.txt"}, NameCase{"52001 (2)"},
                                           NameCase{"x 52001 (2).FRM"}));

// A form of another contest: its title and closing lines are known by their shape,
// and it reads as the sample contest's. Line 8 to 10 were pasted from the
// supplemental form, whose closing line does not close the voting form.
std::string form_titled(const std::string& title) {
    return title_line(title, VOTING_FORM_WORDS) + "\n\n Judge ID : 12345\n[RATING - MAIN]\n" +
           std::string(HEAD) + "ALPHA.MOD   |   1000 | 7  7.5     | 8   | 10  10.0  | Spin 1.0\n" +
           title_line(title, SUPPLEMENTAL_FORM_WORDS) + "\n" +
           "BETA.S3M    |   2000 | 1 1 | 1 | 1 1 | Loop 2.0\n" +
           closing_line(title, SUPPLEMENTAL_FORM_WORDS) + "\n" +
           "DELTA.IT    |   4000 |  |  |  | Loop 2.0\n[RATING - COMMENTS]\n" +
           " Comments About ALPHA - \n Bright.\n" + closing_line(title, VOTING_FORM_WORDS) +
           "\nGAMMA.XM    |   3000 | 3 3 | 3 | 3 3 | Loop 2.0\n";
}

// The parameter is a contest title, placed by form_titled() in the two title lines and the two
// closing lines of the form.
class TitleTest : public ::testing::TestWithParam<std::string> {};

TEST_P(TitleTest, ReadsAsTheSampleContestsForm) {
    const std::string sample = render(read_form("x", form_titled("Quaverholmsby.]I[")));
    EXPECT_EQ(sample, "id 12345\n7 ALPHA.MOD [Spin 1.0] 70,75,80,100,100 {Bright.}\n"
                      "9 BETA.S3M [Loop 2.0] 10,10,10,10,10\n11 DELTA.IT [Loop 2.0] not scored\n"
                      "16 GAMMA.XM [Loop 2.0] 30,30,30,30,30\n"
                      "16: note: GAMMA.XM: the row stands after the form's closing line, outside "
                      "[RATING - MAIN]; it is read all the same\n");
    // The title appears nowhere in the rendering, so another title must give the identical output.
    // A title line that went unrecognised would show up here, for instance as a note on text in
    // the table or as extra text in the comment on ALPHA.
    EXPECT_EQ(render(read_form("x", form_titled(GetParam()))), sample);
}

// Titles chosen to blur the shape of the line: one of dots alone, which runs into the dots around
// it, one with a leading blank, one of a single letter, and one that holds brackets like a section
// heading as well as the words .Voting.Form themselves.
INSTANTIATE_TEST_SUITE_P(Titles, TitleTest,
                         ::testing::Values("Brackwater.Cup.2", "Brackwater Cup 2", "X",
                                           " Brackwater", "...", "[Brackwater] Cup.Voting.Form",
                                           // The longest: 3 dots on the supplemental form's lines.
                                           std::string(50, 'W')));

// One line set into the middle of a comment block, and whether it should end that block.
struct LookAlike {
    std::string line;
    bool ends_block; // a title or closing line after all
    friend void PrintTo(const LookAlike& c, std::ostream* os) { *os << printable(c.line); }
};

class LookAlikeTest : public ::testing::TestWithParam<LookAlike> {};

// A comment line that looks like a title is comment text: the block goes on.
TEST_P(LookAlikeTest, StaysCommentTextUnlessAFormsLine) {
    const LookAlike& c = GetParam();
    const Form form = read_form(
        "11111.FRM", std::string(HEAD) + "ALPHA.MOD | 1 |  |  |  | Spin 1.0\n" +
                         "[RATING - COMMENTS]\n Comments About ALPHA - \n" + c.line + "\n after\n");
    // An ASSERT and not an EXPECT, because rows[0] is read below and a form without rows would be
    // indexed out of range.
    ASSERT_EQ(form.rows.size(), 1U);
    // The reader trims each comment line, so the leading blanks are taken off the expected text
    // too. Trailing blanks are left on here, which does no harm while the lines that have them are
    // ones that end the block; a line that stays text and ends in a blank would need that end
    // trimmed as well. The line must hold something besides blanks, or substr() throws.
    const std::string shown(c.line.substr(c.line.find_first_not_of(' ')));
    // If the line ends the block, the block is left blank, and a blank block gives the row no
    // comment at all, hence the empty vector and not one with an empty string. Otherwise the line
    // and "after" form a single comment joined by a line feed.
    EXPECT_EQ(form.rows[0].comments,
              c.ends_block ? std::vector<std::string>{} : std::vector{shown + "\nafter"});
}

// Most of these differ from a real line in one respect: a dot too many at the end, the first
// character gone, an empty title, other closing words, a letter outside ASCII, or a bar in the
// title. The last three are true lines, and show that blanks or a tab around such a line do not
// hide it.
INSTANTIATE_TEST_SUITE_P(
    Lines, LookAlikeTest,
    ::testing::Values(LookAlike{" Loved it... the Voting.Form was fine", false},
                      LookAlike{" ...what a.Voting.Form", false},
                      LookAlike{" " + std::string(62, '.') + " the Voting.Form", false},
                      LookAlike{title_line("Brackwater", VOTING_FORM_WORDS) + ".", false},
                      LookAlike{title_line("Brackwater", VOTING_FORM_WORDS).substr(1), false},
                      LookAlike{".." + std::string(64, 'W') + ".Voting.Form", false},
                      LookAlike{std::string(64, 'W') + ".Voting.Form..", false},
                      LookAlike{title_line("", VOTING_FORM_WORDS), false},
                      LookAlike{title_line("Brackwater", ".Voting.Form!"), false},
                      LookAlike{closing_line("Brackw\xC3\xA4ter", VOTING_FORM_WORDS), false},
                      // A bar rules the table; the fuzzer found it taken for a title.
                      LookAlike{closing_line("ong | Length | SAM", SUPPLEMENTAL_FORM_WORDS), false},
                      LookAlike{closing_line("Brackwater", VOTING_FORM_WORDS), true},
                      LookAlike{"  " + closing_line("Brackwater", SUPPLEMENTAL_FORM_WORDS) + " ",
                                true},
                      LookAlike{title_line("Brackwater", VOTING_FORM_WORDS) + "\t", true}));

// Text with neither the table's header nor a song row in it is no form at all.
TEST(ReaderTest, TextThatIsNoFormIsAnError) {
    // There is no HEAD in front here, as the header alone would make the text count as a form. The
    // ID is still taken from the file name, so the error can be tied to a judge.
    EXPECT_EQ(render(read_form("12345.FRM", "dear coordinator,\nsee you at the party\n")),
              "id 12345\n0: error: no rating table and no song rows: this is not a filled-in "
              "voting form\n");
    // One song row is enough to make the text a form, even without the header. The row then stands
    // before any rating table, which earns it a note but does not cost it its scores.
    EXPECT_EQ(render(read_form("12345.FRM", "ALPHA.MOD | 1000 | 7 8 | 9 | 7 8 | Spin 1.0\n")),
              "id 12345\n1 ALPHA.MOD [Spin 1.0] 70,80,90,70,80\n1: note: ALPHA.MOD: the row "
              "stands before the rating table, outside [RATING - MAIN]; it is read all the "
              "same\n");
}

// Line ends of every kind read alike, a stray CR inside a line among them; CR alone
// and UTF-16 are refused with one error that names them.
// A note quotes so much of a line and no more, cut between characters: a letter
// the cut would fall inside is left out whole, not shown as a stray byte.
TEST(ReaderTest, ANoteQuotesWholeLetters) {
    // The 59 one-byte letters put the two bytes of U+00E5 at positions 60 and 61, so a cut after
    // 60 bytes would fall between them. The escape character behind it is what causes a note to be
    // written at all, although it lies past the cut and is not in the quoted part.
    const std::string typed = std::string(59, 'a') + "\xC3\xA5\x1B tail";
    const std::string found =
        render(read_form("11111.FRM", std::string(HEAD) +
                                          "ALPHA.MOD | 1000 | 7 8 | 9 | 7 8 | Spin 1.0\n"
                                          " Comments About ALPHA - \n " +
                                          typed + "\n"));
    // Only the note is searched for, since the rendering also holds the row with its comment in
    // full. The dots, the quote and the line feed after the 59 letters pin where the quotation
    // stops: a stray first byte of the cut letter would stand between them and break the match.
    EXPECT_NE(found.find("5: note: comment text holds U+001B (a control character), shown "
                         "escaped: '" +
                         std::string(59, 'a') + "...'\n"),
              std::string::npos)
        << found;
}

TEST(ReaderTest, LineEndsAndEncodingsAreReadOrNamed) {
    const auto ended = [](const std::string& end) {
        std::string text;
        // The CR within "Loud\rquiet" is part of the text in all the variants. It must neither
        // split the line nor make a file with LF or CR LF ends look like one with CR ends.
        for (const char* line : {"   Song     | Length | SAM | TEC | FRM | ORI | PER | Song Player",
                                 "ALPHA.MOD | 1000 | 7 8 | 9 | 7 8 | Spin 1.0",
                                 " Comments About ALPHA - ", " Loud\rquiet"}) {
            text += line + end;
        }
        return text;
    };
    // The CR is kept as typed in the comment itself and escaped in the note about it.
    const std::string read = "id 12345\n2 ALPHA.MOD [Spin 1.0] 70,80,90,70,80 {Loud\rquiet}\n"
                             "4: note: comment text holds U+000D (a control character), "
                             "shown escaped: 'Loud\\x0Dquiet'\n";
    std::string utf16;
    for (const char c : ended("\r\n")) {
        // A zero byte after each ASCII character gives little-endian UTF-16 without a byte order
        // mark; with the mark in front, such a form is read, as the encoding cases below show. The
        // braces matter: with parentheses the string would be c copies of the zero byte.
        utf16 += std::string{c, '\0'};
    }
    const std::vector<std::pair<std::string, std::string>> cases{
        {ended("\n"), read},
        {ended("\r\n"), read},
        {ended("\r\r\n"), read}, // CR LF made CR LF again
        {ended("\r"),
         "id none\n0: error: the form has CR line ends, not read; save it with CR LF or LF "
         "line ends\n"},
        {utf16, "id none\n0: error: the form is UTF-16 text, not read; save it as plain text "
                "(ASCII or UTF-8)\n"},
    };
    for (const auto& [text, found] : cases) {
        EXPECT_EQ(render(read_form("12345.FRM", text)), found) << printable(text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Comments, ReaderTest,
    ::testing::Values(
        ReaderCase{"shared_name_in_table_order", "11111.FRM",
                   "DUSK   .S3M | 1 |  |  |  | Spin 1.0\n"
                   "DUSK   .S3M | 1 |  |  |  | Spin 1.0\n"
                   "[RATING - COMMENTS]\n"
                   " Comments About DUSK    - \n\n  first,   \n\tline two\n\n"
                   " Comments About DUSK    - \n second\n",
                   "id 11111\n3 DUSK.S3M [Spin 1.0] not scored {first,\nline two}\n"
                   "4 DUSK.S3M [Spin 1.0] not scored {second}\n"},
        ReaderCase{
            "end_at_headings_and_the_closing_line", "11111.FRM",
            "ALPHA.MOD   |   1000 |  |  |  | Spin 1.0\n"
            "BETA.S3M    |   2000 |  |  |  | Loop 2.0\n"
            " Comments About ALPHA - typed on the heading\n more | with a bar\n"
            "[STATISTICS]\n Total 12 | 3\n"
            " Comments About BETA - \n last\n"
            ".................................................Quaverholmsby.]I[.Voting.Form",
            "id 11111\n3 ALPHA.MOD [Spin 1.0] not scored {typed on the heading\nmore | with a "
            "bar}\n4 BETA.S3M [Loop 2.0] not scored {last}\n"
            "8: error: a line with bars that is no song line: 'Total 12 | 3' is not "
            "counted\n"},
        // Only the form's own sections end a block: a judge's headings are comment text.
        ReaderCase{"headings_of_the_judges_own_stay", "11111.FRM",
                   "ALPHA.MOD   |   1000 |  |  |  | Spin 1.0\n"
                   "[RATING - COMMENTS]\n"
                   " Comments About ALPHA - \n [INTRO]\n soft pads\n[OUTRO - FADE]\n too long\n"
                   "[SAMPLES]\n[STATISTICS]\n after\n",
                   "id 11111\n3 ALPHA.MOD [Spin 1.0] not scored {[INTRO]\nsoft pads\n[OUTRO - "
                   "FADE]\ntoo long\n[SAMPLES]}\n"},
        // A row pasted from SUPMENT.FRM above the judge's own of the same name: a
        // heading of the name alone cannot tell, blank or not; NAME.EXT can, in any
        // case.
        ReaderCase{"name_of_two_songs_stays_open", "11111.FRM",
                   "NIGHTFJ.MOD | 1 |  |  |  | Spin 1.0\n"
                   "NIGHTFJ.XM  | 1 |  |  |  | Loop 2.0\n"
                   "[RATING - COMMENTS]\n"
                   " Comments About NIGHTFJ - \n\n"
                   " Comments About NIGHTFJ - \n mine\n",
                   "id 11111\n3 NIGHTFJ.MOD [Spin 1.0] not scored\n"
                   "4 NIGHTFJ.XM [Loop 2.0] not scored\n"
                   "6 open NIGHTFJ rows 3 4 {}\n8 open NIGHTFJ rows 3 4 {mine}\n"},
        ReaderCase{"name_and_extension_in_the_heading", "11111.FRM",
                   "NIGHTFJ.MOD | 1 |  |  |  | Spin 1.0\n"
                   "NIGHTFJ.XM  | 1 |  |  |  | Loop 2.0\n"
                   "[RATING - COMMENTS]\n"
                   " Comments About NIGHTFJ.xm - \n the XM\n"
                   " Comments About NIGHTFJ.MOD - \n the MOD\n"
                   " Comments About NIGHTFJ.IT - \n none such\n",
                   "id 11111\n3 NIGHTFJ.MOD [Spin 1.0] not scored {the MOD}\n"
                   "4 NIGHTFJ.XM [Loop 2.0] not scored {the XM}\n"
                   "10: error: comments about NIGHTFJ.IT match no song line of the table and are "
                   "not counted\n"},
        ReaderCase{"no_row_of_that_name", "11111.FRM",
                   "ALPHA.MOD   |   1000 |  |  |  | Spin 1.0\n"
                   " Comments About ALPHA - \n\n Comments About ALPHA - \n lost?\n"
                   " Comments About OMEGA - \n\n Comments About ZETA - \n also\n",
                   "id 11111\n3 ALPHA.MOD [Spin 1.0] not scored\n"
                   "6: error: comments about ALPHA match no further song line of the table and "
                   "are not counted\n"
                   "10: error: comments about ZETA match no song line of the table and are not "
                   "counted\n"}));

// ---- forms saved by Windows editors -------------------------------------------------

// ASCII bytes and UTF-16 units as an editor saves them in UTF-16, after its byte
// order mark.
std::string saved_as_utf16(std::u16string_view units, bool big_endian) {
    // The mark is U+FEFF written in the chosen byte order. It is added even to empty text, which
    // is how the case of a file holding the mark alone is made.
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    // The loop goes by unit, not by character, and checks nothing: the two halves of a surrogate
    // pair are written one after the other, and a half without its partner goes through unchanged,
    // as the case with unpaired surrogates needs.
    for (const char16_t u : units) {
        const auto high = static_cast<char>(u >> 8);
        const auto low = static_cast<char>(u & 0xFF);
        // U+00E5 has the high byte 00 and the low byte E5, so it is written E5 00 in little-endian
        // order and 00 E5 in big-endian. The braces build a string of exactly two characters,
        // which keeps the zero byte that a C string would end at.
        bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// Turns each byte into one UTF-16 unit, which is right for ASCII alone: a UTF-8 letter of two
// bytes would become two wrong units. Text beyond ASCII is therefore written as u"" literals in
// the cases and joined to the widened HEAD.
std::u16string widened(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

// Unlike ReaderCase, this holds the file from its first byte, because HEAD has to be in the same
// encoding as the rest and a byte order mark must come before it.
struct EncodingCase {
    // cppcheck-suppress unusedStructMember ; read by PrintTo
    std::string label;
    std::string bytes; // the whole file
    std::string found;
    friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.label; }
};

// A fixture apart from ReaderTest, since its cases bring their own HEAD and all use the same file
// name.
class EncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTest, ReadsItAsUtf8OnTheEditorsLines) {
    EXPECT_EQ(render(read_form("11111.FRM", GetParam().bytes)), GetParam().found);
}

// A Scandinavian player and comment, an en dash, a G clef beyond the BMP.
const std::u16string NORDIC_UTF16 = widened(HEAD) +
                                    u"ALPHA.MOD | 1000 | 7 8 | 9 | 7 8 | Tr\u00E5dl\u00F6s "
                                    u"\u2013 1.0\r\n"
                                    u" Comments About ALPHA - \r\n"
                                    u" Bl\u00E5b\u00E4r \U0001D11E\r\n";
// The literals are split after some escapes because a hex escape takes in every hex digit that
// follows: the d of "dl" and the b after \xA5 would be read as part of the escape. The G clef, a
// surrogate pair in UTF-16, must come out as the one four-byte sequence F0 9D 84 9E and not as two
// of three bytes.
const std::string NORDIC_READ = "id 11111\n3 ALPHA.MOD [Tr\xC3\xA5"
                                "dl\xC3\xB6s \xE2\x80\x93 1.0] 70,80,90,70,80 "
                                "{Bl\xC3\xA5"
                                "b\xC3\xA4r \xF0\x9D\x84\x9E}\n";
const std::string UTF16_NOTE =
    "0: note: the form was saved as UTF-16 (Notepad's \"Unicode\"); it was read as such\n";
const std::string ANSI_NOTE =
    "0: note: the form is not UTF-8; it was read as Windows-1252 (Notepad's \"ANSI\")\n";

INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodingTest,
    ::testing::Values(
        EncodingCase{"ansi",
                     std::string(HEAD) + "ALPHA.MOD | 1000 | 7 8 | 9 | 7 8 | Tr\xE5"
                                         "dl\xF6s \x96 1.0\r\n"
                                         " Comments About ALPHA - \r\n Bl\xE5"
                                         "b\xE4r\r\n",
                     "id 11111\n3 ALPHA.MOD [Tr\xC3\xA5"
                     "dl\xC3\xB6s \xE2\x80\x93 1.0] "
                     "70,80,90,70,80 {Bl\xC3\xA5"
                     "b\xC3\xA4r}\n" +
                         ANSI_NOTE},
        // The five bytes Windows-1252 leaves undefined are no C1 control codes:
        // one note a line.
        EncodingCase{"ansi_undefined_bytes",
                     std::string(HEAD) + "ALPHA.MOD | 1000 |  |  |  | Spin\x80\n"
                                         " Comments About ALPHA - \x81\x8D\n\x8F\x90\x9D\n",
                     "id 11111\n3 ALPHA.MOD [Spin\xE2\x82\xAC] not scored "
                     "{\xEF\xBF\xBD\xEF\xBF\xBD\n\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD}\n" +
                         ANSI_NOTE +
                         "4: note: byte \\x81 is no character in Windows-1252; read as U+FFFD\n"
                         "5: note: byte \\x8F is no character in Windows-1252; read as U+FFFD\n"},
        EncodingCase{"utf16_le", saved_as_utf16(NORDIC_UTF16, false), NORDIC_READ + UTF16_NOTE},
        EncodingCase{"utf16_be", saved_as_utf16(NORDIC_UTF16, true),
                     NORDIC_READ +
                         "0: note: the form was saved as UTF-16 big-endian (Notepad's \"Unicode "
                         "big endian\"); it was read as such\n"},
        // A pair as the file's last two units, with no line end after it.
        EncodingCase{
            "utf16_pair_last",
            saved_as_utf16(widened(HEAD) + u"ALPHA.MOD | 1000 | 7 8 | 9 | 7 8 | Clef \U0001D11E",
                           false),
            "id 11111\n3 ALPHA.MOD [Clef \xF0\x9D\x84\x9E] 70,80,90,70,80\n" + UTF16_NOTE},
        // A last byte alone begins a line of its own: the fourth.
        EncodingCase{"utf16_odd_length", saved_as_utf16(widened(HEAD) + u"\n", false) + "A",
                     "id 11111\n" + UTF16_NOTE +
                         "4: note: the file ends in half a UTF-16 character (an odd number of "
                         "bytes); read as U+FFFD\n"
                         "4: note: text in the rating table that is no row: '\xEF\xBF\xBD'\n"},
        EncodingCase{"utf16_unpaired_surrogates",
                     saved_as_utf16(widened(HEAD) + u"ALPHA.MOD | 1000 |  |  |  | Spin\n" +
                                        u" Comments About ALPHA - \n x\xD834\n\xDD1E y\n",
                                    false),
                     "id 11111\n3 ALPHA.MOD [Spin] not scored "
                     "{x\xEF\xBF\xBD\n\xEF\xBF\xBD y}\n" +
                         UTF16_NOTE +
                         "5: note: a UTF-16 surrogate without its pair, U+D834, read as U+FFFD\n"
                         "6: note: a UTF-16 surrogate without its pair, U+DD1E, read as U+FFFD\n"},
        // CR line ends are refused in UTF-16 too, with no note beside the error.
        EncodingCase{"utf16_cr_line_ends",
                     saved_as_utf16(u"ALPHA.MOD | 1 |  |  |  | Spin\r\r", false),
                     "id none\n0: error: the form has CR line ends, not read; save it with CR LF "
                     "or LF line ends\n"},
        EncodingCase{"utf16_mark_alone", saved_as_utf16(u"", true),
                     "id 11111\n0: note: the form was saved as UTF-16 big-endian (Notepad's "
                     "\"Unicode big endian\"); it was read as such\n0: error: no rating table "
                     "and no song rows: this is not a filled-in voting form\n"},
        // Its byte order mark is no part of the header's first cell.
        EncodingCase{"utf8_mark",
                     "\xEF\xBB\xBF" + std::string(HEAD) +
                         "ALPHA.MOD | 1000 | 7 8 | 9 | 7 8 | Tr\xC3\xA5"
                         "d 1.0\n",
                     "id 11111\n3 ALPHA.MOD [Tr\xC3\xA5"
                     "d 1.0] 70,80,90,70,80\n"},
        EncodingCase{"utf8",
                     std::string(HEAD) + "ALPHA.MOD | 1000 | 7 8 | 9 | 7 8 | Tr\xC3\xA5"
                                         "d 1.0\n",
                     "id 11111\n3 ALPHA.MOD [Tr\xC3\xA5"
                     "d 1.0] 70,80,90,70,80\n"},
        EncodingCase{"ascii", std::string(HEAD) + "ALPHA.MOD | 1000 | 7 8 | 9 | 7 8 | Spin 1.0\n",
                     "id 11111\n3 ALPHA.MOD [Spin 1.0] 70,80,90,70,80\n"}));

// A score as typed and its value in tenths. A refusal can be written as -1 because accepted values
// run from 0 to 100.
struct ScoreCase {
    std::string word;
    int tenths; // -1: refused
    friend void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.word << " " << c.tenths; }
};

class ScoreTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreTest, ParsesOrRefuses) {
    // Calls the parser directly, so the limits of a single score are checked apart from the
    // splitting of a row into cells and words.
    const auto score = parse_score(GetParam().word);
    // The condition asks whether there is a value, not whether it is nonzero, so "0" gives 0 and
    // is not mistaken for a refusal. The value is read only once it is known to be there.
    EXPECT_EQ(score ? int{*score} : -1, GetParam().tenths) << GetParam().word;
}

// The words sit on both sides of each limit: 10 and 10.0 are accepted as 100, 10.1 and 11 refused;
// 7.5 is accepted as 75, 7.55 refused. A point needs a digit before and after it, which rules out
// ".5" and "7.", and a leading zero as in "07" is refused too. The empty word must be refused
// without reading a first character.
INSTANTIATE_TEST_SUITE_P(
    Words, ScoreTest,
    ::testing::Values(ScoreCase{"0", 0}, ScoreCase{"7", 70}, ScoreCase{"7.0", 70},
                      ScoreCase{"7.5", 75}, ScoreCase{"9.9", 99}, ScoreCase{"10", 100},
                      ScoreCase{"10.0", 100}, ScoreCase{"10.1", -1}, ScoreCase{"11", -1},
                      ScoreCase{"7.55", -1}, ScoreCase{"-1", -1}, ScoreCase{"7,5", -1},
                      ScoreCase{".5", -1}, ScoreCase{"7.", -1}, ScoreCase{"07", -1},
                      ScoreCase{"x", -1}, ScoreCase{"100", -1}, ScoreCase{"", -1}));

} // namespace
} // namespace qh3::tally
