// Takes the terminal over and then lets an exception go uncaught.
#include "console/console.h"

#include <cstdio>
#include <stdexcept>

// NOLINTNEXTLINE(bugprone-exception-escape): letting one escape is what this probe is for
int main() {
    qh3::console_open("qh3voter", qh3::ConsoleMode::full_screen);
    qh3::console_print("raw");
    qh3::console_delay(1); // the screen shows "raw" once the settings are taken
    throw std::runtime_error("nobody catches this");
}
