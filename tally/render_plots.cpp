// The plots of the page, drawn as SVG in a view box of fixed units that the page
// scales to its width. Colours and strokes come from the page's style sheet by class.
#include "tally/render_plots.h"

#include "common/text.h"
#include "tally/render.h"
#include "tally/render_confidence.h"
#include "tally/render_parts.h"
#include "tally/shown.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace qh3::tally {
namespace {

constexpr double WIDTH = 360;
constexpr double TOP_SCORE = 10;
// The room right of a plot's scale, below its axis for the figures, and the
// baseline of a plot's heading.
constexpr double RIGHT_MARGIN = 10;
constexpr double AXIS_ROOM = 16;
constexpr double HEADING_Y = 12;

// A horizontal scale from `low` to `high` drawn between x = left and x = right.
struct Scale {
    double left;
    double right;
    double low;
    double high;
    double at(double value) const {
        // A mean plus its spread can pass the end of the scale: 9.5 with a spread of 1 would reach
        // 10.5 and is drawn at 10 instead. std::clamp() needs `low` <= `high`, and the division
        // below needs them to differ.
        const double clamped = std::clamp(value, low, high);
        // With left 96, right 350 and a scale of 0 to 10, the value 5 lies at 96 + 0.5 * 254 =
        // 223.
        return left + (clamped - low) / (high - low) * (right - left);
    }
};

// A coordinate to a tenth of a unit, "12" rather than "12.0".
std::string number(double value) {
    std::string text;
    append_format(text, "%.1f", value);
    if (text.ends_with(".0")) {
        text.resize(text.size() - 2);
    }
    // A small negative such as -0.04 is printed as "-0.0" and cut to "-0" above; the sign is
    // dropped here.
    return text == "-0" ? "0" : text;
}

// The sum stays a fraction of integers until decimal() writes it, so no floating-point error gets
// into the printed score.
std::string points(std::int64_t sum) {
    return decimal(Ratio{sum, SUM_PER_POINT}, 2);
}

// For positions in the drawing only; the scores and means given in words are written from the
// Ratio itself.
double as_double(const Ratio& r) {
    return static_cast<double>(r.num) / static_cast<double>(r.den);
}

using Attributes = std::initializer_list<std::pair<std::string_view, std::string>>;

// <name key="value" ...: each value a number or a word of this file's, never text
// from outside, which goes through for_page() into an element's body. An empty
// value leaves its attribute out.
std::string start_tag(std::string_view name, Attributes attributes) {
    // The tag is left without its closing bracket: shape() ends it with "/>", the callers with a
    // body add ">" and later the end tag.
    std::string tag = "<";
    tag += name;
    for (const auto& [key, value] : attributes) {
        // axis() relies on this: it passes an empty class, so its lines and labels carry none and
        // are styled through the group around them.
        if (value.empty()) {
            continue;
        }
        tag += ' ';
        tag += key;
        tag += R"(=")";
        tag += value;
        tag += '"';
    }
    return tag;
}

std::string shape(std::string_view name, Attributes attributes) {
    return start_tag(name, attributes) + "/>";
}

// The body goes in as it is, so a caller passes either fixed words and figures or the result of
// html_text(), as row_label() does for a judge's ID.
std::string text_at(std::string_view kind, double x, double y, std::string_view body) {
    std::string text =
        start_tag("text", {{"class", std::string(kind)}, {"x", number(x)}, {"y", number(y)}});
    text += '>';
    text += body;
    return text + "</text>";
}

std::string line(std::string_view kind, double x1, double y1, double x2, double y2) {
    return shape("line", {{"class", std::string(kind)},
                          {"x1", number(x1)},
                          {"y1", number(y1)},
                          {"x2", number(x2)},
                          {"y2", number(y2)}});
}

std::string rect(std::string_view kind, double x, double y, double width, double height) {
    return shape("rect", {{"class", std::string(kind)},
                          {"x", number(x)},
                          {"y", number(y)},
                          {"width", number(width)},
                          {"height", number(height)}});
}

std::string circle(std::string_view kind, double x, double y, double r) {
    return shape(
        "circle",
        {{"class", std::string(kind)}, {"cx", number(x)}, {"cy", number(y)}, {"r", number(r)}});
}

