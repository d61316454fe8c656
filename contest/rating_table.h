// The body of the rating table: a row per song, group rules between threes. Built
// from what a row shows, so it needs no contest tables.
#pragma once

#include "contest/format.h"
#include "contest/rating_layout.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qh3 {

// What a song line shows in its three cells of text.
struct SongRow {
    std::string song;   // NAME.EXT with the extension padded to three, or a placeholder
    std::string length; // right-aligned by the writer
    std::string player;
};

// Control bytes in the stored names are shown as '?'.
SongRow song_row(const SongEntry& song, std::string_view player_name);
// Same cells, so the table still lines up around a song or player that is missing.
SongRow missing_song_row(std::uint8_t position);
std::string missing_player_text(std::uint8_t player);

// The song line without its line end, to measure where its cells fall.
std::string song_line(const SongRow& row);
// A blank bar row, then the song line.
void write_song_row(std::string& form, const SongRow& row);
// A blank bar row, then the dash line.
void write_group_rule(std::string& form);
// The table body: the rows in order, a group rule before the fourth, seventh, ...
// row, and a closing blank bar row.
void write_table_body(std::string& form, std::span<const SongRow> rows);

} // namespace qh3
