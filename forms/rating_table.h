// The rating table both forms carry, line for line alike, so that a row cut out of
// SUPMENT.FRM fits the table of a voting form.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qh3 {

inline constexpr std::string_view RATING_HEADER =
    "   Song     | Length | SAM | TEC | FRM | ORI | PER | Song Player\n";
inline constexpr std::string_view RATING_RULE =
    "---------------------------------------------------------------------------\n";
inline constexpr std::string_view BLANK_BAR_ROW =
    "            |        |     |     |     |     |     |\n";
// One column wider than the rule, ending in a space.
inline constexpr std::string_view GROUP_DASH_LINE =
    "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - \n";

// The song line's cells: SAM and TEC share one, so do ORI and PER.
inline constexpr std::string_view SCORE_CELLS = " |           |     |           |";

// A blank bar row, then the song line of the song at `position` in song_table.
void write_song_row(std::string& form, std::uint8_t position);
// A blank bar row, then the dash line that stands between groups of three rows.
void write_group_rule(std::string& form);
// The table body: one row per position in order, a group rule before every fourth,
// seventh, ... row, and a closing blank bar row.
void write_rating_rows(std::string& form, std::span<const std::uint8_t> positions);

} // namespace qh3
