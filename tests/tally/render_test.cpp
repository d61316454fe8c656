// The cells of the CSV files: text from outside never runs as a formula.
#include "tally/render.h"
#include "tally/report.h"
#include "tally/shown.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace qh3::tally
