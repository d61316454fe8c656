// The results page from the renderer alone: whatever the forms and the data file
// hold, it is text on the page, never markup, and tidy finds nothing to fault.
#include "tally/render.h"
#include "tally/report.h"
#include "tests/support/cases.h"
#include "tests/support/page_tools.h"
#include "unicode/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qh3::tally {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

struct Named {
    std::string song; // NAME.EXT
    std::string player;
};

// Three judges: each scores every song (the first judge's scores one point up), and
// the first song has `comments`.
Report report_of(const std::vector<Named>& songs, const std::vector<std::string>& comments,
                 const TallyOptions& options = {}) {
    SongBook book;
    std::vector<ReadBallot> ballots;
    for (int judge = 0; judge < 3; ++judge) {
        ReadBallot read{"1000" + std::to_string(judge + 1) + ".FRM", {}};
        read.ballot.judge = "1000" + std::to_string(judge + 1);
        read.ballot.votes.id = *read.ballot.judge;
        for (std::size_t s = 0; s < songs.size(); ++s) {
            SongLine row;
            const std::size_t dot = songs[s].song.rfind('.');
            row.name = songs[s].song.substr(0, dot);
            row.ext = dot == std::string::npos ? "" : songs[s].song.substr(dot + 1);
            row.player = songs[s].player;
            const std::size_t index = book.lookup(row).front();
            const auto score = static_cast<std::uint8_t>(90 - 10 * s + (judge == 0 ? 10 : 0));
            read.ballot.votes.votes.push_back({index, {score, score, score, score, score}});
            read.ballot.named.push_back(index);
        }
        if (judge == 0) {
            for (const std::string& comment : comments) {
                read.ballot.comments.emplace_back(0, comment);
            }
        }
        ballots.push_back(read);
    }
    return make_report(ballots, book, options, {});
}

struct Hostile {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // Where it goes: "song", "player", "comment" or "title".
    std::string field;
    std::string typed;
    std::string shown; // as the page's text must hold it
};

std::string page_with(const Hostile& c) {
    const Named song{c.field == "song" ? c.typed : "FINE.MOD",
                     c.field == "player" ? c.typed : "Spindle 0.95"};
    Report report = report_of({song, {"OTHER.XM", "ModBox"}},
                              c.field == "comment" ? std::vector<std::string>{c.typed}
                                                   : std::vector<std::string>{});
    // The rank-interval plot and the rules' table name the songs too.
    add_confidence(report, {.resamples = 50});
    add_rules(report, {Rule::median, Rule::normalized});
    return results_html(report, c.field == "title" ? c.typed : "Results");
}

const std::vector<Hostile> HOSTILE{
    {"script_comment", "comment", "<script>alert(1)</script>",
     "&lt;script&gt;alert(1)&lt;/script&gt;"},
    {"tag_in_song", "song", "<IMG SRC=X ONERROR=alert(1)>.MOD",
     "&lt;IMG SRC=X ONERROR=alert(1)&gt;.MOD"},
    {"quotes_and_amp_in_player", "player", "Tom & \"Jerry\" 'n",
     "Tom &amp; &quot;Jerry&quot; &#39;n"},
    {"escape_sequence_comment", "comment", "\x1B[2J\x07 loud", "\\x1B[2J\\x07 loud"},
    {"escape_sequence_in_song", "song", "\x1B]0;X\x07.MOD", "\\x1B]0;X\\x07.MOD"},
    {"title_closing_its_tag", "title", "</title><style>*{}</style>",
     "&lt;/title&gt;&lt;style&gt;*{}&lt;/style&gt;"},
    {"comment_markup_in_player", "player", "--><!--", "--&gt;&lt;!--"},
    {"letters_outside_ascii", "comment", "Caf\xC3\xA9 \\o/", "Caf\xC3\xA9 \\x5Co/"},
    {"reordering_in_comment", "comment",
     "ok \xE2\x80\xAE"
     "dab\xE2\x81\xA6",
     "ok \\u{202E}dab\\u{2066}"},
    {"title_of_letters", "title", "L\xC3\xA5tar \xE2\x80\x93 \xE6\xAD\x8C 2027",
     "<title>L\xC3\xA5tar \xE2\x80\x93 \xE6\xAD\x8C 2027</title>"},
    {"title_hiding_text", "title", "Results\xE2\x80\x8B\xE2\x80\xAE<i>\xEF\xBF\xBE",
     "<title>Results\\u{200B}\\u{202E}&lt;i&gt;\\u{FFFE}</title>"},
    {"lines_of_a_comment", "comment", "one <b>\ntwo &", "one &lt;b&gt;<br>two &amp;"},
};

