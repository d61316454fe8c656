/*
 * Lays out the body of a rating table from song positions, finding the song for each position and
 * then that song's player. Every piece starts with a blank bar row, so rows and group rules stack
 * without knowing what came before, and one more bar row closes the table.
 */
#include "forms/rating_table.h"

#include "contest/contest.h"
#include "forms/form_text.h"

namespace qh3 {

void write_song_row(std::string& form, std::uint8_t position) {
    form += BLANK_BAR_ROW;
    const SongEntry* song = song_at(position);
    if (song == nullptr) {
        // Same columns as a song line, so the table still lines up around it.
        append_format(form, "%-11s |", "(no song)");
        append_format(form, " %6s", "-");
        form += SCORE_CELLS;
        append_format(form, " (position %u is not in the song list)\n", unsigned{position});
        return;
    }
    const std::string_view name = text_of(song->name);
    const std::string_view ext = text_of(song->ext);
    // Lengths are passed because a view from text_of need not have a zero behind it.
    append_format(form, "%.*s.%-3.*s |", static_cast<int>(name.size()), name.data(),
                  static_cast<int>(ext.size()), ext.data());
    append_format(form, " %6lu", static_cast<unsigned long>(song->length));
    form += SCORE_CELLS;
    if (const PlayerEntry* player = player_numbered(song->player)) {
        const std::string_view player_name = text_of(player->name);
        append_format(form, " %.*s\n", static_cast<int>(player_name.size()), player_name.data());
    } else {
        append_format(form, " (player %u is not in the player list)\n", unsigned{song->player});
    }
}

void write_group_rule(std::string& form) {
    form += BLANK_BAR_ROW;
    form += GROUP_DASH_LINE;
}

void write_rating_rows(std::string& form, std::span<const std::uint8_t> positions) {
    for (std::size_t k = 0; k < positions.size(); ++k) {
        // Seven positions get a rule before k = 3 and k = 6; three positions get none.
        if (k > 0 && k % 3 == 0) {
            write_group_rule(form);
        }
        write_song_row(form, positions[k]);
    }
    form += BLANK_BAR_ROW;
}

} // namespace qh3
