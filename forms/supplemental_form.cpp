/*
 * Builds the supplemental form as one string: a title line, the rating table over the song
 * positions in list order, and a closing line. Both lines take the form title from the contest
 * settings.
 */
#include "forms/supplemental_form.h"

#include "contest/title_lines.h"
#include "forms/settings.h"
#include "forms/table_rows.h"

#include <array>
#include <cstdint>
#include <numeric>
#include <span>

namespace qh3 {

std::string supplemental_form_text(const ContestView& contest) {
    std::array<std::uint8_t, MAX_SONGS> every_song{};
    std::iota(every_song.begin(), every_song.end(), std::uint8_t{0});
    // Capped so that the span below cannot reach past every_song.
    const std::size_t n = contest.songs.size() < MAX_SONGS ? contest.songs.size() : MAX_SONGS;

    std::string form;
    form += title_line(contest_settings().form_title, SUPPLEMENTAL_FORM_WORDS);
    form += "\n\n";
    form += RATING_RULE;
    form += RATING_HEADER;
    form += RATING_RULE;
    write_rating_rows(form, contest, std::span<const std::uint8_t>(every_song.data(), n));
    form += RATING_RULE;
    form += "\n\n";
    form += closing_line(contest_settings().form_title, SUPPLEMENTAL_FORM_WORDS);
    return form;
}

} // namespace qh3