class PageEscapeTest : public ::testing::TestWithParam<Hostile> {};

// Only the escaped text is there; letters pass as written, nothing else does.
TEST_P(PageEscapeTest, ShowsTextNeverMarkup) {
    const Hostile& c = GetParam();
    const std::string page = page_with(c);
    EXPECT_NE(page.find(c.shown), std::string::npos) << page;
    for (const std::string& raw :
         {std::string("<script"), std::string("<IMG"), std::string("</title><"), std::string("<b>"),
          std::string("<i>")}) {
        EXPECT_EQ(page.find(raw), std::string::npos) << raw;
    }
    if (c.typed != c.shown && !c.shown.ends_with(c.typed + "</title>")) {
        EXPECT_EQ(page.find(c.typed), std::string::npos);
    }
    // Escaped once: a byte shown as \xNN is never escaped again, as \x5CxNN.
    EXPECT_EQ(page.find("\\x5Cx"), std::string::npos);
    // Letters and line ends; no control, no invisible or reordering code point, no
    // byte of invalid UTF-8.
    for (std::size_t at = 0; at < page.size();) {
        const Decoded d = decode_at(page, at);
        EXPECT_TRUE(d.valid && (d.code == '\n' || kind_of(d.code) == Kind::letter_or_visible))
            << "byte " << at << " of the page";
        at += d.size;
    }
}

INSTANTIATE_TEST_SUITE_P(Page, PageEscapeTest, ::testing::ValuesIn(HOSTILE), test::CaseName());

struct TidyCase {
    std::string name;
    std::string page;
};

// Two divisions' own rankings and the foot, its options holding markup.
std::string page_with_divisions_and_foot() {
    const Report report = report_of({{"FINE.MOD", "Spindle"}, {"OTHER.XM", "ModBox"}}, {"Nice."});
    PageOptions page;
    page.generator = "qh3tally 1.0";
    page.divisions = {{"core", report}, {"entrant", report}};
    page.foot = PageFoot{3, std::string(64, 'a'), "--data QH3VOTER.DAT --title '<b>&'"};
    return results_html(report, page);
}

std::vector<TidyCase> tidy_cases() {
    std::vector<Named> hostile{{std::string(200, 'N') + ".MOD", std::string(200, 'p')}};
    std::vector<std::string> comments;
    for (const Hostile& c : HOSTILE) {
        if (c.field != "comment" && c.field != "title") {
            hostile.push_back({c.field == "song" ? c.typed : "S" + c.name.substr(0, 6) + ".IT",
                               c.field == "player" ? c.typed : "P"});
        }
        comments.push_back(c.typed);
    }
    Report with_intervals = report_of(hostile, comments);
    add_confidence(with_intervals, {.resamples = 50});
    add_rules(with_intervals, {Rule::trimmed, Rule::mean});
    return {
        {"hostile_names_and_comments",
         results_html(report_of(hostile, comments), HOSTILE[4].typed)},
        {"rank_intervals", results_html(with_intervals, "Results")},
        {"judges_without_songs", results_html(report_of({}, {}), "Results")},
        // Every song scored by fewer judges than asked: none is ranked.
        {"nothing_ranked", results_html(report_of({{"FINE.MOD", "Spindle"}, {"OTHER.XM", "ModBox"}},
                                                  {"Nice."}, {.min_ratings = 4}),
                                        "Results")},
        {"nothing_counted", results_html(make_report({}, SongBook(), {}, {}), "Results")},
        {"divisions_and_foot", page_with_divisions_and_foot()}};
}

// tidy -q -e says nothing at all: no error and no warning.
TEST(Page, TidyFindsNothingToFault) {
    const auto tidy = test::find_tool("tidy", "QH3_TIDY");
    if (!tidy) {
        if (test::tools_required()) {
            FAIL() << test::missing_tool("tidy");
        }
        GTEST_SKIP() << test::missing_tool("tidy");
    }
    for (const TidyCase& c : tidy_cases()) {
        const test::TidyVerdict verdict = test::tidy_page(*tidy, c.page);
        EXPECT_EQ(verdict.status, 0) << c.name << ":\n" << verdict.messages;
        EXPECT_EQ(verdict.messages, "") << c.name;
    }
}

// Without a counted form the page still says so, section by section.
TEST(Page, NothingCountedIsSaid) {
    const std::string page = results_html(make_report({}, SongBook(), {}, {}), "Results");
    for (const char* said :
         {"Results: 0 forms counted, 0 judges, 0 songs", "No songs.", "No song was ranked.",
          "No song was scored.", "No judge was counted."}) {
        EXPECT_NE(page.find(said), std::string::npos) << said;
    }
}

} // namespace
} // namespace qh3::tally