// The opening tag with the plot's title and description: its name and its figures
// for a reader who does not see it, both the page's text already.
std::string svg_open(double height, const std::string& title, const std::string& description) {
    std::string out = start_tag("svg", {{"class", "plot"},
                                        {"viewBox", "0 0 " + number(WIDTH) + " " + number(height)},
                                        {"role", "img"}});
    out += ">\n<title>";
    out += title;
    out += "</title>\n<desc>";
    out += description;
    return out + "</desc>\n";
}

// The axis line at `y` with a tick and its label every `step`.
std::string axis(const Scale& scale, double y, double step, int places) {
    std::string out = R"(<g class="axis">)" + line("", scale.left, y, scale.right, y);
    // Rounded rather than truncated, so that a quotient just under a whole number does not lose
    // the last tick. From -1 to 1 by 0.5 this is 4, which draws five ticks.
    const auto ticks = std::lround((scale.high - scale.low) / step);
    for (long i = 0; i <= ticks; ++i) {
        // Worked out from `i` each time instead of adding `step` up, so rounding errors do not
        // build up along the axis.
        const double value = scale.low + step * static_cast<double>(i);
        const double x = scale.at(value);
        std::string label;
        append_format(label, "%.*f", places, value);
        out += line("", x, y, x, y + 3);
        // The label's baseline is 13 units below the axis, which is why the plots make their view
        // box 16 units higher than `axis_y`.
        out += text_at("", x, y + 13, label);
    }
    return out + "</g>\n";
}

// How many of the sorted sums before `i` equal it: its place in a stack of equals.
std::size_t stacked_below(const std::vector<std::int64_t>& sums, std::size_t i) {
    // Looks only at direct neighbours, so the sums have to be sorted. For 50, 70, 70, 70 the
    // indexes 1, 2 and 3 give 0, 1 and 2.
    std::size_t below = 0;
    while (below < i && sums[i - below - 1] == sums[i]) {
        ++below;
    }
    return below;
}

// The judges' plots: a row each, the name (and "flagged") on the left, as wide as
// "Judge WW flagged" in bold.
constexpr double ROW = 22;
constexpr double ROWS_TOP = 18;
constexpr double LABELS = 124;

// The middle of a row: 29 for the first judge, 51 for the second. Both panels use it, so a judge
// has the same height in each.
double row_y(std::size_t judge) {
    return ROWS_TOP + ROW / 2 + ROW * static_cast<double>(judge);
}

std::string row_label(const JudgeResult& judge, std::size_t row) {
    return text_at(judge.flagged ? "label flagged" : "label", 4, row_y(row) + 4,
                   for_page(judge.id) + (judge.flagged ? " flagged" : "")) +
           "\n";
}

// A judge's mark: a dot, or for a flagged judge a triangle.
std::string mark(const JudgeResult& judge, double x, double y) {
    if (!judge.flagged) {
        return circle("dot", x, y, 4.5) + "\n";
    }
    // From the tip the path goes down to the right, back along the base and closes. Around x =
    // 100, y = 29 the corners are (100, 23), (105.5, 33) and (94.5, 33).
    return shape("path", {{"class", "dot flagged"},
                          {"d", "M" + number(x) + " " + number(y - 6) + "l5.5 10h-11z"}}) +
           "\n";
}

// A bar from `low` to `high` with an end cap at each.
std::string whisker(double low, double high, double y) {
    std::string path = "M" + number(low) + " " + number(y - 4);
    // After the first cap the pen goes back up 4 units to the middle and draws to `high`, an
    // absolute position, where the second cap follows. With `low` equal to `high` the two caps
    // fall together into one upright stroke.
    path += "v8m0 -4H" + number(high) + "m0 -4v8";
    return shape("path", {{"class", "whisker"}, {"d", path}}) + "\n";
}

std::string no_figure(double x, double y) {
    return text_at("none", x, y + 4, "no figure") + "\n";
}

// The judges' figures in words, as the page's text.
std::string figures_said(const Report& report, bool correlation) {
    std::vector<std::string> said;
    for (const JudgeResult& judge : report.results.judges) {
        const JudgeFigures f = judge_figures(judge);
        std::string words = judge.flagged ? " (flagged)" : "";
        if (correlation) {
            words += " " + (f.correlation.empty() ? std::string("none") : f.correlation);
        } else {
            words += " mean " + (f.mean.empty() ? std::string("none") : f.mean) + ", spread " +
                     (f.spread.empty() ? std::string("none") : f.spread);
        }
        said.push_back(for_page(judge.id) + page_words(words));
    }
    return joined(said) + ".";
}

