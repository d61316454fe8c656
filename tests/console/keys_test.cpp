#include "console/keys.h"

#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qh3 {
namespace {

using test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

// Feeds the bytes, lets the escape timeout pass at the end, and collects the codes.
std::vector<int> decode(const std::string& bytes) {
    KeyDecoder decoder;
    std::vector<int> codes;
    // Loops because one byte can release several codes: in ESC [ 1 CR the CR ends the unknown
    // sequence and counts itself, which gives 0, UNKNOWN_KEY and 13. Asking has_code first keeps
    // next from being called with nothing waiting.
    auto drain = [&] {
        while (decoder.has_code()) {
            codes.push_back(decoder.next());
        }
    };
    for (const char c : bytes) {
        // Where char is signed, the byte EE is held as -18; the cast makes it 238 again.
        decoder.feed(static_cast<std::uint8_t>(c));
        drain();
    }
    // Comes only after the last byte, so the bytes of a row count as sent without a pause. It
    // settles what is still held: a single ESC becomes 27, and ESC [ 1 ; 5 becomes one unknown
    // key. Where nothing is held it must add no code.
    decoder.timeout();
    drain();
    return codes;
}

struct KeyCase {
    const char* name;
    // A string with its own length, since a row may contain a zero byte. Such a row has to be
    // built from a pointer and a length, as a bare literal would end at the zero.
    std::string bytes;
    // All keys of the row in one flat list: 0, 75, 0, 77 is two keys, Left and Right.
    std::vector<int> codes;
};

class KeyDecoding : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoding, GivesThePcKeyboardCodes) {
    const KeyCase& c = GetParam();
    // Compares the complete lists, so a digit that leaks out of a sequence fails the row as surely
    // as a wrong code does.
    EXPECT_EQ(decode(c.bytes), c.codes) << c.name;
}

