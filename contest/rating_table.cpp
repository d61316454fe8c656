/*
 * Builds the text of the rating table in two steps: a song, or the lack of one, becomes the
 * strings of a SongRow, and the writers then append rows to the caller's `form`, leaving what it
 * already holds. The cell widths come from the layout header, so the rows line up with its fixed
 * lines.
 */
#include "contest/rating_table.h"

#include "common/text.h"

namespace qh3 {
namespace {

// The song cell holds NAME.EXT and a blank before its bar.
static_assert(width(SONG_LINE_CELLS[SONG_CELL]) == SONG_NAME_SIZE + 1 + SONG_EXT_SIZE + 1);

} // namespace

SongRow song_row(const SongEntry& song, std::string_view player_name) {
    SongRow row;
    // Stored bytes a terminal or editor would act on must not reach the form.
    const std::string name = controls_shown(text_of(song.name));
    const std::string ext = controls_shown(text_of(song.ext));
    // The extension is padded on the right, "XM" to "XM ", but the name is not, so a name under 7
    // characters shifts every later cell left.
    append_format(row.song, "%.*s.%-*.*s", static_cast<int>(name.size()), name.data(),
                  static_cast<int>(SONG_EXT_SIZE), static_cast<int>(ext.size()), ext.data());
    row.length = std::to_string(song.length);
    row.player = controls_shown(player_name);
    return row;
}

SongRow missing_song_row(std::uint8_t position) {
    SongRow row{{}, std::string(1, '-'), {}};
    // Padded to 7 + 1 + 3 = 11 characters, as wide as a full NAME.EXT; song_line adds the blank
    // and the bar.
    append_format(row.song, "%-*s", static_cast<int>(SONG_NAME_SIZE + 1 + SONG_EXT_SIZE),
                  "(no song)");
    append_format(row.player, "(position %u is not in the song list)", unsigned{position});
    return row;
}

std::string missing_player_text(std::uint8_t player) {
    std::string text;
    append_format(text, "(player %u is not in the player list)", unsigned{player});
    return text;
}

std::string song_line(const SongRow& row) {
    std::string line = row.song;
    line += " |";
    // The width is 21 - 14 + 1 - 2 = 6 and a minimum: 1234 gets two blanks before it, 1234567 is
    // written whole.
    append_format(line, " %*s |", static_cast<int>(LENGTH_CELL_DIGITS), row.length.c_str());
    // Leaves the score cells empty, 11, 5 and 11 blanks wide.
    for (std::size_t cell = FIRST_SCORE_CELL; cell < PLAYER_CELL; ++cell) {
        line.append(width(SONG_LINE_CELLS[cell]), ' ');
        line += '|';
    }
    line += ' ';
    line += row.player;
    return line;
}

void write_song_row(std::string& form, const SongRow& row) {
    form += BLANK_BAR_ROW;
    form += song_line(row);
    form += '\n';
}

void write_group_rule(std::string& form) {
    form += BLANK_BAR_ROW;
    form += GROUP_DASH_LINE;
}

void write_table_body(std::string& form, std::span<const SongRow> rows) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // The rule goes before a row, not after it, so three rows end without one and four rows
        // get one before k = 3.
        if (k > 0 && k % 3 == 0) {
            write_group_rule(form);
        }
        write_song_row(form, rows[k]);
    }
    form += BLANK_BAR_ROW;
}

} // namespace qh3
