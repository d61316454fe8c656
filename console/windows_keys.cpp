#include "console/windows_keys.h"

#include "console/keys.h"
#include "console/pc_keys.h"

#include <algorithm>
#include <array>

namespace qh3::windows_keys {
namespace {

struct Extended {
    std::uint16_t virtual_key;
    // cppcheck-suppress unusedStructMember ; code_of hands it out
    pc_keys::Codes codes;
};

// clang-format off
// The keys a terminal sends as escape sequences; keypad 5 with Num Lock off is VKEY_CLEAR.
constexpr auto EXTENDED = std::to_array<Extended>({
    {VKEY_F1, pc_keys::F1}, {VKEY_F1 + 1, pc_keys::F2}, {VKEY_F1 + 2, pc_keys::F3},
    {VKEY_F1 + 3, pc_keys::F4}, {VKEY_F1 + 4, pc_keys::F5}, {VKEY_F1 + 5, pc_keys::F6},
    {VKEY_F1 + 6, pc_keys::F7}, {VKEY_F1 + 7, pc_keys::F8}, {VKEY_F1 + 8, pc_keys::F9},
    {VKEY_F1 + 9, pc_keys::F10}, {VKEY_F1 + 10, pc_keys::F11}, {VKEY_F12, pc_keys::F12},
    {VKEY_UP, pc_keys::UP}, {VKEY_DOWN, pc_keys::DOWN},
    {VKEY_LEFT, pc_keys::LEFT}, {VKEY_RIGHT, pc_keys::RIGHT},
    {VKEY_HOME, pc_keys::HOME}, {VKEY_END, pc_keys::END},
    {VKEY_PRIOR, pc_keys::PAGE_UP}, {VKEY_NEXT, pc_keys::PAGE_DOWN},
    {VKEY_INSERT, pc_keys::INSERT}, {VKEY_DELETE, pc_keys::DEL},
    {VKEY_CLEAR, pc_keys::CENTER},
});
// clang-format on

std::uint8_t modifiers(std::uint32_t state) {
    return static_cast<std::uint8_t>(((state & SHIFT) != 0 ? pc_keys::SHIFT : 0) |
                                     ((state & (LEFT_ALT | RIGHT_ALT)) != 0 ? pc_keys::ALT : 0) |
                                     ((state & (LEFT_CTRL | RIGHT_CTRL)) != 0 ? pc_keys::CTRL : 0));
}

bool is_keypad_digit(std::uint16_t virtual_key) {
    return virtual_key >= VKEY_NUMPAD0 && virtual_key <= VKEY_NUMPAD9;
}

// AltGr comes as right Alt with left Ctrl; what it types is a character like any other.
bool typed_with_alt_gr(const KeyEvent& event) {
    return (event.state & RIGHT_ALT) != 0 && (event.state & LEFT_CTRL) != 0 &&
           event.character >= 0x20 && event.character != 0x7F;
}

// A character as a terminal's bytes decode: DEL is Backspace, and anything beyond ASCII
// is one key the prompts know nothing of.
std::optional<Code> typed(char16_t character) {
    if (character == 0x7F) {
        return Code{8, false};
    }
    if (character < 0x80) {
        return Code{static_cast<std::uint8_t>(character), false};
    }
    if (character >= 0xDC00 && character <= 0xDFFF) {
        return std::nullopt; // a character's second half: the first stood for it
    }
    return Code{UNKNOWN_KEY, true};
}

// The key Alt is held with, as the character a terminal would send after ESC: what it
// typed where that is ASCII, otherwise its letter or digit.
std::optional<char> held_with_alt(const KeyEvent& event) {
    const char16_t c = event.character;
    if (c > 0x20 && c < 0x7F) {
        return static_cast<char>(c);
    }
    const std::uint16_t vk = event.virtual_key;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        return static_cast<char>(vk);
    }
    switch (vk) {
    case VKEY_BACK:
        return '\b';
    case VKEY_TAB:
        return '\t';
    case VKEY_RETURN:
        return '\r';
    default:
        return std::nullopt;
    }
}

std::optional<Code> with_alt(const KeyEvent& event) {
    if (is_keypad_digit(event.virtual_key)) {
        return std::nullopt; // Alt and keypad digits make a character, given on Alt's release
    }
    if (const std::optional<char> key = held_with_alt(event)) {
        return Code{alt_key_code(*key).value_or(UNKNOWN_KEY), true};
    }
    return event.character != 0 ? typed(event.character) : std::nullopt;
}

} // namespace

std::optional<Code> code_of(const KeyEvent& event) {
    if (!event.down) {
        return event.virtual_key == VKEY_MENU && event.character != 0 ? typed(event.character)
                                                                      : std::nullopt;
    }
    if (typed_with_alt_gr(event)) {
        return typed(event.character);
    }
    const std::uint8_t mods = modifiers(event.state);
    const auto* const found =
        std::ranges::find(EXTENDED, event.virtual_key, &Extended::virtual_key);
    if (found != EXTENDED.end()) {
        // A keypad key (not the grey ones) with Alt makes a character too.
        if ((mods & pc_keys::ALT) != 0 && (event.state & ENHANCED) == 0 &&
            found->virtual_key < VKEY_F1) {
            return std::nullopt;
        }
        return Code{pc_keys::bios_code(found->codes, mods), true};
    }
    if ((mods & pc_keys::ALT) != 0) {
        return with_alt(event);
    }
    if (event.virtual_key == VKEY_TAB && mods == pc_keys::SHIFT) {
        return Code{pc_keys::BACK_TAB.plain, true};
    }
    if ((mods & pc_keys::CTRL) != 0 &&
        (event.virtual_key == VKEY_SPACE || event.virtual_key == '2')) {
        return Code{3, true}; // what a terminal's NUL decodes to
    }
    return event.character != 0 ? typed(event.character) : std::nullopt;
}

} // namespace qh3::windows_keys
