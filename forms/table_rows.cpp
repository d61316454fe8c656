/*
 * Turns song positions into table rows by looking up the song and then its player, and hands the
 * finished rows to write_table_body. A position or player number that is not found still yields a
 * row, so rows and positions match one for one.
 */
#include "forms/table_rows.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace qh3 {

SongRow row_for_position(const ContestView& contest, std::uint8_t position) {
    const SongEntry* song = contest.song_at(position);
    if (song == nullptr) {
        return missing_song_row(position);
    }
    if (const PlayerEntry* player = contest.player_numbered(song->player)) {
        return song_row(*song, text_of(player->name));
    }
    return song_row(*song, missing_player_text(song->player));
}

void write_rating_rows(std::string& form, const ContestView& contest,
                       std::span<const std::uint8_t> positions) {
    std::vector<SongRow> rows;
    rows.reserve(positions.size());
    std::ranges::transform(positions, std::back_inserter(rows), [&contest](std::uint8_t position) {
        return row_for_position(contest, position);
    });
    write_table_body(form, rows);
}

} // namespace qh3
