// The page to publish: the rules, the ranking table, a plot of the judges' scores
// per song, the category means, the judges and the comments. Everything inline, so
// that the file can be mailed or opened offline and fetches nothing.
#include "tally/render.h"
#include "tally/render_confidence.h"
#include "tally/render_parts.h"
#include "tally/render_plots.h"
#include "tally/shown.h"

#include "common/text.h"
#include "contest/rating_layout.h"

#include <algorithm>

namespace qh3::tally {
namespace {

// The ranking table's columns: rank, song, score, player, judges, the categories,
// the normalised score; the category table's: rank, song, the categories.
constexpr std::size_t RANKING_COLUMNS = 5 + CATEGORY_COUNT + 1;
// Used as the colspan of the row that stands in for an empty category table; a column added to
// that table must be counted here too.
constexpr std::size_t CATEGORY_COLUMNS = 2 + CATEGORY_COUNT;

// Shades of the category table, light to dark for 0 to 10: the figure is printed in
// each cell, so the shade only helps the eye.
constexpr int SHADES = 11;

// The plots carry class names instead of colours, so a class renamed here must be renamed in
// render_plots.cpp as well, or its marks fall back to SVG's plain black fill. The shade-N classes
// aren't in this text: shade_rules() adds them after it. The print rules at the end undo the
// scroll boxes, since paper can't scroll and would cut a wide table off.
constexpr std::string_view STYLE = R"(
:root{color-scheme:light;--ink:#1b1f24;--muted:#57606a;--line:#d0d7de;--soft:#f6f8fa;
--accent:#0b5cad;--flag:#a40e26}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%}
body{margin:0;background:#fff;color:var(--ink);line-height:1.5;overflow-wrap:anywhere;
font:16px/1.5 system-ui,-apple-system,"Segoe UI",Roboto,"Helvetica Neue",Arial,sans-serif}
header,main,footer{max-width:64rem;margin:0 auto;padding:0 1rem}
header{padding-top:1.5rem;border-bottom:1px solid var(--line)}
h1{font-size:2rem;line-height:1.2;margin:0 0 .5rem}
h2{font-size:1.4rem;margin:2rem 0 .5rem;border-bottom:1px solid var(--line);padding-bottom:.2rem}
h3{font-size:1.05rem;margin:1.2rem 0 .3rem}
.rules p{margin:.2rem 0;color:var(--muted)}
nav ul{list-style:none;padding:0;margin:1rem 0;display:flex;flex-wrap:wrap;gap:.4rem 1.2rem}
a{color:var(--accent)}
.scroll{overflow-x:auto;max-width:100%;border:1px solid var(--line);border-radius:4px}
table{border-collapse:collapse;font-variant-numeric:tabular-nums;width:100%}
caption{text-align:left;padding:.5rem .6rem;color:var(--muted);caption-side:top}
th,td{padding:.3rem .6rem;text-align:right;white-space:nowrap;border-top:1px solid var(--line)}
thead th{background:var(--soft);border-top:0;vertical-align:bottom}
th.text,td.text{text-align:left}
tbody tr:nth-child(even){background:#fbfcfd}
tbody.unranked th[colspan]{text-align:left;background:var(--soft);font-weight:600}
tbody.unranked td,tbody.unranked th{color:var(--muted)}
td.flagged,.flagged{color:var(--flag);font-weight:600}
abbr{text-decoration:none}
ol.songs{list-style:none;padding:0;margin:0;display:grid;gap:.6rem 1.5rem;
grid-template-columns:repeat(auto-fill,minmax(min(100%,26rem),1fr))}
figure{margin:0}
figcaption{display:flex;gap:.5rem;align-items:baseline}
figcaption .name{font-weight:600}
figcaption .player{color:var(--muted);font-size:.9rem}
figcaption .score{margin-left:auto;font-variant-numeric:tabular-nums}
svg.plot{display:block;width:100%;height:auto;max-width:34rem;font-size:10px}
svg.key{height:1em;width:10.7em;vertical-align:-.15em}
svg text{fill:var(--ink)}
.axis line{stroke:var(--muted);stroke-width:1}
.axis text{fill:var(--muted);text-anchor:middle;font-size:9px}
.judge{fill:#fff;stroke:var(--ink);stroke-width:1.5}
.mean{fill:var(--accent)}
.range{stroke:var(--line);stroke-width:3}
.dot{fill:var(--accent)}
path.dot.flagged{fill:var(--flag)}
text.label.flagged{fill:var(--flag);font-weight:700}
.whisker{stroke:var(--muted);stroke-width:1.5;fill:none}
.flag-zone{fill:#fbe9eb}
.threshold{stroke:var(--flag);stroke-dasharray:3 2}
text.heading{fill:var(--muted)}
text.none{fill:var(--muted);font-style:italic}
.panels{display:flex;flex-wrap:wrap;gap:1rem 2rem}
.panel{flex:1 1 20rem;min-width:0}
.note{color:var(--muted)}
blockquote{margin:.4rem 0 .8rem;padding:.2rem .8rem;border-left:3px solid var(--line)}
blockquote p{margin:0}
footer{color:var(--muted);font-size:.85rem;padding:2rem 1rem}
td.shade{border-left:2px solid #fff}
@page{size:A4 portrait;margin:14mm}
@media print{
body{font-size:10pt}
header,main,footer{max-width:none;padding:0}
nav{display:none}
.scroll{overflow:visible;border:0}
h2,h3{break-after:avoid}
figure,.panel,tr,blockquote,svg{break-inside:avoid}
td.shade{print-color-adjust:exact;-webkit-print-color-adjust:exact}
a{color:inherit;text-decoration:none}
}
)";

// The shades' rules, from the lightest up; the darker half prints white figures.
std::string shade_rules() {
    // Lightness falls by 6 points a level: level 0 is 96%, level 5 is 66% and level 10 is 36%.
    // White figures begin at level 6, which is 60%. More SHADES would need a smaller step, as
    // level 16 would already reach 0%.
    std::string rules;
    for (int level = 0; level < SHADES; ++level) {
        append_format(rules, "td.shade-%d{background:hsl(212 62%% %d%%);color:%s}\n", level,
                      96 - level * 6, level >= 6 ? "#fff" : "var(--ink)");
    }
    return rules;
}

// The name comes back ready for the page, so callers put it straight into markup and must not
// escape it a second time.
std::string song_name(const Report& report, const SongResult& song) {
    return for_page(report.songs[song.song].shown);
}

std::string player_name(const Report& report, const SongResult& song) {
    return for_page(report.songs[song.song].player);
}

// The tables and captions of the page share this dash for an unranked song; the CSV file leaves
// the cell empty instead.
std::string rank_of(const SongResult& song) {
    return song.rank ? std::to_string(*song.rank) : "-";
}

// The ranking and the category table both take their heads from here. Their rows must therefore
// write the categories in the same order, from 0 to CATEGORY_COUNT - 1.
std::string category_heads() {
    std::string heads;
    for (std::size_t c = 0; c < CATEGORY_COUNT; ++c) {
        heads += R"(<th scope="col"><abbr title=")" + std::string(SCORE_CATEGORY_WORDS.at(c)) +
                 R"(">)" + std::string(SCORE_CATEGORIES.at(c)) + "</abbr></th>";
    }
    return heads;
}

// A division's word is one of the program's own ("core"), never text from outside.
std::string division_id(std::string_view word) {
    // The link in the page's header and the section it leads to both get their id here, so the two
    // can't drift apart. The word goes into the attribute unescaped, which holds only while it is
    // the program's own.
    return "division-" + std::string(word);
}

// The sum shifts a lower-case ASCII letter to its capital, so "core" gives "Core judges". The word
// must start with such a letter; any other first character would turn into something else.
std::string division_heading(std::string_view word) {
    std::string heading(word);
    if (!heading.empty()) {
        heading[0] = static_cast<char>(heading[0] - 'a' + 'A');
    }
    return heading + " judges";
}

// Title and generator are escaped because they go into markup. The style sheet goes in as it
// stands: inside <style> a browser doesn't decode entities, so escaping would spoil its quotes.
std::string page_head(std::string_view title, std::string_view generator) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"generator\" content=\"" +
           for_page(generator) + "\">\n<title>" + for_page(title) + "</title>\n<style>" +
           std::string(STYLE) + shade_rules() + "</style>\n</head>\n";
}

std::string page_header(const Report& report, const PageOptions& page) {
    const std::string_view title = page.title;
    std::string out = "<header>\n<h1>" + for_page(title) + "</h1>\n<div class=\"rules\">\n";
    // The width npos keeps a list of songs on one line, however long; the browser wraps it to the
    // window.
    for (const std::string& line : summary_lines(report, std::string::npos)) {
        out += "<p>" + page_words(line) + "</p>\n";
    }
    out += "</div>\n<nav aria-label=\"Sections\"><ul><li><a href=\"#ranking\">Ranking</a></li>";
    // division_section() gives its ranking the same id, so each link has its target as long as
    // results_html() writes a section for each entry of page.divisions.
    for (const auto& [word, division] : page.divisions) {
        out += "<li><a href=\"#" + division_id(word) + "\">" + division_heading(word) + "</a></li>";
    }
    return out + R"(<li><a href="#scores">Scores by song</a></li><li><a href="#categories">)"
                 R"(Categories</a></li><li><a href="#judges">Judges</a></li><li><a )"
                 "href=\"#comments\">Comments</a></li></ul></nav>\n</header>\n";
}

// The cells must follow the heads in ranking_section() one for one and add up to RANKING_COLUMNS:
// five fixed ones, the categories and the normalised score. A figure the song lacks is an empty
// string and still gets its cell, so the columns after it stay in place.
std::string ranking_row(const Report& report, const SongResult& song) {
    const SongFigures f = song_figures(song);
    // Rank, song and score first: a phone shows them before the table's box scrolls.
    std::string row = "<tr><td>" + rank_of(song) + R"(</td><th scope="row" class="text">)" +
                      song_name(report, song) + "</th><td>" + f.score +
                      R"(</td><td class="text">)" + player_name(report, song) + "</td><td>" +
                      std::to_string(song.judges) + "</td>";
    for (const std::string& c : f.categories) {
        row += "<td>" + c + "</td>";
    }
    return row + "<td>" + f.normalized + "</td></tr>\n";
}

// `id` and `heading` name the section; `by` ends the table's caption.
std::string ranking_section(const Report& report, std::string_view id = "ranking",
                            std::string_view heading = "Ranking", std::string_view by = "") {
    // The ranked songs come first, then the others; a group with no row is left out,
    // since an empty <tbody> is no valid table part.
    std::string ranked;
    // Songs are dealt into two texts in one pass. Each group keeps the order of the results, and
    // the unranked ones end up below the ranked ones wherever they stood.
    std::string unranked;
    for (const SongResult& song : report.results.songs) {
        (song.rank ? ranked : unranked) += ranking_row(report, song);
    }
    std::string body;
    // Without songs both groups are empty and this row is the whole body. It spans the full table,
    // so the heads above keep their layout.
    if (report.results.songs.empty()) {
        body = "<tbody>\n"
               R"(<tr><td class="text" colspan=")" +
               std::to_string(RANKING_COLUMNS) + R"(">No songs.</td></tr>)" + "\n</tbody>\n";
    }
    if (!ranked.empty()) {
        body += "<tbody>\n" + ranked + "</tbody>\n";
    }
    if (!unranked.empty()) {
        body += R"(<tbody class="unranked">)"
                "\n"
                R"(<tr><th scope="rowgroup" colspan=")" +
                std::to_string(RANKING_COLUMNS) + R"(">Not ranked</th></tr>)" + "\n" + unranked +
                "</tbody>\n";
    }
    // Said only when there are songs and none has a rank. With no songs at all the table's own "No
    // songs." already says it.
    const std::string none_ranked =
        ranked.empty() && !unranked.empty() ? "<p class=\"note\">No song was ranked.</p>\n" : "";
    // `id`, `heading` and `by` go in unescaped, so they must be the program's own words. The
    // tabindex lets a keyboard reach the box and scroll it when the table is wider than the
    // window.
    return "<section id=\"" + std::string(id) + "\">\n<h2>" + std::string(heading) +
           "</h2>\n<p class=\"note\">The score is the mean "
           "of the judges' scores, SAM to PER the category means, Norm. the normalised "
           "score.</p>\n" +
           none_ranked +
           "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"The "
           "ranking table" +
           std::string(by) + "\">\n<table>\n<caption>The ranking of " +
           plural(report.songs.size(), "song") + std::string(by) +
           "</caption>\n<thead><tr>"
           R"(<th scope="col">Rank</th><th scope="col" class="text">Song</th>)"
           R"(<th scope="col">Score</th><th scope="col" class="text">Player</th>)"
           R"(<th scope="col">Judges</th>)" +
           category_heads() +
           R"(<th scope="col"><abbr title="normalised score">Norm.</abbr></th></tr></thead>)" +
           "\n" + body + "</table>\n</div>\n</section>\n";
}

