#include "app/fatal.h"

#include "common/text.h"
#include "console/console.h"

#include <string>

namespace qh3 {
namespace {

// `what` is what went wrong, said once on the screen and once when the program
// has closed.
[[noreturn]] void fail(const std::string& what, std::string_view prompt) {
    console_clear();
    console_print("\n\n");
    const std::string said = what + std::string(prompt);
    // In lines, a message is one line however long: the terminal wraps it, a screen
    // reader says it whole.
    console_print(console_mode() == ConsoleMode::plain ? said : wrap_words(said, SCREEN_COLUMNS));
    console_read_last_key(); // the keys ending here must not hide what went wrong
    console_set_mode(TEXT_MODE_80x25);
    console_exit(1, "qh3voter: " + what + ".");
}

// "NAME could not be opened", and why where that is known.
std::string could_not(const char* name, std::string_view what, std::string_view why) {
    std::string text = std::string(name) + " could not be " + std::string(what);
    if (!why.empty()) {
        text += ": " + std::string(why);
    }
    return text;
}

} // namespace

void fail_open(const char* name, std::string_view why) {
    fail(could_not(name, "opened", why), "... hit a key to exit.");
}

void fail_data(const char* name, std::string_view detail) {
    fail(std::string(name) + " cannot be used: " + std::string(detail), ".\n\nHit a key to exit.");
}

void fail_write(const char* name, std::string_view why) {
    fail(could_not(name, "written", why), "... hit a key to exit.");
}

} // namespace qh3
