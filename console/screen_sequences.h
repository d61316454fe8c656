// What every terminal backend sends around the screens, written once: the alternate
// screen and the keypad, and the rule that the alternate screen is entered with the
// first bytes of the first screen, not when the terminal is taken over, so that a
// program that ends before it shows anything leaves the user's screen alone.
#pragma once

#include <string>
#include <string_view>

namespace qh3::screen_sequences {

// On a terminal the screens go on its alternate screen, so that what the user had
// there comes back when the program ends or is stopped.
inline constexpr std::string_view ENTER_ALTERNATE = "\x1b[?1049h";
// Blanked first: a terminal without an alternate screen (the Linux console, tmux with
// alternate-screen off) keeps showing it, with the cursor where the program left it
// or where it stood before; either way a line that follows starts on a row of its own.
inline constexpr std::string_view LEAVE_ALTERNATE = "\x1b[H\x1b[2J\x1b[?1049l";
// Keypad to numeric mode, and left so: in application mode an earlier program left
// on, urxvt's KP_End with NumLock off sends what KP_1 does.
inline constexpr std::string_view KEYPAD_NUMERIC = "\x1b>";

// `bytes` through `write`, the alternate screen entered ahead of them while `pending`.
template <class Write> void write_entering(bool& pending, std::string_view bytes, Write write) {
    if (!pending) {
        write(bytes);
        return;
    }
    pending = false;
    std::string first(ENTER_ALTERNATE);
    first += KEYPAD_NUMERIC;
    first += bytes;
    write(std::string_view(first));
}

} // namespace qh3::screen_sequences
