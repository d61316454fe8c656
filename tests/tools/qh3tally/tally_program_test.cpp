// qh3tally itself on forms the real judge program wrote, filled in here with known
// scores and edited the ways judges edit them. Every figure expected below was
// worked out by hand from the scores in FILLED.
#include "tests/support/cases.h"
#include "tests/support/contest_bytes.h"
#include "tests/support/fifo.h"
#include "tests/support/files.h"
#include "tests/support/form_edits.h"
#include "tests/support/run_program.h"
#include "tests/support/usage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

namespace fs = std::filesystem;

// This folder holds the unfilled forms, the supplemental form SUPMENT.FRM and the contest's
// QH3VOTER.DAT. The tests read from it and do their editing on copies in a TallyFolder.
const fs::path BLANK_FORMS = QH3_TALLY_FORMS;

// Reads the file afresh on each call, so a test may change the returned text freely without
// touching what another test sees.
std::string blank(const std::string& name) {
    return read_text(BLANK_FORMS / name);
}

// An unscored row, laid out as the judge program wrote it, for a song that is not on the judge's
// own form. Tests paste it into a form and then score it with fill_row().
std::string supplemental_row(const std::string& song) {
    return row_of(blank("SUPMENT.FRM"), song);
}

// Scores of the three judges; sums of five in brackets:
//   11111: ALPHA 8 (40), BETA 6 (30), GAMMA 8 7 7 7 6 (35), DELTA 5 (25)
//   22222: ALPHA 9 (45), BETA 7 (35), GAMMA 7 (35), EPSILN 4 (20)
//   33333: ALPHA 7 (35), BETA 8 (40), DELTA 9 (45), EPSILN 6 (30), ZETA 10 (50)
// Edited as judges do: 11111 with LF line ends and two sections deleted, 22222
// with tabs, trailing blanks and its own bars in shared cells, 33333 without its
// Judge ID line (the file name says it) and with comments.
std::string filled(const std::string& id) {
    // The result is built anew for each call and depends on the ID alone, so tests can edit it
    // further. Line numbers expected in messages below, such as 83 for ALPHA, rest on its layout:
    // adding or removing a line above the rating table shifts them.
    if (id == "11111") {
        // The spacing differs on purpose, from wide padding to none at all in "5 5|5|5 5". The
        // five scores count from left to right as SAM, TEC, FRM, ORI and PER, so GAMMA gets SAM 8
        // and PER 6, which the tie-break cases depend on.
        std::string form =
            fill_rows(blank("11111.FRM"), {{"ALPHA.MOD", " 8  8      | 8   | 8  8      "},
                                           {"BETA.S3M", " 6 6 | 6 | 6 6 "},
                                           {"GAMMA.XM", " 8 7 | 7 | 7 6"},
                                           {"DELTA.IT", "5 5|5|5 5"}});
        // The sections go first, and only then is the text split and joined again with bare LF.
        // FormsInAnotherEncodingAreNamedForIt relies on there being no CR in this form: it turns
        // each LF into a CR to get a form with CR line ends alone.
        form = without_section(without_section(form, "[STATISTICS]"), "[CHECKLIST]");
        return form_text(form_lines(form), "\n");
    }
    // The same five scores come divided in different ways: ALPHA has a bar between each two, BETA
    // and EPSILN keep pairs in shared cells, and GAMMA mixes both. "7.0" must count as 7.
    if (id == "22222") {
        std::string form = fill_rows(blank("22222.FRM"), {{"ALPHA.MOD", "\t9 | 9\t| 9 | 9 | 9\t"},
                                                          {"BETA.S3M", " 7.0 7 | 7 | 7 7   "},
                                                          {"GAMMA.XM", " 7 7 | 7 | 7 | 7 "},
                                                          {"EPSILN.MOD", " 4 4 | 4 | 4 4 "}});
        std::vector<std::string> lines = form_lines(form);
        for (std::string& line : lines) {
            // Blank lines and headings get the trailing blanks as well, not only the song rows.
            line += "  ";
        }
        return form_text(lines);
    }
    // An ID other than 11111 and 22222 ends up here, so a mistyped one yields this form and not a
    // failure.
    std::string form = fill_rows(blank("33333.FRM"), {{"ALPHA.MOD", " 7 7 | 7 | 7 7 "},
                                                      {"BETA.S3M", " 8 8 | 8 | 8 8 "},
                                                      {"DELTA.IT", " 9 9 | 9 | 9 9 "},
                                                      {"EPSILN.MOD", " 6 6 | 6 | 6 6 "},
                                                      {"ZETA.MTM", " 10 10.0 | 10 | 10 10 "}});
    // With the Judge ID line gone, the file name is what tells whose form this is. Tests that save
    // the form under another name depend on that.
    form = without_section(form, "[GENERAL INFORMATION]");
    // The empty line between the two remarks is part of the case: the results must drop it and
    // keep both remarks together as one judge's comment.
    form = after_line(form, " Comments About ALPHA", {" Bright, \"clean\" lead.", "", " Short."});
    return after_line(form, " Comments About ZETA", {" The best."});
}

class TallyFolder {
  public:
    TallyFolder() { fs::copy_file(BLANK_FORMS / "QH3VOTER.DAT", path() / "QH3VOTER.DAT"); }
    const fs::path& path() const { return dir_.path(); }
    void put(const std::string& name, const std::string& text) const {
        write_text(path() / name, text);
    }
    void put_filled() const {
        for (const char* id : {"11111", "22222", "33333"}) {
            put(std::string(id) + ".FRM", filled(id));
        }
    }
    // In the C locale unless told: what the terminal is sent depends on it.
    ProgramRun run(std::vector<std::string> arguments, const std::string& locale = "C") const {
        return run_program({.program = QH3TALLY_PROGRAM,
                            .arguments = std::move(arguments),
                            .folder = path(),
                            .environment = {"LC_ALL=" + locale}});
    }

  private:
    ScratchDir dir_;
};

// The order is that of the command line, and with it the order in which messages about the forms
// are expected.
const std::vector<std::string> ALL_FORMS{"11111.FRM", "22222.FRM", "33333.FRM"};

// Each CSV file begins with it, so that spreadsheet programs read it as UTF-8.
const std::string UTF8_MARK = "\xEF\xBB\xBF";

// Takes the first list by value and appends to that copy, so shared lists such as ALL_FORMS stay
// unchanged. Calls are nested to put options before and after the forms.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- results: the ranking under each rule ------------------------------------------------

struct Ranking {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // Appended after the form names, so each case also shows that an option is still recognised
    // behind the forms.
    std::vector<std::string> options;
    // rank,song,judges,score,normalized per song, in output order.
    std::vector<std::string> rows;
};

class RankingTest : public ::testing::TestWithParam<Ranking> {};

// Scores: ZETA 50/5 = 10; ALPHA 120/15 = 8; BETA 105/15, GAMMA 70/10 and DELTA 70/10
// all 7; EPSILN 50/10 = 5; OMEGA unscored. Normalised, from each judge's mean m
// and spread s of sums (11111: m 32.5, s 5.590; 22222: m 33.75, s 8.927; 33333:
// m 40, s 7.071): ALPHA (1.342 + 1.260 - 0.707) / 3 = 0.632, and so on.
TEST_P(RankingTest, RanksAsWorkedOutByHand) {
    const Ranking& c = GetParam();
    const TallyFolder folder;
    folder.put_filled();
    const ProgramRun run = folder.run(with(
        with({"results", "--data", "QH3VOTER.DAT", "--csv", "out.csv"}, ALL_FORMS), c.options));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> rows;
    const std::string csv = read_text(folder.path() / "out.csv");
    ASSERT_TRUE(csv.starts_with(UTF8_MARK)) << csv;
    for (const std::vector<std::string>& cells : csv_rows(csv.substr(UTF8_MARK.size()))) {
        if (cells.size() == 11 && cells[0] != "rank") {
            rows.push_back(cells[0] + "," + cells[1] + "," + cells[3] + "," + cells[4] + "," +
                           cells[10]);
        }
    }
    EXPECT_EQ(rows, c.rows);
}

// A shared rank uses up the places behind it: three songs at 3 are followed by 6. With "judges",
// BETA's three judges put it ahead of GAMMA and DELTA, which still share 4. With a minimum of 2,
// ZETA loses its rank but keeps its score and normalised value, and the songs behind it move up.
// Under "--normalize" no two values are equal, so no rank is shared. A song without a rank has an
// empty first column and comes after the ranked ones.
INSTANTIATE_TEST_SUITE_P(
    Results, RankingTest,
    ::testing::Values(
        Ranking{"equal_scores_share",
                {},
                {"1,ZETA.MTM,1,10.000,1.414", "2,ALPHA.MOD,3,8.000,0.632",
                 "3,BETA.S3M,3,7.000,-0.102", "3,GAMMA.XM,2,7.000,0.294",
                 "3,DELTA.IT,2,7.000,-0.317", "6,EPSILN.MOD,2,5.000,-1.477", ",OMEGA.MOD,0,,"}},
        Ranking{"tie_break_judges",
                {"--tie-break", "judges"},
                {"1,ZETA.MTM,1,10.000,1.414", "2,ALPHA.MOD,3,8.000,0.632",
                 "3,BETA.S3M,3,7.000,-0.102", "4,GAMMA.XM,2,7.000,0.294",
                 "4,DELTA.IT,2,7.000,-0.317", "6,EPSILN.MOD,2,5.000,-1.477", ",OMEGA.MOD,0,,"}},
        // SAM: GAMMA 7.5, BETA and DELTA 7.
        Ranking{"tie_break_sam",
                {"--tie-break", "SAM"},
                {"1,ZETA.MTM,1,10.000,1.414", "2,ALPHA.MOD,3,8.000,0.632",
                 "3,GAMMA.XM,2,7.000,0.294", "4,BETA.S3M,3,7.000,-0.102",
                 "4,DELTA.IT,2,7.000,-0.317", "6,EPSILN.MOD,2,5.000,-1.477", ",OMEGA.MOD,0,,"}},
        // PER: BETA and DELTA 7, GAMMA 6.5.
        Ranking{"tie_break_per",
                {"--tie-break", "per"},
                {"1,ZETA.MTM,1,10.000,1.414", "2,ALPHA.MOD,3,8.000,0.632",
                 "3,BETA.S3M,3,7.000,-0.102", "3,DELTA.IT,2,7.000,-0.317",
                 "5,GAMMA.XM,2,7.000,0.294", "6,EPSILN.MOD,2,5.000,-1.477", ",OMEGA.MOD,0,,"}},
        Ranking{"min_ratings",
                {"--min-ratings", "2"},
                {"1,ALPHA.MOD,3,8.000,0.632", "2,BETA.S3M,3,7.000,-0.102",
                 "2,GAMMA.XM,2,7.000,0.294", "2,DELTA.IT,2,7.000,-0.317",
                 "5,EPSILN.MOD,2,5.000,-1.477", ",ZETA.MTM,1,10.000,1.414", ",OMEGA.MOD,0,,"}},
        Ranking{"normalized",
                {"--normalize"},
                {"1,ZETA.MTM,1,10.000,1.414", "2,ALPHA.MOD,3,8.000,0.632",
                 "3,GAMMA.XM,2,7.000,0.294", "4,BETA.S3M,3,7.000,-0.102",
                 "5,DELTA.IT,2,7.000,-0.317", "6,EPSILN.MOD,2,5.000,-1.477", ",OMEGA.MOD,0,,"}},
        // 11111 and 22222 alone: ALPHA 85/10, GAMMA 70/10, BETA 65/10, DELTA 25/5,
        // EPSILN 20/5; normalised from those two judges only.
        Ranking{"divisions",
                {"--divisions", "core,entrant"},
                {"1,ALPHA.MOD,2,8.500,1.301", "2,GAMMA.XM,2,7.000,0.294",
                 "3,BETA.S3M,2,6.500,-0.154", "4,DELTA.IT,1,5.000,-1.342",
                 "5,EPSILN.MOD,1,4.000,-1.540", ",ZETA.MTM,0,,", ",OMEGA.MOD,0,,"}}));

// ---- results: the files -------------------------------------------------------------------

// The page has the title asked for, the table's figures and the comments, and asks
// for nothing from anywhere: no script, no style or image fetched, no link but to
// its own sections.
TEST(TallyResults, WritesAPageThatFetchesNothing) {
    const TallyFolder folder;
    folder.put_filled();
    const ProgramRun run =
        folder.run(with({"results", "--data", "QH3VOTER.DAT", "--html", "page.html", "--title",
                         "Spring <Finals> & \"more\"", "--name-judges"},
                        ALL_FORMS));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = read_text(folder.path() / "page.html");
    for (const char* part : {
             "<title>Spring &lt;Finals&gt; &amp; &quot;more&quot;</title>",
             "<h1>Spring &lt;Finals&gt; &amp; &quot;more&quot;</h1>",
             "<tr><td>1</td><th scope=\"row\" class=\"text\">ZETA.MTM</th><td>10.000</td><td "
             "class=\"text\">Loop, 2</td><td>1</td><td>10.00</td><td>10.00</td><td>10.00</td>"
             "<td>10.00</td><td>10.00</td><td>1.414</td></tr>",
             "<blockquote><p>Bright, &quot;clean&quot; lead.<br>Short.</p></blockquote>",
             "Flagged (correlation below 0, disagreeing with the others): 11111",
             ">11111 flagged</text>",
             "<td class=\"text flagged\">flagged</td>",
         }) {
        EXPECT_NE(page.find(part), std::string::npos) << part;
    }
    for (const char* fetching : {"<script", "src=", "url(", "@import", "<link",
                                 "http:", "https:", "<iframe", "<object", "<embed"}) {
        EXPECT_EQ(page.find(fetching), std::string::npos) << fetching;
    }
    for (std::size_t at = page.find("href="); at != std::string::npos;
         at = page.find("href=", at + 1)) {
        EXPECT_EQ(page.substr(at, 7), "href=\"#") << page.substr(at, 40);
    }
    // The song plots and the comments name no judge, as the forms promise.
    const std::size_t scores = page.find("<section id=\"scores\">");
    const std::size_t judges = page.find("<section id=\"judges\">");
    const std::size_t comments = page.find("<section id=\"comments\">");
    ASSERT_TRUE(scores < judges && judges < comments && comments != std::string::npos);
    for (const char* id : {"11111", "22222", "33333"}) {
        EXPECT_EQ(page.substr(scores, judges - scores).find(id), std::string::npos) << id;
        EXPECT_EQ(page.substr(comments).find(id), std::string::npos) << id;
        EXPECT_NE(page.substr(judges, comments - judges).find(id), std::string::npos) << id;
    }
}

