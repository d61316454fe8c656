#include "console/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qh3 {
namespace {

// Feeds the bytes, lets the escape timeout pass at the end, and collects the codes.
std::vector<int> decode(const std::string& bytes) {
    KeyDecoder decoder;
    std::vector<int> codes;
    auto drain = [&] {
        while (decoder.has_code()) {
            codes.push_back(decoder.next());
        }
    };
    for (const char c : bytes) {
        decoder.feed(static_cast<std::uint8_t>(c));
        drain();
    }
    decoder.timeout();
    drain();
    return codes;
}

struct KeyCase {
    const char* what;
    std::string bytes;
    std::vector<int> codes;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.what;
}

class KeyDecoding : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoding, GivesThePcKeyboardCodes) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(decode(c.bytes), c.codes) << c.what;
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
    {"xterm Up, normal cursor mode", "\x1b[A", {0, 72}},
    {"xterm Down, application cursor mode", "\x1bOB", {0, 80}},
    {"Left and Right", "\x1b[D\x1b[C", {0, 75, 0, 77}},
    {"xterm Home and End", "\x1b[H\x1b[F", {0, 71, 0, 79}},
    {"application-mode Home and End", "\x1bOH\x1bOF", {0, 71, 0, 79}},
    {"VT220 Home and End", "\x1b[1~\x1b[4~", {0, 71, 0, 79}},
    {"rxvt Home and End", "\x1b[7~\x1b[8~", {0, 71, 0, 79}},
    {"Insert, Delete, PgUp, PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0, 82, 0, 83, 0, 73, 0, 81}},
    {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
    {"Linux console F1 and F5", "\x1b[[A\x1b[[E", {0, 59, 0, 63}},
    {"rxvt F1", "\x1b[11~", {0, 59}},
    {"F5 to F12",
     "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
     {0, 63, 0, 64, 0, 68, 0, 133, 0, 134}},
    {"xterm Shift+F1", "\x1b[1;2P", {0, 84}},
    {"xterm Ctrl+F5", "\x1b[15;5~", {0, 98}},
    {"xterm Alt+F12", "\x1b[24;3~", {0, 140}},
    {"xterm Ctrl+Up", "\x1b[1;5A", {0, 141}},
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
    {"Alt+1 and Alt+0",
     "\x1b"
     "1\x1b"
     "0",
     {0, 120, 0, 129}},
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
};

INSTANTIATE_TEST_SUITE_P(Terminals, KeyDecoding, testing::ValuesIn(KEY_CASES));

TEST(KeyDecoder, HoldsAnEscapeUntilTheTimeout) {
    KeyDecoder decoder;
    decoder.feed(27);
    EXPECT_FALSE(decoder.has_code());
    EXPECT_TRUE(decoder.lone_escape());
    decoder.feed('[');
    EXPECT_FALSE(decoder.has_code());
    EXPECT_TRUE(decoder.in_sequence());
    EXPECT_FALSE(decoder.lone_escape());
    decoder.feed('A');
    ASSERT_TRUE(decoder.has_code());
    EXPECT_EQ(decoder.next(), 0);
    EXPECT_EQ(decoder.next(), 72);
    EXPECT_FALSE(decoder.in_sequence());
}

} // namespace
} // namespace qh3