const std::vector<KeyCase> KEY_CASES{
    {"digits pass as they are", "12345", {'1', '2', '3', '4', '5'}},
    {"DEL is Backspace", "\x7f", {8}},
    {"^H is Backspace", "\x08", {8}},
    {"Enter arrives as CR", "\r", {13}},
    {"Ctrl+C is an ordinary code", "\x03", {3}},
    // A lone 0 would take the next key as its second half.
    {"NUL (Ctrl+Space, Ctrl+2) is the PC's Ctrl+2",
     std::string("\0"
                 "12",
                 3),
     {0, 3, '1', '2'}},
    {"lone Escape after the timeout", "\x1b", {27}},
    {"two lone Escapes", "\x1b\x1b", {27, 27}},
    {"xterm Up, normal cursor mode", "\x1b[A", {0, 72}}, // captured: xterm
    {"xterm Down, application cursor mode", "\x1bOB", {0, 80}},
    {"Left and Right", "\x1b[D\x1b[C", {0, 75, 0, 77}},
    {"xterm Home and End", "\x1b[H\x1b[F", {0, 71, 0, 79}},
    {"application-mode Home and End", "\x1bOH\x1bOF", {0, 71, 0, 79}},
    {"VT220 Home and End", "\x1b[1~\x1b[4~", {0, 71, 0, 79}}, // captured: tmux, Home and KP_End
    {"rxvt Home and End", "\x1b[7~\x1b[8~", {0, 71, 0, 79}},
    {"Insert, Delete, PgUp, PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0, 82, 0, 83, 0, 73, 0, 81}},
    {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
    {"Linux console F1 and F5", "\x1b[[A\x1b[[E", {0, 59, 0, 63}},
    {"rxvt F1", "\x1b[11~", {0, 59}}, // captured: urxvt
    {"F5 to F12",
     "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
     {0, 63, 0, 64, 0, 68, 0, 133, 0, 134}},
    {"xterm Shift+F1", "\x1b[1;2P", {0, 84}}, // captured: xterm
    {"xterm Ctrl+F5", "\x1b[15;5~", {0, 98}},
    {"xterm Alt+F12", "\x1b[24;3~", {0, 140}},
    {"xterm Ctrl+Up", "\x1b[1;5A", {0, 141}}, // captured: xterm
    {"xterm Alt+Left", "\x1b[1;3D", {0, 155}},
    {"xterm Shift+Right is plain Right", "\x1b[1;2C", {0, 77}},
    {"rxvt Shift+Up", "\x1b[a", {0, 72}},
    {"rxvt Ctrl+Left", "\x1bOd", {0, 115}},
    {"rxvt Shift+F3 as F13", "\x1b[25~", {0, 86}},
    {"rxvt Ctrl+Delete", "\x1b[3^", {0, 147}},
    {"rxvt Shift+Insert", "\x1b[2$", {0, 82}},
    {"Alt+Up as ESC ESC [ A", "\x1b\x1b[A", {0, 152}},
    {"Shift+Tab", "\x1b[Z", {0, 15}},
    {"Alt+N and Alt+M", "\x1bn\x1bm", {0, 49, 0, 50}},
    {"Alt with Shift held", "\x1bN", {0, 49}},
    // screen and tmux send a typed Escape glued to the key after it.
    {"Escape glued to a digit is Escape, then the digit",
     "\x1b"
     "1\x1b"
     "0",
     {27, '1', 27, '0'}},
    {"two Escapes glued to a digit",
     "\x1b\x1b"
     "5",
     {27, 27, '5'}},
    {"Escape glued to the whole ID",
     "\x1b"
     "10001",
     {27, '1', '0', '0', '0', '1'}},
    {"Alt+Backspace", "\x1b\x7f", {0, 14}},
    {"Escape then Alt+N", "\x1b\x1bn", {27, 0, 49}},
    {"keypad digits in application keypad mode", "\x1bOq\x1bOp", {'1', '0'}},
    {"Alt+[ alone", "\x1b[", {0, 26}},
    {"unknown CSI: one key, no digits leak", "\x1b[99~", {0, UNKNOWN_KEY}},
    {"unknown CSI with parameters", "\x1b[12;34;56x", {0, UNKNOWN_KEY}},
    {"unknown SS3", "\x1bOz", {0, UNKNOWN_KEY}},
    {"overlong sequence is still one key", "\x1b[" + std::string(60, '1') + "~", {0, UNKNOWN_KEY}},
    {"sequence cut short by the timeout", "\x1b[1;5", {0, UNKNOWN_KEY}},
    {"control byte ends a sequence and counts itself", "\x1b[1\r", {0, UNKNOWN_KEY, 13}},
    {"keys after a sequence", "\x1b[A1", {0, 72, '1'}},
    // Default xterm (eightBitInput): Alt sets the key's eighth bit, sent as that byte
    // in a Latin-1 locale or as the character U+0080-U+00FF in a UTF-8 one.
    {"8-bit Alt+N and Alt+M, Latin-1", "\xee\xed", {0, 49, 0, 50}},       // captured: xterm, LANG=C
    {"8-bit Alt+N and Alt+M, UTF-8", "\xc3\xae\xc3\xad", {0, 49, 0, 50}}, // captured: xterm
    {"8-bit Alt+1 and Alt+0, Latin-1", "\xb1\xb0", {0, 120, 0, 129}},
    {"8-bit Alt+1, Alt+9 and Alt+0, UTF-8", "\xc2\xb1\xc2\xb9\xc2\xb0", {0, 120, 0, 128, 0, 129}},
    {"8-bit Alt with Shift held, UTF-8", "\xc3\x8e", {0, 49}},
    {"8-bit Alt+Backspace, Latin-1", "\xff", {0, 14}},
    {"Latin-1 Alt+N is a UTF-8 lead byte: the next key ends it",
     "\xee"
     "1",
     {0, 49, '1'}},
    {"Latin-1 Alt+B, a UTF-8 lead byte, then Alt+N", "\xc2\xee", {0, 48, 0, 49}},
    {"Escape glued to a UTF-8 Alt+N", "\x1b\xc3\xae", {27, 0, 49}},
    {"8-bit byte with no Alt key", "\xa1", {0, UNKNOWN_KEY}},
    {"Greek alpha is one key, not Alt+N", "\xce\xb1", {0, UNKNOWN_KEY}},
    {"a three-byte character is one key",
     "\xe2\x82\xac"
     "1",
     {0, UNKNOWN_KEY, '1'}},
    {"a character cut short, then a digit",
     "\xe2\x82"
     "1",
     {0, UNKNOWN_KEY, '1'}},
    // Mouse reports, where an earlier program left tracking on, are no keys.
    {"X10 click and release at column 17, row 8: no '1'",
     "\x1b[M 1(\x1b[M#1("
     "2",
     {'2'}},
    {"X10 report with bytes above 127 and one like ESC", "\x1b[M\xe3\xff\x1b\x1b[A", {0, 72}},
    {"X10 report whose bytes look like a sequence", "\x1b[M\x1b[A1", {'1'}},
    {"Escape glued to an X10 report", "\x1b\x1b[M !!", {27}},
    {"an X10 report cut short by the timeout is one key, its column no digit",
     "\x1b[M 1",
     {0, UNKNOWN_KEY}},
    {"ESC [ M alone", "\x1b[M", {0, UNKNOWN_KEY}},
    {"SGR press and release", "\x1b[<0;17;8M\x1b[<0;17;8m1", {'1'}},
    {"urxvt report", "\x1b[32;17;8M1", {'1'}},
    {"a CSI M with two numbers is still a key", "\x1b[1;5M", {0, UNKNOWN_KEY}},
    // Bytes the terminals send for each key in raw mode (xterm 379, urxvt 9.30, GNU screen
    // 4.09 and tmux 3.3a inside xterm), as xdotool pressed the keys under Xvfb.
    // The rows above marked "captured" are of these too.
    {"xterm F1", "\x1bOP", {0, 59}},
    {"xterm Up, application cursor mode", "\x1bOA", {0, 72}},
    {"xterm Home", "\x1b[H", {0, 71}},
    {"xterm Home, application cursor mode", "\x1bOH", {0, 71}},
    {"xterm KP_End, NumLock off", "\x1b[F", {0, 79}},
    {"xterm KP_End, NumLock off, application mode", "\x1bOF", {0, 79}},
    {"xterm Delete", "\x1b[3~", {0, 83}},
    {"xterm KP_Begin, NumLock off", "\x1b[E", {0, 76}},
    {"xterm Alt+1, UTF-8", "\xc2\xb1", {0, 120}},
    {"xterm Alt+1, LANG=C", "\xb1", {0, 120}},
    {"urxvt Home", "\x1b[7~", {0, 71}},
    {"urxvt Shift+F1 (F11 wins)", "\x1b[23~", {0, 133}},
    {"urxvt Ctrl+Up", "\x1bOa", {0, 141}},
    {"urxvt KP_End", "\x1b[8~", {0, 79}},
    // As KP_1 sends it: the program sets the keypad to numeric mode so that it never comes.
    {"urxvt KP_End, application keypad mode", "\x1bOq", {'1'}},
    {"urxvt Alt+n", "\x1bn", {0, 49}},
    {"screen Home", "\x1b[1~", {0, 71}},
    {"screen KP_End", "\x1b[4~", {0, 79}},
    // The same bytes: xterm's Alt+1 with metaSendsEscape, and Escape then 1 after 150 ms in
    // screen and tmux, which send both in one read. Escape, then the digit.
    {"ESC 1 from xterm (metaSendsEscape), screen and tmux",
     "\x1b"
     "1",
     {27, '1'}},
};

INSTANTIATE_TEST_SUITE_P(Terminals, KeyDecoding, testing::ValuesIn(KEY_CASES));

// Here the bytes that follow settle the Escape, not a timeout: ESC, [ and A are fed singly and the
// state is checked after each.
TEST(KeyDecoder, HoldsAnEscapeUntilTheTimeout) {
    KeyDecoder decoder;
    decoder.feed(27);
    // No code yet, because 27 may be the Escape key or the start of a longer sequence.
    EXPECT_FALSE(decoder.has_code());
    EXPECT_TRUE(decoder.lone_escape());
    decoder.feed('[');
    EXPECT_FALSE(decoder.has_code());
    EXPECT_TRUE(decoder.in_sequence());
    // The two answers part here: once [ has come, more than an Escape is held, though still no key
    // is complete.
    EXPECT_FALSE(decoder.lone_escape());
    decoder.feed('A');
    // An assertion that stops the test, so that next is not called without a code.
    ASSERT_TRUE(decoder.has_code());
    EXPECT_EQ(decoder.next(), 0);
    EXPECT_EQ(decoder.next(), 72);
    // The final byte must also clear the state, or the next key typed would be taken as part of
    // this sequence.
    EXPECT_FALSE(decoder.in_sequence());
}

TEST(KeyDecoder, HoldsAUtf8LeadByteUntilTheTimeout) {
    KeyDecoder decoder;
    // C3 can be Latin-1's Alt+Shift+C, 0x43 + 0x80, or the first byte of a UTF-8 character: with
    // AE after it, it would be Alt+N.
    decoder.feed(0xC3);
    EXPECT_FALSE(decoder.has_code());
    EXPECT_TRUE(decoder.in_sequence());
    // A held lead byte counts as a sequence but not as an Escape, so a caller can tell the two
    // waits apart.
    EXPECT_FALSE(decoder.lone_escape());
    decoder.timeout(); // Latin-1's Alt+Shift+C, alone
    ASSERT_TRUE(decoder.has_code());
    EXPECT_EQ(decoder.next(), 0);
    // 46 is the PC scan code of the C key; Shift makes no difference to an Alt key's code.
    EXPECT_EQ(decoder.next(), 46);
    EXPECT_FALSE(decoder.in_sequence());
}

} // namespace
} // namespace qh3