std::string means_panel(const Report& report) {
    const std::vector<JudgeResult>& judges = report.results.judges;
    const double axis_y = ROWS_TOP + ROW * static_cast<double>(judges.size()) + 4;
    const Scale scale{LABELS, WIDTH - RIGHT_MARGIN, 0, TOP_SCORE};
    std::string out = svg_open(
        axis_y + AXIS_ROOM, page_words("Each judge's mean score, with the spread either side"),
        page_words("Mean and spread of each judge's song scores, the scale 0 to 10: ") +
            figures_said(report, false));
    out += text_at("heading", LABELS, HEADING_Y, "mean, the bar one spread either side") + "\n";
    for (std::size_t i = 0; i < judges.size(); ++i) {
        const JudgeResult& judge = judges[i];
        const double y = row_y(i);
        out += row_label(judge, i);
        if (!judge.mean) {
            out += no_figure(scale.at(0) + 4, y);
            continue;
        }
        const double mean = as_double(*judge.mean);
        out += whisker(scale.at(mean - judge.spread.value_or(0)),
                       scale.at(mean + judge.spread.value_or(0)), y);
        out += mark(judge, scale.at(mean), y);
    }
    return out + axis(scale, axis_y, 1, 0) + "</svg>";
}

std::string correlations_panel(const Report& report) {
    const std::vector<JudgeResult>& judges = report.results.judges;
    const double axis_y = ROWS_TOP + ROW * static_cast<double>(judges.size()) + 4;
    const Scale scale{LABELS, WIDTH - RIGHT_MARGIN, -1, 1};
    std::string out =
        svg_open(axis_y + AXIS_ROOM, page_words("Each judge's correlation with the other judges"),
                 page_words("Correlation with the other judges' mean, -1 to 1; below 0 is "
                            "flagged: ") +
                     figures_said(report, true));
    out += rect("flag-zone", scale.left, ROWS_TOP, scale.at(0) - scale.left, axis_y - ROWS_TOP);
    out += "\n" + line("threshold", scale.at(0), ROWS_TOP, scale.at(0), axis_y) + "\n";
    out += text_at("heading", LABELS, HEADING_Y, "flagged below 0") + "\n";
    for (std::size_t i = 0; i < judges.size(); ++i) {
        const JudgeResult& judge = judges[i];
        out += row_label(judge, i);
        out += judge.correlation ? mark(judge, scale.at(*judge.correlation), row_y(i))
                                 : no_figure(scale.at(0) + 4, row_y(i));
    }
    return out + axis(scale, axis_y, 0.5, 1) + "</svg>";
}

} // namespace

// The panels go through the judges in the same order, so row n is the same judge in both.
std::string judges_plot(const Report& report) {
    std::string out = R"(<div class="panels">)";
    out += "\n";
    for (const std::string& panel : {means_panel(report), correlations_panel(report)}) {
        out += R"(<div class="panel">)" + panel + "</div>\n";
    }
    return out + "</div>\n";
}

// A song's plot: judges of one score stacked a ring's height apart above the axis,
// the scale inset from both sides, a ring's radius.
constexpr double STACK_STEP = 9;
constexpr double SONG_TOP = 18;
constexpr double SONG_INSET = 14;
constexpr double RING = 4;

std::string song_plot(const Report& report, const SongResult& song) {
    const std::vector<std::int64_t>& sums = report.sums[song.song];
    constexpr double step = STACK_STEP;
    std::size_t tallest = 0;
    std::vector<std::string> scores;
    for (std::size_t i = 0; i < sums.size(); ++i) {
        tallest = std::max(tallest, stacked_below(sums, i));
        scores.push_back(points(sums[i]));
    }
    const double axis_y = SONG_TOP + step * static_cast<double>(tallest);
    const Scale scale{SONG_INSET, WIDTH - SONG_INSET, 0, TOP_SCORE};
    const std::string score = decimal(song.score(), 3);
    std::string out =
        svg_open(axis_y + AXIS_ROOM,
                 for_page(report.songs[song.song].shown) + page_words(": the judges' scores"),
                 page_words(plural(sums.size(), "judge") + ": " + joined(scores) +
                            "; the song's score " + score + "; the scale 0 to 10."));
    out += axis(scale, axis_y, 1, 0);
    const double row_y = axis_y - 8;
    const auto x_of = [&](std::int64_t sum) { return scale.at(as_double({sum, SUM_PER_POINT})); };
    if (!sums.empty()) {
        out += line("range", x_of(sums.front()), row_y, x_of(sums.back()), row_y) + "\n";
    }
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const double y = row_y - step * static_cast<double>(stacked_below(sums, i));
        out += circle("judge", x_of(sums[i]), y, RING) + "\n";
    }
    out += rect("mean", scale.at(as_double(song.score())) - 1.5, 2, 3, axis_y - 2) + "\n";
    return out + "</svg>";
}

