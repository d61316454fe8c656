// The rating table's rows for songs of the loaded contest, looked up in the judge
// program's tables.
#pragma once

#include "contest/rating_table.h"

#include <cstdint>
#include <span>
#include <string>

namespace qh3 {

// The row of the song at `position` in song_table, with its player's name.
SongRow row_for_position(std::uint8_t position);

// The table body for these song positions, in order.
void write_rating_rows(std::string& form, std::span<const std::uint8_t> positions);

} // namespace qh3
