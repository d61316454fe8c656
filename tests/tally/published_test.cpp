// The page's judges by letter and the digest of its forms, from the tally alone.
#include "common/sha256.h"
#include "tally/published.h"
#include "tally/render.h"
#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qh3::tally {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

struct Letters {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::size_t index;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string letters;
};

class JudgeLettersTest : public ::testing::TestWithParam<Letters> {};

TEST_P(JudgeLettersTest, GoOnPastZAsSpreadsheetColumnsDo) {
    EXPECT_EQ(judge_letters(GetParam().index), GetParam().letters);
}

INSTANTIATE_TEST_SUITE_P(
    Page, JudgeLettersTest,
    ::testing::Values(Letters{"first", 0, "A"}, Letters{"second", 1, "B"},
                      Letters{"last_single", 25, "Z"}, Letters{"first_double", 26, "AA"},
                      Letters{"second_double", 27, "AB"}, Letters{"past_az", 52, "BA"},
                      Letters{"last_double", 701, "ZZ"}, Letters{"first_triple", 702, "AAA"}),
    test::CaseName{});

// The places as sha256sum orders them: `printf 'k\n%s' ID | sha256sum` begins a6de
// for 10001, 5cb1 for 20001 and bc2a for 30001; an ID named twice is one judge.
TEST(Page, JudgesGoInTheOrderOfTheirKeyedDigests) {
    const auto places = judge_places({"30001", "10001", "20001", "10001"}, "k");
    const std::map<std::string, std::size_t> expected{{"20001", 0}, {"10001", 1}, {"30001", 2}};
    EXPECT_EQ(places, expected);
}

// In judge-ID order, a form without an ID last: what `cat` of them in that order
// gives sha256sum. The key that orders the letters is another digest.
TEST(Page, FormsAreDigestedInJudgeOrder) {
    const FormsDigest digest = digest_forms({{"30001", "c.FRM", "third\n"},
                                             {std::nullopt, "a.FRM", "no ID\n"},
                                             {"10001", "z.FRM", "first\r\n"},
                                             {"20001", "b.FRM", "second\n"}});
    EXPECT_EQ(digest.forms, 4U);
    EXPECT_EQ(digest.sha256, sha256_hex("first\r\nsecond\nthird\nno ID\n"));
    EXPECT_EQ(digest.key.size(), 64U);
    EXPECT_NE(digest.key, digest.sha256);
}

// Three judges without a data file; 30001 alone names ODD.XM.
std::vector<ReadBallot> three_ballots(SongBook& book) {
    std::vector<ReadBallot> ballots;
    for (const char* id : {"10001", "20001", "30001"}) {
        ReadBallot read{std::string(id) + ".FRM", {}};
        read.ballot.judge = id;
        read.ballot.votes.id = id;
        std::vector<std::string> songs{"FINE", "OTHER", "THIRD"};
        if (id[0] == '3') {
            songs.emplace_back("ODD");
        }
        for (std::size_t s = 0; s < songs.size(); ++s) {
            SongLine row;
            row.name = songs[s];
            row.ext = "XM";
            row.player = "Spin";
            const std::size_t index = book.lookup(row).front();
            const auto score = static_cast<std::uint8_t>(id[0] == '2' ? 90 - 20 * s : 40 + 10 * s);
            read.ballot.votes.votes.push_back({index, {score, score, score, score, score}});
            read.ballot.named.push_back(index);
        }
        ballots.push_back(read);
    }
    return ballots;
}

// Every ID becomes a letter, the judges in the letters' order, each with their own
// figures; the form that alone names a song is named by its judge's letter.
TEST(Page, JudgesAreLetteredAndNoIdIsLeft) {
    SongBook book;
    const std::vector<ReadBallot> ballots = three_ballots(book);
    const Report report = make_report(ballots, book, {}, {});
    const auto places = judge_places({"10001", "20001", "30001"}, "k");
    const Report lettered = with_judges_lettered(report, places, ballots);
    ASSERT_EQ(lettered.results.judges.size(), 3U);
    const std::vector<std::pair<std::string, std::string>> shown_as{
        {"Judge A", "20001"}, {"Judge B", "10001"}, {"Judge C", "30001"}};
    for (std::size_t i = 0; i < 3; ++i) {
        const JudgeResult& judge = lettered.results.judges[i];
        const auto original =
            std::ranges::find(report.results.judges, shown_as[i].second, &JudgeResult::id);
        ASSERT_NE(original, report.results.judges.end());
        EXPECT_EQ(judge.id, shown_as[i].first);
        EXPECT_EQ(judge.songs, original->songs) << judge.id;
        ASSERT_TRUE(judge.mean && original->mean);
        EXPECT_EQ(decimal(*judge.mean, 3), decimal(*original->mean, 3)) << judge.id;
        EXPECT_EQ(judge.correlation, original->correlation) << judge.id;
        EXPECT_EQ(judge.flagged, original->flagged) << judge.id;
    }
    ASSERT_EQ(lettered.named_once.size(), 1U);
    EXPECT_EQ(lettered.named_once[0].second, "Judge C");
    const std::string page = results_html(lettered, "Results");
    for (const char* id : {"10001", "20001", "30001"}) {
        EXPECT_EQ(page.find(id), std::string::npos) << id;
    }
    EXPECT_NE(page.find("ODD.XM (Judge C)"), std::string::npos);
    EXPECT_NE(page.find(">Judge A</th>"), std::string::npos);
}

} // namespace
} // namespace qh3::tally