// The id and heading are parameters because a page can hold this section more than once, for all
// judges and for each division, and an id may occur only once in a page.
std::string scores_section(const Report& report, std::string_view id = "scores",
                           std::string_view heading = "Scores by song") {
    std::string items;
    for (const SongResult& song : report.results.songs) {
        // A plot needs both a rank for its caption and at least one judge for its mean. Songs left
        // out here can still appear in the ranking table and, if they were scored, in the category
        // table.
        if (!song.rank || song.judges == 0) {
            continue;
        }
        items += "<li><figure>\n<figcaption><span class=\"rank\">" + rank_of(song) +
                 R"(.</span> <span class="name">)" + song_name(report, song) +
                 R"(</span> <span class="player">)" + player_name(report, song) +
                 R"(</span> <span class="score">)" + decimal(song.score(), 3) +
                 "</span></figcaption>\n" + song_plot(report, song) + "\n</figure></li>\n";
    }
    // With no item the note takes the list's place, so no empty list is written.
    const std::string body = items.empty() ? "<p class=\"note\">No song was ranked.</p>\n"
                                           : "<ol class=\"songs\">\n" + items + "</ol>\n";
    return "<section id=\"" + std::string(id) + "\">\n<h2>" + std::string(heading) +
           "</h2>\n<p class=\"note\">Each ranked "
           "song's judges on the scale of 0 to 10: " +
           song_plot_key() +
           " (a ring for each judge's score, the mean of their five; the bar at the song's "
           "score). Rings close together: the judges agreed.</p>\n" +
           body + "</section>\n";
}

