#include "app/flow.h"

#include "app/console.h"
#include "contest/contest.h"
#include "forms/forms.h"
#include "signin/signin.h"

#include <cstdint>
#include <string_view>

namespace qh3 {
namespace {

std::string_view division_text(char letter) {
    switch (letter) {
    case 'C':
        return "a CORE ";
    case 'E':
        return "an ENTRANT ";
    case 'O':
        return "an OBSERVER ";
    default:
        return {};
    }
}

std::string_view category_text(char letter) {
    switch (letter) {
    case 'E':
        return "VETERAN ";
    case 'O':
        return "ROOKIE ";
    default:
        return {};
    }
}

// The judge's assignment in one sentence; a letter outside the tables ends the
// program on the spot, its message left on the screen.
void show_summary() {
    console_printf("Judge ID #%s.\n\n", judge.id.data());
    console_print("You will be voting as ");
    const std::string_view division = division_text(judge.division[0]);
    if (division.empty()) {
        console_printf("Invalid judge type %c (CORE, etc.)..exiting!", judge.division[0]);
        console_exit(1);
    }
    console_print(division);
    console_printf("judge on %u ", unsigned{judge.song_count});
    const std::string_view category = category_text(judge.category);
    if (category.empty()) {
        console_printf("Invalid judge category %c (VETERAN, etc.)..exiting!", judge.category);
        console_exit(1);
    }
    console_print(category);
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
    console_clear();
    console_set_mode(TEXT_MODE_80x50);
    sign_in_judge(judge.id);

    console_goto(50, 16);
    console_print("Slap a key!");
    console_read_key();
    console_clear();

    show_summary();
    if (choose_form() == '1') {
        write_voting_form();
    } else {
        write_supplemental_form();
    }
    console_read_key();
    console_set_mode(TEXT_MODE_80x25);
    console_exit(0);
}

} // namespace qh3