// Correlation of 11111 with the others' mean (sums 40/30/35/25 against 40, 37.5,
// 35, 45): -0.529, so it is flagged; 22222: 0.996; 33333: 0.066.
TEST(TallyResults, WritesTheFilesWhole) {
    const TallyFolder folder;
    folder.put_filled();
    const ProgramRun run = folder.run(with({"results", "--data", "QH3VOTER.DAT", "--csv", "r.csv",
                                            "--judges-csv", "j.csv", "--comments", "c.txt"},
                                           ALL_FORMS));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        read_text(folder.path() / "r.csv"),
        UTF8_MARK +
            "rank,song,player,judges,score,sam,tec,frm,ori,per,normalized\r\n"
            "1,ZETA.MTM,\"Loop, 2\",1,10.000,10.000,10.000,10.000,10.000,10.000,1.414\r\n"
            "2,ALPHA.MOD,\"Spin \"\"One\"\"\",3,8.000,8.000,8.000,8.000,8.000,8.000,0.632\r\n"
            "3,BETA.S3M,\"Loop, 2\",3,7.000,7.000,7.000,7.000,7.000,7.000,-0.102\r\n"
            "3,GAMMA.XM,\"Spin \"\"One\"\"\",2,7.000,7.500,7.000,7.000,7.000,6.500,0.294\r\n"
            "3,DELTA.IT,\"Loop, 2\",2,7.000,7.000,7.000,7.000,7.000,7.000,-0.317\r\n"
            "6,EPSILN.MOD,\"Spin \"\"One\"\"\",2,5.000,5.000,5.000,5.000,5.000,5.000,-1.477\r\n"
            ",OMEGA.MOD,\"Spin \"\"One\"\"\",0,,,,,,,\r\n");
    EXPECT_EQ(read_text(folder.path() / "j.csv"),
              UTF8_MARK + "judge,division,songs,mean,spread,correlation,flagged,assigned,extra\r\n"
                          "11111,core,4,6.500,1.118,-0.529,1,4,0\r\n"
                          "22222,entrant,4,6.750,1.785,0.996,0,4,0\r\n"
                          "33333,observer,5,8.000,1.414,0.066,0,5,0\r\n");
    const std::string comments = read_text(folder.path() / "c.txt");
    EXPECT_NE(comments.find("\n2. ALPHA.MOD (Spin \"One\")\n\n    Bright, \"clean\" lead.\n    "
                            "Short.\n"),
              std::string::npos)
        << comments;
    EXPECT_NE(comments.find("\n1. ZETA.MTM (Loop, 2)\n\n    The best.\n"), std::string::npos)
        << comments;
    EXPECT_EQ(comments.find("33333"), std::string::npos);
    EXPECT_NE(
        run.out.find("\n11111  core          4        4     0  6.500   1.118  -0.529  flagged\n"),
        std::string::npos)
        << run.out;
}

TEST(TallyResults, FilesThatCannotBeWrittenLeaveNothing) {
    const TallyFolder folder;
    folder.put_filled();
    // A directory already stands where the CSV should go, and the folder for the comments file
    // does not exist: two different ways for an output to fail.
    fs::create_directory(folder.path() / "taken");
    const ProgramRun run =
        folder.run(with({"results", "--csv", "taken", "--comments", "none/c.txt"}, ALL_FORMS));
    EXPECT_EQ(run.status, 1);
    // Both failures must be reported, so the first one may not end the run before the second file
    // is tried.
    EXPECT_NE(run.err.find("taken: error: cannot be written: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("none/c.txt: error: cannot be written: "), std::string::npos) << run.err;
    // Neither failure leaves a trace: the directory was not replaced and the missing folder was
    // not created.
    EXPECT_TRUE(fs::is_directory(folder.path() / "taken"));
    EXPECT_FALSE(fs::exists(folder.path() / "none"));
}

// The cells after the normalised score of the CSV row of `song`.
std::vector<std::string> interval_cells(const std::string& csv, const std::string& song) {
    const std::size_t at = csv.find("," + song + ",");
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t line = csv.rfind('\n', at) + 1;
    std::string row = csv.substr(line, csv.find("\r\n", at) - line);
    std::vector<std::string> cells;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = row.rfind(',');
        cells.insert(cells.begin(), row.substr(comma + 1));
        row.erase(comma);
    }
    return cells;
}

// Only 33333 scored ZETA: without that judge in a resample (8 of 27 on average)
// ZETA is unscored and stands below the songs the others ranked, 6th with both
// of them drawn; and exactly then ALPHA is first, above every song of 11111 and of
// 22222.
TEST(TallyResults, ConfidenceGivesEachRankItsInterval) {
    const TallyFolder folder;
    folder.put_filled();
    const ProgramRun run = folder.run(with({"results", "--data", "QH3VOTER.DAT", "--confidence",
                                            "--seed", "5", "--resamples", "1000", "--csv", "r.csv"},
                                           ALL_FORMS));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string csv = read_text(folder.path() / "r.csv");
    EXPECT_EQ(csv.substr(0, csv.find('\n') + 1),
              UTF8_MARK + "rank,song,player,judges,score,sam,tec,frm,ori,per,normalized,rank_low,"
                          "rank_high,p_first\r\n");
    const std::vector<std::string> zeta = interval_cells(csv, "ZETA.MTM");
    const std::vector<std::string> alpha = interval_cells(csv, "ALPHA.MOD");
    ASSERT_EQ(zeta.size(), 3U) << csv;
    ASSERT_EQ(alpha.size(), 3U) << csv;
    EXPECT_EQ(zeta[0], "1");
    EXPECT_EQ(zeta[1], "6");
    const double zeta_first = std::stod(zeta[2]);
    EXPECT_NEAR(zeta_first, 19.0 / 27, 0.04) << csv;
    // Shares of 1000 resamples are exact in thousandths.
    EXPECT_EQ(std::stoi(alpha[2].substr(2)) + std::stoi(zeta[2].substr(2)),
              zeta[2] == "1.000" ? 0 : 1000)
        << csv;
    EXPECT_EQ(interval_cells(csv, "BETA.S3M")[2], "0.000");
    const std::string unscored = ",OMEGA.MOD,\"Spin \"\"One\"\"\",0,,,,,,,,,,\r\n";
    EXPECT_EQ(csv.substr(csv.size() - unscored.size()), unscored);
    EXPECT_NE(run.out.find("\nStatistically tied: ranks 1-6\n  1 ZETA.MTM"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\nRank intervals: 1000 resamples of the judges with replacement "
                           "(seed 5),\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Alpha is 1 when the judges agree fully and 0 when they agree no "
                           "better than\nchance; below 0.667 it is tentative"),
              std::string::npos)
        << run.out;
    // The same seed, the same bytes; the judges' report as without --confidence.
    const ProgramRun again =
        folder.run(with({"results", "--data", "QH3VOTER.DAT", "--confidence", "--seed", "5",
                         "--resamples", "1000", "--csv", "r2.csv"},
                        ALL_FORMS));
    EXPECT_EQ(read_text(folder.path() / "r2.csv"), csv);
    EXPECT_EQ(again.out, run.out);
}

// The filled forms under each rule: the median and the trimmed mean (no song has 5
// judges) rank as the mean; the normalised score puts GAMMA above BETA and DELTA,
// DELTA two places down (3 to 5).
TEST(TallyResults, RulesRankSideBySide) {
    const TallyFolder folder;
    folder.put_filled();
    const ProgramRun run = folder.run(with({"results", "--data", "QH3VOTER.DAT", "--rules",
                                            "median,mean,trimmed,normalized", "--csv", "r.csv"},
                                           ALL_FORMS));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        read_text(folder.path() / "r.csv"),
        UTF8_MARK +
            "rank,song,player,judges,score,sam,tec,frm,ori,per,normalized,rank_median,rank_mean,"
            "rank_trimmed,rank_normalized\r\n"
            "1,ZETA.MTM,\"Loop, 2\",1,10.000,10.000,10.000,10.000,10.000,10.000,1.414,1,1,1,1\r\n"
            "2,ALPHA.MOD,\"Spin "
            "\"\"One\"\"\",3,8.000,8.000,8.000,8.000,8.000,8.000,0.632,2,2,2,2\r\n"
            "3,BETA.S3M,\"Loop, 2\",3,7.000,7.000,7.000,7.000,7.000,7.000,-0.102,3,3,3,4\r\n"
            "3,GAMMA.XM,\"Spin "
            "\"\"One\"\"\",2,7.000,7.500,7.000,7.000,7.000,6.500,0.294,3,3,3,3\r\n"
            "3,DELTA.IT,\"Loop, 2\",2,7.000,7.000,7.000,7.000,7.000,7.000,-0.317,3,3,3,5\r\n"
            "6,EPSILN.MOD,\"Spin \"\"One\"\"\",2,5.000,5.000,5.000,5.000,5.000,5.000,-1.477,6,6,6,"
            "6\r\n"
            ",OMEGA.MOD,\"Spin \"\"One\"\"\",0,,,,,,,,,,,\r\n");
    EXPECT_NE(run.out.find("Ranked by the median of the judges' scores (the mean beside it)"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n  3 DELTA.IT             3          3          3          5\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\nRanks that differ by more than one between the rules: DELTA.IT\n"),
              std::string::npos)
        << run.out;
}

// An interval needs two judges: with one, nothing is shown or written.
TEST(TallyResults, ConfidenceOfOneJudgeWritesNothing) {
    const TallyFolder folder;
    folder.put_filled();
    const ProgramRun run = folder.run(
        {"results", "--data", "QH3VOTER.DAT", "--confidence", "--csv", "r.csv", "11111.FRM"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "error: --confidence: an interval of ranks needs at least 2 judges, and 1 "
                       "judge was counted; nothing is shown or written\n");
    EXPECT_FALSE(fs::exists(folder.path() / "r.csv"));
}

// What is left out is said, line by line, and the rest still counts.
TEST(TallyResults, SaysWhatIsLeftOut) {
    const TallyFolder folder;
    // Only BETA's row is spoilt, and by a single cell, so the other three songs of 11111 must go
    // on counting.
    folder.put("11111.FRM", fill_row(filled("11111"), "BETA.S3M", " 6 6 | 66 | 6 6 "));
    folder.put("22222.FRM", filled("22222"));
    fs::create_directory(folder.path() / "again");
    folder.put("33333.FRM", filled("33333"));
    folder.put("again/33333.FRM", filled("33333"));
    // The text of 22222's form under another judge's name. Its ID line contradicts the name, so it
    // is refused by itself and does not turn 22222 into a judge with two forms.
    folder.put("44444.FRM", filled("22222"));
    const ProgramRun run = folder.run({"results", "--data", "QH3VOTER.DAT", "11111.FRM",
                                       "22222.FRM", "33333.FRM", "again/33333.FRM", "44444.FRM"});
    EXPECT_EQ(run.status, 1);
    // With two forms for one judge neither is preferred: each gets the error and each is dropped.
    // The form with one bad row gets its error alone, without the line saying that the whole form
    // is not counted.
    EXPECT_EQ(run.err,
              "11111.FRM:85: error: BETA.S3M: '66' is no score (0 to 10, at most one digit after "
              "the point)\n"
              "33333.FRM: error: judge 33333 has 2 forms (33333.FRM, again/33333.FRM)\n"
              "33333.FRM: the whole form is not counted\n"
              "again/33333.FRM: error: judge 33333 has 2 forms (33333.FRM, again/33333.FRM)\n"
              "again/33333.FRM: the whole form is not counted\n"
              "44444.FRM:5: error: the Judge ID line says 22222 but the file is named for 44444\n"
              "44444.FRM: the whole form is not counted\n");
    // 11111 and 22222 remain. The 7 songs are the contest's, scored or not, since the data file
    // names them.
    EXPECT_NE(run.out.find("Results: 2 forms counted, 2 judges, 7 songs\n"), std::string::npos)
        << run.out;
    // BETA from 22222 alone: 7.
    EXPECT_NE(run.out.find(" BETA.S3M    Loop, 2          1  7.000"), std::string::npos) << run.out;
}

// Scores the reader cannot place are said where the coordinator sees them, not
// taken for a row the judge left blank.
TEST(TallyResults, SaysWhenScoresWereTypedWhereNoneGo) {
    const TallyFolder folder;
    // Two bars are missing from the row, so the scores land in the third cell, where the player
    // belongs.
    folder.put("11111.FRM", with_line(filled("11111"), "ALPHA.MOD ",
                                      "ALPHA.MOD |   1000 | 8 8 8 8 8   Spin \"One\""));
    const ProgramRun run = folder.run({"results", "11111.FRM"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "11111.FRM:83: error: ALPHA.MOD: '8 8 8 8 8' in the player cell can only "
                       "be scores: they go in the score cells, between the bars; the row is not "
                       "counted\n");
    // The song stays in the listing with 0 judges, and the player's name is still told apart from
    // the scores typed in front of it.
    EXPECT_NE(run.out.find(" ALPHA.MOD   Spin \"One\"       0\n"), std::string::npos) << run.out;
}

// Rows outside the rating table and songs beyond the judge's assignment count, but
// check says where each stands and the judge report how many each judge added.
TEST(TallyResults, CountsExtraRowsButSaysWhereTheyStand) {
    const TallyFolder folder;
    folder.put_filled();
    std::vector<std::string> lines = form_lines(with_line(
        filled("11111"), "ALPHA.MOD ", "ALPHA.MOD |    999 | 8 8 | 8 | 8 8 | Spin \"One\""));
    lines.push_back(supplemental_row("ZETA.MTM"));
    folder.put("11111.FRM", fill_row(form_text(lines), "ZETA.MTM", " 1 1 | 1 | 1 1 "));
    const std::size_t zeta = lines.size();
    const ProgramRun check = folder.run({"check", "--data", "QH3VOTER.DAT", "11111.FRM"});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out,
              "11111.FRM:83: note: ALPHA.MOD: the Length cell says 999, the data file "
              "1000\n"
              "11111.FRM:" +
                  std::to_string(zeta) +
                  ": note: ZETA.MTM: the row stands after the form's closing line, "
                  "outside [RATING - MAIN]; it is read all the same\n"
                  "11111.FRM: 5 of 5 songs fully scored, 0 commented (no comment on ALPHA.MOD, "
                  "BETA.S3M, GAMMA.XM, DELTA.IT, ZETA.MTM), 0 errors, 2 notes\n");
    const ProgramRun run =
        folder.run(with({"results", "--data", "QH3VOTER.DAT", "--judges-csv", "j.csv"}, ALL_FORMS));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\nJudge  Division  Songs Assigned Extra   Mean  Spread   Corr.\n"
                           "11111  core          5        4     1 "),
              std::string::npos)
        << run.out;
    // 11111: sums 40, 30, 35, 25 and ZETA's 5; mean 5.4.
    const std::string judges = read_text(folder.path() / "j.csv");
    EXPECT_TRUE(judges.starts_with(
        UTF8_MARK + "judge,division,songs,mean,spread,correlation,flagged,assigned,extra\r\n"
                    "11111,core,5,5.400,"))
        << judges;
    EXPECT_NE(judges.find(",4,1\r\n22222,entrant,4,"), std::string::npos) << judges;
}