// Call this only for a song with at least one judge: the shade is worked out from the category's
// mean, which a song without scores doesn't have.
std::string category_row(const Report& report, const SongResult& song) {
    const SongFigures f = song_figures(song);
    std::string row = "<tr><td>" + rank_of(song) + R"(</td><th scope="row" class="text">)" +
                      song_name(report, song) + "</th>";
    for (std::size_t c = 0; c < CATEGORY_COUNT; ++c) {
        const Ratio mean = song.category(c);
        // Integer division drops the fraction, so a mean of 79/10 gets shade 7 and only a full 10
        // gets shade 10. The clamp keeps the number within 0 to 10, the levels that shade_rules()
        // writes; a class beyond them would leave the cell without colour.
        const auto level = std::clamp<std::int64_t>(mean.num / mean.den, 0, SHADES - 1);
        row += R"(<td class="shade shade-)" + std::to_string(level) + R"(">)" + f.categories.at(c) +
               "</td>";
    }
    return row + "</tr>\n";
}

std::string categories_section(const Report& report) {
    std::string rows;
    for (const SongResult& song : report.results.songs) {
        // The test is on the judges, not on the rank: a song that was scored but not ranked is
        // listed too, with "-" as its rank.
        if (song.judges > 0) {
            rows += category_row(report, song);
        }
    }
    if (rows.empty()) {
        rows = R"(<tr><td class="text" colspan=")" + std::to_string(CATEGORY_COLUMNS) +
               R"(">No song was scored.</td></tr>)" + "\n";
    }
    return "<section id=\"categories\">\n<h2>Categories</h2>\n<p class=\"note\">Each song's "
           "mean in the five categories, 0 to 10: the darker the cell, the higher the "
           "mean.</p>\n<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"The "
           "category means\">\n<table>\n<caption>The category means</caption>\n<thead><tr><th "
           R"(scope="col">Rank</th>)"
           R"(<th scope="col" class="text">Song</th>)" +
           category_heads() + "</tr></thead>\n<tbody>\n" + rows + "</tbody>\n</table>\n</div>\n" +
           "</section>\n";
}

