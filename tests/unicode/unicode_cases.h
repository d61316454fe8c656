// The texts whose characters every platform's build must judge alike: each hostile
// kind with the edges of its lists, letters beside them, and broken UTF-8. The
// native tests hold this build's answers to the expected ones; each other
// platform's build prints its answers for the same texts, which must be this
// build's, byte for byte.
#pragma once

#include <array>
#include <string_view>

namespace qh3::test {

struct UnicodeCase {
    std::string_view name;
    std::string_view text;
    std::string_view shown;   // the text as shown(): byte for byte
    std::string_view escaped; // what was escaped: "kind@byte+size ...", invalid for a byte
    int width;                // the display width of the characters kept
    std::string_view bases;   // the characters kept, each as its base letter
};

// A byte that ends a hex escape is spelt apart ("\x1B" "b"), not read into it.
inline constexpr std::array unicode_cases{
    UnicodeCase{"Empty", "", "", "", 0, ""},
    UnicodeCase{"ScandinavianLetters",
                "Bl\xC3\xA5"
                "b\xC3\xA6r \xC3\x98l \xC3\x85sa",
                "Bl\xC3\xA5"
                "b\xC3\xA6r \xC3\x98l \xC3\x85sa",
                "", 13, "Blab\xC3\xA6r \xC3\x98l Asa"},
    UnicodeCase{"EnDash",
                "1\xE2\x80\x93"
                "2",
                "1\xE2\x80\x93"
                "2",
                "", 3,
                "1\xE2\x80\x93"
                "2"},
    UnicodeCase{"CombiningMark", "e\xCC\x81", "e\xCC\x81", "", 1, "e\xCC\x81"},
    UnicodeCase{"PrecomposedLetterWithTwoMarks", "\xE1\xBE\x82", "\xE1\xBE\x82", "", 1, "\xCE\xB1"},
    UnicodeCase{"CjkLetterIsWide", "\xE6\x9B\xB2", "\xE6\x9B\xB2", "", 2, "\xE6\x9B\xB2"},
    UnicodeCase{"Emoji", "\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5", "", 2, "\xF0\x9F\x8E\xB5"},
    UnicodeCase{"HangulSyllable", "\xEA\xB0\x80", "\xEA\xB0\x80", "", 2, "\xE1\x84\x80"},
    UnicodeCase{"C0Controls",
                std::string_view{"\x00"
                                 "a\x1B"
                                 "b\x09\x0A\x1F",
                                 7},
                "\\x00a\\x1Bb\\x09\\x0A\\x1F",
                "control@0+1 control@2+1 control@4+1 control@5+1 control@6+1", 2, "ab"},
    UnicodeCase{"DeleteAndC1Controls", "\x7F\xC2\x80\xC2\x9F\xC2\xA0",
                "\\x7F\\u{0080}\\u{009F}\xC2\xA0", "control@0+1 control@1+2 control@3+2", 1,
                "\xC2\xA0"},
    UnicodeCase{"BidiControls",
                "\xE2\x80\xAA\xE2\x80\xAE\xE2\x81\xA6\xE2\x81\xA9\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C",
                "\\u{202A}\\u{202E}\\u{2066}\\u{2069}\\u{200E}\\u{200F}\\u{061C}",
                "bidi_control@0+3 bidi_control@3+3 bidi_control@6+3 bidi_control@9+3 "
                "bidi_control@12+3 bidi_control@15+3 bidi_control@18+2",
                0, ""},
    // U+202F is a space, U+2065 unassigned, U+206A a format character of no
    // direction, U+061B a letter's punctuation.
    UnicodeCase{"BesideTheBidiLists", "\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xD8\x9B",
                "\xE2\x80\xAF\\u{2065}\\u{206A}\xD8\x9B", "unassigned@3+3 invisible_format@6+3", 2,
                "\xE2\x80\xAF\xD8\x9B"},
    UnicodeCase{
        "InvisibleFormat",
        "\xE2\x80\x8B\xE2\x80\x8C\xE2\x80\x8D\xE2\x81\xA0x\xEF\xBB\xBFy\xC2\xAD\xE2\x80\x8A",
        "\\u{200B}\\u{200C}\\u{200D}\\u{2060}x\\u{FEFF}y\\u{00AD}\xE2\x80\x8A",
        "invisible_format@0+3 invisible_format@3+3 invisible_format@6+3 "
        "invisible_format@9+3 invisible_format@13+3 invisible_format@17+2",
        3, "xy\xE2\x80\x8A"},
    UnicodeCase{"Unassigned", "\xCD\xB8\xF0\xAF\xBF\xBD", "\\u{0378}\\u{2FFFD}",
                "unassigned@0+2 unassigned@2+4", 0, ""},
    UnicodeCase{
        "PrivateUse", "\xEE\x80\x80\xEF\xA3\xBF\xF3\xB0\x80\x80\xF4\x8F\xBF\xBD\xEF\xA4\x80",
        "\\u{E000}\\u{F8FF}\\u{F0000}\\u{10FFFD}\xEF\xA4\x80",
        "private_use@0+3 private_use@3+3 private_use@6+4 private_use@10+4", 2, "\xE8\xB1\x88"},
    UnicodeCase{"Noncharacters",
                "\xEF\xB7\x8F\xEF\xB7\x90\xEF\xB7\xAF\xEF\xB7\xB0\xEF\xBF\xBE\xEF\xBF\xBF"
                "\xF0\x9F\xBF\xBE\xF4\x8F\xBF\xBF",
                "\xEF\xB7\x8F\\u{FDD0}\\u{FDEF}\xEF\xB7\xB0\\u{FFFE}\\u{FFFF}\\u{1FFFE}\\u{10FFFF}",
                "noncharacter@3+3 noncharacter@6+3 noncharacter@12+3 noncharacter@15+3 "
                "noncharacter@18+4 noncharacter@22+4",
                2, "\xEF\xB7\x8F\xEF\xB7\xB0"},
    UnicodeCase{"OverlongSlash",
                "\xC0\xAF"
                "a",
                "\\xC0\\xAFa", "invalid@0+1 invalid@1+1", 1, "a"},
    UnicodeCase{"OverlongThreeBytes", "\xE0\x80\xAF", "\\xE0\\x80\\xAF",
                "invalid@0+1 invalid@1+1 invalid@2+1", 0, ""},
    UnicodeCase{"EncodedSurrogate", "\xED\xA0\x80\xED\xBF\xBF", "\\xED\\xA0\\x80\\xED\\xBF\\xBF",
                "invalid@0+1 invalid@1+1 invalid@2+1 invalid@3+1 invalid@4+1 invalid@5+1", 0, ""},
    UnicodeCase{"TruncatedBeforeALetter",
                "\xE2\x80"
                "x",
                "\\xE2\\x80x", "invalid@0+1 invalid@1+1", 1, "x"},
    UnicodeCase{"TruncatedAtTheEnd", "a\xF0\x9F\x8E", "a\\xF0\\x9F\\x8E",
                "invalid@1+1 invalid@2+1 invalid@3+1", 1, "a"},
    UnicodeCase{"PastU10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80",
                "invalid@0+1 invalid@1+1 invalid@2+1 invalid@3+1", 0, ""},
    UnicodeCase{"StrayBytes", "\x80\xFF\xFE", "\\x80\\xFF\\xFE",
                "invalid@0+1 invalid@1+1 invalid@2+1", 0, ""},
    UnicodeCase{"HostileAmongLetters",
                "Hej \xE2\x80\xAE"
                "d\xC3\xA5\xE2\x80\x8B\xE6\x9B\xB2\x1B[31m\xFF!",
                "Hej \\u{202E}d\xC3\xA5\\u{200B}\xE6\x9B\xB2\\x1B[31m\\xFF!",
                "bidi_control@4+3 invisible_format@10+3 control@16+1 invalid@21+1", 13,
                "Hej da\xE6\x9B\xB2[31m!"},
};

} // namespace qh3::test
