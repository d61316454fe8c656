// A Windows console's key events as the codes the key decoder gives for the same keys
// on a terminal. Pure code with Windows' own numbers, so that it is checked anywhere.
#pragma once

#include <cstdint>
#include <optional>

namespace qh3::windows_keys {

// The control-key state of a key event, as Windows numbers its bits.
inline constexpr std::uint32_t RIGHT_ALT = 0x0001;
inline constexpr std::uint32_t LEFT_ALT = 0x0002;
inline constexpr std::uint32_t RIGHT_CTRL = 0x0004;
inline constexpr std::uint32_t LEFT_CTRL = 0x0008;
inline constexpr std::uint32_t SHIFT = 0x0010;
inline constexpr std::uint32_t NUM_LOCK = 0x0020;
inline constexpr std::uint32_t ENHANCED = 0x0100;

// Virtual-key codes the mapping tells apart.
inline constexpr std::uint16_t VKEY_BACK = 0x08;
inline constexpr std::uint16_t VKEY_TAB = 0x09;
inline constexpr std::uint16_t VKEY_CLEAR = 0x0C;
inline constexpr std::uint16_t VKEY_RETURN = 0x0D;
inline constexpr std::uint16_t VKEY_MENU = 0x12;
inline constexpr std::uint16_t VKEY_ESCAPE = 0x1B;
inline constexpr std::uint16_t VKEY_SPACE = 0x20;
inline constexpr std::uint16_t VKEY_PRIOR = 0x21;
inline constexpr std::uint16_t VKEY_NEXT = 0x22;
inline constexpr std::uint16_t VKEY_END = 0x23;
inline constexpr std::uint16_t VKEY_HOME = 0x24;
inline constexpr std::uint16_t VKEY_LEFT = 0x25;
inline constexpr std::uint16_t VKEY_UP = 0x26;
inline constexpr std::uint16_t VKEY_RIGHT = 0x27;
inline constexpr std::uint16_t VKEY_DOWN = 0x28;
inline constexpr std::uint16_t VKEY_INSERT = 0x2D;
inline constexpr std::uint16_t VKEY_DELETE = 0x2E;
inline constexpr std::uint16_t VKEY_NUMPAD0 = 0x60;
inline constexpr std::uint16_t VKEY_NUMPAD9 = 0x69;
inline constexpr std::uint16_t VKEY_F1 = 0x70;
inline constexpr std::uint16_t VKEY_F12 = 0x7B;

struct KeyEvent {
    bool down = true;
    std::uint16_t virtual_key = 0;
    std::uint32_t state = 0; // the control-key state
    char16_t character = 0;  // the UTF-16 unit the key typed, 0 for none
};

struct Code {
    std::uint8_t value = 0;
    bool extended = false; // 0, then `value`
    bool operator==(const Code&) const = default;
};

// The key the event stands for, once; nothing for a release, a modifier on its own or a
// key a terminal sends nothing for.
std::optional<Code> code_of(const KeyEvent& event);

} // namespace qh3::windows_keys
