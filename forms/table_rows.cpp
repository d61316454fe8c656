#include "forms/table_rows.h"

#include "contest/contest.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace qh3 {

SongRow row_for_position(std::uint8_t position) {
    const SongEntry* song = song_at(position);
    if (song == nullptr) {
        return missing_song_row(position);
    }
    if (const PlayerEntry* player = player_numbered(song->player)) {
        return song_row(*song, text_of(player->name));
    }
    return song_row(*song, missing_player_text(song->player));
}

void write_rating_rows(std::string& form, std::span<const std::uint8_t> positions) {
    std::vector<SongRow> rows;
    rows.reserve(positions.size());
    std::ranges::transform(positions, std::back_inserter(rows), row_for_position);
    write_table_body(form, rows);
}

} // namespace qh3