// `j` is the judge's place in the results, and the division and the assignment are looked up by it
// as well. When the report holds neither, their cells are empty and the row keeps its nine
// columns.
std::string judge_row(const Report& report, std::size_t j) {
    const JudgeResult& judge = report.results.judges[j];
    const JudgeFigures f = judge_figures(judge);
    const auto [assigned, extra] = assignment_of(report, j);
    // The last cell's class attribute is left open until the flag is known. A flagged judge closes
    // it as "text flagged" and gets the word too, so the flag doesn't rest on colour alone; the
    // others close it as "text" with an empty cell.
    return R"(<tr><th scope="row" class="text">)" + for_page(judge.id) +
           R"(</th><td class="text">)" + page_words(division_of(report, j)) + "</td><td>" +
           std::to_string(judge.songs) + "</td><td>" + assigned + "</td><td>" + extra +
           "</td><td>" + f.mean + "</td><td>" + f.spread + "</td><td>" + f.correlation +
           R"(</td><td class="text)" + (judge.flagged ? R"( flagged">flagged)" : R"(">)") +
           "</td></tr>\n";
}

std::string judges_section(const Report& report) {
    std::string out = "<section id=\"judges\">\n<h2>Judges</h2>\n";
    // Returns before the plot and the table, which would have no rows to show, and closes the
    // section itself.
    if (report.results.judges.empty()) {
        return out + "<p class=\"note\">No judge was counted.</p>\n</section>\n";
    }
    out += "<figure>\n" + judges_plot(report) + "</figure>\n";
    for (const std::string& note : judge_notes(report)) {
        out += R"(<p class="note">)" + page_words(note) + "</p>\n";
    }
    out += R"(<div class="scroll" tabindex="0" role="region" aria-label="The judges' )"
           "figures\">\n<table>\n<caption>The judges' figures</caption>\n"
           R"(<thead><tr><th scope="col" class="text">Judge</th><th scope="col" )"
           R"(class="text">Division</th><th scope="col">Songs</th><th scope="col">)"
           R"(Assigned</th><th scope="col">Extra</th><th scope="col">Mean</th>)"
           R"(<th scope="col">Spread</th><th scope="col">Corr.</th><th scope="col" )"
           "class=\"text\">Flag</th></tr></thead>\n<tbody>\n";
    // Goes by number and not by element because judge_row() needs the place to find the judge's
    // division and assignment.
    for (std::size_t j = 0; j < report.results.judges.size(); ++j) {
        out += judge_row(report, j);
    }
    return out + "</tbody>\n</table>\n</div>\n</section>\n";
}

