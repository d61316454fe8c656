#include "app/flow.h"

#include "app/data_file.h"
#include "app/form_writers.h"
#include "console/console.h"
#include "contest/letters.h"
#include "contest/settings_lines.h"
#include "forms/settings.h"
#include "signin/signin.h"

#include <array>
#include <cstdint>
#include <string>

namespace qh3 {
namespace {

// The lowest row any screen draws on: the lock picture's last.
constexpr int LOWEST_ROW = 18;

// The judge's assignment in one sentence; a letter outside the tables ends the
// program on the spot, its message left on the screen.
void show_summary(const JudgeRecord& judge) {
    console_printf("Judge ID #%s.\n\n", judge.id.data());
    console_print("You will be voting as ");
    // Only the first division letter is looked up, and a null result means the tables do not hold
    // it.
    const LetterMeaning* division = meaning_of(DIVISIONS, judge.division[0]);
    if (division == nullptr) {
        const std::string message = "Invalid judge type " + std::string(1, judge.division[0]) +
                                    " (" + std::string(DIVISIONS.front().word) +
                                    ", etc.)..exiting!";
        console_print(message);
        console_exit(1, "qh3voter: " + message);
    }
    // The precision passes each text's length, so neither needs a terminating zero; printf wants
    // that length as an int.
    console_printf("%.*s %.*s ", static_cast<int>(division->article.size()),
                   division->article.data(), static_cast<int>(division->word.size()),
                   division->word.data());
    console_printf("judge on %u ", unsigned{judge.song_count});
    const LetterMeaning* category = meaning_of(CATEGORIES, judge.category);
    if (category == nullptr) {
        const std::string message = "Invalid judge category " + std::string(1, judge.category) +
                                    " (" + std::string(CATEGORIES.front().word) +
                                    ", etc.)..exiting!";
        console_print(message);
        console_exit(1, "qh3voter: " + message);
    }
    console_printf("%.*s ", static_cast<int>(category->word.size()), category->word.data());
    console_print("songs.\n\n");
    console_print("Hit any key to continue...");
    console_read_key();
    console_clear();
}

std::uint8_t choose_form() {
    console_print("1. Print out my voting form now.\n\n");
    console_print("2. Print out supplemental list of songs.\n");
    console_print("   Do this when you complete the assigned voting and\n");
    console_print("   still want more songs to judge.\n\n\n");
    console_print(" YOUR SELECTION : ");
    for (;;) {
        std::uint8_t choice = console_read_key();
        // A zero announces a second code, which must be read here or it would pass for a key of
        // its own. It then faces the same test: 49 is '1'.
        if (choice == 0) {
            choice = console_read_key(); // Alt+N and Alt+M give 49 and 50
        }
        if (choice == '1' || choice == '2') {
            return choice;
        }
    }
}

} // namespace

void run_judge_program() {
    load_song_list();
    console_require_size(SCREEN_COLUMNS, LOWEST_ROW);
    console_clear();
    console_set_mode(TEXT_MODE_80x50);
    std::array<char, JUDGE_ID_SIZE + 1> typed_id{};
    // A terminal that takes UTF-8 is shown the name as written; any other, the
    // printable ASCII the tools made of it.
    const ContestText& settings = contest_settings();
    const std::string_view name = console_show_letters(settings.name, settings.name_widths)
                                      ? settings.name
                                      : settings.name_shown;
    sign_in_judge(welcome_line(name), settings.lock_mark, typed_id, find_judge);

    console_goto(50, 16);
    console_print("Slap a key!");
    console_read_key();
    console_clear();

    const LoadedContest& contest = loaded_contest();
    show_summary(contest.judge);
    const std::string closing =
        choose_form() == '1' ? write_voting_form(contest) : write_supplemental_form(contest);
    console_read_last_key(); // the form is written: however the keys end, this ends well
    console_set_mode(TEXT_MODE_80x25);
    console_exit(0, closing);
}

} // namespace qh3
