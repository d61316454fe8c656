/*
 * Checks that key events from the Windows console end up as the same codes a terminal's bytes give
 * for the same key. An event goes through code_of and, if that yields a code, into a KeyDecoder by
 * feed_key; the terminal's bytes go into another KeyDecoder by feed, and the two drained lists are
 * compared. Events with no terminal bytes to match are held against code_of's result directly. The
 * last test feeds bytes and whole keys to one decoder to check their order.
 */
#include "console/windows_keys.h"

#include "console/keys.h"
#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qh3 {
namespace {

using test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL
using namespace windows_keys;

std::vector<int> drain(KeyDecoder& decoder) {
    std::vector<int> codes;
    // One key can give two numbers: an extended code comes out as 0 and then its value, as {0, 59}
    // in the last test.
    while (decoder.has_code()) {
        codes.push_back(decoder.next());
    }
    return codes;
}

// What the decoder gives for a terminal's bytes, the escape timeout passed at the end.
std::vector<int> decoded(const std::string& bytes) {
    KeyDecoder decoder;
    for (const char c : bytes) {
        decoder.feed(static_cast<std::uint8_t>(c));
    }
    // A lone ESC may still be the start of a sequence; the timeout settles it as the Escape key.
    decoder.timeout();
    return drain(decoder);
}

// What the decoder gives for the key event, fed as a whole key.
std::vector<int> from_event(const KeyEvent& event) {
    KeyDecoder decoder;
    // An event without a code feeds nothing, so the result is then an empty list.
    if (const std::optional<Code> code = code_of(event)) {
        decoder.feed_key(code->value, code->extended);
    }
    return drain(decoder);
}

constexpr std::uint32_t ALT = LEFT_ALT;
constexpr std::uint32_t CTRL = LEFT_CTRL;
// Windows reports AltGr as right Alt together with left Ctrl.
constexpr std::uint32_t ALT_GR = RIGHT_ALT | LEFT_CTRL;

// A state passed in replaces NUM_LOCK instead of adding to it: key('C', 0x03, CTRL) has Num Lock
// off.
KeyEvent key(std::uint16_t vk, char16_t c, std::uint32_t state = NUM_LOCK) {
    return {true, vk, state, c};
}
// ENHANCED tells the grey keys from the keypad keys that share their virtual key codes. Unlike in
// key(), the given state is added to the fixed bits.
KeyEvent grey(std::uint16_t vk, std::uint32_t state = 0) {
    return {true, vk, state | ENHANCED | NUM_LOCK, 0};
}

struct SameKeyCase {
    const char* name;
    KeyEvent event;
    std::string terminal_sends; // by xterm, for the same key
};

class SameKey : public testing::TestWithParam<SameKeyCase> {};

// The console's key event and the terminal's bytes for one key give the same codes.
TEST_P(SameKey, AsTheTerminalsBytesDecode) {
    const SameKeyCase& c = GetParam();
    const std::vector<int> expected = decoded(c.terminal_sends);
    // Two empty lists would compare equal, so bytes that decode to nothing have to fail here.
    ASSERT_FALSE(expected.empty()) << c.name;
    EXPECT_EQ(from_event(c.event), expected) << c.name;
}

// In xterm's sequences the number after the semicolon is 1 plus 1 for Shift, 2 for Alt and 4 for
// Ctrl, so ";5" is Ctrl and ";3" is Alt. The two sides swap Backspace: the console gives 8 and the
// terminal 0x7F, and with Ctrl the other way round.
const std::vector<SameKeyCase> SAME_KEY_CASES{
    {"Digit", key('7', u'7'), "7"},
    {"KeypadDigitWithNumLock", key(VKEY_NUMPAD0 + 4, u'4'), "4"},
    {"Backspace", key(VKEY_BACK, u'\b'), "\x7f"},
    {"CtrlBackspace", key(VKEY_BACK, 0x7F, CTRL), "\x08"},
    {"Enter", key(VKEY_RETURN, u'\r'), "\r"},
    {"KeypadEnter", {true, VKEY_RETURN, ENHANCED, u'\r'}, "\r"},
    {"Escape", key(VKEY_ESCAPE, 0x1B), "\x1b"},
    {"CtrlCWithProcessedInputOff", key('C', 0x03, CTRL), "\x03"},
    {"CtrlSpace", key(VKEY_SPACE, u' ', CTRL), std::string(1, '\0')},
    {"Tab", key(VKEY_TAB, u'\t'), "\t"},
    {"ShiftTab", key(VKEY_TAB, u'\t', SHIFT), "\x1b[Z"},
    {"F1", key(VKEY_F1, 0), "\x1bOP"},
    {"ShiftF1", key(VKEY_F1, 0, SHIFT), "\x1b[1;2P"},
    {"F2", key(VKEY_F1 + 1, 0), "\x1bOQ"},
    {"F3", key(VKEY_F1 + 2, 0), "\x1bOR"},
    {"F4", key(VKEY_F1 + 3, 0), "\x1bOS"},
    {"F5", key(VKEY_F1 + 4, 0), "\x1b[15~"},
    {"F6", key(VKEY_F1 + 5, 0), "\x1b[17~"},
    {"F7", key(VKEY_F1 + 6, 0), "\x1b[18~"},
    {"F8", key(VKEY_F1 + 7, 0), "\x1b[19~"},
    {"F9", key(VKEY_F1 + 8, 0), "\x1b[20~"},
    {"F10", key(VKEY_F1 + 9, 0), "\x1b[21~"},
    {"F12", key(VKEY_F12, 0), "\x1b[24~"},
    {"CtrlF5", key(VKEY_F1 + 4, 0, CTRL), "\x1b[15;5~"},
    {"AltF10", key(VKEY_F1 + 9, 0, ALT), "\x1b[21;3~"},
    {"F11", key(VKEY_F1 + 10, 0), "\x1b[23~"},
    {"ShiftF12", key(VKEY_F12, 0, SHIFT), "\x1b[24;2~"},
    {"GreyUp", grey(VKEY_UP), "\x1b[A"},
    {"GreyDown", grey(VKEY_DOWN), "\x1b[B"},
    {"GreyLeft", grey(VKEY_LEFT), "\x1b[D"},
    {"GreyRight", grey(VKEY_RIGHT), "\x1b[C"},
    {"CtrlLeft", grey(VKEY_LEFT, RIGHT_CTRL), "\x1b[1;5D"},
    {"AltDown", grey(VKEY_DOWN, LEFT_ALT), "\x1b[1;3B"},
    {"ShiftRightIsRight", grey(VKEY_RIGHT, SHIFT), "\x1b[1;2C"},
    {"KeypadHomeNumLockOff", key(VKEY_HOME, 0, 0), "\x1b[H"},
    {"End", grey(VKEY_END), "\x1b[F"},
    {"PageUp", grey(VKEY_PRIOR), "\x1b[5~"},
    {"PageDown", grey(VKEY_NEXT), "\x1b[6~"},
    {"CtrlPageDown", grey(VKEY_NEXT, CTRL), "\x1b[6;5~"},
    {"Insert", grey(VKEY_INSERT), "\x1b[2~"},
    {"Delete", grey(VKEY_DELETE), "\x1b[3~"},
    {"Keypad5NumLockOff", key(VKEY_CLEAR, 0, 0), "\x1b[E"},
    {"AltN", key('N', u'n', ALT), "\x1bn"},
    {"AltM", key('M', u'm', RIGHT_ALT), "\x1bm"},
    {"AltShiftN", key('N', u'N', ALT | SHIFT), "\x1bN"},
    {"AltNNoCharacterGiven", key('N', 0, ALT), "\x1bn"},
    {"Alt1AsXtermSendsItInUTF8", key('1', u'1', ALT), "\xc2\xb1"},
    {"AltEnter", key(VKEY_RETURN, u'\r', ALT), "\x1b\r"},
    {"AltBackspace", key(VKEY_BACK, u'\b', ALT), "\x1b\x7f"},
    {"AltSlash", key(0xBF, u'/', ALT), "\x1b/"},
    {"ACharacterOutsideASCII", key('E', u'\u20ac'), "\xe2\x82\xac"},
};
INSTANTIATE_TEST_SUITE_P(Cases, SameKey, testing::ValuesIn(SAME_KEY_CASES), test::CaseName());

struct OwnCase {
    const char* name;
    KeyEvent event;
    std::optional<Code> code;
};

class ConsoleOnly : public testing::TestWithParam<OwnCase> {};

// What only a console tells: releases, modifiers alone, AltGr, Alt with keypad digits.
TEST_P(ConsoleOnly, GivesItsOwnCode) {
    const OwnCase& c = GetParam();
    EXPECT_EQ(code_of(c.event), c.code) << c.name;
}

// Alt held with keypad digits composes a character, which Windows delivers on the release of Alt;
// that is the one release here that gives a code. ENHANCED decides whether Alt with End is a key
// or part of such a number.
const std::vector<OwnCase> OWN_CASES{
    {"AKeysRelease", {false, '5', NUM_LOCK, u'5'}, std::nullopt},
    {"ShiftOnItsOwn", key(0x10, 0, SHIFT), std::nullopt},
    {"CapsLock", key(0x14, 0), std::nullopt},
    {"AltGrTypesItsCharacter", key('Q', u'@', ALT_GR), Code{'@', false}},
    {"AltAndAKeypadDigitMakeNoKey", key(VKEY_NUMPAD0 + 6, 0, ALT), std::nullopt},
    {"AltAndKeypadEndNumLockOffNeither", key(VKEY_END, 0, ALT), std::nullopt},
    {"AltAndGreyEndIsAltEnd", grey(VKEY_END, ALT), Code{159, true}},
    {"TheCharacterAltAndKeypadDigitsMade", {false, VKEY_MENU, 0, u'A'}, Code{'A', false}},
    {"ACharactersSecondUTF16Half", key(0, 0xDE00), std::nullopt},
    {"Ctrl2", key('2', 0, CTRL), Code{3, true}},
};
INSTANTIATE_TEST_SUITE_P(Cases, ConsoleOnly, testing::ValuesIn(OWN_CASES), test::CaseName());

// A whole key ends what the bytes before it began: a lone ESC is Escape, and a
// sequence cut short one unknown key, before the key itself.
TEST(WholeKeys, EndASequenceBegunByBytes) {
    KeyDecoder decoder;
    decoder.feed(27);
    decoder.feed_key('n', false);
    // The same two inputs sent as bytes, ESC and 'n', would be Alt+N.
    EXPECT_EQ(drain(decoder), (std::vector<int>{27, 'n'}));
    decoder.feed(27);
    decoder.feed('[');
    decoder.feed('1');
    decoder.feed_key(59, true);
    EXPECT_EQ(drain(decoder), (std::vector<int>{0, UNKNOWN_KEY, 0, 59}));
    EXPECT_FALSE(decoder.in_sequence());
}

} // namespace
} // namespace qh3