// A name of fewer than 7 characters or a length of 7 digits moves a row's bars off
// the table's, as qh3dat warns; the row counts all the same. EPSILN.MOD stands 1
// column left; ZETA.MTM 3 left, then 2 left after its length.
TEST(TallyResults, CountsRowsThatStandOutOfLine) {
    const auto bars = [](const std::string& form, const std::string& starting) {
        std::vector<std::size_t> columns;
        for (const std::string& line : form_lines(form)) {
            if (line.starts_with(starting)) {
                for (std::size_t at = line.find('|'); at != std::string::npos;
                     at = line.find('|', at + 1)) {
                    columns.push_back(at + 1);
                }
            }
        }
        return columns;
    };
    const std::string written = blank("33333.FRM");
    EXPECT_EQ(bars(written, "   Song "), (std::vector<std::size_t>{13, 22, 28, 34, 40, 46, 52}));
    EXPECT_EQ(bars(written, "EPSILN.MOD "), (std::vector<std::size_t>{12, 21, 33, 39, 51}));
    EXPECT_EQ(bars(written, "ZETA.MTM "), (std::vector<std::size_t>{10, 20, 32, 38, 50}));

    const TallyFolder folder;
    folder.put("33333.FRM", filled("33333"));
    const ProgramRun check = folder.run({"check", "--data", "QH3VOTER.DAT", "33333.FRM"});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "33333.FRM: 5 of 5 songs fully scored, 2 commented (no comment on "
                         "BETA.S3M, DELTA.IT, EPSILN.MOD), 0 errors, 0 notes\n");
    const ProgramRun run =
        folder.run({"results", "--data", "QH3VOTER.DAT", "--csv", "r.csv", "33333.FRM"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string results = read_text(folder.path() / "r.csv");
    EXPECT_NE(results.find("\r\n1,ZETA.MTM,\"Loop, 2\",1,10.000,10.000,10.000,10.000,10.000,"
                           "10.000,1.414\r\n"),
              std::string::npos)
        << results;
    EXPECT_NE(results.find("\r\n5,EPSILN.MOD,\"Spin \"\"One\"\"\",1,6.000,6.000,6.000,6.000,"
                           "6.000,6.000,-1.414\r\n"),
              std::string::npos)
        << results;
}

// A file named twice, by another path or through a hard link, is one form read once,
// not one judge with two forms.
TEST(TallyResults, ReadsAFileNamedTwiceOnce) {
    const TallyFolder folder;
    folder.put_filled();
    fs::create_hard_link(folder.path() / "22222.FRM", folder.path() / "again.FRM");
    const ProgramRun run = folder.run({"results", "--data", "QH3VOTER.DAT", "11111.FRM",
                                       "./11111.FRM", "22222.FRM", "33333.FRM", "again.FRM"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "./11111.FRM: note: the same file as 11111.FRM, read once\n"
                       "again.FRM: note: the same file as 22222.FRM, read once\n");
    EXPECT_NE(run.out.find("Results: 3 forms counted, 3 judges, 7 songs\n"), std::string::npos)
        << run.out;
    const ProgramRun check = folder.run({"check", "11111.FRM", "./11111.FRM"});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "./11111.FRM: note: the same file as 11111.FRM, read once\n"
                         "11111.FRM: 4 of 4 songs fully scored, 0 commented (no comment on "
                         "ALPHA.MOD, BETA.S3M, GAMMA.XM, DELTA.IT), 0 errors, 0 notes\n");
}

// A judge who deleted [GENERAL INFORMATION], as the checklist asks, and whose form a
// mail program saved under a copy's name: the name's digits name the judge.
TEST(TallyResults, TakesTheJudgeFromACopysName) {
    const TallyFolder folder;
    folder.put_filled();
    const std::string copy = "33333 (2).frm";
    fs::rename(folder.path() / "33333.FRM", folder.path() / copy);
    ASSERT_EQ(filled("33333").find("Judge ID"), std::string::npos);
    const ProgramRun check = folder.run({"check", "--data", "QH3VOTER.DAT", copy});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(check.out, copy + ": note: judge ID 33333 taken from the file name " + copy +
                             " (a copy's name)\n" + copy +
                             ": 5 of 5 songs fully scored, 2 commented (no comment on BETA.S3M, "
                             "DELTA.IT, EPSILN.MOD), 0 errors, 1 note\n");
    const ProgramRun run = folder.run({"results", "--data", "QH3VOTER.DAT", "--judges-csv", "j.csv",
                                       "11111.FRM", "22222.FRM", copy});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Results: 3 forms counted, 3 judges, 7 songs\n"), std::string::npos)
        << run.out;
    EXPECT_NE(read_text(folder.path() / "j.csv").find("\r\n33333,observer,5,8.000,1.414,"),
              std::string::npos);
}

// The output states the rules it ranked by and the judges it could not use.
TEST(TallyResults, StatesItsRulesAndWhoIsLeftOut) {
    const TallyFolder folder;
    // One scored song gives the judge a spread of 0. A normalised score divides by the spread, so
    // this judge has to be left out of them.
    folder.put("11111.FRM", fill_row(blank("11111.FRM"), "GAMMA.XM", " 5 5 | 5 | 5 5 "));
    folder.put("22222.FRM", filled("22222"));
    folder.put("33333.FRM", filled("33333"));
    const ProgramRun run =
        folder.run(with({"results", "--tie-break", "SAM", "--min-ratings", "2", "--divisions",
                         "observer,core", "--data", "QH3VOTER.DAT"},
                        ALL_FORMS));
    ASSERT_EQ(run.status, 0) << run.err;
    // The divisions appear in the order they were asked for, observer before core, and the judge
    // who falls outside them is named with the division. The sentences on ties and on the minimum
    // appear because those options were given.
    const std::string head =
        "Results: 2 forms counted, 2 judges, 7 songs\n"
        "Counted: judges of the divisions observer, core; not counted: 22222 (entrant).\n"
        "Ranked by score, the mean of the judges' scores; equal scores go by the SAM mean, "
        "higher first, and share a rank only when that is equal too.\n"
        "Songs scored by fewer than 2 judges are listed after the ranked ones, unranked.\n";
    // Only the beginning is compared, so the tables that follow may change without touching this
    // check.
    EXPECT_EQ(run.out.substr(0, head.size()), head) << run.out;
    // The judge still has a line in the report, with the mean 25 / 5 = 5.000 and a spread of 0.
    EXPECT_NE(run.out.find("\n11111  core          1        1     0  5.000   0.000\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\nLeft out of the normalised scores: 11111 (fewer than 2 songs)\n"),
              std::string::npos)
        << run.out;
    // 11111 scored GAMMA alone, which 33333 did not: no song has two judges, so none
    // is ranked, the highest score first.
    EXPECT_NE(run.out.find("Not ranked:\n  - ZETA.MTM    Loop, 2          1 10.000"),
              std::string::npos)
        << run.out;
}

// ---- check: a table of broken forms -----------------------------------------------------

struct Broken {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // The name the form is saved under. It matters because the program compares the judge ID in
    // the name with the one in the form.
    std::string file;
    std::string form;
    std::vector<std::string> options;
    // The complete standard output, with the findings in order and the summary line last.
    std::string out;
    // 0 where there are only notes or nothing at all, 1 as soon as one finding is an error.
    int status;
};

class CheckTest : public ::testing::TestWithParam<Broken> {};

TEST_P(CheckTest, ListsEachProblemWithItsLine) {
    const Broken& c = GetParam();
    const TallyFolder folder;
    folder.put(c.file, c.form);
    // check puts its findings about a form on standard output, errors included, so standard error
    // has to stay empty.
    const ProgramRun run = folder.run(with({"check", c.file}, c.options));
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, c.status);
}

// Cases without these options look at the form by itself; an unknown song, a wrong player or a
// missing row can only be found with the data file.
const std::vector<std::string> DATA{"--data", "QH3VOTER.DAT"};

// In 11111.FRM the song lines are lines 83, 85, 87 and 91, the bar rows between.
INSTANTIATE_TEST_SUITE_P(
    Forms, CheckTest,
    ::testing::Values(
        Broken{"sound", "11111.FRM", filled("11111"), DATA,
               "11111.FRM: 4 of 4 songs fully scored, 0 commented (no comment on ALPHA.MOD, "
               "BETA.S3M, GAMMA.XM, DELTA.IT), 0 errors, 0 notes\n",
               0},
        Broken{"blank",
               "11111.FRM",
               blank("11111.FRM"),
               {},
               "11111.FRM:83: note: ALPHA.MOD is not scored\n"
               "11111.FRM:85: note: BETA.S3M is not scored\n"
               "11111.FRM:87: note: GAMMA.XM is not scored\n"
               "11111.FRM:91: note: DELTA.IT is not scored\n"
               "11111.FRM: 0 of 4 songs fully scored, 0 commented (no comment on ALPHA.MOD, "
               "BETA.S3M, GAMMA.XM, DELTA.IT), 0 errors, 4 notes\n",
               0},
        Broken{"scores_wrong_and_misplaced",
               "11111.FRM",
               [] {
                   std::string form =
                       fill_rows(blank("11111.FRM"), {{"ALPHA.MOD", " 11 7 | 7 | 7 7 "},
                                                      {"BETA.S3M", " 7 7 | 7 | 7 "},
                                                      {"DELTA.IT", " 7 7 | 7 | 7 7 7 "}});
                   // The bar row under BETA's.
                   std::vector<std::string> lines = form_lines(form);
                   lines[line_starting(lines, "BETA.S3M ") + 1] =
                       "            |        | 7 7 | 7   | 7   | 7 7 |     |";
                   return form_text(lines);
               }(),
               {},
               "11111.FRM:83: error: ALPHA.MOD: '11' is no score (0 to 10, at most one digit "
               "after the point)\n"
               "11111.FRM:85: error: BETA.S3M: 4 scores where 5 go (SAM TEC FRM ORI PER)\n"
               "11111.FRM:86: error: numbers in a bar row: '|        | 7 7 | 7   | 7   | 7 7 "
               "|     |' is not counted; a song's scores go on its own line\n"
               "11111.FRM:87: note: GAMMA.XM is not scored\n"
               "11111.FRM:91: error: DELTA.IT: 6 scores where 5 go (SAM TEC FRM ORI PER)\n"
               "11111.FRM: 0 of 4 songs fully scored, 0 commented (no comment on ALPHA.MOD, "
               "BETA.S3M, GAMMA.XM, DELTA.IT), 4 errors, 1 note\n",
               1},
        Broken{"against_the_data_file", "11111.FRM",
               [] {
                   // After ALPHA (line 83): a row pasted from the supplemental form (84),
                   // one of no song (85), ALPHA again (86); BETA's player changed (88),
                   // DELTA's row deleted.
                   std::string form = after_line(
                       filled("11111"), "ALPHA.MOD",
                       {supplemental_row("OMEGA.MOD"), "NOSUCH.MOD |  1 | 1 1 | 1 | 1 1 | x",
                        "ALPHA.MOD |   1000 | 1 1 | 1 | 1 1 | Spin \"One\""});
                   form = fill_row(form, "OMEGA.MOD", " 5 5 | 5 | 5 5 ");
                   const std::string beta = row_of(form, "BETA.S3M");
                   form = with_line(form, "BETA.S3M ",
                                    beta.substr(0, beta.rfind('|')) + "| Other 3.0");
                   return without_line(form, "DELTA.IT ");
               }(),
               DATA,
               "11111.FRM: note: DELTA.IT is assigned to this judge but has no row\n"
               "11111.FRM:85: error: NOSUCH.MOD is not a song of the contest; its row is not "
               "counted\n"
               "11111.FRM:86: error: ALPHA.MOD is rated twice, on lines 83 and 86; neither row "
               "is counted\n"
               "11111.FRM:88: error: BETA.S3M is played with Loop, 2, not 'Other 3.0'; its row "
               "is not counted\n"
               "11111.FRM: 2 of 6 songs fully scored, 0 commented (no comment on ALPHA.MOD, "
               "OMEGA.MOD, NOSUCH.MOD, BETA.S3M, GAMMA.XM, ...), 3 errors, 1 note\n",
               1},
        // The bars before the player deleted: five scores, or one before the name the
        // data file gives.
        Broken{"scores_typed_into_the_player_cell", "11111.FRM",
               [] {
                   const std::string form =
                       with_line(filled("11111"), "ALPHA.MOD ",
                                 "ALPHA.MOD |   1000 | 8 8 8 8 8   Spin \"One\"");
                   return with_line(form, "BETA.S3M ", "BETA.S3M |  22000 | 6 Loop, 2");
               }(),
               DATA,
               "11111.FRM:83: error: ALPHA.MOD: '8 8 8 8 8' in the player cell can only be "
               "scores: they go in the score cells, between the bars; the row is not counted\n"
               "11111.FRM:85: error: BETA.S3M: '6' in the player cell can only be scores: they "
               "go in the score cells, between the bars; the row is not counted\n"
               "11111.FRM: 2 of 4 songs fully scored, 0 commented (no comment on ALPHA.MOD, "
               "BETA.S3M, GAMMA.XM, DELTA.IT), 2 errors, 0 notes\n",
               1},
        Broken{"ids_disagree",
               "22222.FRM",
               filled("11111"),
               {},
               "22222.FRM:5: error: the Judge ID line says 11111 but the file is named for "
               "22222\n"
               "22222.FRM: 4 of 4 songs fully scored, 0 commented (no comment on ALPHA.MOD, "
               "BETA.S3M, GAMMA.XM, DELTA.IT), 1 error, 0 notes\n",
               1},
        Broken{"judge_not_in_the_data_file", "99999.FRM",
               without_section(filled("11111"), "[GENERAL INFORMATION]"), DATA,
               "99999.FRM: error: judge 99999 is not in the data file\n"
               "99999.FRM: 4 of 4 songs fully scored, 0 commented (no comment on ALPHA.MOD, "
               "BETA.S3M, GAMMA.XM, DELTA.IT), 1 error, 0 notes\n",
               1}));

