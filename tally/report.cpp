#include "tally/report.h"

#include "common/text.h"
#include "forms/rating_layout.h"

#include <cmath>

namespace qh3::tally {
namespace {

constexpr std::size_t PLAYER_WIDTH = 14;
constexpr std::size_t TABLE_WIDTH = 78;

std::string fixed3(double value) {
    std::string text;
    // No "-0.000" for a value that rounds to nothing.
    append_format(text, "%.3f", std::fabs(value) < 0.0005 ? 0.0 : value);
    return text;
}

std::string cut(std::string_view text, std::size_t most) {
    if (text.size() <= most) {
        return std::string(text);
    }
    return std::string(text.substr(0, most - 1)) + "~";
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
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    out += line + "\n";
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
        std::string list;
        for (const auto& [song, form] : report.named_once) {
            list += (list.empty() ? "" : ", ") + printable(report.songs[song].shown) + " (" +
                    printable(form) + ")";
        }
        text += wrap_words("Named by one form only: " + list + ".", TABLE_WIDTH) + "\n";
    }
    return text;
}

std::string divisions_of(const Report& report, std::size_t judge) {
    return judge < report.divisions.size() ? report.divisions[judge] : std::string();
}

// The judge's assigned and extra songs, or two empty cells without a data file.
std::pair<std::string, std::string> assignment_of(const Report& report, std::size_t judge) {
    if (judge >= report.assignment.size()) {
        return {};
    }
    const auto [assigned, extra] = report.assignment[judge];
    return {std::to_string(assigned), std::to_string(extra)};
}

} // namespace

std::string csv_text(std::string_view text) {
    // What a spreadsheet takes for the start of a formula, as OWASP lists it.
    constexpr std::string_view formula_starts = "=+-@\t\r";
    std::string shown = printable(text);
    if (!shown.empty() && formula_starts.find(shown.front()) != std::string_view::npos) {
        shown.insert(0, 1, '\'');
    }
    return csv_field(shown);
}

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

std::string results_text(const Report& report) {
    std::string out;
    out += "Results: " + plural(report.forms, "form") + " counted, " +
           plural(report.results.judges.size(), "judge") + ", " +
           plural(report.songs.size(), "song") + "\n";
    if (!report.counted.empty()) {
        out += report.counted + "\n";
    }
    out += songs_sentence(report);
    out += rule_sentence(report) + "\n";
    table_line(out, "#", "Song", "Player", "Jdg", "Score", {"SAM", "TEC", "FRM", "ORI", "PER"},
               "Norm.");
    out += std::string(TABLE_WIDTH, '-') + "\n";
    bool unranked = false;
    for (const SongResult& song : report.results.songs) {
        if (!song.rank && !unranked) {
            unranked = true;
            out += std::string(TABLE_WIDTH, '-') + "\nNot ranked:\n";
        }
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
    out += std::string(TABLE_WIDTH, '-') + "\n\n";

    out += "Judges\n";
    out += "Judge  Division  Songs Assigned Extra   Mean  Spread   Corr.\n";
    std::vector<std::string> left_out;
    std::vector<std::string> flagged;
    for (std::size_t j = 0; j < report.results.judges.size(); ++j) {
        const JudgeResult& judge = report.results.judges[j];
        std::string line;
        const auto [assigned, extra] = assignment_of(report, j);
        append_format(line, "%-6s %-9s %5zu %8s %5s %6s %7s %7s", printable(judge.id).c_str(),
                      divisions_of(report, j).c_str(), judge.songs, assigned.c_str(), extra.c_str(),
                      judge.mean ? decimal(*judge.mean, 3).c_str() : "",
                      judge.spread ? fixed3(*judge.spread).c_str() : "",
                      judge.correlation ? fixed3(*judge.correlation).c_str() : "");
        if (judge.flagged) {
            line += "  flagged";
            flagged.push_back(printable(judge.id));
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        out += line + "\n";
        if (!judge.normalizes) {
            left_out.push_back(printable(judge.id) +
                               (judge.songs < 2 ? " (fewer than 2 songs)" : " (all alike)"));
        }
    }
    out += "Corr.: Pearson correlation with the other judges' mean on the same songs "
           "(3 or more).\n";
    if (!flagged.empty()) {
        std::string list;
        for (const std::string& id : flagged) {
            list += (list.empty() ? "" : ", ") + id;
        }
        out += "Flagged (correlation below 0, disagreeing with the others): " + list + "\n";
    }
    if (!left_out.empty()) {
        std::string list;
        for (const std::string& id : left_out) {
            list += (list.empty() ? "" : ", ") + id;
        }
        out += "Left out of the normalised scores: " + list + "\n";
    }
    return out;
}

std::string results_csv(const Report& report) {
    std::string out = "rank,song,player,judges,score,sam,tec,frm,ori,per,normalized\r\n";
    for (const SongResult& song : report.results.songs) {
        const BookSong& known = report.songs[song.song];
        out += (song.rank ? std::to_string(*song.rank) : "") + "," + csv_text(known.shown) + "," +
               csv_text(known.player) + "," + std::to_string(song.judges) + ",";
        out += song.judges > 0 ? decimal(song.score(), 3) : "";
        for (std::size_t c = 0; c < CATEGORY_COUNT; ++c) {
            out += "," + (song.judges > 0 ? decimal(song.category(c), 3) : "");
        }
        out += "," + (song.normalized ? fixed3(*song.normalized) : "") + "\r\n";
    }
    return out;
}

std::string judges_csv(const Report& report) {
    std::string out = "judge,division,songs,mean,spread,correlation,flagged,assigned,extra\r\n";
    for (std::size_t j = 0; j < report.results.judges.size(); ++j) {
        const JudgeResult& judge = report.results.judges[j];
        const auto [assigned, extra] = assignment_of(report, j);
        out += csv_text(judge.id) + "," + csv_text(divisions_of(report, j)) + "," +
               std::to_string(judge.songs) + "," + (judge.mean ? decimal(*judge.mean, 3) : "") +
               "," + (judge.spread ? fixed3(*judge.spread) : "") + "," +
               (judge.correlation ? fixed3(*judge.correlation) : "") + "," +
               (judge.flagged ? "1" : "0") + ",";
        out += assigned;
        out += ',';
        out += extra;
        out += "\r\n";
    }
    return out;
}

std::string comments_text(const Report& report) {
    std::string out = "Comments on the songs, in the order of the results\n";
    for (const SongResult& song : report.results.songs) {
        const BookSong& known = report.songs[song.song];
        out += "\n" + (song.rank ? std::to_string(*song.rank) + ". " : std::string("-. ")) +
               printable(known.shown) + " (" + printable(known.player) + ")\n";
        const std::vector<std::string>& comments = report.comments[song.song];
        if (comments.empty()) {
            out += "\n    (no comments)\n";
        }
        for (const std::string& comment : comments) {
            out += "\n";
            std::size_t start = 0;
            while (start <= comment.size()) {
                const std::size_t end = std::min(comment.find('\n', start), comment.size());
                out += "    " + printable(comment.substr(start, end - start)) + "\n";
                start = end + 1;
            }
        }
    }
    return out;
}

} // namespace qh3::tally
