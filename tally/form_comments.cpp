#include "tally/form_reader_parts.h"

#include "common/text.h"
#include "tally/shown.h"

#include <algorithm>
#include <map>

namespace qh3::tally::reading {

void Reader::open_comment(std::size_t n, std::string_view rest) {
    std::string_view name = rest;
    std::string_view inline_text;
    if (const std::size_t dash = rest.find(" - "); dash != std::string_view::npos) {
        name = rest.substr(0, dash);
        inline_text = trim(rest.substr(dash + 3));
    } else if (rest.ends_with(" -") || rest == "-") {
        name = rest.substr(0, rest.size() - 1);
    }
    comments_.push_back({n, std::string(trim(name)), {}});
    note_escaped(n, "the comment's heading", comments_.back().name);
    if (!inline_text.empty()) {
        comment_text(n, inline_text);
    }
    in_comment_ = true;
}

void Reader::comment_text(std::size_t n, std::string_view text) {
    comments_.back().text.push_back(text);
    note_escaped(n, "comment text", text);
}

// What the outputs will escape, said once where it was typed, so that the judge
// learns why the page shows `\u{202E}` instead of their words.
void Reader::note_escaped(std::size_t n, std::string_view whose, std::string_view text) {
    if (const std::string what = escaped_in(text); !what.empty()) {
        problem(n, Severity::note,
                std::string(whose) + " holds " + what + ", shown escaped: " + quoted(text));
    }
}

// Whose each block is, by its heading: "NAME" is about the rows of that name,
// "NAME.EXT" (a judge's own, for a pasted row) about the rows of that song. The
// k-th block about one song belongs to its k-th row. A name whose rows are of
// several songs leaves the block open: the order of the blocks cannot tell,
// since a row pasted from SUPMENT.FRM may stand above or below the others.
void Reader::match_comments() {
    std::map<std::string_view, std::vector<std::size_t>> rows_named;
    std::map<std::string, std::vector<std::size_t>> rows_filed; // NAME.EXT in upper case
    for (std::size_t i = 0; i < form_.rows.size(); ++i) {
        rows_named[form_.rows[i].name].push_back(i);
        rows_filed[upper(form_.rows[i].song())].push_back(i);
    }
    std::map<std::string_view, std::size_t> used;
    for (const CommentBlock& block : comments_) {
        const std::vector<std::size_t>* rows = nullptr;
        if (const auto named = rows_named.find(block.name); named != rows_named.end()) {
            rows = &named->second;
        } else if (const auto filed = rows_filed.find(upper(block.name));
                   filed != rows_filed.end()) {
            rows = &filed->second;
        }
        const std::size_t k = used[block.name]++;
        std::string joined;
        for (const std::string_view line : block.text) {
            if (!joined.empty()) {
                joined += '\n';
            }
            joined += line;
        }
        // Blank ones too: which of the judge's songs a block was written for is
        // its place among all the blocks of its name.
        if (rows != nullptr && of_several_songs(*rows)) {
            form_.open_comments.push_back({block.line, block.name, *rows, std::move(joined)});
            continue;
        }
        if (block.text.empty()) {
            continue;
        }
        if (rows == nullptr || k >= rows->size()) {
            problem(block.line, Severity::error,
                    "comments about " + for_terminal(block.name) +
                        (k == 0 ? " match no song line" : " match no further song line") +
                        " of the table and are not counted");
            continue;
        }
        form_.rows[(*rows)[k]].comments.push_back(std::move(joined));
    }
}

bool Reader::of_several_songs(const std::vector<std::size_t>& rows) const {
    const std::string first = upper(form_.rows[rows.front()].song());
    return std::ranges::any_of(rows,
                               [&](std::size_t r) { return upper(form_.rows[r].song()) != first; });
}

} // namespace qh3::tally::reading
