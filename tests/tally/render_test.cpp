// The cells of the CSV files: text from outside never runs as a formula.
#include "tally/render.h"
#include "tally/report.h"
#include "tally/shown.h"
#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qh3::tally {
namespace {

struct Cell {
    std::string text;
    std::string written;
};

// What a spreadsheet takes for a formula gets a leading ', the bytes that are no
// printable ASCII are shown as the terminal shows them (so TAB and CR can no longer
// start a cell), and the cell is quoted only where CSV needs it.
TEST(TallyCsv, TextCellsRunNoFormula) {
    const std::vector<Cell> cells{
        {"Spindle 0.95", "Spindle 0.95"},
        {"=1+1", "'=1+1"},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"=HYPERLINK(\"http://example.org\",\"x\")",
         "\"'=HYPERLINK(\"\"http://example.org\"\",\"\"x\"\")\""},
        {"\t=1+1", "\\x09=1+1"},
        {"\r=1+1", "\\x0D=1+1"},
        {"a,b", "\"a,b\""},
        {"x=1", "x=1"},
        {"\x1B[2J", "\\x1B[2J"},
        {"", ""},
    };
    for (const Cell& cell : cells) {
        EXPECT_EQ(for_csv_cell(cell.text), cell.written) << cell.text;
    }
}

// A division letter the tables do not know is shown once as the terminal shows it,
// not escaped a second time for the spreadsheet ("\x5Cx01").
TEST(TallyCsv, AnUnknownDivisionIsShownOnce) {
    Report report;
    JudgeResult judge;
    judge.id = "12345";
    report.results.judges.push_back(judge);
    report.divisions.push_back(division_word('\x01'));
    judge.id = "23456";
    report.results.judges.push_back(judge);
    report.divisions.push_back(division_word('C'));
    const std::string csv = judges_csv(report);
    EXPECT_NE(csv.find("\r\n12345,\\x01,0,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n23456,core,0,"), std::string::npos) << csv;
}

using test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

struct CheckLine {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::size_t songs;
    std::size_t scored;
    std::size_t commented;
    std::vector<std::string> uncommented;
    std::size_t errors;
    std::size_t notes;
    std::string line;
};

const std::vector<CheckLine> CHECK_LINES{
    {"sound",
     2,
     2,
     2,
     {},
     0,
     0,
     "11111.FRM: 2 of 2 songs fully scored, 2 commented, 0 errors, 0 notes\n"},
    {"errors_and_notes",
     3,
     1,
     2,
     {"GULLS.XM"},
     2,
     3,
     "11111.FRM: 1 of 3 songs fully scored, 2 commented (no comment on GULLS.XM), 2 errors, 3 "
     "notes\n"},
    {"one_of_each",
     1,
     1,
     0,
     {"FROSTBT.MOD"},
     1,
     1,
     "11111.FRM: 1 of 1 song fully scored, 0 commented (no comment on FROSTBT.MOD), 1 error, 1 "
     "note\n"},
    {"nothing_read",
     0,
     0,
     0,
     {},
     1,
     0,
     "11111.FRM: 0 of 0 songs fully scored, 0 commented, 1 error, 0 notes\n"},
    {"five_named",
     5,
     5,
     0,
     {"A.MOD", "B.MOD", "C.MOD", "D.MOD", "E.MOD"},
     0,
     0,
     "11111.FRM: 5 of 5 songs fully scored, 0 commented (no comment on A.MOD, B.MOD, C.MOD, D.MOD, "
     "E.MOD), 0 errors, 0 notes\n"},
    {"six_cut_after_five",
     6,
     6,
     0,
     {"A.MOD", "B.MOD", "C.MOD", "D.MOD", "E.MOD", "F.MOD"},
     0,
     0,
     "11111.FRM: 6 of 6 songs fully scored, 0 commented (no comment on A.MOD, B.MOD, C.MOD, D.MOD, "
     "E.MOD, ...), 0 errors, 0 notes\n"},
    {"name_escaped",
     1,
     1,
     0,
     {"\x1B[2J.MOD"},
     0,
     0,
     "11111.FRM: 1 of 1 song fully scored, 0 commented (no comment on \\x1B[2J.MOD), 0 errors, 0 "
     "notes\n"},
};

class CheckLineTest : public ::testing::TestWithParam<CheckLine> {};

// Notes are not problems: errors and notes are counted apart, and the songs a judge
// left without a comment are named, the first five.
TEST_P(CheckLineTest, SaysErrorsAndNotesApartAndNamesTheUncommented) {
    const CheckLine& c = GetParam();
    Ballot ballot;
    ballot.songs = c.songs;
    ballot.scored = c.scored;
    ballot.commented = c.commented;
    ballot.uncommented = c.uncommented;
    // Errors and notes taking turns, as a form's lines mix them.
    for (std::size_t i = 0; i < c.errors || i < c.notes; ++i) {
        if (i < c.errors) {
            ballot.problems.push_back({i + 1, Severity::error, "what"});
        }
        if (i < c.notes) {
            ballot.problems.push_back({i + 1, Severity::note, "what"});
        }
    }
    EXPECT_EQ(check_summary("11111.FRM", ballot), c.line);
}

INSTANTIATE_TEST_SUITE_P(Check, CheckLineTest, ::testing::ValuesIn(CHECK_LINES), test::CaseName());

} // namespace
} // namespace qh3::tally
