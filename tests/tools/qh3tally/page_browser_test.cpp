// The example's results page in a real browser, headless Chromium, at a phone's
// width and a desktop's: laid out without sideways scrolling, every plot drawn, a
// screenshot of more than blank paper, and a print style sheet that keeps plots whole.
// The desktop screenshot is the README's picture.
#include "tests/support/devtools.h"
#include "tests/support/files.h"
#include "tests/support/page_tools.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qh3::test {
namespace {

namespace fs = std::filesystem;

const fs::path PAGE = fs::path(QH3_EXAMPLE_FORMS) / "results.html";

// The example: 11 ranked songs, each with a plot, and the judges' two; 19 scores
// (7, 5 and 7 songs from the three forms).
constexpr std::size_t SONG_PLOTS = 11;
constexpr std::size_t SCORES = 19;
constexpr std::uint32_t WHITE = 0xFFFFFF;
constexpr std::uint32_t ACCENT = 0x0B5CAD; // the links and the songs' score bars

// What the layout measures, a "what figures..." line each.
constexpr std::string_view MEASURE = R"(
(() => {
  const lines = ['viewport ' + innerWidth, 'page ' + document.documentElement.scrollWidth];
  for (const box of document.querySelectorAll('.scroll'))
    lines.push('box ' + box.scrollWidth + ' ' + box.clientWidth);
  for (const svg of document.querySelectorAll('svg.plot')) {
    const r = svg.getBoundingClientRect();
    lines.push('plot ' + Math.round(r.left) + ' ' + Math.round(r.right) + ' ' +
               Math.round(r.height) + ' ' + svg.querySelectorAll('title, desc').length);
  }
  lines.push('rings ' + document.querySelectorAll('svg.plot circle.judge').length);
  return lines.join('\n');
})()
)";

struct Layout {
    int viewport = 0;
    int page = 0;
    std::vector<std::pair<int, int>> boxes; // scroll width, client width
    std::vector<std::vector<int>> plots;    // left, right, height, title and desc
    int rings = 0;
};

Layout measured(Browser& browser) {
    Layout layout;
    std::istringstream lines(browser.evaluate(MEASURE));
    for (std::string what; lines >> what;) {
        if (what == "viewport") {
            lines >> layout.viewport;
        } else if (what == "page") {
            lines >> layout.page;
        } else if (what == "box") {
            auto& box = layout.boxes.emplace_back();
            lines >> box.first >> box.second;
        } else if (what == "plot") {
            auto& plot = layout.plots.emplace_back(4);
            lines >> plot[0] >> plot[1] >> plot[2] >> plot[3];
        } else if (what == "rings") {
            lines >> layout.rings;
        }
    }
    return layout;
}

std::optional<fs::path> chromium_or_skip_reason(std::string& reason) {
    const auto chromium = find_tool("chromium", "QH3_CHROMIUM");
    if (!chromium) {
        reason = missing_tool("chromium");
    }
    return chromium;
}

#define QH3_NEED_CHROMIUM(chromium)                                                                \
    std::string reason;                                                                            \
    const auto chromium = chromium_or_skip_reason(reason);                                         \
    if (!chromium) {                                                                               \
        if (tools_required()) {                                                                    \
            FAIL() << reason;                                                                      \
        }                                                                                          \
        GTEST_SKIP() << reason;                                                                    \
    }

// The plots are drawn within the page, each with its title and description, and
// the song plots stand in `columns` columns.
void expect_plots_drawn(const Layout& layout, std::size_t columns) {
    ASSERT_EQ(layout.plots.size(), SONG_PLOTS + 2);
    std::set<int> song_columns;
    for (std::size_t i = 0; i < layout.plots.size(); ++i) {
        const std::vector<int>& plot = layout.plots[i];
        EXPECT_GE(plot[0], 0) << "plot " << i;
        EXPECT_LE(plot[1], layout.viewport) << "plot " << i;
        EXPECT_GT(plot[1] - plot[0], 250) << "plot " << i;
        EXPECT_GT(plot[2], 30) << "plot " << i;
        EXPECT_EQ(plot[3], 2) << "plot " << i;
        if (i < SONG_PLOTS) {
            song_columns.insert(plot[0]);
        }
    }
    EXPECT_EQ(song_columns.size(), columns);
    EXPECT_EQ(layout.rings, static_cast<int>(SCORES));
}