// A form named like an option, as *.FRM hands it over, is a usage error before
// anything is read or written, never the help with a stale output left standing;
// after -- or as ./-h.FRM it is a form.
TEST(TallyCommandLine, AFormNamedLikeAnOptionIsAUsageErrorUnlessMarkedAsAForm) {
    const TallyFolder folder;
    folder.put_filled();
    folder.put("-h.FRM", filled("11111"));
    folder.put("out.csv", "stale");
    for (const char* form : {"-h.FRM", "-x.FRM", "--help.FRM"}) {
        const ProgramRun run =
            folder.run({"results", "--csv", "out.csv", form, "22222.FRM", "33333.FRM"});
        EXPECT_EQ(run.status, 2) << form;
        EXPECT_EQ(run.out, "") << form;
        EXPECT_EQ(run.err, "qh3tally results: '" + std::string(form) +
                               "' is no option; name a form that starts with '-' as ./" + form +
                               " or after --\nRun with --help for more information.\n");
    }
    EXPECT_EQ(read_text(folder.path() / "out.csv"), "stale");
    const ProgramRun marked =
        folder.run({"results", "--csv", "out.csv", "--", "-h.FRM", "22222.FRM", "33333.FRM"});
    EXPECT_EQ(marked.status, 0) << marked.err;
    EXPECT_NE(marked.out.find("Results: 3 forms counted"), std::string::npos) << marked.out;
    EXPECT_NE(read_text(folder.path() / "out.csv"), "stale");
    const ProgramRun check = folder.run({"check", "./-h.FRM"});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "./-h.FRM: 4 of 4 songs fully scored, 0 commented (no comment on "
                         "ALPHA.MOD, BETA.S3M, GAMMA.XM, DELTA.IT), 0 errors, 0 notes\n");
}

// A division list is one argument: the forms named after it are forms, however the
// list is given.
TEST(TallyCommandLine, ADivisionListLeavesTheFormsAfterItToBeForms) {
    const TallyFolder folder;
    folder.put_filled();
    // Joined with an equals sign, as a separate argument, and as an option given twice whose
    // values add up. The forms come straight after the list, so an option that took more than one
    // argument would swallow 11111.FRM as a division.
    for (const std::vector<std::string>& divisions :
         {std::vector<std::string>{"--divisions=core,entrant"},
          std::vector<std::string>{"--divisions", "core,entrant"},
          std::vector<std::string>{"--divisions", "core", "--divisions", "entrant"}}) {
        const ProgramRun run =
            folder.run(with(with({"results", "--data", "QH3VOTER.DAT"}, divisions), ALL_FORMS));
        EXPECT_EQ(run.status, 0) << divisions[0] << ": " << run.err;
        EXPECT_NE(run.out.find("Counted: judges of the divisions core, entrant; not counted: "
                               "33333 (observer).\n"),
                  std::string::npos)
            << divisions[0] << ": " << run.out;
    }
}

// ---- inputs that are no regular file --------------------------------------------------------

struct FromFifo {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // The complete arguments, command first; each case uses one of the two FIFOs the test makes.
    std::vector<std::string> arguments;
    // The test searches both streams together, because check reports a form's errors on standard
    // output and results on standard error.
    std::string says; // on either stream
};

class FifoTest : public ::testing::TestWithParam<FromFifo> {};

