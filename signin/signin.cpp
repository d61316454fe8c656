/*
 * Takes the judge's ID from the keyboard and lets the program go on only when the caller's lookup
 * finds it. sign_in_judge chooses between an animated key and lock and, where console_animates is
 * false, the same course told in plain lines. Both ways fill the caller's buffer with the digits
 * and a closing zero before find_judge sees it, and both end in reject when it says no. The
 * animated way works by fixed columns and rows, so the picture, the entry field and the key frames
 * must be moved together.
 */
#include "signin/signin.h"

#include "console/console.h"
#include "contest/settings_lines.h"

#include <array>
#include <string_view>

namespace qh3 {
namespace {

// The key in front of the lock, printed from column 1, row 10.
constexpr std::array<std::string_view, 9> LOCK_PICTURE{
    "                            |\n",
    "    ___                     |          \n",
    "   /   \\   .      .        =|", // and the contest's mark
    "  /     \\_/ \\_/\\_/|_____   =| Security \n",
    " <                      \\  =|   Lock   \n",
    "  \\     ________________/  =|          \n",
    "   \\___/                   =|          \n",
    "                            |          \n",
    "                            |          \n",
};
constexpr int PICTURE_ROW = 10;
// This line of the picture has no line end of its own; the printing loop adds the mark and then
// the line end.
constexpr std::size_t MARK_LINE = 2;
constexpr int KEY_AREA = 27; // characters 0-26 of each line are the key's

using KeyFrame = std::array<std::string_view, 6>;
// Each frame is six lines of eight characters, blanks included, so that drawing one wipes the one
// before.
constexpr KeyFrame KEY_FRAME_UPRIGHT{
    "   ___  ", "  /   \\ ", " /     \\", "<       ", " \\     _", "  \\___/ ",
};
constexpr KeyFrame KEY_FRAME_HALF_TURNED{
    "        ", "  .---. ", " /     `", " \\     _", "  `---' ", "        ",
};
constexpr KeyFrame KEY_FRAME_TURNED{
    "        ", "        ", " _______", " -------", "        ", "        ",
};
// Where the slide leaves the key's round end: its last step, f = 18, puts character c in column 19
// + c, so characters 1 to 8 fill columns 20 to 27.
constexpr int FRAME_COLUMN = 20;
constexpr int FRAME_ROW = 11;

// The X marks stand inside the key's round end, where the picture is blank; the first step of
// slide_key prints those blanks over them.
constexpr int ENTRY_COLUMN = 4;
constexpr int ENTRY_ROW = 14;
constexpr int VERDICT_COLUMN = 50;

constexpr int SLIDE_FRAMES = 19;
constexpr std::uint16_t SLIDE_DELAY_MS = 70;
constexpr std::uint16_t TURN_DELAY_MS = 200;
constexpr std::uint16_t OPEN_DELAY_MS = 100;

void draw(const KeyFrame& frame) {
    for (std::size_t k = 0; k < frame.size(); ++k) {
        console_goto(FRAME_COLUMN, FRAME_ROW + static_cast<int>(k));
        console_print(frame[k]);
    }
}

// The fifth digit ends the entry with no Enter awaited, so it cannot be taken back. A backspace on
// an empty field fails the digit test too and does nothing.
void take_id(std::span<char, JUDGE_ID_SIZE + 1> id) {
    console_goto(ENTRY_COLUMN, ENTRY_ROW);
    std::size_t p = 0;
    while (p < JUDGE_ID_SIZE) {
        const std::uint8_t key = console_read_key();
        if (key == 0) {
            console_read_key(); // an extended key counts for nothing here
        } else if (key == 8 && p > 0) {
            // The last X stands at column p + 3, so after three digits in column 6. The second
            // goto is needed because printing the blank moves the cursor on.
            const int column = static_cast<int>(p) + ENTRY_COLUMN - 1;
            console_goto(column, ENTRY_ROW);
            console_print(" ");
            console_goto(column, ENTRY_ROW);
            --p;
        } else if (key >= '0' && key <= '9') {
            console_print("X");
            id[p++] = static_cast<char>(key);
        }
    }
    id[JUDGE_ID_SIZE] = '\0';
}

// Frame f draws each line's key characters shifted f columns right, cut off at the
// lock's edge, one cell at a time.
void slide_key() {
    // Character 0 of each picture line is blank and wipes the column the key has just left, so it
    // draws no trail. The last column written is 27 in every step.
    for (int f = 0; f < SLIDE_FRAMES; ++f) {
        console_delay(SLIDE_DELAY_MS);
        for (std::size_t i = 0; i < LOCK_PICTURE.size(); ++i) {
            for (int c = 0; c < KEY_AREA - f; ++c) {
                console_goto(f + c + 1, PICTURE_ROW + static_cast<int>(i));
                console_print(LOCK_PICTURE[i].substr(static_cast<std::size_t>(c), 1));
            }
        }
    }
}

// Each digit echoed as typed: a screen reader says it, a braille display shows it.
void take_id_as_line(std::span<char, JUDGE_ID_SIZE + 1> id) {
    std::size_t p = 0;
    while (p < JUDGE_ID_SIZE) {
        const std::uint8_t key = console_read_key();
        if (key == 0) {
            console_read_key(); // an extended key counts for nothing here
        } else if (key == 8 && p > 0) {
            console_rub_out();
            --p;
        } else if (key >= '0' && key <= '9') {
            const char digit = static_cast<char>(key);
            console_print(std::string_view(&digit, 1));
            id[p++] = static_cast<char>(key);
        }
    }
    id[JUDGE_ID_SIZE] = '\0';
}

[[noreturn]] void reject() {
    console_goto(VERDICT_COLUMN, 16);
    console_print("Hit any key to exit.");
    console_read_last_key(); // the keys ending here end the program as the key would
    console_set_mode(TEXT_MODE_80x25);
    console_exit(1, "qh3voter: Invalid ID.");
}

// The lock screen said in lines: the picture and its frames become words.
void sign_in_as_lines(std::string_view welcome, std::span<char, JUDGE_ID_SIZE + 1> id,
                      JudgeLookupPass find_judge) {
    console_print(welcome);
    console_print("\n");
    console_print("Judge ID (five digits): ");
    take_id_as_line(id);
    console_print("\n");
    console_print("Verifying ID Number...\n");
    if (find_judge(id.data())) {
        console_print("The key turns in the lock and the lock opens. We have a winner!\n");
        return;
    }
    console_print("The key does not turn in the lock. Invalid ID.\n");
    reject();
}

} // namespace

void sign_in_judge(std::string_view welcome, std::string_view lock_mark,
                   std::span<char, JUDGE_ID_SIZE + 1> id, JudgeLookupPass find_judge) {
    if (!console_animates()) {
        sign_in_as_lines(welcome, id, find_judge);
        return;
    }
    console_print(welcome);
    console_print("\n\n");
    console_print("Enter your 5-digit Judge ID Number now.\n\n");
    console_goto(1, PICTURE_ROW);
    for (std::size_t i = 0; i < LOCK_PICTURE.size(); ++i) {
        console_print(LOCK_PICTURE[i]);
        if (i == MARK_LINE) {
            console_print(lock_mark_field(lock_mark) + "\n");
        }
    }

    take_id(id);

    console_goto(VERDICT_COLUMN, 13);
    console_print("Verifying ID Number...");
    slide_key();

    // The answer is known before the key moves but is shown after three rounds of turning, so both
    // outcomes look the same until then.
    const bool found = find_judge(id.data());

    for (int turn = 0; turn < 3; ++turn) {
        console_delay(TURN_DELAY_MS);
        draw(KEY_FRAME_UPRIGHT);
        console_delay(TURN_DELAY_MS);
        draw(KEY_FRAME_HALF_TURNED);
    }

    if (found) {
        console_delay(OPEN_DELAY_MS);
        draw(KEY_FRAME_TURNED);
        console_goto(VERDICT_COLUMN, 14);
        console_print("We have a winner!");
        return;
    }
    console_goto(VERDICT_COLUMN, 14);
    console_print("Invalid ID.");
    reject();
}

} // namespace qh3
