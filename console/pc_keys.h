// The PC keyboard's extended keys: the BIOS code each gives, plain and with a
// modifier. Every platform's keyboard is read into these.
#pragma once

#include "console/keys.h"

#include <cstdint>

namespace qh3::pc_keys {

constexpr std::uint8_t SHIFT = 1;
constexpr std::uint8_t ALT = 2;
constexpr std::uint8_t CTRL = 4;

// What a key gives on the PC keyboard. An extended key is 0, then its BIOS code for
// the modifiers held (Alt before Ctrl before Shift), or UNKNOWN_KEY where there is
// none (a 0 here). A keypad key in application mode is its character instead.
struct Codes {
    std::uint8_t plain = 0;
    std::uint8_t shift = 0;
    std::uint8_t ctrl = 0;
    std::uint8_t alt = 0;
    char typed = 0; // an ordinary key's character; 0 for an extended key
};

constexpr Codes pc(std::uint8_t plain, std::uint8_t shift, std::uint8_t ctrl, std::uint8_t alt) {
    return {plain, shift, ctrl, alt};
}

// clang-format off
// The PC keyboard's codes; Shift on a cursor key gives the plain code.
//                                plain shift ctrl  alt
constexpr Codes UP        = pc(    72,   72,  141,  152);
constexpr Codes DOWN      = pc(    80,   80,  145,  160);
constexpr Codes LEFT      = pc(    75,   75,  115,  155);
constexpr Codes RIGHT     = pc(    77,   77,  116,  157);
constexpr Codes HOME      = pc(    71,   71,  119,  151);
constexpr Codes END       = pc(    79,   79,  117,  159);
constexpr Codes PAGE_UP   = pc(    73,   73,  132,  153);
constexpr Codes PAGE_DOWN = pc(    81,   81,  118,  161);
constexpr Codes INSERT    = pc(    82,   82,  146,  162);
constexpr Codes DEL       = pc(    83,   83,  147,  163);
constexpr Codes F1        = pc(    59,   84,   94,  104);
constexpr Codes F2        = pc(    60,   85,   95,  105);
constexpr Codes F3        = pc(    61,   86,   96,  106);
constexpr Codes F4        = pc(    62,   87,   97,  107);
constexpr Codes F5        = pc(    63,   88,   98,  108);
constexpr Codes F6        = pc(    64,   89,   99,  109);
constexpr Codes F7        = pc(    65,   90,  100,  110);
constexpr Codes F8        = pc(    66,   91,  101,  111);
constexpr Codes F9        = pc(    67,   92,  102,  112);
constexpr Codes F10       = pc(    68,   93,  103,  113);
constexpr Codes F11       = pc(   133,  135,  137,  139);
constexpr Codes F12       = pc(   134,  136,  138,  140);
constexpr Codes CENTER    = pc(    76,   76,  143,    0); // keypad 5 with Num Lock off
constexpr Codes BACK_TAB  = pc(    15,   15,   15,   15); // Shift+Tab
// clang-format on

// The code for the modifiers held (Alt before Ctrl before Shift); UNKNOWN_KEY where the
// key has none.
constexpr std::uint8_t bios_code(const Codes& key, std::uint8_t mods) {
    const std::uint8_t code = (mods & ALT)     ? key.alt
                              : (mods & CTRL)  ? key.ctrl
                              : (mods & SHIFT) ? key.shift
                                               : key.plain;
    return code != 0 ? code : UNKNOWN_KEY;
}

} // namespace qh3::pc_keys
