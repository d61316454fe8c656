// The form reader's parts, one file each: the words and cells of a line
// (form_words.cpp), what kind of line it is (form_lines.cpp), the table's lines and
// the song rows (form_rows.cpp), the comment blocks (form_comments.cpp), whose form
// it is (form_names.cpp), and the walk over the lines (form_reader.cpp). For those
// files alone; the reader's callers see form_reader.h.
#pragma once

#include "tally/form_reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::tally::reading {

// ---- Words and cells (form_words.cpp) ---------------------------------------------------

// By hand rather than find_first_not_of, which searches its set once per byte:
// trimming is most of what the reader does.
constexpr bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trim(std::string_view text);
bool has_digit(std::string_view text);
bool is_number(std::string_view text);
// A line as a message quotes it: trimmed, escaped, at most 60 bytes of it.
std::string quoted(std::string_view text);
std::vector<std::string_view> split(std::string_view text, char at);
std::vector<std::string_view> words(std::string_view text);
std::vector<std::string_view> lines_of(std::string_view text);

// ---- Kinds of line (form_lines.cpp) -----------------------------------------------------

bool is_section_heading(std::string_view t);

enum class TitleLine : std::uint8_t { none, title, voting_closing, supplemental_closing };
TitleLine title_line_kind(std::string_view line, std::string_view t);

bool is_table_furniture(std::string_view t);

// Why the text cannot be taken apart at all, if it cannot.
std::optional<std::string> not_readable(std::string_view text);

// ---- The reader -------------------------------------------------------------------------

struct CommentBlock {
    std::size_t line;
    std::string name;
    std::vector<std::string_view> text; // into the form's text, which outlives the reading
};

class Reader {
  public:
    explicit Reader(std::string_view file_name) : file_name_(file_name) {}

    // `first`: what was found before the text was taken apart.
    Form read(std::string_view text, std::vector<Problem> first);

  private:
    // form_reader.cpp: the walk over the lines
    void problem(std::size_t line, Severity severity, std::string what);
    LineKind take(std::size_t n, std::string_view line);
    // form_rows.cpp: the table's lines and the song rows
    LineKind table_line(std::size_t n, std::string_view line);
    void song_line(std::size_t n, std::string name, std::string ext,
                   const std::vector<std::string_view>& cells);
    bool stray_scores(std::size_t n, const std::string& song,
                      const std::vector<std::string_view>& length,
                      const std::vector<std::string_view>& cells, SongLine& row);
    void note_rows_outside_the_table();
    // form_comments.cpp: the comment blocks
    void open_comment(std::size_t n, std::string_view rest);
    void comment_text(std::size_t n, std::string_view text);
    void note_escaped(std::size_t n, std::string_view whose, std::string_view text);
    void match_comments();
    bool of_several_songs(const std::vector<std::size_t>& rows) const;
    // form_names.cpp: whose form it is
    struct NamedId {
        // cppcheck-suppress unusedStructMember ; read through the optional
        std::string id;
        // cppcheck-suppress unusedStructMember ; read through the optional
        bool copy; // "<ID> (2).frm" rather than "<ID>.FRM"
    };
    bool judge_id_line(std::size_t n, std::string_view rest);
    std::optional<NamedId> id_from_file_name() const;
    void settle_id();

    std::string_view file_name_;
    Form form_;
    std::vector<CommentBlock> comments_;
    std::optional<std::string> line_id_;
    bool in_comment_ = false;
    bool in_table_ = false;
    bool seen_header_ = false;
    // Where each row stands, for the rows outside the table.
    struct Place {
        std::string_view section; // the heading above it; empty before the first
        bool closed;              // after the form's closing line
        bool in_table;            // after the table's header, under no later heading
    };
    std::vector<Place> places_; // one per row
    std::string_view section_;
    bool has_rating_section_ = false;
    bool closed_ = false;
};

} // namespace qh3::tally::reading
