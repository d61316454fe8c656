// The comments file: every song's comments under its rank, indented, escaped.
#include "tally/render.h"
#include "tally/shown.h"

#include "common/text.h"

#include <algorithm>

namespace qh3::tally {

// A result's `song` is its number in report.songs and report.comments, while its place in the
// results gives the order here. An unranked song is headed "-. ".
std::string comments_text(const Report& report) {
    std::string out = "Comments on the songs, in the order of the results\n";
    for (const SongResult& song : report.results.songs) {
        const BookSong& known = report.songs[song.song];
        out += "\n" + (song.rank ? std::to_string(*song.rank) + ". " : std::string("-. ")) +
               for_comments_file(known.shown) + " (" + for_comments_file(known.player) + ")\n";
        const std::vector<std::string>& comments = report.comments[song.song];
        if (comments.empty()) {
            out += "\n    (no comments)\n";
        }
        for (const std::string& comment : comments) {
            out += "\n";
            std::size_t start = 0;
            // The `<=` gives an empty comment one indented line and keeps an empty last line: for
            // "a\n" the second turn starts at 2, the size, and writes the indent alone.
            while (start <= comment.size()) {
                const std::size_t end = std::min(comment.find('\n', start), comment.size());
                out += "    " + for_comments_file(comment.substr(start, end - start)) + "\n";
                start = end + 1;
            }
        }
    }
    return out;
}

} // namespace qh3::tally
