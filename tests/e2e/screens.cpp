/*
 * Builds the contest data, the expected screens and the waiting steps used to drive the voter
 * program in a terminal. A ContestFolder writes the data file into its scratch folder, and start()
 * opens a session there. Expected screens are painted text by text on 80x25 blanks: a later put
 * covers an earlier one, and the last put decides the cursor. The steps chain, from reach_menu
 * through reach_summary and sign_in down to reach_lock_screen, so a fresh session needs only the
 * furthest one, and the first failure is passed up.
 */
#include "tests/e2e/screens.h"

#include <sstream>

namespace qh3::e2e {

test::ContestSpec sample_contest() {
    test::ContestSpec c;
    // Judges name songs by position in this list, from 0, so inserting or moving a song changes
    // their assignments: 13456 with {1, 3} gets OXBOW and TIDEPUL.
    c.songs = {
        {"LANTERN", "MOD", 181'204, 96'310, 1}, {"OXBOW", "S3M", 402'118, 201'777, 2},
        {"FJORDIC", "XM", 77'500, 40'210, 3},   {"TIDEPUL", "IT", 1'250'000, 610'004, 2},
        {"MOSSY", "MOD", 95'001, 51'000, 1},    {"GLIMMER", "669", 300'300, 150'150, 3},
    };
    // Category letter first, then division, as the file stores them.
    c.judges = {
        {"40404", 'E', 'C', {0}}, // repeated below: the last record counts
        {"10101", 'E', 'C', {0, 1, 2}},
        {"10102", 'O', 'C', {3, 4}},
        {"10201", 'E', 'E', {0, 2, 4, 5}},
        {"13456", 'O', 'E', {1, 3}},
        {"10301", 'E', 'O', {0, 1, 2, 3, 4}},
        {"10302", 'O', 'O', {5}},
        {"20101", 'E', 'c', {0, 1}},
        {"20102", 'X', 'C', {2, 3}},
        {"20103", 'X', 'c', {4}},
        {"20104", 'o', 'O', {5}},
        {"30000", 'E', 'C', {}},
        {"00000", 'O', 'C', {2}},
        {"40404", 'O', 'O', {1, 2}},
    };
    c.players = {
        {1, "Reelsound Tracker 2.07"},
        {2, "Bellwether Player 1.4"},
        {3, "Nocturne XM Engine"},
    };
    return c;
}

ContestFolder::ContestFolder() : ContestFolder(test::contest_bytes(sample_contest())) {}

ContestFolder::ContestFolder(const std::vector<std::uint8_t>& data_file) {
    test::write_bytes(dir_.path() / DATA_FILE, data_file);
}

// The Empty tag picks the constructor that writes no data file.
ContestFolder ContestFolder::empty() {
    return ContestFolder(Empty{});
}

// Sessions started from one folder share its files; nothing here resets them between runs.
std::unique_ptr<TerminalSession> ContestFolder::start(const std::string& typed_ahead) const {
    SessionOptions options;
    options.folder = dir_.path();
    options.typed_ahead = typed_ahead;
    return std::make_unique<TerminalSession>(options);
}

// ---- Screens -----------------------------------------------------------------------

const std::array<std::string_view, 9> LOCK_PICTURE{
    "                            |",
    "    ___                     |          ",
    "   /   \\   .      .        =|   QH 3   ",
    "  /     \\_/ \\_/\\_/|_____   =| Security ",
    " <                      \\  =|   Lock   ",
    "  \\     ________________/  =|          ",
    "   \\___/                   =|          ",
    "                            |          ",
    "                            |          ",
};
// The three frames have the same size, 6 rows of 8 columns, blanks included, so painting one fully
// covers another.
const KeyFrame KEY_UPRIGHT{
    "   ___  ", "  /   \\ ", " /     \\", "<       ", " \\     _", "  \\___/ ",
};
const KeyFrame KEY_HALF_TURNED{
    "        ", "  .---. ", " /     `", " \\     _", "  `---' ", "        ",
};
const KeyFrame KEY_TURNED{
    "        ", "        ", " _______", " -------", "        ", "        ",
};

ExpectedScreen::ExpectedScreen() {
    rows_.fill(std::string(80, ' '));
}

// Coordinates count from 1. put(79, 1, "abc") fills columns 79 and 80, sets 'c' at column 1 of row
// 2 and leaves the cursor at column 2.
ExpectedScreen& ExpectedScreen::put(int column, int row, std::string_view text) {
    cursor_ = {column, row};
    for (const char c : text) {
        if (c == '\n') {
            cursor_ = {1, cursor_.row + 1};
            continue;
        }
        // Wrapping waits for the next character, so text ending in column 80 leaves the cursor at
        // 81, and a "\n" there moves down one row, not two.
        if (cursor_.column > 80) {
            cursor_ = {1, cursor_.row + 1};
        }
        // at() throws when a text runs off the screen instead of writing elsewhere.
        rows_.at(static_cast<std::size_t>(cursor_.row - 1))
            .at(static_cast<std::size_t>(cursor_.column - 1)) = c;
        ++cursor_.column;
    }
    return *this;
}

ExpectedScreen& ExpectedScreen::put_frame(const KeyFrame& frame) {
    for (std::size_t k = 0; k < frame.size(); ++k) {
        put(20, 11 + static_cast<int>(k), frame[k]);
    }
    return *this;
}

// Compares text only. Expected rows are a full 80 columns, so trailing blanks count too.
std::string screen_difference(const ExpectedScreen& expected, const TerminalSession& actual) {
    std::ostringstream out;
    for (int r = 1; r <= 25; ++r) {
        const std::string got = actual.row_text(r);
        if (got != expected.row(r)) {
            out << "row " << r << "\n  expected |" << expected.row(r) << "|\n       got |" << got
                << "|\n";
        }
    }
    return out.str();
}

bool shows(const TerminalSession& session, const ExpectedScreen& expected) {
    return screen_difference(expected, session).empty() && session.cursor() == expected.cursor();
}

ExpectedScreen lock_screen(int xs) {
    ExpectedScreen e;
    e.put(1, 1, WELCOME).put(1, 3, ENTER_ID);
    for (std::size_t i = 0; i < LOCK_PICTURE.size(); ++i) {
        e.put(1, 10 + static_cast<int>(i), LOCK_PICTURE[i]);
    }
    // Must stay last: even with no X's this put moves the cursor to the entry field. Five X's
    // leave it at column 9, row 14.
    e.put(ENTRY_START.column, ENTRY_START.row, std::string(static_cast<std::size_t>(xs), 'X'));
    return e;
}

ExpectedScreen after_slide() {
    ExpectedScreen e = lock_screen();
    // Clears columns 1-27, echoed X's included, and leaves the lock from column 28 on. The upright
    // key goes into part of this area, so it has to be painted afterwards.
    for (int row = 10; row <= 18; ++row) {
        e.put(1, row, std::string(27, ' ')); // the key's area, emptied
    }
    e.put_frame(KEY_UPRIGHT);
    e.put(50, 13, VERIFYING);
    return e;
}

ExpectedScreen summary_screen(std::string_view id, std::string_view sentence) {
    ExpectedScreen e;
    e.put(1, 1, "Judge ID #" + std::string(id) + ".");
    e.put(1, 3, sentence);
    return e;
}

ExpectedScreen menu_screen() {
    ExpectedScreen e;
    e.put(1, 1, "1. Print out my voting form now.");
    e.put(1, 3, "2. Print out supplemental list of songs.");
    e.put(1, 4, "   Do this when you complete the assigned voting and");
    e.put(1, 5, "   still want more songs to judge.");
    // Put last so that the cursor ends after its 18 characters, at column 19, which is
    // MENU_CURSOR.
    e.put(1, 8, SELECTION);
    return e;
}

// ---- Steps -----------------------------------------------------------------------------

namespace {

::testing::AssertionResult waited(TerminalSession& s, bool held, const std::string& what) {
    if (held) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "never saw " << what << "\n" << s.dump();
}

} // namespace

::testing::AssertionResult reach_lock_screen(TerminalSession& s) {
    const ExpectedScreen e = lock_screen();
    return waited(s, s.wait_for([&] { return shows(s, e); }, SHORT_WAIT),
                  "the lock screen waiting for the ID");
}

::testing::AssertionResult sign_in(TerminalSession& s, std::string_view id) {
    if (auto r = reach_lock_screen(s); !r) {
        return r;
    }
    s.send(id);
    return waited(s,
                  s.wait_for(
                      [&] {
                          // Either prompt ends the wait, so a rejected ID also counts as success
                          // here; callers must check which one they got.
                          return s.text(50, 16, static_cast<int>(SLAP.size())) == SLAP ||
                                 s.text(50, 16, static_cast<int>(HIT_TO_EXIT.size())) ==
                                     HIT_TO_EXIT;
                      },
                      LONG_WAIT),
                  "the verdict");
}

::testing::AssertionResult reach_summary(TerminalSession& s, std::string_view id) {
    if (auto r = sign_in(s, id); !r) {
        return r;
    }
    s.send(" ");
    const std::string first = "Judge ID #" + std::string(id) + ".";
    // Only the title row is awaited, because the sentence below it differs between judges.
    return waited(s, s.wait_for_text(1, 1, first), "the judge summary");
}

::testing::AssertionResult reach_menu(TerminalSession& s, std::string_view id) {
    if (auto r = reach_summary(s, id); !r) {
        return r;
    }
    s.send(" ");
    const ExpectedScreen e = menu_screen();
    return waited(s, s.wait_for([&] { return shows(s, e); }, SHORT_WAIT), "the menu");
}

::testing::AssertionResult exits_with(TerminalSession& s, int code) {
    const std::optional<ExitStatus> status = s.wait_exit();
    if (!status) {
        return ::testing::AssertionFailure() << "the program did not end\n" << s.dump();
    }
    // An end that was not a normal exit fails whatever its code.
    if (!status->exited || status->code != code) {
        return ::testing::AssertionFailure()
               << "expected exit status " << code << ", got " << status->describe() << "\n"
               << s.dump();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult settings_restored(const TerminalSession& s) {
    // Reads the settings at the time of the call, so call it once the program has ended.
    const std::string difference = settings_difference(s.settings_before(), s.settings_now());
    if (difference.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "terminal settings not given back: " << difference;
}

} // namespace qh3::e2e
