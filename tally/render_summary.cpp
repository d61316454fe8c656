// What the text table and the page both say around their tables: the counts, the
// rules and the notes on the judges, and every figure as both print it.
#include "tally/render_parts.h"
#include "tally/shown.h"

#include "common/paths.h"
#include "common/text.h"
#include "contest/rating_layout.h"

namespace qh3::tally {
namespace {

// Which judges counted, where only some divisions do.
std::vector<std::string> counted_lines(const Report& report) {
    // An empty list stands for no restriction by division, so the summary gets no line about it.
    if (report.divisions_counted.empty()) {
        return {};
    }
    std::vector<std::string> left_out;
    for (const auto& [judge, division] : report.judges_not_counted) {
        // The judge's name goes through for_terminal before it enters the line; the division is
        // added as it stands.
        left_out.push_back(for_terminal(judge) + " (" + division + ")");
    }
    return {"Counted: judges of the divisions " + joined(report.divisions_counted) +
            "; not counted: " + (left_out.empty() ? "none" : joined(left_out)) + "."};
}

// Builds one sentence in two halves, what ranks the songs and then how ties are settled, followed
// by a line for each rule that can leave a song unranked.
std::vector<std::string> rule_lines(const Report& report) {
    const TallyOptions& o = report.options;
    std::string rule = o.normalize ? "Ranked by normalised score (raw score beside it)"
                                   : "Ranked by score, the mean of the judges' scores";
    // The centre is named only when scores are not normalised: with both normalize and a median
    // centre set, the line still says normalised score.
    if (!o.normalize && o.centre == Centre::median) {
        rule = "Ranked by the median of the judges' scores (the mean beside it)";
    } else if (!o.normalize && o.centre == Centre::trimmed) {
        rule = "Ranked by the trimmed mean of the judges' scores, the highest and lowest "
               "dropped where 5 or more judges scored the song (the mean beside it)";
    }
    // Each case closes the sentence with its own full stop, so a new TieBreak value needs a case
    // here or the rule ends unfinished.
    switch (o.tie_break) {
    case TieBreak::none:
        rule += "; equal scores share a rank.";
        break;
    case TieBreak::judges:
        rule += "; equal scores go by the number of judges, more first, and share a rank "
                "only when that is equal too.";
        break;
    case TieBreak::category:
        rule += "; equal scores go by the " + std::string(SCORE_CATEGORIES.at(o.category)) +
                " mean, higher first, and share a rank only when that is equal too.";
        break;
    }
    std::vector<std::string> lines{rule};
    // A minimum of 0 or 1 gets no line; a minimum of 3 reads "fewer than 3 judges".
    if (o.min_ratings > 1) {
        lines.push_back("Songs scored by fewer than " + std::to_string(o.min_ratings) +
                        " judges are listed after the ranked ones, unranked.");
    }
    if (o.normalize) {
        lines.emplace_back("Songs without a normalised score are listed after the ranked ones, "
                           "unranked.");
    }
    return lines;
}

// Without a data file nothing says which names are the contest's songs.
std::vector<std::string> songs_lines(const Report& report, std::size_t width) {
    if (!report.songs_from_forms) {
        return {};
    }
    std::vector<std::string> lines{
        "The songs are the names the forms give (no data file to check them against)."};
    // One name can come from a single form because it was misspelt there, so each is listed with
    // its form. This list grows with the forms, which is why it is wrapped to the width.
    if (!report.named_once.empty()) {
        std::vector<std::string> named;
        for (const auto& [song, form] : report.named_once) {
            named.push_back(for_terminal(report.songs[song].shown) + " (" + shown_path(form) + ")");
        }
        lines.push_back(wrap_words("Named by one form only: " + joined(named) + ".", width));
    }
    return lines;
}

} // namespace

// The comma depends on whether the list has text yet, not on the position: "a", "b" gives "a, b",
// while an empty first item leaves no comma behind it.
std::string joined(const std::vector<std::string>& items) {
    std::string list;
    for (const std::string& item : items) {
        list += (list.empty() ? "" : ", ") + item;
    }
    return list;
}

std::vector<std::string> summary_lines(const Report& report, std::size_t width) {
    std::vector<std::string> lines{"Results: " + plural(report.forms, "form") + " counted, " +
                                   plural(report.results.judges.size(), "judge") + ", " +
                                   plural(report.songs.size(), "song")};
    // The order in the braces is the order on the screen: counts, divisions, songs, then rules. A
    // part that returns no lines takes up no room.
    for (auto part : {counted_lines(report), songs_lines(report, width), rule_lines(report)}) {
        lines.insert(lines.end(), part.begin(), part.end());
    }
    return lines;
}

// Gathers both lists in one pass. They are independent, so a judge who is flagged and also does
// not normalise appears in both notes.
std::vector<std::string> judge_notes(const Report& report) {
    std::vector<std::string> left_out;
    std::vector<std::string> flagged;
    for (const JudgeResult& judge : report.results.judges) {
        if (judge.flagged) {
            flagged.push_back(for_terminal(judge.id));
        }
        // The reason is worked out from the song count alone: a judge with 1 song reads "fewer
        // than 2 songs", and one with 4 who still does not normalise reads "all alike".
        if (!judge.normalizes) {
            left_out.push_back(for_terminal(judge.id) +
                               (judge.songs < 2 ? " (fewer than 2 songs)" : " (all alike)"));
        }
    }
    std::vector<std::string> notes{"Corr.: Pearson correlation with the other judges' mean on "
                                   "the same songs (3 or more)."};
    if (!flagged.empty()) {
        notes.push_back(std::string(FLAG_RULE) + ": " + joined(flagged));
    }
    if (!left_out.empty()) {
        notes.push_back("Left out of the normalised scores: " + joined(left_out));
    }
    return notes;
}

SongFigures song_figures(const SongResult& song) {
    SongFigures figures;
    // A song nobody scored has no mean to print, so its score and categories keep their empty
    // strings and show as blank cells.
    if (song.judges > 0) {
        figures.score = decimal(song.score(), 3);
        for (std::size_t c = 0; c < CATEGORY_COUNT; ++c) {
            figures.categories[c] = decimal(song.category(c), 2);
        }
    }
    figures.normalized = song.normalized ? fixed3(*song.normalized) : "";
    return figures;
}

// The braces fill JudgeFigures by position: mean, spread, correlation. All three are text, so a
// swapped pair would still compile and print under the wrong heading. A figure the judge lacks
// becomes an empty cell.
JudgeFigures judge_figures(const JudgeResult& judge) {
    return {judge.mean ? decimal(*judge.mean, 3) : "", judge.spread ? fixed3(*judge.spread) : "",
            judge.correlation ? fixed3(*judge.correlation) : ""};
}

} // namespace qh3::tally