// More than blank paper: white the most, the accent drawn, and many shades between.
void expect_drawn(const Picture& picture, std::uint32_t width, std::uint32_t height) {
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, height);
    std::map<std::uint32_t, std::size_t> colours;
    for (const std::uint32_t pixel : picture.pixels) {
        ++colours[pixel];
    }
    const auto most = std::ranges::max_element(
        colours, [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(most->first, WHITE);
    EXPECT_LT(most->second, picture.pixels.size() * 95 / 100);
    EXPECT_TRUE(colours.contains(ACCENT));
    EXPECT_GT(colours.size(), 16U);
}

TEST(PageInBrowser, PhoneWidthScrollsOnlyTheTables) {
    QH3_NEED_CHROMIUM(chromium);
    Browser browser(*chromium, 390, 844);
    browser.open(PAGE);
    const Layout layout = measured(browser);
    EXPECT_EQ(layout.viewport, 390);
    EXPECT_LE(layout.page, 390);
    ASSERT_FALSE(layout.boxes.empty());
    // The ranking table is wider than a phone: its box scrolls, the page does not.
    EXPECT_GT(layout.boxes[0].first, layout.boxes[0].second);
    EXPECT_LE(layout.boxes[0].second, 390);
    expect_plots_drawn(layout, 1);
    expect_drawn(read_png(browser.screenshot()), 390, 844);
}

// At a phone's width the ranking's first three columns stand within the screen
// before its box scrolls: the rank, the song and its score.
TEST(PageInBrowser, PhoneWidthShowsTheScoreWithoutScrolling) {
    QH3_NEED_CHROMIUM(chromium);
    Browser browser(*chromium, 390, 844);
    browser.open(PAGE);
    const std::string seen = browser.evaluate(R"(
(() => {
  const heads = [...document.querySelectorAll('#ranking thead th')];
  const score = heads.findIndex(th => th.textContent === 'Score');
  const lines = ['score ' + score];
  for (const row of document.querySelectorAll('#ranking tbody:not(.unranked) tr')) {
    const cell = row.children[score];
    if (!cell || row.children.length < 3) continue;
    const r = cell.getBoundingClientRect();
    lines.push(Math.round(r.left) + ' ' + Math.round(r.right) + ' ' + cell.textContent);
  }
  return lines.join('\n');
})()
)");
    std::istringstream lines(seen);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "score 2");
    std::size_t rows = 0;
    for (; std::getline(lines, line); ++rows) {
        std::istringstream cell(line);
        int left = 0;
        int right = 0;
        std::string text;
        cell >> left >> right >> text;
        EXPECT_GE(left, 0) << line;
        EXPECT_LE(right, 390) << line;
        EXPECT_FALSE(text.empty()) << line;
    }
    EXPECT_EQ(rows, SONG_PLOTS);
}

// The judges' names stand left of their plots' scales, the flagged one's bold word
// too, with room for a longer name: in the plot's own units, whatever the width.
TEST(PageInBrowser, JudgesNamesStandLeftOfTheScale) {
    QH3_NEED_CHROMIUM(chromium);
    Browser browser(*chromium, 390, 844);
    browser.open(PAGE);
    const std::string seen = browser.evaluate(R"(
(() => {
  const lines = [];
  for (const svg of document.querySelectorAll('svg.plot')) {
    const labels = svg.querySelectorAll('text.label');
    if (!labels.length) continue;
    const left = svg.querySelector('.axis line').x1.baseVal.value;
    for (const label of labels) {
      const box = label.getBBox();
      lines.push(Math.ceil(box.x + box.width) + ' ' + left + ' ' + label.textContent);
    }
  }
  return lines.join('\n');
})()
)");
    std::istringstream lines(seen);
    std::size_t labels = 0;
    for (std::string line; std::getline(lines, line); ++labels) {
        std::istringstream label(line);
        int right = 0;
        int left = 0;
        label >> right >> left;
        // Room for more: past 26 judges a name grows by a letter ("Judge WW").
        EXPECT_LT(right + 16, left) << line;
    }
    EXPECT_EQ(labels, 6U); // three judges in each of the two plots
}

TEST(PageInBrowser, DesktopWidthShowsTablesWhole) {
    QH3_NEED_CHROMIUM(chromium);
    Browser browser(*chromium, 1280, 1700);
    browser.open(PAGE);
    const Layout layout = measured(browser);
    EXPECT_EQ(layout.viewport, 1280);
    EXPECT_LE(layout.page, 1280);
    for (const auto& [scrolled, shown] : layout.boxes) {
        EXPECT_EQ(scrolled, shown);
    }
    expect_plots_drawn(layout, 2);
    const std::vector<std::uint8_t> png = browser.screenshot();
    expect_drawn(read_png(png), 1280, 1700);
    write_bytes(QH3_SCREENSHOT, png);
}

// The judge's words in the comment block after `heading` of the form, a line each,
// as typed but for the space that starts each line and the line end.
std::string judges_words(const fs::path& form, std::string_view heading) {
    std::istringstream lines(read_text(form));
    std::string words;
    bool in_block = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.ends_with('\r')) {
            line.pop_back();
        }
        if (line.starts_with(heading)) {
            in_block = true;
        } else if (in_block && line.empty()) {
            break;
        } else if (in_block) {
            words += (words.empty() ? "" : "\n") + line.substr(1);
        }
    }
    return words;
}

