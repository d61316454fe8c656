/*
 * Starts the judge program in a scratch folder and drives it from screen to screen. A
 * ContestFolder prepares the data file and hands out sessions whose program works in that folder.
 * The screen builders return what ought to be visible; the step functions send keys and wait for
 * it. Each step past the first runs the one before it, in the order lock screen, sign-in, summary,
 * menu, and a failed step is passed up at once with the screen it got.
 */
#include "tests/support/voter_screens.h"

#ifndef QH3VOTER_PROGRAM
#error "QH3VOTER_PROGRAM must name the judge program"
#endif

namespace qh3::test {

ContestFolder::ContestFolder() : ContestFolder(contest_bytes(fixture_contest())) {}

ContestFolder::ContestFolder(const std::vector<std::uint8_t>& data_file) {
    write_bytes(dir_.path() / DATA_FILE, data_file);
}

ContestFolder ContestFolder::empty() {
    // The tag picks the private constructor that writes no data file. The returned object is built
    // in the caller's place, with no copy or move of the folder.
    return ContestFolder(Empty{});
}

std::unique_ptr<TerminalSession> ContestFolder::start_with(SessionOptions options) const {
    if (options.program.empty()) {
        options.program = QH3VOTER_PROGRAM;
    }
    // Set whatever the caller put there, unlike the program, which is filled in just when empty.
    options.folder = dir_.path();
    return std::make_unique<TerminalSession>(options);
}

std::unique_ptr<TerminalSession> ContestFolder::start(const std::string& typed_ahead) const {
    SessionOptions options;
    options.typed_ahead = typed_ahead;
    return start_with(options);
}

std::unique_ptr<TerminalSession> ContestFolder::start_in(int columns, int rows) const {
    SessionOptions options;
    options.columns = columns;
    options.rows = rows;
    return start_with(options);
}

// ---- Screens -----------------------------------------------------------------------

const std::array<std::string_view, 9> LOCK_PICTURE{
    "                            |",
    "    ___                     |          ",
    "   /   \\   .      .        =|   QH 3   ",
    // NOLINTNEXTLINE(modernize-raw-string-literal): escaped like the rows around it, to line up
    "  /     \\_/ \\_/\\_/|_____   =| Security ",
    " <                      \\  =|   Lock   ",
    "  \\     ________________/  =|          ",
    "   \\___/                   =|          ",
    "                            |          ",
    "                            |          ",
};
// Each row is eight characters with its blanks, so at KEY_AT a frame covers columns 20 to 27 and
// rows 11 to 16, right up to the lock's edge.
const KeyFrame KEY_UPRIGHT{
    "   ___  ", "  /   \\ ", " /     \\", "<       ", " \\     _", "  \\___/ ",
};
// The blank first and last rows count: they require the taller upright bow to be gone there.
const KeyFrame KEY_HALF_TURNED{
    "        ", "  .---. ", " /     `", " \\     _", "  `---' ", "        ",
};
const KeyFrame KEY_TURNED{
    "        ", "        ", " _______", " -------", "        ", "        ",
};

ExpectedScreen lock_screen(int xs) {
    ExpectedScreen e;
    e.put(1, 1, WELCOME).put(1, 3, ENTER_ID);
    e.put_rows({1, 10}, LOCK_PICTURE);
    // Put after the picture because it lies inside it: with xs = 5 the digits fill columns 4 to 8
    // of row 14, within the key's bow.
    e.put(ENTRY_START.column, ENTRY_START.row, std::string(static_cast<std::size_t>(xs), 'X'));
    return e;
}

ExpectedScreen after_slide() {
    ExpectedScreen e = lock_screen();
    for (int row = 10; row <= 18; ++row) {
        // 27 blanks stop short of columns 28 and 29, the lock's edge, which must still be there.
        e.put(1, row, std::string(27, ' ')); // the key's area, emptied
    }
    e.put_rows(KEY_AT, KEY_UPRIGHT);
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
    e.put(1, 8, SELECTION);
    return e;
}

// ---- Steps -----------------------------------------------------------------------------

namespace {

::testing::AssertionResult waited(const TerminalSession& s, bool held, const std::string& what) {
    if (held) {
        return ::testing::AssertionSuccess();
    }
    // The wait is already over here, so the dump shows the screen as it stood at the timeout.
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
                          // A rejection ends the wait as well, so it does not run to LONG_WAIT.
                          // Success therefore does not mean the ID was accepted; the caller has to
                          // look.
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
    // Just the first line is awaited, since the sentence below it differs from judge to judge.
    const std::string first = "Judge ID #" + std::string(id) + ".";
    // Byte by byte: a summary that ends the program stands only until it has ended.
    return waited(s,
                  s.wait_for([&] { return s.text(1, 1, static_cast<int>(first.size())) == first; },
                             SHORT_WAIT, Step::byte),
                  "the judge summary");
}

::testing::AssertionResult reach_menu(TerminalSession& s, std::string_view id) {
    if (auto r = reach_summary(s, id); !r) {
        return r;
    }
    s.send(" ");
    const ExpectedScreen e = menu_screen();
    return waited(s, s.wait_for([&] { return shows(s, e); }, SHORT_WAIT), "the menu");
}

} // namespace qh3::test
