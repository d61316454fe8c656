// The two CSV files: the results table and the judges' report.
#include "tally/render.h"
#include "tally/render_parts.h"
#include "tally/shown.h"

#include "common/text.h"

namespace qh3::tally {
namespace {

// UTF-8's byte-order mark: without it a spreadsheet program reads the file in the
// computer's own code page and shows letters as two or three others.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Empty for a song without an interval: one unranked, or fewer than 2 judges.
std::string interval_cells(const std::optional<RankInterval>& interval) {
    // Each cell brings its own comma in front, so three commas make three empty cells and the row
    // stays as wide as the heading. `first` is the share of resamples that rank the song first,
    // not a bound of the interval.
    if (!interval) {
        return ",,,";
    }
    return "," + std::to_string(interval->low) + "," + std::to_string(interval->high) + "," +
           decimal(interval->first, 3);
}

} // namespace

// Heading and rows are built apart and must add the same columns in the same order: the eleven
// fixed ones, one for each rule, then three more with a confidence.
std::string results_csv(const Report& report) {
    std::string out = std::string(BYTE_ORDER_MARK) +
                      "rank,song,player,judges,score,sam,tec,frm,ori,per,normalized";
    for (const auto& [rule, ranks] : report.rule_ranks) {
        out += ",rank_" + std::string(RULE_WORDS.at(static_cast<std::size_t>(rule)));
    }
    out += report.confidence ? ",rank_low,rank_high,p_first\r\n" : "\r\n";
    for (const SongResult& song : report.results.songs) {
        const BookSong& known = report.songs[song.song];
        out += (song.rank ? std::to_string(*song.rank) : "") + "," + for_csv_cell(known.shown) +
               "," + for_csv_cell(known.player) + "," + std::to_string(song.judges) + ",";
        // A song without judges has no mean, so its score and category cells stay empty instead of
        // reading as 0.
        out += song.judges > 0 ? decimal(song.score(), 3) : "";
        for (std::size_t c = 0; c < CATEGORY_COUNT; ++c) {
            out += "," + (song.judges > 0 ? decimal(song.category(c), 3) : "");
        }
        out += "," + (song.normalized ? fixed3(*song.normalized) : "");
        for (const auto& [rule, ranks] : report.rule_ranks) {
            // `ranks` goes by the song's number in report.songs, not by its place in the results.
            out += "," + (ranks[song.song] ? std::to_string(*ranks[song.song]) : "");
        }
        if (report.confidence) {
            out += interval_cells(report.confidence->songs[song.song]);
        }
        out += "\r\n";
    }
    return out;
}

// `j` is a judge's place in the results and also finds the division and the assignment, so those
// lists must follow the same order.
std::string judges_csv(const Report& report) {
    std::string out = std::string(BYTE_ORDER_MARK) +
                      "judge,division,songs,mean,spread,correlation,flagged,assigned,extra\r\n";
    for (std::size_t j = 0; j < report.results.judges.size(); ++j) {
        const JudgeResult& judge = report.results.judges[j];
        const auto [assigned, extra] = assignment_of(report, j);
        out += for_csv_cell(judge.id) + "," + csv_words(division_of(report, j)) + "," +
               std::to_string(judge.songs) + "," + (judge.mean ? decimal(*judge.mean, 3) : "") +
               "," + (judge.spread ? fixed3(*judge.spread) : "") + "," +
               (judge.correlation ? fixed3(*judge.correlation) : "") + "," +
               (judge.flagged ? "1" : "0") + ",";
        // Both are digits or empty, so they need no quoting.
        out += assigned;
        out += ',';
        out += extra;
        out += "\r\n";
    }
    return out;
}

} // namespace qh3::tally