// No writer: an empty file, refused at once rather than waited on for ever.
TEST_P(FifoTest, WithoutAWriterIsAnEmptyFileReadAtOnce) {
    const FromFifo& c = GetParam();
    const TallyFolder folder;
    folder.put_filled();
    // Both FIFOs are made for each case, one named like a form and one for use as the data file.
    // Nothing opens either for writing.
    ASSERT_EQ(mkfifo((folder.path() / "fifo.FRM").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
    // Opening a FIFO to read normally blocks until a writer appears. The time limit turns such a
    // wait into a failed test instead of a test run that hangs.
    const ProgramRun run = run_program({.program = QH3TALLY_PROGRAM,
                                        .arguments = c.arguments,
                                        .folder = folder.path(),
                                        .time_limit = std::chrono::seconds(10)});
    ASSERT_FALSE(run.timed_out);
    // An empty input is a failure of that file, status 1, and not wrong usage, status 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
}

// The FIFO serves as the form and as the data file, under both commands, and the message must be
// the one for content that is not a form or not a whole data file.
INSTANTIATE_TEST_SUITE_P(
    Inputs, FifoTest,
    ::testing::Values(FromFifo{"check_form",
                               {"check", "fifo.FRM"},
                               "fifo.FRM: error: no rating table and no song rows"},
                      FromFifo{"results_form",
                               {"results", "11111.FRM", "fifo.FRM"},
                               "fifo.FRM: error: no rating table and no song rows"},
                      FromFifo{"results_data",
                               {"results", "--data", "fifo", "11111.FRM"},
                               "fifo: error: not a whole data file"},
                      FromFifo{"check_data",
                               {"check", "--data", "fifo", "11111.FRM"},
                               "fifo: error: not a whole data file"}));

// A writer slower than the reader: the form is read to its end all the same.
TEST(TallyInput, AFifoWithAWriterIsReadToItsEnd) {
    const TallyFolder folder;
    const FedFifo fed(folder.path() / "11111.FRM", filled("11111"));
    const ProgramRun run =
        run_program({.program = QH3TALLY_PROGRAM,
                     .arguments = {"check", "--data", "QH3VOTER.DAT", "11111.FRM"},
                     .folder = folder.path(),
                     .time_limit = std::chrono::seconds(10)});
    EXPECT_EQ(run.out, "11111.FRM: 4 of 4 songs fully scored, 0 commented (no comment on "
                       "ALPHA.MOD, BETA.S3M, GAMMA.XM, DELTA.IT), 0 errors, 0 notes\n");
    EXPECT_EQ(run.status, 0) << run.err;
}

// ---- comments about two songs of one name --------------------------------------------------

// Forms of the contest of stems_contest.toml: 44444 has ALPHANE.IT and NIGHTFJ.XM,
// 55555 NIGHTFJ.XM, ALPHANE.IT and NIGHTFJ.MOD; each comment heading gives the name
// alone ("Comments About NIGHTFJ - ").
const fs::path STEMS_FORMS = QH3_STEMS_FORMS;

std::string stems_blank(const std::string& name) {
    return read_text(STEMS_FORMS / name);
}

// ALPHANE 8, NIGHTFJ.XM 7, NIGHTFJ.MOD 6: the results' order whatever counts.
std::string scored_stems(std::string form) {
    return fill_rows(std::move(form), {{"ALPHANE.IT", " 8 8 | 8 | 8 8 "},
                                       {"NIGHTFJ.XM", " 7 7 | 7 | 7 7 "},
                                       {"NIGHTFJ.MOD", " 6 6 | 6 | 6 6 "}});
}

// 44444's form with the MOD row pasted from SUPMENT.FRM above the judge's own XM
// row, and a comment in the form's one NIGHTFJ block; `added` after that.
std::string pasted_form(const std::vector<std::string>& added = {}) {
    std::string form = after_line(stems_blank("44444.FRM"), "ALPHANE.IT",
                                  {row_of(stems_blank("SUPMENT.FRM"), "NIGHTFJ.MOD")});
    form = after_line(scored_stems(form), " Comments About NIGHTFJ", {" Slow and dark."});
    return added.empty() ? form : after_line(form, " Slow and dark.", added);
}

// `added` after the last line that starts with `start`: 55555's second NIGHTFJ block.
std::string after_last(const std::string& form, std::string_view start,
                       const std::vector<std::string>& added) {
    std::vector<std::string> lines = form_lines(form);
    const auto last = std::find_if(lines.rbegin(), lines.rend(), [&](const std::string& line) {
        return line.starts_with(start);
    });
    lines.insert(last.base(), added.begin(), added.end());
    return form_text(lines);
}

// The comments file: ALPHANE never commented, then the XM's and the MOD's.
std::string stems_comments(const std::string& xm, const std::string& mod) {
    const auto said = [](const std::string& text) {
        return text.empty() ? "\n    (no comments)\n" : "\n    " + text + "\n";
    };
    return "Comments on the songs, in the order of the results\n\n1. ALPHANE.IT (Spin 1.0)\n"
           "\n    (no comments)\n\n2. NIGHTFJ.XM (Loop 2.0)\n" +
           said(xm) + "\n3. NIGHTFJ.MOD (Spin 1.0)\n" + said(mod);
}

struct StemCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string file;
    std::string form;
    bool data;
    std::string check;    // what check says, as printed
    std::string comments; // the comments file of results
};

class StemTest : public ::testing::TestWithParam<StemCase> {};

// Each block goes to the song it was written for, or, where that cannot be told, to
// neither song, with a note that names the songs it could be about.
TEST_P(StemTest, GivesEachCommentToItsSongOrSaysItCannot) {
    const StemCase& c = GetParam();
    const TallyFolder folder;
    fs::copy_file(STEMS_FORMS / "QH3VOTER.DAT", folder.path() / "STEMS.DAT");
    folder.put(c.file, c.form);
    const std::vector<std::string> data =
        c.data ? std::vector<std::string>{"--data", "STEMS.DAT"} : std::vector<std::string>{};
    const ProgramRun check = folder.run(with({"check", c.file}, data));
    EXPECT_EQ(check.out, c.check);
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(check.status, 0);
    const ProgramRun results = folder.run(with({"results", c.file, "--comments", "c.txt"}, data));
    EXPECT_EQ(results.status, 0) << results.err;
    EXPECT_EQ(read_text(folder.path() / "c.txt"), c.comments);
}

const std::string COULD_BE =
    "note: comments about NIGHTFJ could be about NIGHTFJ.MOD (line 84) or NIGHTFJ.XM (line "
    "86), and are given to no song; write the song's NAME.EXT after 'Comments About' to say "
    "which\n";

// In 44444.FRM with the pasted row, the song lines are 83, 84 and 86; the NIGHTFJ
// heading is line 107. In 55555.FRM the song lines are 83, 85 and 87, the
// headings 102 (NIGHTFJ), 108 (ALPHANE) and 114 (NIGHTFJ).
INSTANTIATE_TEST_SUITE_P(
    Comments, StemTest,
    ::testing::Values(
        // The judge's songs in the data file tell: the form's one NIGHTFJ block was
        // written for the XM.
        StemCase{"pasted_row_told_by_the_data_file", "44444.FRM", pasted_form(), true,
                 "44444.FRM: 3 of 3 songs fully scored, 1 commented (no comment on ALPHANE.IT, "
                 "NIGHTFJ.MOD), 0 errors, 0 notes\n",
                 stems_comments("Slow and dark.", "")},
        StemCase{"pasted_row_without_the_data_file", "44444.FRM", pasted_form(), false,
                 "44444.FRM:107: " + COULD_BE +
                     "44444.FRM: 3 of 3 songs fully scored, 0 commented (no comment on ALPHANE.IT, "
                     "NIGHTFJ.MOD, NIGHTFJ.XM), 0 errors, 1 note\n",
                 stems_comments("", "")},
        // A block of the judge's own for the pasted row: two blocks for one song of
        // the judge's, and none can be told from the other.
        StemCase{"block_added_for_the_pasted_row", "44444.FRM",
                 pasted_form({" Comments About NIGHTFJ - ", " Loud."}), true,
                 "44444.FRM:107: " + COULD_BE + "44444.FRM:109: " + COULD_BE +
                     "44444.FRM: 3 of 3 songs fully scored, 0 commented (no comment on ALPHANE.IT, "
                     "NIGHTFJ.MOD, NIGHTFJ.XM), 0 errors, 2 notes\n",
                 stems_comments("", "")},
        StemCase{"extension_in_the_added_heading", "44444.FRM",
                 pasted_form({" Comments About NIGHTFJ.MOD - ", " Loud."}), true,
                 "44444.FRM: 3 of 3 songs fully scored, 2 commented (no comment on ALPHANE.IT), 0 "
                 "errors, 0 notes\n",
                 stems_comments("Slow and dark.", "Loud.")},
        // The judge's XM row misspelt: no row tells that the block is still the XM's.
        StemCase{"the_judges_row_misspelt", "44444.FRM",
                 with_line(pasted_form(), "NIGHTFJ.XM",
                           "NIGHTFJ.XMM |   2000 |           |     |           | Loop 2.0"),
                 true,
                 "44444.FRM: note: NIGHTFJ.XM is assigned to this judge but has no row\n"
                 "44444.FRM:86: note: NIGHTFJ.XMM is not a song of the contest\n"
                 "44444.FRM:107: note: comments about NIGHTFJ could be about NIGHTFJ.MOD (line "
                 "84) or NIGHTFJ.XMM (line 86), and are given to no song; write the song's "
                 "NAME.EXT after 'Comments About' to say which\n"
                 "44444.FRM: 2 of 4 songs fully scored, 0 commented (no comment on ALPHANE.IT, "
                 "NIGHTFJ.MOD, NIGHTFJ.XMM, NIGHTFJ.XM), 0 errors, 3 notes\n",
                 "Comments on the songs, in the order of the results\n\n1. ALPHANE.IT (Spin "
                 "1.0)\n\n    (no comments)\n\n2. NIGHTFJ.MOD (Spin 1.0)\n\n    (no comments)\n"
                 "\n-. NIGHTFJ.XM (Loop 2.0)\n\n    (no comments)\n"},
        // Both the judge's own: the blocks stand in the judge's order, the XM's first,
        // blank ones counted.
        StemCase{"both_the_judges_own", "55555.FRM",
                 after_last(after_line(scored_stems(stems_blank("55555.FRM")),
                                       " Comments About NIGHTFJ", {" First."}),
                            " Comments About NIGHTFJ", {" Third."}),
                 true,
                 "55555.FRM: 3 of 3 songs fully scored, 2 commented (no comment on ALPHANE.IT), 0 "
                 "errors, 0 notes\n",
                 stems_comments("First.", "Third.")},
        StemCase{"the_second_block_alone", "55555.FRM",
                 after_last(scored_stems(stems_blank("55555.FRM")), " Comments About NIGHTFJ",
                            {" Third."}),
                 true,
                 "55555.FRM: 3 of 3 songs fully scored, 1 commented (no comment on NIGHTFJ.XM, "
                 "ALPHANE.IT), 0 errors, 0 notes\n",
                 stems_comments("", "Third.")}),
    test::CaseName{});

// ---- the command line ----------------------------------------------------------------------

// The coordinator's qh3tally reads mail where the mail library is built.
#ifdef QH3_INBOX
constexpr const char* COMMANDS_OR = "check, results or inbox";
constexpr const char* COMMANDS_AND = "check, results and inbox";
#else
constexpr const char* COMMANDS_OR = "check or results";
constexpr const char* COMMANDS_AND = "check and results";
#endif

class UsageTest : public ::testing::TestWithParam<Usage> {};

TEST_P(UsageTest, ExitStatusAndMessage) {
    // A new folder for each case, with forms and data in place. Cases that name an input as an
    // output thus work on copies, and an error about usage cannot be mistaken for one about a
    // missing file.
    const TallyFolder folder;
    folder.put_filled();
    const ProgramRun run = folder.run(GetParam().arguments);
    EXPECT_TRUE(answers(run, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, UsageTest,
    ::testing::Values(
        Usage{"help", {"--help"}, 0, "2 for wrong usage. Run 'qh3tally COMMAND --help'", true},
        Usage{"check_help", {"check", "--help"}, 0, "0 when every form can be counted as it", true},
        Usage{"results_help", {"results", "--help"}, 0, "--tie-break", true},
        Usage{"version", {"--version"}, 0, "qh3tally " QH3_VERSION "\n"},
        Usage{"no_command",
              {},
              2,
              std::string("Name a command: ") + COMMANDS_OR +
                  "\nRun with --help for more information.\n"},
        Usage{"unknown_command",
              {"tally"},
              2,
              std::string("unknown command 'tally'; the commands are ") + COMMANDS_AND +
                  "\nRun with --help for more information.\n"},
        Usage{"misspelt_command",
              {"reslts"},
              2,
              "unknown command 'reslts'; did you mean 'results'?\n"
              "Run with --help for more information.\n"},
        Usage{"no_forms",
              {"results"},
              2,
              "FORM is required\n"
              "Run with --help for more information.\n"},
        Usage{"divisions_without_data",
              {"results", "11111.FRM", "--divisions", "core"},
              2,
              "--divisions needs --data: the judges' divisions are in the data file\n"},
        Usage{"unknown_division",
              {"results", "11111.FRM", "--data", "QH3VOTER.DAT", "--divisions", "core,jury"},
              2,
              "--divisions: 'jury' is none of core, entrant or observer\n"
              "Run with --help for more information.\n"},
        Usage{"unknown_tie_break",
              {"results", "11111.FRM", "--tie-break", "XYZ"},
              2,
              "--tie-break: 'XYZ' is none of judges, SAM, TEC, FRM, ORI, PER\n"
              "Run with --help for more information.\n"},
        Usage{"output_over_a_form",
              {"results", "11111.FRM", "22222.FRM", "--csv", "./22222.FRM"},
              2,
              "--csv ./22222.FRM would replace the input 22222.FRM\n"},
        Usage{"two_outputs_alike",
              {"results", "11111.FRM", "--csv", "out.csv", "--comments", "out.csv"},
              2,
              "--comments out.csv is also the name of another output\n"},
        Usage{"two_names_of_one_output",
              {"results", "11111.FRM", "--csv", "out.csv", "--comments", "./out.csv"},
              2,
              "--comments ./out.csv is also the name of another output\n"},
        Usage{"html_over_the_data",
              {"results", "11111.FRM", "--data", "QH3VOTER.DAT", "--html", "QH3VOTER.DAT"},
              2,
              "--html QH3VOTER.DAT would replace the input QH3VOTER.DAT\n"},
        Usage{"html_alike_csv",
              {"results", "11111.FRM", "--csv", "out", "--html", "./out"},
              2,
              "--html ./out is also the name of another output\n"},
        Usage{"title_without_html",
              {"results", "11111.FRM", "--title", "Finals"},
              2,
              "--title needs --html: the title is the page's\n"},
        Usage{"contest_without_html",
              {"results", "11111.FRM", "--contest", "contest.toml"},
              2,
              "--contest needs --html: the contest's name is the page's title\n"},
        Usage{"name_judges_without_html",
              {"results", "11111.FRM", "--name-judges"},
              2,
              "--name-judges needs --html: the text and CSV files name the judges always\n"},
        Usage{"verify_writing_a_page",
              {"results", "11111.FRM", "--verify", "a.html", "--html", "b.html"},
              2,
              "--verify writes nothing: leave out --html, --csv, --judges-csv and --comments\n"},
        Usage{"verify_writing_a_csv",
              {"results", "11111.FRM", "--verify", "a.html", "--csv", "b.csv"},
              2,
              "--verify writes nothing: leave out --html, --csv, --judges-csv and --comments\n"},
        Usage{"missing_contest",
              {"results", "11111.FRM", "--html", "r.html", "--contest", "none.toml"},
              1,
              "none.toml: error: cannot be opened: No such file or directory\n"},
        Usage{"empty_title",
              {"results", "11111.FRM", "--html", "r.html", "--title", ""},
              2,
              "--title: an empty title leaves the page without one\n"
              "Run with --help for more information.\n"},
        Usage{"empty_csv",
              {"results", "11111.FRM", "--csv", ""},
              2,
              "--csv: an empty name names no file\n"
              "Run with --help for more information.\n"},
        Usage{"empty_data",
              {"check", "11111.FRM", "--data", ""},
              2,
              "--data: an empty name names no file\n"
              "Run with --help for more information.\n"},
        Usage{"min_ratings_zero",
              {"results", "11111.FRM", "--min-ratings", "0"},
              2,
              "--min-ratings: Value 0 not in range 1 to 256\n"
              "Run with --help for more information.\n"},
        Usage{"resamples_zero",
              {"results", "11111.FRM", "--confidence", "--resamples", "0"},
              2,
              "--resamples: Value 0 not in range 1 to 1000000\n"
              "Run with --help for more information.\n"},
        Usage{"resamples_past_the_most",
              {"results", "11111.FRM", "--confidence", "--resamples", "10000000"},
              2,
              "--resamples: Value 10000000 not in range 1 to 1000000\n"
              "Run with --help for more information.\n"},
        Usage{"seed_no_number",
              {"results", "11111.FRM", "--confidence", "--seed", "7x"},
              2,
              "--seed: '7x' is no whole number from 0 to 18446744073709551615\n"
              "Run with --help for more information.\n"},
        Usage{"seed_below_zero",
              {"results", "11111.FRM", "--confidence", "--seed", "-1"},
              2,
              "--seed: '-1' is no whole number from 0 to 18446744073709551615\n"
              "Run with --help for more information.\n"},
        Usage{"seed_past_64_bits",
              {"results", "11111.FRM", "--confidence", "--seed", "18446744073709551616"},
              2,
              "--seed: '18446744073709551616' is no whole number from 0 to "
              "18446744073709551615\n"
              "Run with --help for more information.\n"},
        Usage{"seed_without_confidence",
              {"results", "11111.FRM", "--seed", "7"},
              2,
              "--seed: needs --confidence\n"
              "Run with --help for more information.\n"},
        Usage{"resamples_without_confidence",
              {"results", "11111.FRM", "--resamples", "100"},
              2,
              "--resamples: needs --confidence\n"
              "Run with --help for more information.\n"},
        Usage{"unknown_rule",
              {"results", "11111.FRM", "--rules", "mean,mode"},
              2,
              "--rules: 'mode' is none of mean, median, trimmed, normalized\n"
              "Run with --help for more information.\n"},
        Usage{"rule_twice",
              {"results", "11111.FRM", "--rules", "median,mean,median"},
              2,
              "--rules: 'median' is named twice\n"
              "Run with --help for more information.\n"},
        Usage{"rules_with_normalize",
              {"results", "11111.FRM", "--rules", "mean,normalized", "--normalize"},
              2,
              "--normalize: with --rules, name normalized first there instead\n"
              "Run with --help for more information.\n"},
        Usage{"missing_form",
              {"results", "11111.FRM", "55555.FRM"},
              1,
              "55555.FRM: error: cannot be opened: No such file or directory\n"},
        Usage{"missing_data",
              {"check", "11111.FRM", "--data", "NONE.DAT"},
              1,
              "NONE.DAT: error: cannot be opened: No such file or directory\n"},
        Usage{"data_cut_short",
              {"results", "11111.FRM", "--data", "11111.FRM"},
              1,
              "11111.FRM: error: not a whole data file: judge section, record 46, byte offset "
              "4982: the file ends at byte offset 5073, inside this record\n"}));

} // namespace
} // namespace qh3::test

namespace qh3::test {
namespace {

// The README's worked example: the three filled-in forms in examples/forms, over
// the sample contest, give the output kept beside them.
TEST(TallyExample, GivesTheOutputTheReadmeShows) {
    const fs::path forms = QH3_EXAMPLE_FORMS;
    const ProgramRun run = run_program(
        {.program = QH3TALLY_PROGRAM,
         .arguments = {"results", "--data", QH3_SAMPLE_DATA, "10001.FRM", "20001.FRM", "30001.FRM"},
         .folder = forms});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, read_text(forms / "results.txt"));
    // The page is the same bytes from two processes, into two folders, under two
    // locales and time zones: nothing of the clock, the locale or memory's order.
    for (const std::vector<std::string>& environment :
         {std::vector<std::string>{"LC_ALL=C", "TZ=UTC"},
          std::vector<std::string>{"LC_ALL=C.UTF-8", "TZ=Asia/Kathmandu"}}) {
        const ScratchDir out;
        const ProgramRun page = run_program(
            {.program = QH3TALLY_PROGRAM,
             .arguments = {"results", "--data", QH3_SAMPLE_DATA, "10001.FRM", "20001.FRM",
                           "30001.FRM", "--html", (out.path() / "results.html").string()},
             .folder = forms,
             .environment = environment});
        EXPECT_EQ(page.status, 0) << page.err;
        EXPECT_EQ(page.out, run.out) << environment[0];
        EXPECT_EQ(read_text(out.path() / "results.html"), read_text(forms / "results.html"))
            << environment[0];
    }
    const ProgramRun check = run_program(
        {.program = QH3TALLY_PROGRAM,
         .arguments = {"check", "--data", QH3_SAMPLE_DATA, "10001.FRM", "20001.FRM", "30001.FRM"},
         .folder = forms});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out,
              "10001.FRM: 7 of 7 songs fully scored, 3 commented (no comment on SALTWND.S3M, "
              "EMBERLY.XM, GLIMMER.S3M, TIDE.XM), 0 errors, 0 notes\n"
              "20001.FRM: 5 of 5 songs fully scored, 3 commented (no comment on MOSSRUN.XM, "
              "GLIMMER.S3M), 0 errors, 0 notes\n"
              "30001.FRM: 7 of 7 songs fully scored, 2 commented (no comment on EMBERLY.XM, "
              "HOLLOWS.MOD, OWLSONG.MOD, MOSSRUN.XM, SALTWND.S3M), 0 errors, 0 notes\n");
}

} // namespace
} // namespace qh3::test

// ---- what a judge types must never act -------------------------------------------------

