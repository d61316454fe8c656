// The rating table's rows for songs of a contest, looked up in its song list and
// players.
#pragma once

#include "contest/contest.h"
#include "contest/rating_table.h"

#include <cstdint>
#include <span>
#include <string>

namespace qh3 {

// The row of the song at `position` in the song list, with its player's name.
SongRow row_for_position(const ContestView& contest, std::uint8_t position);

// The table body for these song positions, in order.
void write_rating_rows(std::string& form, const ContestView& contest,
                       std::span<const std::uint8_t> positions);

} // namespace qh3