// A comment's lines, each escaped, as one paragraph.
std::string comment_quote(const std::string& comment) {
    // Splits like comments_text(), so page and text file show the same lines. For "a\n\nb" the
    // turns start at 0, 2 and 3 and give a<br><br>b, with the blank line kept. An empty comment
    // gives an empty paragraph.
    std::string out = "<blockquote><p>";
    std::size_t start = 0;
    while (start <= comment.size()) {
        const std::size_t end = std::min(comment.find('\n', start), comment.size());
        // Each line is escaped by itself and the <br> added outside it; escaping the joined text
        // would show the tag as words. The first line starts at 0 and gets no break before it.
        out += (start > 0 ? "<br>" : "") + for_page(comment.substr(start, end - start));
        start = end + 1;
    }
    return out + "</p></blockquote>\n";
}

std::string comments_section(const Report& report) {
    std::string out = "<section id=\"comments\">\n<h2>Comments</h2>\n<p class=\"note\">What "
                      "the judges wrote, without their names, in the order of the results.</p>\n";
    // Songs without a comment are gathered and named in one sentence at the end, instead of each
    // getting a heading with nothing under it.
    std::vector<std::string> silent;
    for (const SongResult& song : report.results.songs) {
        const std::vector<std::string>& comments = report.comments[song.song];
        if (comments.empty()) {
            // song_name() has escaped the name already, so the joined list goes into the page as
            // it is.
            silent.push_back(song_name(report, song));
            continue;
        }
        out += "<h3>" + rank_of(song) + ". " + song_name(report, song) +
               R"( <span class="note">()" + player_name(report, song) + ")</span></h3>\n";
        for (const std::string& comment : comments) {
            out += comment_quote(comment);
        }
    }
    if (!silent.empty()) {
        out += R"(<p class="note">No comments on )" + joined(silent) + ".</p>\n";
    }
    return out + "</section>\n";
}