namespace qh3::test {
namespace {

// A form typed by hand: its Judge ID line, the rating section's heading and song lines.
std::string typed_form(const std::string& id, const std::vector<std::string>& rows) {
    // As little as the program accepts as a form: no other sections and no closing line. It serves
    // contests made up within a test, for which the judge program wrote no form.
    std::vector<std::string> lines{" Judge ID : " + id, "[RATING - MAIN]"};
    lines.insert(lines.end(), rows.begin(), rows.end());
    return form_text(lines);
}

std::string first_line_with(const std::string& text, const std::string& part) {
    const std::vector<std::string> lines = lines_of(text);
    const auto found = std::ranges::find_if(
        lines, [&](const std::string& line) { return line.find(part) != std::string::npos; });
    return found != lines.end() ? *found : "(no line with " + part + ")";
}

std::string plural_notes(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " note" : " notes");
}

bool has_control_byte(const std::string& text) {
    return std::ranges::any_of(text, [](char c) {
        // Where char is signed, a byte such as 0xC3 would be -61 and so pass for less than 0x20.
        // The cast keeps bytes above 0x7F out of the control range. CR and LF are let through
        // because the output's own lines end in them, while a tab counts as a control byte.
        const auto b = static_cast<unsigned char>(c);
        return (b < 0x20 && c != '\n' && c != '\r') || b == 0x7F;
    });
}

struct Typed {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string typed;
    std::string shown;
    std::string held;       // what check's note says the line holds; empty: no note
    std::string ascii = {}; // shown to a terminal not in UTF-8, where not as `shown`
};

// Each comment line as a judge typed it and as the comments file and check show it:
// \xNN for a byte no terminal may be sent, and for the backslash, so that the
// escaping reads back unambiguously.
const std::vector<Typed> HOSTILE_COMMENTS{
    {"title", "Title\x1B]0;owned\x07 here", "Title\\x1B]0;owned\\x07 here",
     "U+001B (a control character) and U+0007 (a control character)"},
    {"clear_screen", "Wipe\x1B[2Jout", "Wipe\\x1B[2Jout", "U+001B (a control character)"},
    {"bare_cr", "Hidden\rShown", "Hidden\\x0DShown", "U+000D (a control character)"},
    {"backspaces", "Back\b\bup", "Back\\x08\\x08up", "U+0008 (a control character)"},
    {"nul", std::string("Nul\0byte", 8), "Nul\\x00byte", "U+0000 (a control character)"},
    {"del", "Del\x7F", "Del\\x7F", "U+007F (a control character)"},
    // Not UTF-8, so the form is Windows-1252: the C3 is an A with a tilde, U+00C3,
    // a letter, shown as written.
    {"not_utf8", "Bad\xC3(utf", "Bad\xC3\x83(utf", "", "Bad\\xC3\\x83(utf"},
    {"backslash", "C:\\DEMOS", "C:\\x5CDEMOS", "U+005C (a backslash)"},
};

// The same in a UTF-8 form: what reorders or hides text, and code points no text
// should hold, each escaped beside letters that pass as written.
const std::vector<Typed> HIDING_COMMENTS{
    {"letters", "K\xC3\xA5re: en l\xC3\xA5t \xE2\x80\x93 \xE6\xAD\x8C \xF0\x9F\x8E\xB5",
     "K\xC3\xA5re: en l\xC3\xA5t \xE2\x80\x93 \xE6\xAD\x8C \xF0\x9F\x8E\xB5", "",
     "K\\xC3\\xA5re: en l\\xC3\\xA5t \\xE2\\x80\\x93 \\xE6\\xAD\\x8C \\xF0\\x9F\\x8E\\xB5"},
    {"trojan_source",
     "ok\xE2\x80\xAE"
     "evil\xE2\x81\xA6"
     "x\xE2\x81\xA9",
     "ok\\u{202E}evil\\u{2066}x\\u{2069}",
     "U+202E (a bidirectional control), U+2066 (a bidirectional control) and U+2069 (a "
     "bidirectional control)"},
    {"marks", "\xC3\xB8\xE2\x80\x8F\xD8\x9C\xE2\x80\x8E", "\xC3\xB8\\u{200F}\\u{061C}\\u{200E}",
     "U+200F (a bidirectional control), U+061C (a bidirectional control) and U+200E (a "
     "bidirectional control)",
     "\\xC3\\xB8\\u{200F}\\u{061C}\\u{200E}"},
    {"invisible",
     "a\xE2\x80\x8B"
     "b\xE2\x80\x8C\xE2\x80\x8D\xE2\x81\xA0\xEF\xBB\xBF"
     "c",
     "a\\u{200B}b\\u{200C}\\u{200D}\\u{2060}\\u{FEFF}c",
     "U+200B (an invisible format character), U+200C (an invisible format character), "
     "U+200D (an invisible format character) and 2 more"},
    {"c1_control",
     "x\xC2\x9B"
     "2J",
     "x\\u{009B}2J", "U+009B (a control character)"},
    {"private_unassigned_noncharacter", "\xC3\xA6\xEE\x80\x80\xF1\x90\x80\x80\xEF\xB7\x90",
     "\xC3\xA6\\u{E000}\\u{50000}\\u{FDD0}",
     "U+E000 (a private-use code point), U+50000 (an unassigned code point) and U+FDD0 (a "
     "noncharacter)",
     "\\xC3\\xA6\\u{E000}\\u{50000}\\u{FDD0}"},
};

// Each line of `table` typed into one form's comment: the comments file shows each
// as `shown` and no control byte; check notes only the lines that hold something
// escaped, naming it, on a UTF-8 terminal and on another.
void expect_comments_shown(const std::vector<Typed>& table) {
    const TallyFolder folder;
    std::vector<std::string> typed;
    std::ranges::transform(table, std::back_inserter(typed),
                           [](const Typed& c) { return " " + c.typed; });
    const std::string form = after_line(filled("33333"), " Comments About ALPHA", typed);
    folder.put("33333.FRM", form);
    const std::vector<std::string> lines = form_lines(form);
    const std::size_t heading = line_starting(lines, " Comments About ALPHA");

    const ProgramRun results =
        folder.run({"results", "--data", "QH3VOTER.DAT", "33333.FRM", "--comments", "c.txt"});
    EXPECT_EQ(results.status, 0) << results.err;
    const std::string comments = read_text(folder.path() / "c.txt");
    EXPECT_FALSE(has_control_byte(comments)) << comments;
    for (const std::string locale : {"C.UTF-8", "C"}) {
        const ProgramRun check =
            folder.run({"check", "--data", "QH3VOTER.DAT", "33333.FRM"}, locale);
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_FALSE(has_control_byte(check.out)) << check.out;
        std::size_t notes = 0;
        for (std::size_t k = 0; k < table.size(); ++k) {
            const Typed& c = table[k];
            const std::string quoted = locale == "C" && !c.ascii.empty() ? c.ascii : c.shown;
            const std::string line = "33333.FRM:" + std::to_string(heading + 2 + k) + ": note:";
            if (c.held.empty()) {
                EXPECT_EQ(check.out.find(line), std::string::npos) << c.name << "\n" << check.out;
                continue;
            }
            ++notes;
            EXPECT_NE(check.out.find(line + " comment text holds " + c.held + ", shown escaped: '" +
                                     quoted + "'\n"),
                      std::string::npos)
                << c.name << " " << locale << "\n"
                << check.out;
        }
        // And the form's own: how it was read.
        for (std::size_t at = check.out.find("33333.FRM: note:"); at != std::string::npos;
             at = check.out.find("33333.FRM: note:", at + 1)) {
            ++notes;
        }
        EXPECT_NE(check.out.find(", 0 errors, " + plural_notes(notes) + "\n"), std::string::npos)
            << check.out;
        // Plain text is no note.
        EXPECT_EQ(check.out.find("Bright"), std::string::npos) << check.out;
    }
    for (const Typed& c : table) {
        EXPECT_NE(comments.find("\n    " + c.shown + "\n"), std::string::npos) << c.name << "\n"
                                                                               << comments;
    }
}

TEST(TallyUntrusted, CommentsAreWrittenEscapedAndCheckNotesThem) {
    expect_comments_shown(HOSTILE_COMMENTS);
}

TEST(TallyUntrusted, LettersPassAndWhatReordersOrHidesTextIsEscaped) {
    expect_comments_shown(HIDING_COMMENTS);
}

// Song and player cells a spreadsheet would run, from the forms (no data file) and
// from the data file, each as text that does not run; numbers stay numbers.
TEST(TallyUntrusted, CsvCellsRunNoFormula) {
    const std::string link = "=HYPERLINK(\"http://example.org/x\",\"Play\")";
    const TallyFolder folder;
    std::vector<std::uint8_t> data =
        contest_bytes({.songs = {{"=EVIL", "IT", 100, 50, 1}, {"@SUM", "MOD", 100, 50, 2}},
                       .judges = {{"12345", 'E', 'C', {0, 1}}},
                       .players = {{1, link}, {2, "-2+3"}}});
    write_bytes(folder.path() / "EVIL.DAT", data);
    folder.put("12345.FRM", typed_form("12345", {"=EVIL.IT | 100 | 7 7 | 7 | 7 7 | " + link,
                                                 "@SUM.MOD | 100 | 6 6 | 6 | 6 6 | -2+3"}));
    const std::string expected =
        UTF8_MARK +
        "rank,song,player,judges,score,sam,tec,frm,ori,per,normalized\r\n"
        "1,'=EVIL.IT,\"'=HYPERLINK(\"\"http://example.org/x\"\",\"\"Play\"\")\",1,7.000,7.000,"
        "7.000,7.000,7.000,7.000,1.000\r\n"
        "2,'@SUM.MOD,'-2+3,1,6.000,6.000,6.000,6.000,6.000,6.000,-1.000\r\n";
    for (const std::vector<std::string>& data_file :
         {std::vector<std::string>{}, std::vector<std::string>{"--data", "EVIL.DAT"}}) {
        const ProgramRun run =
            folder.run(with({"results", "12345.FRM", "--csv", "r.csv"}, data_file));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(read_text(folder.path() / "r.csv"), expected) << data_file.size();
    }
}

// File names with escape sequences, as a folder of mail attachments may hold, in
// every message that names them.
TEST(TallyUntrusted, FileNamesAreShownEscaped) {
    const TallyFolder folder;
    const std::string name = "\x1B]0;owned\x07.FRM";
    const std::string shown = "\\x1B]0;owned\\x07.FRM";
    folder.put(name, filled("11111"));
    folder.put("11111.FRM", filled("11111"));
    const ProgramRun check = folder.run({"check", name, "\x1B[2J.FRM"});
    EXPECT_EQ(check.out, shown +
                             ": 4 of 4 songs fully scored, 0 commented (no comment on ALPHA.MOD, "
                             "BETA.S3M, GAMMA.XM, DELTA.IT), 0 errors, 0 notes\n"
                             "\\x1B[2J.FRM: error: cannot be opened: No such file or directory\n");
    const ProgramRun results = folder.run({"results", "11111.FRM", name, "--csv", "\x1B[2J/r.csv"});
    EXPECT_EQ(results.status, 1);
    const std::string said = "11111.FRM: error: judge 11111 has 2 forms (11111.FRM, " + shown +
                             ")\n11111.FRM: the whole form is not counted\n" + shown +
                             ": error: judge 11111 has 2 forms (11111.FRM, " + shown + ")\n" +
                             shown +
                             ": the whole form is not counted\n"
                             "\\x1B[2J/r.csv: error: cannot be written: ";
    EXPECT_EQ(results.err.substr(0, said.size()), said) << results.err;
    EXPECT_FALSE(has_control_byte(results.err)) << results.err;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"results", "11111.FRM", "--csv", name, "--comments", name},
          std::vector<std::string>{"--bogus", name}, std::vector<std::string>{"\x1B[2J"}}) {
        const ProgramRun usage = folder.run(arguments);
        EXPECT_EQ(usage.status, 2) << usage.err;
        EXPECT_FALSE(has_control_byte(usage.err)) << usage.err;
        EXPECT_NE(usage.err.find("\\x1B"), std::string::npos) << usage.err;
    }
}

// The comments of a song in an order that does not follow the order of the forms,
// and so not their judge IDs: three forms named in two orders give the same file.
TEST(TallyUntrusted, CommentOrderTellsNotWhoWroteThem) {
    const TallyFolder folder;
    // Comments with different first letters, given so that alphabetical order (Airy, Muddy, Zesty)
    // matches neither the order of the judge IDs nor either order on the command line.
    folder.put("11111.FRM", after_line(filled("11111"), " Comments About ALPHA", {" Zesty."}));
    folder.put("22222.FRM", after_line(filled("22222"), " Comments About ALPHA", {" Airy."}));
    // A blank form with nothing but a comment: it must still contribute the comment.
    // filled("33333") would not do, as it already has a remark under this heading.
    folder.put("33333.FRM",
               after_line(blank("33333.FRM"), " Comments About ALPHA", {" Muddy mix."}));
    const ProgramRun one = folder.run(with({"results", "--comments", "one.txt"}, ALL_FORMS));
    const ProgramRun other =
        folder.run({"results", "--comments", "other.txt", "33333.FRM", "11111.FRM", "22222.FRM"});
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(other.status, 0) << other.err;
    const std::string comments = read_text(folder.path() / "one.txt");
    // If the file followed the arguments, the first would begin with Zesty and the second with
    // Muddy mix.
    EXPECT_EQ(read_text(folder.path() / "other.txt"), comments);
    EXPECT_NE(comments.find(" ALPHA.MOD (Spin \"One\")\n\n    Airy.\n\n    Muddy mix.\n\n    "
                            "Zesty.\n"),
              std::string::npos)
        << comments;
}

// ---- messages -------------------------------------------------------------------------

// CR line ends and UTF-16 without a byte order mark are said outright, in one
// error, not as dozens of puzzling ones.
TEST(TallyMessages, FormsInAnotherEncodingAreNamedForIt) {
    std::string cr = filled("11111");
    std::ranges::replace(cr, '\n', '\r');
    const std::string form = blank("11111.FRM");
    // Without a byte order mark; with one, the form is read.
    std::string le;
    std::string be;
    for (const char c : form) {
        le += std::string{c, '\0'};
        be += std::string{'\0', c};
    }
    std::string cr_utf16 = "\xFF\xFE"; // read as UTF-16, then refused for its line ends
    for (const char c : cr) {
        cr_utf16 += std::string{c, '\0'};
    }
    const std::string cr_said =
        "11111.FRM: error: the form has CR line ends, not read; save it with CR LF or LF line "
        "ends\n";
    const std::string utf16_said = "11111.FRM: error: the form is UTF-16 text, not read; save it "
                                   "as plain text (ASCII or UTF-8)\n";
    for (const auto& [text, said] : {std::pair{cr, cr_said}, std::pair{cr_utf16, cr_said},
                                     std::pair{le, utf16_said}, std::pair{be, utf16_said}}) {
        const TallyFolder folder;
        folder.put("11111.FRM", text);
        const ProgramRun check = folder.run({"check", "11111.FRM"});
        EXPECT_EQ(check.status, 1);
        EXPECT_EQ(check.out,
                  said + "11111.FRM: 0 of 0 songs fully scored, 0 commented, 1 error, 0 notes\n");
        const ProgramRun results = folder.run({"results", "11111.FRM"});
        EXPECT_EQ(results.status, 1);
        EXPECT_EQ(results.err, said + "11111.FRM: the whole form is not counted\n");
    }
}

