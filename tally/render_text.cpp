// The results on the screen: what was counted and by which rules, the songs' table
// and the judges' report.
#include "tally/render.h"
#include "tally/render_parts.h"

#include "common/text.h"
#include "contest/rating_layout.h"

#include <array>

namespace qh3::tally {
namespace {

constexpr std::size_t PLAYER_WIDTH = 14;
constexpr std::size_t TABLE_WIDTH = 78;

std::string cut(std::string_view text, std::size_t most) {
    if (text.size() <= most) {
        return std::string(text);
    }
    return std::string(text.substr(0, most - 1)) + "~";
}

std::string joined(const std::vector<std::string>& items) {
    std::string list;
    for (const std::string& item : items) {
        list += (list.empty() ? "" : ", ") + item;
    }
    return list;
}

std::string without_trailing_blanks(std::string line) {
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

void table_line(std::string& out, const std::string& rank, const std::string& song,
                const std::string& player, const std::string& judges, const std::string& score,
                const std::array<std::string, CATEGORY_COUNT>& categories,
                const std::string& normalized) {
    std::string line;
    append_format(line, "%3s %-11s %-14s %3s %6s", rank.c_str(), song.c_str(),
                  cut(player, PLAYER_WIDTH).c_str(), judges.c_str(), score.c_str());
    for (const std::string& c : categories) {
        append_format(line, " %5s", c.c_str());
    }
    append_format(line, " %6s", normalized.c_str());
    out += without_trailing_blanks(line) + "\n";
}

// Which judges counted, where only some divisions do.
std::string counted_sentence(const Report& report) {
    if (report.divisions_counted.empty()) {
        return {};
    }
    std::vector<std::string> left_out;
    for (const auto& [judge, division] : report.judges_not_counted) {
        left_out.push_back(printable(judge) + " (" + division + ")");
    }
    return "Counted: judges of the divisions " + joined(report.divisions_counted) +
           "; not counted: " + (left_out.empty() ? "none" : joined(left_out)) + ".\n";
}

std::string rule_sentence(const Report& report) {
    const TallyOptions& o = report.options;
    std::string text = o.normalize ? "Ranked by normalised score (raw score beside it)"
                                   : "Ranked by score, the mean of the judges' scores";
    switch (o.tie_break) {
    case TieBreak::none:
        text += "; equal scores share a rank.\n";
        break;
    case TieBreak::judges:
        text += "; equal scores go by the number of judges, more first, and share a rank "
                "only when that is equal too.\n";
        break;
    case TieBreak::category:
        text += "; equal scores go by the " + std::string(SCORE_CATEGORIES.at(o.category)) +
                " mean, higher first, and share a rank only when that is equal too.\n";
        break;
    }
    if (o.min_ratings > 1) {
        text += "Songs scored by fewer than " + std::to_string(o.min_ratings) +
                " judges are listed after the ranked ones, unranked.\n";
    }
    if (o.normalize) {
        text += "Songs without a normalised score are listed after the ranked ones, unranked.\n";
    }
    return text;
}

// Without a data file nothing says which names are the contest's songs.
std::string songs_sentence(const Report& report) {
    if (!report.songs_from_forms) {
        return {};
    }
    std::string text = "The songs are the names the forms give (no data file to check them "
                       "against).\n";
    if (!report.named_once.empty()) {
        std::vector<std::string> named;
        for (const auto& [song, form] : report.named_once) {
            named.push_back(printable(report.songs[song].shown) + " (" + printable(form) + ")");
        }
        text += wrap_words("Named by one form only: " + joined(named) + ".", TABLE_WIDTH) + "\n";
    }
    return text;
}

void song_line(std::string& out, const Report& report, const SongResult& song) {
    const BookSong& known = report.songs[song.song];
    std::array<std::string, CATEGORY_COUNT> categories;
    std::string score;
    if (song.judges > 0) {
        score = decimal(song.score(), 3);
        for (std::size_t c = 0; c < CATEGORY_COUNT; ++c) {
            categories[c] = decimal(song.category(c), 2);
        }
    }
    table_line(out, song.rank ? std::to_string(*song.rank) : "-", printable(known.shown),
               printable(known.player), std::to_string(song.judges), score, categories,
               song.normalized ? fixed3(*song.normalized) : "");
}

std::string song_table(const Report& report) {
    const std::string rule = std::string(TABLE_WIDTH, '-') + "\n";
    std::string out;
    table_line(out, "#", "Song", "Player", "Jdg", "Score", {"SAM", "TEC", "FRM", "ORI", "PER"},
               "Norm.");
    out += rule;
    bool unranked = false;
    for (const SongResult& song : report.results.songs) {
        if (!song.rank && !unranked) {
            unranked = true;
            out += rule + "Not ranked:\n";
        }
        song_line(out, report, song);
    }
    return out + rule;
}

std::string judge_line(const Report& report, std::size_t j) {
    const JudgeResult& judge = report.results.judges[j];
    std::string line;
    const auto [assigned, extra] = assignment_of(report, j);
    append_format(line, "%-6s %-9s %5zu %8s %5s %6s %7s %7s", printable(judge.id).c_str(),
                  division_of(report, j).c_str(), judge.songs, assigned.c_str(), extra.c_str(),
                  judge.mean ? decimal(*judge.mean, 3).c_str() : "",
                  judge.spread ? fixed3(*judge.spread).c_str() : "",
                  judge.correlation ? fixed3(*judge.correlation).c_str() : "");
    if (judge.flagged) {
        line += "  flagged";
    }
    return without_trailing_blanks(line) + "\n";
}

std::string judge_report(const Report& report) {
    std::string out = "Judges\n"
                      "Judge  Division  Songs Assigned Extra   Mean  Spread   Corr.\n";
    std::vector<std::string> left_out;
    std::vector<std::string> flagged;
    for (std::size_t j = 0; j < report.results.judges.size(); ++j) {
        const JudgeResult& judge = report.results.judges[j];
        out += judge_line(report, j);
        if (judge.flagged) {
            flagged.push_back(printable(judge.id));
        }
        if (!judge.normalizes) {
            left_out.push_back(printable(judge.id) +
                               (judge.songs < 2 ? " (fewer than 2 songs)" : " (all alike)"));
        }
    }
    out += "Corr.: Pearson correlation with the other judges' mean on the same songs "
           "(3 or more).\n";
    if (!flagged.empty()) {
        out +=
            "Flagged (correlation below 0, disagreeing with the others): " + joined(flagged) + "\n";
    }
    if (!left_out.empty()) {
        out += "Left out of the normalised scores: " + joined(left_out) + "\n";
    }
    return out;
}

} // namespace

std::string results_text(const Report& report) {
    return "Results: " + plural(report.forms, "form") + " counted, " +
           plural(report.results.judges.size(), "judge") + ", " +
           plural(report.songs.size(), "song") + "\n" + counted_sentence(report) +
           songs_sentence(report) + rule_sentence(report) + "\n" + song_table(report) + "\n" +
           judge_report(report);
}

} // namespace qh3::tally