// Letters from every script the example's comment uses (å, an en dash, kana and
// kanji, an emoji past the BMP), read back from the page's DOM as the browser
// understood them: the judge's words, character for character.
TEST(PageInBrowser, ACommentReadsBackAsTheJudgeWroteIt) {
    QH3_NEED_CHROMIUM(chromium);
    const std::string words =
        judges_words(fs::path(QH3_EXAMPLE_FORMS) / "20001.FRM", " Comments About NIGHTFJ");
    ASSERT_NE(words.find("K\xC3\xA5re"), std::string::npos) << words;
    ASSERT_NE(words.find("\xF0\x9F\x8E\xB5"), std::string::npos) << words;
    Browser browser(*chromium, 1280, 1000);
    browser.open(PAGE);
    const std::string read = browser.evaluate(R"(
(() => {
  const song = [...document.querySelectorAll('h3')].find(h => h.textContent.includes('NIGHTFJ'));
  return song.nextElementSibling.querySelector('p').innerText;
})()
)");
    EXPECT_EQ(read, words);
}

// Printed on A4: the navigation gone, every plot and table row kept whole on its page.
TEST(PageInBrowser, PrintKeepsPlotsWhole) {
    QH3_NEED_CHROMIUM(chromium);
    Browser browser(*chromium, 1280, 1000);
    browser.open(PAGE);
    browser.emulate_media("print");
    const std::string styles = browser.evaluate(R"(
(() => {
  const seen = new Set();
  for (const e of document.querySelectorAll('svg.plot, figure, tr'))
    seen.add(getComputedStyle(e).breakInside);
  return getComputedStyle(document.querySelector('nav')).display + ' ' + [...seen].join(' ');
})()
)");
    EXPECT_EQ(styles, "none avoid");
    // Every page A4 portrait, 210 by 297 mm: some 595 by 842 points (Letter would be
    // 612 by 792), as Chromium rounds them.
    const std::string pdf = browser.print_to_pdf();
    EXPECT_TRUE(pdf.starts_with("%PDF-"));
    std::size_t pages = 0;
    for (std::size_t at = pdf.find("/MediaBox [0 0 "); at != std::string::npos;
         at = pdf.find("/MediaBox [0 0 ", at + 1)) {
        std::istringstream box(pdf.substr(at + 15, 40));
        double width = 0;
        double height = 0;
        box >> width >> height;
        EXPECT_NEAR(width, 595.3, 1.5) << "page " << pages;
        EXPECT_NEAR(height, 841.9, 1.5) << "page " << pages;
        ++pages;
    }
    EXPECT_GT(pages, 1U);
}

// The page with --confidence at a phone's width and a desktop's: the rank-interval
// plot within the page, its title and description there, a bar and a dot for each
// of the 11 ranked songs, and the one run of tied songs banded.
class IntervalPlotTest : public ::testing::TestWithParam<int> {};

TEST_P(IntervalPlotTest, IsDrawnWithinThePage) {
    QH3_NEED_CHROMIUM(chromium);
    const ScratchDir dir;
    const fs::path page = dir.path() / "results.html";
    std::vector<std::string> arguments{"results",      "--data", QH3_SAMPLE_DATA,
                                       "--confidence", "--html", page.string()};
    const std::array<std::string_view, 3> forms{"10001.FRM", "20001.FRM", "30001.FRM"};
    std::ranges::transform(forms, std::back_inserter(arguments), [](std::string_view form) {
        return (fs::path(QH3_EXAMPLE_FORMS) / form).string();
    });
    const ProgramRun run = run_program({.program = QH3TALLY_PROGRAM, .arguments = arguments});
    ASSERT_EQ(run.status, 0) << run.err;
    const int width = GetParam();
    Browser browser(*chromium, width, 900);
    browser.open(page);
    std::istringstream figures(browser.evaluate(R"(
(() => {
  const svg = [...document.querySelectorAll('svg.plot')]
    .find(s => s.querySelector('title').textContent === 'Rank intervals');
  if (!svg) return 'none';
  const r = svg.getBoundingClientRect();
  return [innerWidth, document.documentElement.scrollWidth, Math.round(r.left),
          Math.round(r.right), Math.round(r.height), svg.querySelectorAll('desc').length,
          svg.querySelectorAll('path.whisker').length, svg.querySelectorAll('circle.dot').length,
          svg.querySelectorAll('rect.tied').length].join(' ');
})()
)"));
    std::vector<int> got;
    for (int value = 0; figures >> value;) {
        got.push_back(value);
    }
    ASSERT_EQ(got.size(), 9U) << figures.str();
    EXPECT_EQ(got[0], width);
    EXPECT_LE(got[1], width); // no sideways scrolling
    EXPECT_GE(got[2], 0);
    EXPECT_LE(got[3], width);
    EXPECT_GT(got[3] - got[2], 250);
    EXPECT_GT(got[4], 150); // 11 rows
    EXPECT_EQ(got[5], 1);
    EXPECT_EQ(got[6], 11);
    EXPECT_EQ(got[7], 11);
    EXPECT_EQ(got[8], 1);
}

INSTANTIATE_TEST_SUITE_P(PageInBrowser, IntervalPlotTest, ::testing::Values(390, 1280));

} // namespace
} // namespace qh3::test
