/*
 * Builds the 80x25 screen a test expects and compares it with what a terminal session shows, row
 * by row and then by cursor. The checks for the end of a run rest on that comparison: each builds
 * an expected screen holding the closing line and, on a mismatch, returns a failure with the
 * differing rows and a dump of the session. Only the exit check waits for the program; the others
 * judge the session as it stands, so they belong after it.
 */
#include "tests/support/screens.h"

#include <optional>
#include <sstream>

namespace qh3::test {

ExpectedScreen::ExpectedScreen() {
    rows_.fill(std::string(80, ' '));
}

ExpectedScreen& ExpectedScreen::put(int column, int row, std::string_view text) {
    cursor_ = {column, row};
    for (const char c : text) {
        if (c == '\n') {
            cursor_ = {1, cursor_.row + 1};
            continue;
        }
        // The wrap waits for the next character. After 80 characters the column is 81, and a "\n"
        // then moves down one row, not two, so a full line with its "\n" takes a single row.
        if (cursor_.column > 80) {
            cursor_ = {1, cursor_.row + 1};
        }
        // Positions count from 1 and the array from 0; at() throws for a row outside 1 to 25.
        rows_.at(static_cast<std::size_t>(cursor_.row - 1))
            .at(static_cast<std::size_t>(cursor_.column - 1)) = c;
        ++cursor_.column;
    }
    return *this;
}

ExpectedScreen& ExpectedScreen::put_rows(Position first, std::span<const std::string_view> texts) {
    for (std::size_t k = 0; k < texts.size(); ++k) {
        put(first.column, first.row + static_cast<int>(k), texts[k]);
    }
    return *this;
}

std::string screen_difference(const ExpectedScreen& expected, const TerminalSession& actual) {
    std::ostringstream out;
    // All 25 rows are compared at full width, so the session must be 80 columns wide; rows a
    // shorter session lacks read as NULs and differ from blanks.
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

::testing::AssertionResult exits_with(TerminalSession& s, int code) {
    const std::optional<ExitStatus> status = s.wait_exit();
    if (!status) {
        return ::testing::AssertionFailure() << "the program did not end\n" << s.dump();
    }
    // A program killed by a signal has no exit code, so `exited` is tested first.
    if (!status->exited || status->code != code) {
        return ::testing::AssertionFailure()
               << "expected exit status " << code << ", got " << status->describe() << "\n"
               << s.dump();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult closed_with(const TerminalSession& s, std::string_view line,
                                       std::string_view earlier) {
    if (s.on_alternate_screen()) {
        return ::testing::AssertionFailure() << "still on the alternate screen\n" << s.dump();
    }
    // Both parts go in as one text: "a\n" and "b" fill rows 1 and 2, and the last "\n" leaves the
    // cursor at column 1 of row 3.
    const ExpectedScreen e =
        ExpectedScreen{}.put(1, 1, std::string(earlier) + std::string(line) + "\n");
    if (!shows(s, e)) {
        return ::testing::AssertionFailure() << "not the closing line\n"
                                             << screen_difference(e, s) << s.dump();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult closed_alone(const TerminalSession& s, std::string_view line) {
    int first = 1;
    // Finds the first row that is not blank; running past the last row means the screen is empty.
    while (first <= s.rows() && s.row_text(first).find_first_not_of(' ') == std::string::npos) {
        ++first;
    }
    if (first > s.rows()) {
        return ::testing::AssertionFailure() << "no closing line\n" << s.dump();
    }
    const ExpectedScreen e = ExpectedScreen{}.put(1, first, std::string(line) + "\n");
    if (!shows(s, e)) {
        return ::testing::AssertionFailure() << "not the closing line alone\n"
                                             << screen_difference(e, s) << s.dump();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult settings_restored(const TerminalSession& s) {
    const std::string difference = settings_difference(s.settings_before(), s.settings_now());
    if (difference.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "terminal settings not given back: " << difference;
}

} // namespace qh3::test
