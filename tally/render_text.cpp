// The results on the screen: what was counted and by which rules, the songs' table
// and the judges' report.
#include "tally/render.h"
#include "tally/render_confidence.h"
#include "tally/render_parts.h"
#include "tally/shown.h"

#include "common/text.h"
#include "contest/rating_layout.h"
#include "unicode/unicode.h"

#include <algorithm>
#include <array>

namespace qh3::tally {
namespace {

// Song names are padded to this width but not cut, so a longer one pushes the rest of its row to
// the right; players are cut to theirs.
constexpr std::size_t SONG_WIDTH = 11;
constexpr std::size_t PLAYER_WIDTH = 14;
// The width of a full row from table_line: 3 + 1 + 11 + 1 + 14 + 1 + 3 + 1 + 6 makes 41, five
// categories of 6 add 30, and the last column 7. Widening a column means changing this too.
constexpr std::size_t TABLE_WIDTH = 78;
constexpr std::size_t JUDGE_WIDTH = 6;

// Columns on the terminal, not bytes: a letter of two bytes takes one column, a
// wide one two, a combining mark none.
std::size_t columns(std::string_view text) {
    std::size_t taken = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Decoded c = decode_at(text, at);
        // A negative width counts as 0; cast to size_t as it is, it would become a huge number.
        taken += static_cast<std::size_t>(std::max(display_width(c.code), 0));
        at += c.size;
    }
    return taken;
}

// Cut between characters, never inside one.
std::string cut(std::string_view text, std::size_t most) {
    // Text that fits comes back whole, without the mark. The limit must be at least 1, since most
    // - 1 is unsigned and would wrap at 0.
    if (columns(text) <= most) {
        return std::string(text);
    }
    std::size_t at = 0;
    std::size_t taken = 0;
    while (at < text.size()) {
        const Decoded c = decode_at(text, at);
        const auto columns_of_c = static_cast<std::size_t>(std::max(display_width(c.code), 0));
        // Stops one column early to leave room for the "~": with a limit of 14, sixteen plain
        // letters keep 13.
        if (taken + columns_of_c > most - 1) {
            break;
        }
        taken += columns_of_c;
        at += c.size;
    }
    // A wide character that does not fit can leave a column free, and a blank fills it. Eight wide
    // characters cut to 14 keep six (12 columns), then one blank and the "~".
    return std::string(text.substr(0, at)) + std::string(most - 1 - taken, ' ') + "~";
}

// Stands in for a printf width such as %-11s, which counts bytes and would misalign names with
// accented or wide letters. Text already at or over the width is returned unchanged.
std::string padded(const std::string& text, std::size_t width) {
    const std::size_t taken = columns(text);
    return taken < width ? text + std::string(width - taken, ' ') : text;
}

// Empty cells at the end of a row are printed as blanks. Callers add the newline after this call,
// since a newline at the end would stop the trimming.
std::string without_trailing_blanks(std::string line) {
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

// Prints the heading as well as the songs, so both share one set of widths. Figures arrive as text
// because a cell may be empty or "-".
void table_line(std::string& out, const std::string& rank, const std::string& song,
                const std::string& player, const std::string& judges, const std::string& score,
                const std::array<std::string, CATEGORY_COUNT>& categories,
                const std::string& normalized) {
    std::string line;
    append_format(line, "%3s %s %s %3s %6s", rank.c_str(), padded(song, SONG_WIDTH).c_str(),
                  padded(cut(player, PLAYER_WIDTH), PLAYER_WIDTH).c_str(), judges.c_str(),
                  score.c_str());
    for (const std::string& c : categories) {
        append_format(line, " %5s", c.c_str());
    }
    append_format(line, " %6s", normalized.c_str());
    out += without_trailing_blanks(line) + "\n";
}

// A cell of the table as that terminal is sent it, so that its columns are counted
// in what the terminal shows.
std::string cell(std::string_view text, Terminal terminal) {
    return on_terminal(for_terminal(text), terminal);
}

void song_line(std::string& out, const Report& report, const SongResult& song, Terminal terminal) {
    // song.song is the index into report.songs, not the row's place in the results.
    const BookSong& known = report.songs[song.song];
    const SongFigures figures = song_figures(song);
    table_line(out, song.rank ? std::to_string(*song.rank) : "-", cell(known.shown, terminal),
               cell(known.player, terminal), std::to_string(song.judges), figures.score,
               figures.categories, figures.normalized);
}

std::string song_table(const Report& report, Terminal terminal) {
    const std::string rule = std::string(TABLE_WIDTH, '-') + "\n";
    std::string out;
    // The category headings must stand in the same order as the figures song_figures fills in.
    table_line(out, "#", "Song", "Player", "Jdg", "Score", {"SAM", "TEC", "FRM", "ORI", "PER"},
               "Norm.");
    out += rule;
    bool unranked = false;
    for (const SongResult& song : report.results.songs) {
        // Relies on the results holding ranked songs first: the heading is printed once, at the
        // first song without a rank, and every song after it falls below.
        if (!song.rank && !unranked) {
            unranked = true;
            out += rule + "Not ranked:\n";
        }
        song_line(out, report, song, terminal);
    }
    return out + rule;
}

std::string judge_line(const Report& report, std::size_t j, Terminal terminal) {
    const JudgeResult& judge = report.results.judges[j];
    const JudgeFigures figures = judge_figures(judge);
    std::string line;
    const auto [assigned, extra] = assignment_of(report, j);
    // A row takes 60 columns, 6 + 9 + 5 + 8 + 5 + 6 + 7 + 7 and seven blanks between, so the flag
    // brings it to 69.
    append_format(line, "%s %-9s %5zu %8s %5s %6s %7s %7s",
                  padded(cell(judge.id, terminal), JUDGE_WIDTH).c_str(),
                  division_of(report, j).c_str(), judge.songs, assigned.c_str(), extra.c_str(),
                  figures.mean.c_str(), figures.spread.c_str(), figures.correlation.c_str());
    if (judge.flagged) {
        line += "  flagged";
    }
    return without_trailing_blanks(line) + "\n";
}

std::string judge_report(const Report& report, Terminal terminal) {
    // The heading is spaced by hand to match judge_line's widths, so the two must change together.
    std::string out = "Judges\n"
                      "Judge  Division  Songs Assigned Extra   Mean  Spread   Corr.\n";
    for (std::size_t j = 0; j < report.results.judges.size(); ++j) {
        out += judge_line(report, j, terminal);
    }
    for (const std::string& note : judge_notes(report)) {
        out += note + "\n";
    }
    return out;
}

// Each ranked song's interval, the runs of tied songs each under its line.
std::string interval_table(const Report& report, Terminal terminal) {
    std::string out;
    for (const std::string& line : interval_lines(report)) {
        out += line + "\n";
    }
    // With fewer than two votes only the lines from interval_lines are shown. Past this test
    // report.confidence is dereferenced, so interval_lines must return nothing when there is none.
    if (out.empty() || report.votes.size() < 2) {
        return out;
    }
    const Confidence& confidence = *report.confidence;
    // This heading is literal text, so a change to SONG_WIDTH or PLAYER_WIDTH means respacing it
    // by hand.
    out += "  # Song        Player          Low High  First\n";
    const std::vector<SongResult>& songs = report.results.songs;
    // A run holds the first and last positions, both included, in the results' order. One iterator
    // walks the runs beside the songs, so they must be ascending and must not overlap. For a run
    // of 2 to 4, the line goes above position 2 and the iterator moves on after 4.
    auto run = confidence.tied.begin();
    for (std::size_t i = 0; i < songs.size() && songs[i].rank; ++i) {
        if (run != confidence.tied.end() && run->first == i) {
            out += "Statistically tied: " + tied_ranks(report, *run) + "\n";
        }
        // Intervals are looked up by song index, not by table position, and every ranked song must
        // have one.
        const RankInterval& interval = *confidence.songs[songs[i].song];
        const BookSong& known = report.songs[songs[i].song];
        std::string line;
        append_format(line, "%3zu %s %s %3zu %4zu  %s", *songs[i].rank,
                      padded(cell(known.shown, terminal), SONG_WIDTH).c_str(),
                      padded(cut(cell(known.player, terminal), PLAYER_WIDTH), PLAYER_WIDTH).c_str(),
                      interval.low, interval.high, decimal(interval.first, 3).c_str());
        out += line + "\n";
        if (run != confidence.tied.end() && run->second == i) {
            ++run;
        }
    }
    return out;
}

// Each song's rank under each rule, and the songs that move by more than one.
std::string rules_table(const Report& report, Terminal terminal) {
    if (report.rule_ranks.empty()) {
        return "";
    }
    std::string out = "Ranks under each rule (the first ranks):\n  # Song       ";
    for (const auto& [rule, ranks] : report.rule_ranks) {
        // The rule's numeric value picks its word, so RULE_WORDS must follow the order of the
        // enum.
        append_format(out, " %10s",
                      std::string(RULE_WORDS.at(static_cast<std::size_t>(rule))).c_str());
    }
    out += "\n";
    for (const SongResult& song : report.results.songs) {
        std::string line;
        // The temporary string from to_string lives until the end of this call, so its c_str() is
        // still valid while the line is formatted.
        append_format(line, "%3s %s", song.rank ? std::to_string(*song.rank).c_str() : "-",
                      padded(cell(report.songs[song.song].shown, terminal), SONG_WIDTH).c_str());
        for (const auto& [rule, ranks] : report.rule_ranks) {
            // A song without a rank under this rule shows "-", even if it has one in the results.
            const std::optional<std::size_t> rank = ranks[song.song];
            append_format(line, " %10s", rank ? std::to_string(*rank).c_str() : "-");
        }
        out += without_trailing_blanks(line) + "\n";
    }
    std::vector<std::string> moved;
    std::ranges::transform(
        songs_moved_by_rules(report), std::back_inserter(moved),
        [&](std::size_t song) { return cell(report.songs[song].shown, terminal); });
    return out +
           (moved.empty()
                ? std::string("No song's rank differs by more than one between "
                              "the rules.\n")
                : "Ranks that differ by more than one between the rules: " + joined(moved) + "\n");
}

} // namespace

// Joins the blocks in reading order, with a blank line before each. The agreement lines follow the
// judges' notes directly, as part of that block.
std::string results_text(const Report& report, Terminal terminal) {
    std::string out;
    for (const std::string& line : summary_lines(report, TABLE_WIDTH)) {
        out += line + "\n";
    }
    out += "\n" + song_table(report, terminal);
    // Testing for empty text keeps a table that does not apply from leaving a stray blank line;
    // the intervals below do the same.
    if (const std::string rules = rules_table(report, terminal); !rules.empty()) {
        out += "\n" + rules;
    }
    if (const std::string intervals = interval_table(report, terminal); !intervals.empty()) {
        out += "\n" + intervals;
    }
    out += "\n" + judge_report(report, terminal);
    for (const std::string& line : agreement_lines(report)) {
        out += line + "\n";
    }
    return out;
}

} // namespace qh3::tally
