#include "forms/supplemental_form.h"

#include "contest/contest.h"
#include "forms/table_rows.h"

#include <array>
#include <cstdint>
#include <numeric>
#include <span>

namespace qh3 {
namespace {

constexpr std::string_view TITLE_LINE =
    "Quaverholmsby.]I[.Supplemental.Voting.Form....................................";
constexpr std::string_view CLOSING_LINE =
    "....................................Quaverholmsby.]I[.Supplemental.Voting.Form";

} // namespace

std::string supplemental_form_text() {
    std::array<std::uint8_t, MAX_SONGS> every_song{};
    std::iota(every_song.begin(), every_song.end(), std::uint8_t{0});
    const std::size_t n = song_count < MAX_SONGS ? song_count : MAX_SONGS;

    std::string form;
    form += TITLE_LINE;
    form += "\n\n";
    form += RATING_RULE;
    form += RATING_HEADER;
    form += RATING_RULE;
    write_rating_rows(form, std::span<const std::uint8_t>(every_song.data(), n));
    form += RATING_RULE;
    form += "\n\n";
    form += CLOSING_LINE;
    return form;
}

} // namespace qh3