// ---- forms saved by Windows editors -------------------------------------------------

enum class SavedAs { bytes, utf16_le, utf16_be };

struct SavedForm {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    SavedAs as;
    std::string mark;       // bytes before the form's own
    std::u16string comment; // typed in a comment block; where saved as bytes, a byte a unit
    std::string tail;       // bytes after the form's last line, which has no line end
    // check's lines before its summary, each after "11111.FRM"; @ stands for the
    // comment's line, $ for the line after the form's last
    std::vector<std::string> notes;
    std::string shown; // the comment in the comments file
};

std::string saved(std::u16string_view text, SavedAs as) {
    std::string bytes = as == SavedAs::utf16_le   ? "\xFF\xFE"
                        : as == SavedAs::utf16_be ? "\xFE\xFF"
                                                  : "";
    for (const char16_t u : text) {
        const auto high = static_cast<char>(u >> 8);
        const auto low = static_cast<char>(u & 0xFF);
        switch (as) {
        case SavedAs::bytes:
            bytes += low;
            break;
        case SavedAs::utf16_le:
            bytes += std::string{low, high};
            break;
        case SavedAs::utf16_be:
            bytes += std::string{high, low};
            break;
        }
    }
    return bytes;
}

class SavedFormTest : public ::testing::TestWithParam<SavedForm> {};

// A form the judge program wrote, scored and commented in Notepad and saved in
// each of its encodings: check says how it was read, on the lines the judge sees
// in the editor, and results counts it with the comment turned into UTF-8.
TEST_P(SavedFormTest, IsReadAndSaysHow) {
    const SavedForm& c = GetParam();
    const std::string form =
        after_line(fill_rows(blank("11111.FRM"), {{"ALPHA.MOD", " 8 8 | 8 | 8 8 "},
                                                  {"BETA.S3M", " 6 6 | 6 | 6 6 "},
                                                  {"GAMMA.XM", " 7 7 | 7 | 7 7 "},
                                                  {"DELTA.IT", " 5 5 | 5 | 5 5 "}}),
                   " Comments About ALPHA", {"@"});
    const std::vector<std::string> lines = form_lines(form);
    const std::size_t comment_line = line_starting(lines, " Comments About ALPHA") + 2;
    const std::size_t at = form.find("\n@\r\n") + 1;
    std::u16string text(form.begin(), form.begin() + static_cast<std::ptrdiff_t>(at));
    text += u" " + c.comment;
    text.append(form.begin() + static_cast<std::ptrdiff_t>(at + 1), form.end());
    const TallyFolder folder;
    folder.put("11111.FRM", c.mark + saved(text, c.as) + c.tail);

    std::string said;
    for (std::string note : c.notes) {
        if (const std::size_t line = note.find_first_of("@$"); line != std::string::npos) {
            note.replace(line, 1,
                         std::to_string(note[line] == '@' ? comment_line : lines.size() + 1));
        }
        said += "11111.FRM" + note + "\n";
    }
    const ProgramRun check = folder.run({"check", "--data", "QH3VOTER.DAT", "11111.FRM"});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, said +
                             "11111.FRM: 4 of 4 songs fully scored, 1 commented (no comment on "
                             "BETA.S3M, GAMMA.XM, DELTA.IT), 0 errors, " +
                             plural_notes(c.notes.size()) + "\n");
    const ProgramRun results =
        folder.run({"results", "--data", "QH3VOTER.DAT", "11111.FRM", "--comments", "c.txt"});
    EXPECT_EQ(results.status, 0);
    EXPECT_EQ(results.err, "");
    EXPECT_NE(read_text(folder.path() / "c.txt").find("\n    " + c.shown + "\n"), std::string::npos)
        << read_text(folder.path() / "c.txt");
}

const std::string READ_AS_ANSI =
    ": note: the form is not UTF-8; it was read as Windows-1252 (Notepad's \"ANSI\")";
const std::string READ_AS_UTF16 =
    ": note: the form was saved as UTF-16 (Notepad's \"Unicode\"); it was read as such";
// Blåbär – fin, and a G clef beyond the BMP, in UTF-8, shown as written and with
// no note.
const std::string NORDIC_SHOWN = "Bl\xC3\xA5"
                                 "b\xC3\xA4r \xE2\x80\x93 fin";
const std::string CLEF_SHOWN = NORDIC_SHOWN + " \xF0\x9D\x84\x9E";

INSTANTIATE_TEST_SUITE_P(
    Notepad, SavedFormTest,
    ::testing::Values(
        SavedForm{"ansi",
                  SavedAs::bytes,
                  "",
                  u"Bl\u00E5"
                  u"b\u00E4r \u0096 fin",
                  "",
                  {READ_AS_ANSI},
                  NORDIC_SHOWN},
        SavedForm{
            "ansi_undefined_byte",
            SavedAs::bytes,
            "",
            u"Odd \u0081 byte",
            "",
            {READ_AS_ANSI, ":@: note: byte \\x81 is no character in Windows-1252; read as U+FFFD"},
            "Odd \xEF\xBF\xBD byte"},
        SavedForm{"utf16_le",
                  SavedAs::utf16_le,
                  "",
                  u"Bl\u00E5"
                  u"b\u00E4r \u2013 fin \U0001D11E",
                  "",
                  {READ_AS_UTF16},
                  CLEF_SHOWN},
        SavedForm{"utf16_be",
                  SavedAs::utf16_be,
                  "",
                  u"Bl\u00E5"
                  u"b\u00E4r \u2013 fin \U0001D11E",
                  "",
                  {": note: the form was saved as UTF-16 big-endian (Notepad's \"Unicode big "
                   "endian\"); it was read as such"},
                  CLEF_SHOWN},
        SavedForm{"utf16_odd_length",
                  SavedAs::utf16_le,
                  "",
                  u"Fine",
                  // A line end of its own, then one byte.
                  std::string("\r\0\n\0A", 5),
                  {READ_AS_UTF16, ":$: note: the file ends in half a UTF-16 character (an odd "
                                  "number of bytes); read as U+FFFD"},
                  "Fine"},
        SavedForm{"utf16_unpaired_surrogate",
                  SavedAs::utf16_le,
                  "",
                  u"Half \xD834 a clef",
                  "",
                  {READ_AS_UTF16,
                   ":@: note: a UTF-16 surrogate without its pair, U+D834, read as U+FFFD"},
                  "Half \xEF\xBF\xBD a clef"},
        // Notepad's "UTF-8" puts a byte order mark first: it goes, with no note.
        SavedForm{"utf8_with_mark",
                  SavedAs::bytes,
                  "\xEF\xBB\xBF",
                  u"Bl\u00C3\u00A5"
                  u"b\u00C3\u00A4r \u00E2\u0080\u0093 fin",
                  "",
                  {},
                  NORDIC_SHOWN},
        SavedForm{"ascii", SavedAs::bytes, "", u"Fine", "", {}, "Fine"}),
    CaseName());

// 1 MiB of junk, a problem on every line: a few dozen are listed, then their count.
TEST(TallyMessages, AFormOfJunkListsAFewProblemsThenTheirCount) {
    const TallyFolder folder;
    std::string junk;
    while (junk.size() < (std::size_t{1} << 20)) {
        junk += "x|1\n";
    }
    folder.put("12345.FRM", junk);
    const ProgramRun check = folder.run({"check", "12345.FRM"});
    EXPECT_EQ(check.status, 1);
    std::vector<std::string> lines = lines_of(check.out);
    ASSERT_EQ(lines.size(), 43U) << check.out.substr(0, 4000);
    EXPECT_EQ(lines[0], "12345.FRM: error: no rating table and no song rows: this is not a "
                        "filled-in voting form");
    EXPECT_EQ(lines[1], "12345.FRM:1: error: a line with bars that is no song line: 'x|1' is "
                        "not counted");
    EXPECT_EQ(lines[40], "12345.FRM: 262105 more problems not listed");
    EXPECT_EQ(lines[41],
              "12345.FRM: 0 of 0 songs fully scored, 0 commented, 262145 errors, 0 notes");
    const ProgramRun results = folder.run({"results", "12345.FRM"});
    EXPECT_EQ(results.status, 1);
    EXPECT_EQ(first_line_with(results.err, "more"), "12345.FRM: 262105 more errors not listed");
    EXPECT_EQ(lines_of(results.err).size(), 42U);
}

// The table on a UTF-8 terminal keeps its columns with letters of two bytes and
// letters two columns wide; a long player's name is cut between characters, never
// inside one. On another terminal its bytes, cut as before (by bytes shown).
TEST(TallyMessages, TheTableKeepsItsColumnsWithLetters) {
    const TallyFolder folder;
    folder.put("12345.FRM",
               typed_form("12345", {"S\xC3\x85NG.MOD | 100 | 9 9 | 9 | 9 9 | Tr\xC3\xA5"
                                    "dl\xC3\xB6s 2",
                                    "LONG.XM | 100 | 8 8 | 8 | 8 8 | Sp\xC3\xABll\xC3\xA5"
                                    "dan Tracker",
                                    "WIDE.IT | 100 | 7 7 | 7 | 7 7 | "
                                    "\xE6\xAD\x8C\xE6\xAD\x8C\xE6\xAD\x8C\xE6\xAD\x8C\xE6\xAD\x8C"
                                    "\xE6\xAD\x8C\xE6\xAD\x8C\xE6\xAD\x8C"}));
    const ProgramRun utf8 = folder.run({"results", "12345.FRM"}, "C.UTF-8");
    ASSERT_EQ(utf8.status, 0) << utf8.err;
    EXPECT_EQ(first_line_with(utf8.out, "  1 "),
              "  1 S\xC3\x85NG.MOD    Tr\xC3\xA5"
              "dl\xC3\xB6s 2        1  9.000  9.00  9.00  9.00  9.00  "
              "9.00  1.225");
    EXPECT_EQ(first_line_with(utf8.out, "  2 "), "  2 LONG.XM     Sp\xC3\xABll\xC3\xA5"
                                                 "dan Tra~   1  8.000  8.00  8.00  8.00  8.00  "
                                                 "8.00  0.000");
    EXPECT_EQ(first_line_with(utf8.out, "  3 "),
              "  3 WIDE.IT     \xE6\xAD\x8C\xE6\xAD\x8C\xE6\xAD\x8C\xE6\xAD\x8C\xE6\xAD\x8C"
              "\xE6\xAD\x8C ~   1  7.000  7.00  7.00  7.00  7.00  7.00 -1.225");
    const ProgramRun ascii = folder.run({"results", "12345.FRM"});
    EXPECT_EQ(first_line_with(ascii.out, "  1 "), "  1 S\\xC3\\x85NG.MOD Tr\\xC3\\xA5"
                                                  "dl\\~   1  9.000  9.00  9.00  9.00  9.00  "
                                                  "9.00  1.225");
}

// ---- without a data file the forms' names are the songs ----------------------------------

TEST(TallyUntrusted, WithoutDataSaysWhereTheSongsCameFrom) {
    const TallyFolder folder;
    folder.put_filled();
    std::string lookalike = filled("22222");
    lookalike.replace(lookalike.find("BETA.S3M"), 4, "B\xD0\x95TA"); // a Cyrillic E, U+0415
    folder.put("22222.FRM", lookalike);
    const ProgramRun run = folder.run(with({"results", "--csv", "r.csv"}, ALL_FORMS));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string head = "Results: 3 forms counted, 3 judges, 7 songs\n"
                             "The songs are the names the forms give (no data file to check "
                             "them against).\n"
                             "Named by one form only: B\\xD0\\x95TA.S3M (22222.FRM), ZETA.MTM "
                             "(33333.FRM).\n"
                             "Ranked by score";
    EXPECT_EQ(run.out.substr(0, head.size()), head) << run.out;
    // A letter in the file as written; on a UTF-8 terminal as written too.
    EXPECT_NE(read_text(folder.path() / "r.csv").find(",B\xD0\x95TA.S3M,"), std::string::npos);
    const ProgramRun utf8 = folder.run(with({"results"}, ALL_FORMS), "C.UTF-8");
    EXPECT_NE(utf8.out.find("Named by one form only: B\xD0\x95TA.S3M (22222.FRM)"),
              std::string::npos)
        << utf8.out;
}

// Gives rows for the numbers from `from` up to but not including `to`, so the count is to - from.
// Each has a full set of scores.
std::vector<std::string> numbered_rows(std::size_t from, std::size_t to) {
    std::vector<std::string> rows;
    for (std::size_t n = from; n < to; ++n) {
        // Adding 1000 and dropping the first digit pads to three digits: 7 becomes 1007 and then
        // S007. This works for numbers below 1000.
        std::string name = "S" + std::to_string(1000 + n).substr(1);
        rows.push_back(name + ".MOD | 100 | 5 5 | 5 | 5 5 | Player");
    }
    return rows;
}