// One division's own ranking, from its judges alone, with their scores per song.
std::string division_section(std::string_view word, const Report& report) {
    // `report` is the division's own and not the page's, so ranks, means and song numbers are all
    // looked up in it. Passing the whole report here would repeat the main ranking under the
    // division's heading.
    const std::string heading = division_heading(word);
    const std::string id = division_id(word);
    // The suffix keeps the two ids apart: for "core" they are "division-core" and
    // "division-core-scores". The link in the header leads to the first.
    return ranking_section(report, id, "Ranking by the " + std::string(word) + " judges",
                           " by the " + std::string(word) + " judges") +
           scores_section(report, id + "-scores", "Scores by song: " + heading);
}

// Who made the page from what, and how to make it again or check it.
std::string page_foot(const PageOptions& page) {
    // Without the details of a run there is nothing to check the page against, so the footer names
    // only the program.
    if (!page.foot) {
        return "<footer>Tallied by qh3tally from the judges' forms.</footer>\n";
    }
    const PageFoot& foot = *page.foot;
    // The space belongs to the options, so that a run without any leaves no double space in the
    // commands below. Both commands take this one text, already escaped, and so show the same
    // options.
    const std::string options = foot.options.empty() ? "" : " " + for_page(foot.options);
    return "<footer>\n<p>Tallied by " + for_page(page.generator) + " from " +
           plural(foot.forms, "form") +
           ". SHA-256 of the forms, one after the other in the order of their judge IDs: "
           "<code>" +
           foot.sha256 +
           "</code>.</p>\n<p>The same forms give this page again, byte for byte: "
           "<code>qh3tally results" +
           options +
           " --html PAGE.html FORM...</code>; <code>qh3tally results --verify "
           "PAGE.html" +
           options + " FORM...</code> says whether they give this one.</p>\n</footer>\n";
}

