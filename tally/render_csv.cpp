// The two CSV files: the results table and the judges' report.
#include "tally/render.h"
#include "tally/render_parts.h"

#include "common/text.h"

namespace qh3::tally {

// Builds both tables row by row, with an empty cell where a figure does not exist. Outside text is
// made printable by csv_text, given its apostrophe by csv_shown and quoted last by csv_field, so
// the apostrophe lands inside the quotes: =A1,B1 becomes "'=A1,B1". Numbers skip this chain, since
// a negative one would gain an apostrophe and turn into text.
std::string csv_shown(std::string_view shown) {
    // What a spreadsheet takes for the start of a formula, as OWASP lists it.
    constexpr std::string_view formula_starts = "=+-@\t\r";
    std::string cell(shown);
    if (!cell.empty() && formula_starts.find(cell.front()) != std::string_view::npos) {
        cell.insert(0, 1, '\'');
    }
    return csv_field(cell);
}

std::string csv_text(std::string_view text) {
    return csv_shown(printable(text));
}

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        // Quotes inside are doubled: a "b" c becomes "a ""b"" c".
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

std::string results_csv(const Report& report) {
    std::string out = "rank,song,player,judges,score,sam,tec,frm,ori,per,normalized\r\n";
    for (const SongResult& song : report.results.songs) {
        const BookSong& known = report.songs[song.song];
        out += (song.rank ? std::to_string(*song.rank) : "") + "," + csv_text(known.shown) + "," +
               csv_text(known.player) + "," + std::to_string(song.judges) + ",";
        // Without judges the score and the five means stay empty rather than 0; their commas still
        // go out, so the row keeps its eleven columns.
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
        // Both are appended unquoted below, so they must hold no comma, quote or line break.
        const auto [assigned, extra] = assignment_of(report, j);
        out += csv_text(judge.id) + "," + csv_shown(division_of(report, j)) + "," +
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

} // namespace qh3::tally