// The key: a ring and its word, then the score's bar and its word, on one line.
constexpr double KEY_HEIGHT = 16;
constexpr double KEY_RING_X = 8;
constexpr double KEY_BAR_X = 82;
constexpr double KEY_WORD_AFTER = 8; // from a mark's middle to its word

std::string song_plot_key() {
    std::string box;
    append_format(box, "0 0 170 %g", KEY_HEIGHT);
    return start_tag("svg", {{"class", "key"}, {"viewBox", box}, {"aria-hidden", "true"}}) + ">" +
           circle("judge", KEY_RING_X, KEY_HEIGHT / 2, RING) +
           text_at("", KEY_RING_X + KEY_WORD_AFTER, HEADING_Y, "a judge") +
           rect("mean", KEY_BAR_X, 1, 3, KEY_HEIGHT - 2) +
           text_at("", KEY_BAR_X + KEY_WORD_AFTER, HEADING_Y, "the score") + "</svg>";
}

namespace {

// The rank-interval plot: a row per ranked song, rank 1 on the left.
constexpr double INTERVAL_ROW = 16;
constexpr double SONG_LABELS = 110;

double interval_y(std::size_t place) {
    return ROWS_TOP + INTERVAL_ROW / 2 + INTERVAL_ROW * static_cast<double>(place);
}

} // namespace

std::string rank_interval_plot(const Report& report) {
    const std::vector<SongResult>& songs = report.results.songs;
    const auto ranked = static_cast<std::size_t>(
        std::ranges::count_if(songs, [](const SongResult& s) { return s.rank.has_value(); }));
    if (!report.confidence || ranked == 0 || !report.confidence->songs[songs[0].song]) {
        return "";
    }
    const Confidence& confidence = *report.confidence;
    const double axis_y = ROWS_TOP + INTERVAL_ROW * static_cast<double>(ranked) + 4;
    // One more place than the songs ranked: a resample that ranks a song not puts it
    // there.
    const Scale scale{SONG_LABELS, WIDTH - RIGHT_MARGIN, 1, static_cast<double>(ranked + 1)};
    std::vector<std::string> said;
    std::string marks;
    for (std::size_t i = 0; i < ranked; ++i) {
        const RankInterval& interval = *confidence.songs[songs[i].song];
        const double y = interval_y(i);
        const std::string name = for_page(report.songs[songs[i].song].shown);
        marks += text_at("label", 4, y + 3.5, std::to_string(*songs[i].rank) + " " + name) + "\n";
        marks += whisker(scale.at(static_cast<double>(interval.low)),
                         scale.at(static_cast<double>(interval.high)), y);
        marks += circle("dot", scale.at(static_cast<double>(*songs[i].rank)), y, 3.5) + "\n";
        said.push_back(name + page_words(" rank " + std::to_string(*songs[i].rank) + ", ranks " +
                                         std::to_string(interval.low) + " to " +
                                         std::to_string(interval.high) + ", first in " +
                                         decimal(interval.first, 3)));
    }
    std::string zones;
    for (const auto& [first, last] : confidence.tied) {
        // The band's colour on the band, so that pages without the plot keep their
        // style sheet, and their bytes.
        zones +=
            shape("rect", {{"class", "tied"},
                           {"x", "0"},
                           {"y", number(interval_y(first) - INTERVAL_ROW / 2)},
                           {"width", number(WIDTH)},
                           {"height", number(INTERVAL_ROW * static_cast<double>(last - first + 1))},
                           {"fill", "#f6f8fa"}}) +
            "\n";
        said.push_back(page_words("statistically tied: " + tied_ranks(report, {first, last})));
    }
    const double step = ranked + 1 > 20 ? 5 : 1;
    return svg_open(axis_y + 18, "Rank intervals",
                    page_words("Each ranked song's rank (dot) and the ranks of the middle 95% of "
                               "the resamples of the judges (bar); bands mark statistically tied "
                               "songs. ") +
                        joined(said) + ".") +
           text_at("heading", SONG_LABELS, HEADING_Y, "Rank (95% of resamples)") + "\n" + zones +
           marks + axis(scale, axis_y, step, 0) + "</svg>\n";
}

} // namespace qh3::tally