// Each song's rank under each rule, with --rules.
std::string rules_section(const Report& report) {
    // An empty string leaves no trace of the section, so the caller can add the result without
    // asking whether rules were given.
    if (report.rule_ranks.empty()) {
        return "";
    }
    std::string heads;
    // Heads and cells both walk report.rule_ranks in its own order, which is what keeps each rank
    // under its rule.
    for (const auto& [rule, ranks] : report.rule_ranks) {
        heads += R"(<th scope="col">)" +
                 std::string(RULE_WORDS.at(static_cast<std::size_t>(rule))) + "</th>";
    }
    std::string body;
    for (const SongResult& song : report.results.songs) {
        body += "<tr><td>" + rank_of(song) + R"(</td><th scope="row" class="text">)" +
                song_name(report, song) + "</th>";
        for (const auto& [rule, ranks] : report.rule_ranks) {
            // `ranks` is looked up by the song's number, while the rows follow the places in the
            // results. A song the rule doesn't rank gets a dash.
            body += "<td>" + (ranks[song.song] ? std::to_string(*ranks[song.song]) : "-") + "</td>";
        }
        body += "</tr>\n";
    }
    std::vector<std::string> moved;
    // songs_moved_by_rules() gives numbers into report.songs, not places in the results. The names
    // are escaped here, before they are joined, so the sentence below takes them as they are.
    std::ranges::transform(songs_moved_by_rules(report), std::back_inserter(moved),
                           [&](std::size_t song) { return for_page(report.songs[song].shown); });
    return "<section id=\"rules\">\n<h2>Ranks under each rule</h2>\n<p class=\"note\">The "
           "first rule ranks. " +
           (moved.empty()
                ? std::string("No song's rank differs by more than one between the "
                              "rules.")
                : "Ranks that differ by more than one between the rules: " + joined(moved) + ".") +
           "</p>\n<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"The ranks "
           "under each rule\">\n<table>\n<caption>The ranks under each rule</caption>\n"
           "<thead><tr><th scope=\"col\">Rank</th><th scope=\"col\" class=\"text\">Song</th>" +
           heads + "</tr></thead>\n<tbody>\n" + body + "</tbody>\n</table>\n</div>\n</section>\n";
}

// How sure each rank is and how far the judges agree, with --confidence.
std::string confidence_section(const Report& report) {
    // Also guards the calls below: agreement_lines() reads the confidence when there is an
    // agreement to show.
    if (!report.confidence) {
        return "";
    }
    std::string out = "<section id=\"confidence\">\n<h2>How sure each rank is</h2>\n<p "
                      "class=\"note\">";
    // These lines are broken for a screen but form one running text, so here a line end is mere
    // white space and the browser wraps the paragraph anew.
    for (const std::string& line : interval_lines(report)) {
        out += page_words(line) + "\n";
    }
    out += "</p>\n<figure>\n" + rank_interval_plot(report) + "</figure>\n<p class=\"note\">";
    // Here each line holds a figure or a sentence of its own, so a <br> keeps them apart; a plain
    // line end would run the figures together.
    for (const std::string& line : agreement_lines(report)) {
        out += page_words(line) + "<br>\n";
    }
    return out + "</p>\n</section>\n";
}

} // namespace

// For a caller with only a title: the other options keep the values that PageOptions starts with.
std::string results_html(const Report& report, std::string_view title) {
    PageOptions page;
    page.title = title;
    return results_html(report, page);
}

// Each part returns finished markup and none changes the report, so their order here decides only
// the order on the page. It follows the links of the header: ranking, divisions, scores,
// categories, judges, comments. The rules and the confidence stand between ranking and divisions
// without a link, and are empty strings when the report doesn't hold them.
std::string results_html(const Report& report, const PageOptions& page) {
    std::string divisions;
    // Each entry pairs a division's word with a report of its own, and page_header() walks the
    // same list for its links.
    for (const auto& [word, division] : page.divisions) {
        divisions += division_section(word, division);
    }
    return page_head(page.title, page.generator) + "<body>\n" + page_header(report, page) +
           "<main>\n" + ranking_section(report) + rules_section(report) +
           confidence_section(report) + divisions + scores_section(report) +
           categories_section(report) + judges_section(report) + comments_section(report) +
           "</main>\n" + page_foot(page) + "</body>\n</html>\n";
}

} // namespace qh3::tally
