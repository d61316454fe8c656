// Opens the console under a name of its own, needs a window of 80x18, says that it
// is ready and waits for a key.
#include "console/console.h"

int main() {
    qh3::console_open("sandpiper", qh3::ConsoleMode::full_screen);
    qh3::console_require_size(80, 18);
    qh3::console_print("ready");
    qh3::console_read_key();
    qh3::console_exit(0, "sandpiper: done.");
}
