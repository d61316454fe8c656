// The plots of the page, drawn as SVG in a view box of fixed units that the page
// scales to its width. Colours and strokes come from the page's style sheet by class.
#include "tally/render_plots.h"

#include "common/text.h"
#include "tally/render.h"
#include "tally/render_parts.h"

#include <algorithm>

namespace qh3::tally {
namespace {

constexpr double WIDTH = 360;
constexpr double TOP_SCORE = 10;

// A horizontal scale from `low` to `high` drawn between x = left and x = right.
struct Scale {
    double left;
    double right;
    double low;
    double high;
    double at(double value) const {
        const double clamped = std::clamp(value, low, high);
        return left + (clamped - low) / (high - low) * (right - left);
    }
};

std::string number(double value) {
    std::string text;
    append_format(text, "%.1f", value);
    return text;
}

std::string points(std::int64_t sum) {
    return decimal(Ratio{sum, SUM_PER_POINT}, 2);
}

double as_double(const Ratio& r) {
    return static_cast<double>(r.num) / static_cast<double>(r.den);
}

// The opening tag with the plot's title and description: its name and its figures
// for a reader who does not see it.
std::string svg_open(double height, const std::string& title, const std::string& description) {
    return "<svg class=\"plot\" viewBox=\"0 0 " + number(WIDTH) + " " + number(height) +
           "\" role=\"img\">\n<title>" + html_text(title) + "</title>\n<desc>" +
           html_text(description) + "</desc>\n";
}

// The axis line at `y` with a tick and its label every `step`.
std::string axis(const Scale& scale, double y, double step, int places) {
    std::string out = "<g class=\"axis\"><line x1=\"" + number(scale.left) + "\" y1=\"" +
                      number(y) + "\" x2=\"" + number(scale.right) + "\" y2=\"" + number(y) +
                      "\"/>";
    const int ticks = static_cast<int>((scale.high - scale.low) / step + 0.5);
    for (int i = 0; i <= ticks; ++i) {
        const double value = scale.low + step * i;
        const std::string x = number(scale.at(value));
        std::string label;
        append_format(label, "%.*f", places, value);
        out += "<line x1=\"" + x + "\" y1=\"" + number(y) + "\" x2=\"" + x + "\" y2=\"" +
               number(y + 3) + "\"/><text x=\"" + x + "\" y=\"" + number(y + 13) + "\">" + label +
               "</text>";
    }
    return out + "</g>\n";
}

// How many of the sorted sums before `i` equal it: its place in a stack of equals.
std::size_t stacked_below(const std::vector<std::int64_t>& sums, std::size_t i) {
    std::size_t below = 0;
    while (below < i && sums[i - below - 1] == sums[i]) {
        ++below;
    }
    return below;
}

// The judges' plots: a row each, the ID (and "flagged") on the left.
constexpr double ROW = 22;
constexpr double ROWS_TOP = 18;
constexpr double LABELS = 96;

double row_y(std::size_t judge) {
    return ROWS_TOP + ROW / 2 + ROW * static_cast<double>(judge);
}

std::string row_label(const JudgeResult& judge, std::size_t row) {
    return "<text class=\"" + std::string(judge.flagged ? "label flagged" : "label") +
           "\" x=\"4\" y=\"" + number(row_y(row) + 4) + "\">" + html_text(judge.id) +
           (judge.flagged ? " flagged" : "") + "</text>\n";
}

// A judge's mark: a dot, or for a flagged judge a triangle.
std::string mark(const JudgeResult& judge, double x, double y) {
    if (!judge.flagged) {
        return "<circle class=\"dot\" cx=\"" + number(x) + "\" cy=\"" + number(y) +
               "\" r=\"4.5\"/>\n";
    }
    return "<path class=\"dot flagged\" d=\"M" + number(x) + " " + number(y - 6) + "L" +
           number(x + 5.5) + " " + number(y + 4) + "L" + number(x - 5.5) + " " + number(y + 4) +
           "Z\"/>\n";
}

std::string no_figure(double x, double y) {
    return "<text class=\"none\" x=\"" + number(x) + "\" y=\"" + number(y + 4) +
           "\">no figure</text>\n";
}

std::string figures_said(const Report& report, bool correlation) {
    std::vector<std::string> said;
    for (const JudgeResult& judge : report.results.judges) {
        const JudgeFigures f = judge_figures(judge);
        std::string one = printable(judge.id) + (judge.flagged ? " (flagged)" : "");
        if (correlation) {
            one += " " + (f.correlation.empty() ? std::string("none") : f.correlation);
        } else {
            one += " mean " + (f.mean.empty() ? std::string("none") : f.mean) + ", spread " +
                   (f.spread.empty() ? std::string("none") : f.spread);
        }
        said.push_back(one);
    }
    return joined(said) + ".";
}

std::string means_panel(const Report& report) {
    const std::vector<JudgeResult>& judges = report.results.judges;
    const double axis_y = ROWS_TOP + ROW * static_cast<double>(judges.size()) + 4;
    const Scale scale{LABELS, WIDTH - 10, 0, TOP_SCORE};
    std::string out = svg_open(axis_y + 16, "Each judge's mean score, with the spread either side",
                               "Mean and spread of each judge's song scores, the scale 0 to 10: " +
                                   figures_said(report, false));
    out += "<text class=\"heading\" x=\"" + number(LABELS) +
           "\" y=\"12\">mean, the bar one spread either side</text>\n";
    for (std::size_t i = 0; i < judges.size(); ++i) {
        const JudgeResult& judge = judges[i];
        const double y = row_y(i);
        out += row_label(judge, i);
        if (!judge.mean) {
            out += no_figure(scale.at(0) + 4, y);
            continue;
        }
        const double mean = as_double(*judge.mean);
        const double spread = judge.spread.value_or(0);
        const std::string low = number(scale.at(mean - spread));
        const std::string high = number(scale.at(mean + spread));
        out += "<path class=\"whisker\" d=\"M" + low + " " + number(y - 4) + "V" + number(y + 4) +
               "M" + low + " " + number(y) + "H" + high + "M" + high + " " + number(y - 4) + "V" +
               number(y + 4) + "\"/>\n";
        out += mark(judge, scale.at(mean), y);
    }
    return out + axis(scale, axis_y, 1, 0) + "</svg>";
}

std::string correlations_panel(const Report& report) {
    const std::vector<JudgeResult>& judges = report.results.judges;
    const double axis_y = ROWS_TOP + ROW * static_cast<double>(judges.size()) + 4;
    const Scale scale{LABELS, WIDTH - 10, -1, 1};
    std::string out = svg_open(axis_y + 16, "Each judge's correlation with the other judges",
                               "Correlation with the other judges' mean, -1 to 1; below 0 is "
                               "flagged: " +
                                   figures_said(report, true));
    const std::string zero = number(scale.at(0));
    out += "<rect class=\"flag-zone\" x=\"" + number(scale.left) + "\" y=\"" + number(ROWS_TOP) +
           "\" width=\"" + number(scale.at(0) - scale.left) + "\" height=\"" +
           number(axis_y - ROWS_TOP) + "\"/>\n<line class=\"threshold\" x1=\"" + zero + "\" y1=\"" +
           number(ROWS_TOP) + "\" x2=\"" + zero + "\" y2=\"" + number(axis_y) +
           "\"/>\n<text class=\"heading\" x=\"" + number(LABELS) +
           "\" y=\"12\">flagged below 0</text>\n";
    for (std::size_t i = 0; i < judges.size(); ++i) {
        const JudgeResult& judge = judges[i];
        out += row_label(judge, i);
        out += judge.correlation ? mark(judge, scale.at(*judge.correlation), row_y(i))
                                 : no_figure(scale.at(0) + 4, row_y(i));
    }
    return out + axis(scale, axis_y, 0.5, 1) + "</svg>";
}

} // namespace

std::string judges_plot(const Report& report) {
    return "<div class=\"panels\">\n<div class=\"panel\">" + means_panel(report) +
           "</div>\n<div class=\"panel\">" + correlations_panel(report) + "</div>\n</div>\n";
}

std::string song_plot(const Report& report, const SongResult& song) {
    const std::vector<std::int64_t>& sums = report.sums[song.song];
    constexpr double step = 9;
    std::size_t tallest = 0;
    std::vector<std::string> scores;
    for (std::size_t i = 0; i < sums.size(); ++i) {
        tallest = std::max(tallest, stacked_below(sums, i));
        scores.push_back(points(sums[i]));
    }
    const double axis_y = 18 + step * static_cast<double>(tallest);
    const Scale scale{14, WIDTH - 14, 0, TOP_SCORE};
    const std::string score = decimal(song.score(), 3);
    std::string out =
        svg_open(axis_y + 16, printable(report.songs[song.song].shown) + ": the judges' scores",
                 plural(sums.size(), "judge") + ": " + joined(scores) + "; the song's score " +
                     score + "; the scale 0 to 10.");
    out += axis(scale, axis_y, 1, 0);
    const double row_y = axis_y - 8;
    if (!sums.empty()) {
        out += "<line class=\"range\" x1=\"" +
               number(scale.at(as_double({sums.front(), SUM_PER_POINT}))) + "\" y1=\"" +
               number(row_y) + "\" x2=\"" +
               number(scale.at(as_double({sums.back(), SUM_PER_POINT}))) + "\" y2=\"" +
               number(row_y) + "\"/>\n";
    }
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const double y = row_y - step * static_cast<double>(stacked_below(sums, i));
        out += "<circle class=\"judge\" cx=\"" +
               number(scale.at(as_double({sums[i], SUM_PER_POINT}))) + "\" cy=\"" + number(y) +
               "\" r=\"4\"/>\n";
    }
    const double mean_x = scale.at(as_double(song.score()));
    out += "<rect class=\"mean\" x=\"" + number(mean_x - 1.5) + "\" y=\"2\" width=\"3\" height=\"" +
           number(axis_y - 2) + "\"/>\n";
    return out + "</svg>";
}

std::string song_plot_key() {
    return "<svg class=\"key\" viewBox=\"0 0 170 16\" aria-hidden=\"true\">"
           "<circle class=\"judge\" cx=\"8\" cy=\"8\" r=\"4\"/>"
           "<text x=\"16\" y=\"12\">a judge</text>"
           "<rect class=\"mean\" x=\"82\" y=\"1\" width=\"3\" height=\"14\"/>"
           "<text x=\"90\" y=\"12\">the score</text></svg>";
}

} // namespace qh3::tally
