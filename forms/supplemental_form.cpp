#include "forms/supplemental_form.h"

#include "app/console.h"
#include "contest/contest.h"
#include "forms/form_file.h"
#include "forms/forms.h"
#include "forms/rating_table.h"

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

void write_supplemental_form() {
    console_clear();
    console_print("Now its time to create a supplemental voting form.\n\n");
    console_print("We would have just asked you to add extra songs yourself,\n");
    console_print("but then you wouldn't know which players to use.\n\n");
    console_printf("We are going to create a file called %s.\n", SUPPLEMENTAL_FORM_NAME);
    console_print("It will contain a list of ALL songs entered in the contest\n");
    console_print("formatted in the same style as those on your own voting\n");
    console_print("form.  Take this form, cut out the extra songs you want to\n");
    console_print("vote on, and paste them in your own voting form.\n\n");
    write_form_file(SUPPLEMENTAL_FORM_NAME, supplemental_form_text());
    console_print("The supplemental file was sucessfully created.\n\n");
    console_print("Hit any key to exit...");
}

} // namespace qh3