// A contest holds 140 songs; more names than that are no one contest's songs.
TEST(TallyUntrusted, MoreSongsThanAContestHoldsIsAnError) {
    const TallyFolder folder;
    folder.put("12345.FRM", typed_form("12345", numbered_rows(0, 100)));
    folder.put("23456.FRM", typed_form("23456", numbered_rows(60, 140)));
    folder.put("34567.FRM", typed_form("34567", numbered_rows(139, 141)));
    folder.put("45678.FRM", typed_form("45678", numbered_rows(0, 141)));
    const ProgramRun holds = folder.run({"results", "12345.FRM", "23456.FRM", "--csv", "r.csv"});
    EXPECT_EQ(holds.status, 0) << holds.err;
    EXPECT_NE(holds.out.find(", 140 songs\n"), std::string::npos) << holds.out;

    fs::remove(folder.path() / "r.csv");
    const ProgramRun over =
        folder.run({"results", "12345.FRM", "23456.FRM", "34567.FRM", "--csv", "r.csv"});
    EXPECT_EQ(over.status, 1);
    EXPECT_EQ(over.out, "");
    EXPECT_EQ(over.err, "error: the forms name 141 different songs, more than a contest can hold "
                        "(140); 12345.FRM alone names 100. Without --data each name in a row is a "
                        "song; nothing is tallied.\n");
    EXPECT_FALSE(fs::exists(folder.path() / "r.csv"));

    const ProgramRun check = folder.run({"check", "12345.FRM", "45678.FRM"});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out,
              "12345.FRM: 100 of 100 songs fully scored, 0 commented (no comment on S000.MOD, "
              "S001.MOD, S002.MOD, S003.MOD, S004.MOD, ...), 0 errors, 0 notes\n"
              "45678.FRM: error: the form names 141 different songs, more than a "
              "contest can hold (140)\n"
              "45678.FRM: 141 of 141 songs fully scored, 0 commented (no comment on S000.MOD, "
              "S001.MOD, S002.MOD, S003.MOD, S004.MOD, ...), 1 error, 0 notes\n");
}

} // namespace
} // namespace qh3::test

namespace qh3::test {
namespace {

// ---- the page to publish -------------------------------------------------------------------

// The digest at the page's foot; empty when there is none.
std::string foot_digest(const std::string& page) {
    const std::string before = "in the order of their judge IDs: <code>";
    const std::size_t at = page.find(before);
    return at == std::string::npos ? "" : page.substr(at + before.size(), 64);
}

// The README's shell line gives the digest the example's page shows.
TEST(TallyPage, TheFootsDigestIsWhatTheShellLineGives) {
    const fs::path forms = QH3_EXAMPLE_FORMS;
    const ProgramRun run = run_program({.program = "/bin/sh",
                                        .arguments = {"-c", "cat $(ls *.FRM | LC_ALL=C sort) | "
                                                            "sha256sum"},
                                        .folder = forms});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string digest = foot_digest(read_text(forms / "results.html"));
    ASSERT_EQ(digest.size(), 64U);
    EXPECT_EQ(run.out, digest + "  -\n");
}

// By default no judge ID is anywhere on the page, and the judges are lettered;
// --name-judges names them, and the text report names them either way.
TEST(TallyPage, JudgesAreLetteredUnlessNamed) {
    const TallyFolder folder;
    folder.put_filled();
    const ProgramRun run =
        folder.run(with({"results", "--data", "QH3VOTER.DAT", "--html", "page.html"}, ALL_FORMS));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = read_text(folder.path() / "page.html");
    for (const char* id : {"11111", "22222", "33333"}) {
        EXPECT_EQ(page.find(id), std::string::npos) << id;
        EXPECT_NE(run.out.find(id), std::string::npos) << id;
    }
    for (const char* letter : {">Judge A</th>", ">Judge B</th>", ">Judge C</th>"}) {
        EXPECT_NE(page.find(letter), std::string::npos) << letter;
    }
    const ProgramRun named = folder.run(with(
        {"results", "--data", "QH3VOTER.DAT", "--html", "named.html", "--name-judges"}, ALL_FORMS));
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, run.out);
    const std::string named_page = read_text(folder.path() / "named.html");
    EXPECT_NE(named_page.find(">11111</th>"), std::string::npos);
    EXPECT_EQ(named_page.find("Judge A"), std::string::npos);
}

struct Verify {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::vector<std::string> arguments; // after the page's name, before the forms
    std::vector<std::string> forms;
    std::string from; // a text of the page replaced by `to` before it is verified
    std::string to;
    int status;
    // Standard output at 0 and 1, standard error at 2; AT and LINE stand for where
    // the page was edited, and a message ending in "byte " for its start alone.
    std::string says;
};

class VerifyTest : public ::testing::TestWithParam<Verify> {};

// The names of a folder's files, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    std::ranges::transform(
        fs::directory_iterator(folder), std::back_inserter(names),
        [](const fs::directory_entry& entry) { return entry.path().filename().string(); });
    std::ranges::sort(names);
    return names;
}

// The page is made with --min-ratings 2 and a title; verified, nothing is written.
TEST_P(VerifyTest, SaysWhetherTheFormsGiveThePage) {
    const Verify& c = GetParam();
    const TallyFolder folder;
    folder.put_filled();
    const std::vector<std::string> options{"--data", "QH3VOTER.DAT", "--min-ratings",
                                           "2",      "--title",      "Spring's"};
    const ProgramRun made =
        folder.run(with(with({"results", "--html", "page.html"}, options), ALL_FORMS));
    ASSERT_EQ(made.status, 0) << made.err;
    std::string page = read_text(folder.path() / "page.html");
    std::string says = c.says;
    if (!c.from.empty()) {
        const std::size_t at = page.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        page.replace(at, c.from.size(), c.to);
        folder.put("page.html", page);
        const auto line =
            std::count(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
        for (const auto& [mark, value] :
             {std::pair<std::string, std::string>{"AT", std::to_string(at)},
              {"LINE", std::to_string(line)}}) {
            if (const std::size_t where = says.find(mark); where != std::string::npos) {
                says.replace(where, mark.size(), value);
            }
        }
    }
    const std::vector<std::string> before = names_in(folder.path());
    const ProgramRun run =
        folder.run(with(with({"results", "--verify", "page.html"}, c.arguments), c.forms));
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string& said = c.status == 2 ? run.err : run.out;
    if (says.ends_with("byte ")) {
        EXPECT_TRUE(said.starts_with(says)) << said;
        EXPECT_TRUE(said.ends_with(")\n")) << said;
    } else {
        EXPECT_EQ(said, says);
    }
    if (c.status == 2) {
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(names_in(folder.path()), before);
    EXPECT_EQ(read_text(folder.path() / "page.html"), page);
}

const std::vector<std::string> MADE_WITH{"--data", "QH3VOTER.DAT", "--min-ratings",
                                         "2",      "--title",      "Spring's"};

INSTANTIATE_TEST_SUITE_P(
    Page, VerifyTest,
    ::testing::Values(
        Verify{"the_same", MADE_WITH, ALL_FORMS, "", "", 0,
               "page.html: the forms give this page, byte for byte\n"},
        Verify{"forms_in_another_order",
               MADE_WITH,
               {"33333.FRM", "11111.FRM", "22222.FRM"},
               "",
               "",
               0,
               "page.html: the forms give this page, byte for byte\n"},
        // The ranking's note is the first to differ: it names the rule on ratings.
        Verify{"an_option_left_out",
               {"--data", "QH3VOTER.DAT", "--title", "Spring's"},
               ALL_FORMS,
               "",
               "",
               1,
               "page.html: the forms do not give this page: it differs from byte "},
        Verify{"a_form_left_out",
               MADE_WITH,
               {"11111.FRM", "22222.FRM"},
               "",
               "",
               1,
               "page.html: the forms do not give this page: it differs from byte "},
        Verify{"a_figure_changed", MADE_WITH, ALL_FORMS, "10.000</td>", "90.000</td>", 1,
               "page.html: the forms do not give this page: it differs from byte AT (line LINE)\n"},
        Verify{"cut_short", MADE_WITH, ALL_FORMS, "</html>\n", "", 1,
               "page.html: the forms do not give this page: it differs from byte AT (line LINE)\n"},
        Verify{"another_version", MADE_WITH, ALL_FORMS, "content=\"qh3tally " QH3_VERSION "\"",
               "content=\"qh3tally 0.9.1\"", 2,
               "page.html: error: made by qh3tally 0.9.1, and this is qh3tally " QH3_VERSION
               ": only the version that made a page gives its bytes; verify it with that one\n"},
        // What the page says of itself is shown, never sent to the terminal as it is.
        Verify{"a_version_that_acts", MADE_WITH, ALL_FORMS, "content=\"qh3tally " QH3_VERSION "\"",
               "content=\"\x1B]0;x\x07\"", 2,
               "page.html: error: made by \\x1B]0;x\\x07, and this is qh3tally " QH3_VERSION
               ": only the version that made a page gives its bytes; verify it with that one\n"},
        Verify{"no_page_of_ours", MADE_WITH, ALL_FORMS, "<meta name=\"generator\"",
               "<meta name=\"author\"", 2,
               "page.html: error: no results page of qh3tally (it has no generator line)\n"}),
    test::CaseName{});

// The rules and the resampling a page was made with are named at its foot, and the
// same forms under those give it again; another seed gives another page.
TEST(TallyPage, ItsFootNamesTheRulesAndTheResampling) {
    const TallyFolder folder;
    folder.put_filled();
    const std::vector<std::string> options{"--data",      "QH3VOTER.DAT", "--rules",
                                           "median,mean", "--confidence", "--resamples",
                                           "50",          "--seed",       "7"};
    const ProgramRun made =
        folder.run(with(with({"results", "--html", "page.html"}, options), ALL_FORMS));
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(read_text(folder.path() / "page.html")
                  .find("<code>qh3tally results --data QH3VOTER.DAT --rules median,mean "
                        "--confidence --resamples 50 --seed 7 --html PAGE.html FORM...</code>"),
              std::string::npos);
    const ProgramRun same =
        folder.run(with(with({"results", "--verify", "page.html"}, options), ALL_FORMS));
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    std::vector<std::string> reseeded = options;
    reseeded.back() = "8";
    const ProgramRun other =
        folder.run(with(with({"results", "--verify", "page.html"}, reseeded), ALL_FORMS));
    EXPECT_EQ(other.status, 1) << other.out << other.err;
}

// The title from the description's name, letters as written and markup escaped;
// --title still wins.
TEST(TallyPage, TitledByTheContestsName) {
    const TallyFolder folder;
    folder.put_filled();
    const fs::path sample = fs::path(QH3_EXAMPLE_FORMS).parent_path();
    std::string description = read_text(sample / "contest.toml");
    const std::string name_line = "name = \"Quaverholmsby 3\"";
    const std::size_t at = description.find(name_line);
    ASSERT_NE(at, std::string::npos);
    description.replace(at, name_line.size(), "name = \"L\u00E5tar \u2013 \u6B4C & <b>\"");
    folder.put("contest.toml", description);
    fs::copy_file(sample / "qh3vote.txt", folder.path() / "qh3vote.txt");
    const ProgramRun run = folder.run(with(
        {"results", "--data", "QH3VOTER.DAT", "--html", "page.html", "--contest", "contest.toml"},
        ALL_FORMS));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = read_text(folder.path() / "page.html");
    const std::string title = "Results of L\xC3\xA5tar \xE2\x80\x93 \xE6\xAD\x8C &amp; &lt;b&gt;";
    EXPECT_NE(page.find("<title>" + title + "</title>"), std::string::npos);
    EXPECT_NE(page.find("<h1>" + title + "</h1>"), std::string::npos);
    EXPECT_NE(page.find("--contest contest.toml --html PAGE.html"), std::string::npos);
    const ProgramRun titled =
        folder.run(with({"results", "--data", "QH3VOTER.DAT", "--html", "titled.html", "--contest",
                         "contest.toml", "--title", "Finals' <b>"},
                        ALL_FORMS));
    ASSERT_EQ(titled.status, 0) << titled.err;
    const std::string titled_page = read_text(folder.path() / "titled.html");
    EXPECT_NE(titled_page.find("<title>Finals&#39; &lt;b&gt;</title>"), std::string::npos);
    // The foot's options as a shell takes them back: quoted, and escaped for the page.
    EXPECT_NE(
        titled_page.find("<code>qh3tally results --data QH3VOTER.DAT --contest contest.toml "
                         "--title &#39;Finals&#39;&quot;&#39;&quot;&#39; &lt;b&gt;&#39; --html "
                         "PAGE.html FORM...</code>"),
        std::string::npos);
    const ProgramRun plain =
        folder.run(with({"results", "--data", "QH3VOTER.DAT", "--html", "plain.html"}, ALL_FORMS));
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(read_text(folder.path() / "plain.html").find("<title>Results</title>"),
              std::string::npos);
}

// The rows of the ranking table in the section `id`.
std::string ranking_rows(const std::string& page, const std::string& id) {
    const std::size_t section = page.find("<section id=\"" + id + "\">");
    const std::size_t start = page.find("<tbody>", section);
    const std::size_t end = page.find("</table>", start);
    return section == std::string::npos || start == std::string::npos
               ? std::string()
               : page.substr(start, end - start);
}

// Each division's own ranking is the one that division alone gives.
TEST(TallyPage, RanksEachDivisionOnItsOwn) {
    const fs::path forms = QH3_EXAMPLE_FORMS;
    const ScratchDir out;
    const auto page_of = [&](const std::string& divisions, const std::string& name) {
        const ProgramRun run = run_program(
            {.program = QH3TALLY_PROGRAM,
             .arguments = {"results", "--data", QH3_SAMPLE_DATA, "--divisions", divisions, "--html",
                           (out.path() / name).string(), "10001.FRM", "20001.FRM", "30001.FRM"},
             .folder = forms});
        EXPECT_EQ(run.status, 0) << run.err;
        return read_text(out.path() / name);
    };
    const std::string both = page_of("core,observer", "both.html");
    const std::string core = page_of("core", "core.html");
    const std::string observer = page_of("observer", "observer.html");
    ASSERT_FALSE(ranking_rows(core, "ranking").empty());
    EXPECT_EQ(ranking_rows(both, "division-core"), ranking_rows(core, "ranking"));
    EXPECT_EQ(ranking_rows(both, "division-observer"), ranking_rows(observer, "ranking"));
    EXPECT_NE(ranking_rows(core, "ranking"), ranking_rows(observer, "ranking"));
    EXPECT_NE(both.find("<caption>The ranking of 12 songs by the core judges</caption>"),
              std::string::npos);
    EXPECT_NE(both.find("<section id=\"division-core-scores\">"), std::string::npos);
    // One division's ranking is the page's own.
    EXPECT_EQ(core.find("division-core"), std::string::npos);
}

} // namespace
} // namespace qh3::test
