#include "console/keys.h"

#include "common/utf8.h"
#include "console/pc_keys.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>
#include <string_view>

namespace qh3 {
namespace {

using namespace pc_keys;

// A key that names itself only with Alt held.
constexpr Codes alt(std::uint8_t code) {
    return {0, 0, 0, code};
}
constexpr Codes typed(char c) {
    return {0, 0, 0, 0, c};
}
// Spellings that hold a modifier of their own (rxvt's).
constexpr Codes with_shift(Codes key) {
    key.plain = key.shift;
    return key;
}
constexpr Codes with_ctrl(Codes key) {
    key.plain = key.ctrl;
    key.shift = key.ctrl;
    return key;
}

struct Spelling {
    std::string_view after_escape;
    // cppcheck-suppress unusedStructMember ; find_key hands it out
    Codes key;
};

// Every key a terminal sends as an escape sequence, spelled as it comes after the ESC,
// and every key that Alt makes an extended one, as ESC and the key. Each spelling is
// the plain one: xterm puts a modifier m in as "1;m" before a letter (ESC [ 1 ; 5 A is
// Ctrl+Up) or as ";m" before the ~, and rxvt ends a numbered one in $ (Shift), ^ (Ctrl)
// or @ (Ctrl+Shift) instead. Each group names the terminals that send it.
// clang-format off
constexpr auto KEYS = std::to_array<Spelling>({
    // Cursor keys, normal cursor mode: xterm, VT220, Linux console, rxvt, tmux, screen
    {"[A", UP}, {"[B", DOWN}, {"[C", RIGHT}, {"[D", LEFT},
    // Application cursor mode: xterm, VT220, tmux, screen
    {"OA", UP}, {"OB", DOWN}, {"OC", RIGHT}, {"OD", LEFT},
    // rxvt: Shift+cursor is CSI with a lower-case letter, Ctrl+cursor SS3 with one
    {"[a", with_shift(UP)}, {"[b", with_shift(DOWN)},
    {"[c", with_shift(RIGHT)}, {"[d", with_shift(LEFT)},
    {"Oa", with_ctrl(UP)}, {"Ob", with_ctrl(DOWN)},
    {"Oc", with_ctrl(RIGHT)}, {"Od", with_ctrl(LEFT)},
    // xterm's Home, End and keypad 5, in normal and in application cursor mode
    {"[H", HOME}, {"[F", END}, {"[E", CENTER},
    {"OH", HOME}, {"OF", END}, {"OE", CENTER},
    {"[G", CENTER}, // the Linux console's keypad 5
    {"[Z", BACK_TAB},
    // VT220, Linux console, tmux, screen
    {"[1~", HOME}, {"[2~", INSERT}, {"[3~", DEL},
    {"[4~", END}, {"[5~", PAGE_UP}, {"[6~", PAGE_DOWN},
    {"[7~", HOME}, {"[8~", END}, // rxvt
    // F1-F4: xterm, VT100/VT220 PF1-PF4, tmux, screen; xterm with a modifier: ESC [ 1 ; m P
    {"OP", F1}, {"OQ", F2}, {"OR", F3}, {"OS", F4},
    {"[P", F1}, {"[Q", F2}, {"[R", F3}, {"[S", F4},
    // Linux console F1-F5
    {"[[A", F1}, {"[[B", F2}, {"[[C", F3}, {"[[D", F4}, {"[[E", F5},
    // rxvt and old xterm F1-F4, then F5-F12 everywhere
    {"[11~", F1}, {"[12~", F2}, {"[13~", F3}, {"[14~", F4},
    {"[15~", F5}, {"[17~", F6}, {"[18~", F7}, {"[19~", F8}, {"[20~", F9}, {"[21~", F10},
    // Also Shift+F1 and Shift+F2 on rxvt and the Linux console: F11 and F12 win
    {"[23~", F11}, {"[24~", F12},
    // rxvt, Linux console: Shift+F3-F10 arrive as F13-F20
    {"[25~", with_shift(F3)}, {"[26~", with_shift(F4)}, {"[28~", with_shift(F5)},
    {"[29~", with_shift(F6)}, {"[31~", with_shift(F7)}, {"[32~", with_shift(F8)},
    {"[33~", with_shift(F9)}, {"[34~", with_shift(F10)},
    // The keypad in application keypad mode, whose keys are ordinary ones
    {"Op", typed('0')}, {"Oq", typed('1')}, {"Or", typed('2')}, {"Os", typed('3')},
    {"Ot", typed('4')}, {"Ou", typed('5')}, {"Ov", typed('6')}, {"Ow", typed('7')},
    {"Ox", typed('8')}, {"Oy", typed('9')}, {"OM", typed('\r')}, {"Oj", typed('*')},
    {"Ok", typed('+')}, {"Om", typed('-')}, {"On", typed('.')}, {"Oo", typed('/')},
    // Alt and a key, row by row of the keyboard: ESC and the key, or (xterm's default)
    // the key's byte with the eighth bit set
    {"1", alt(120)}, {"2", alt(121)}, {"3", alt(122)}, {"4", alt(123)}, {"5", alt(124)},
    {"6", alt(125)}, {"7", alt(126)}, {"8", alt(127)}, {"9", alt(128)}, {"0", alt(129)},
    {"-", alt(130)}, {"=", alt(131)}, {"\x7f", alt(14)}, {"\b", alt(14)}, // Backspace: DEL or ^H
    {"\t", alt(165)},
    {"q", alt(16)}, {"w", alt(17)}, {"e", alt(18)}, {"r", alt(19)}, {"t", alt(20)},
    {"y", alt(21)}, {"u", alt(22)}, {"i", alt(23)}, {"o", alt(24)}, {"p", alt(25)},
    {"[", alt(26)}, {"]", alt(27)}, {"\r", alt(28)},
    {"a", alt(30)}, {"s", alt(31)}, {"d", alt(32)}, {"f", alt(33)}, {"g", alt(34)},
    {"h", alt(35)}, {"j", alt(36)}, {"k", alt(37)}, {"l", alt(38)},
    {";", alt(39)}, {"'", alt(40)}, {"`", alt(41)}, {"\\", alt(43)},
    {"z", alt(44)}, {"x", alt(45)}, {"c", alt(46)}, {"v", alt(47)}, {"b", alt(48)},
    {"n", alt(49)}, {"m", alt(50)}, {",", alt(51)}, {".", alt(52)}, {"/", alt(53)},
});
// clang-format on
static_assert(KEYS.size() == 132, "a spelling came or went: the count is 132");

constexpr bool each_spelled_once() {
    for (std::size_t i = 0; i < KEYS.size(); ++i) {
        for (std::size_t j = i + 1; j < KEYS.size(); ++j) {
            if (KEYS[i].after_escape == KEYS[j].after_escape) {
                return false;
            }
        }
    }
    return true;
}
static_assert(each_spelled_once(), "a spelling in KEYS twice: the first would hide the second");

const Codes* find_key(std::string_view after_escape) {
    const auto* const found = std::ranges::find(KEYS, after_escape, &Spelling::after_escape);
    return found != KEYS.end() ? &found->key : nullptr;
}

// Alt+key, which terminals send as ESC followed by the key, or (xterm's default)
// as the key's byte with the eighth bit set; Shift held makes no other key.
std::optional<std::uint8_t> alt_code(std::uint8_t c) {
    if (c >= 'A' && c <= 'Z') {
        c = static_cast<std::uint8_t>(c - 'A' + 'a');
    }
    const char key = static_cast<char>(c);
    const Codes* found = find_key(std::string_view(&key, 1));
    if (found == nullptr || found->alt == 0) {
        return std::nullopt;
    }
    return found->alt;
}

// xterm's eightBitInput: the byte as it comes in a Latin-1 locale, or the
// character U+0080-U+00FF it stands for in a UTF-8 one.
std::uint8_t eight_bit_alt(std::uint8_t byte) {
    return alt_code(static_cast<std::uint8_t>(byte & 0x7F)).value_or(UNKNOWN_KEY);
}

bool is_continuation(std::uint8_t b) {
    return (b & 0xC0) == 0x80;
}

bool is_digit(std::uint8_t b) {
    return b >= '0' && b <= '9';
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
std::uint8_t xterm_mods(unsigned param) {
    if (param < 2 || param > 16) {
        return 0;
    }
    const unsigned bits = param - 1;
    return static_cast<std::uint8_t>(((bits & 1) != 0 ? SHIFT : 0) |
                                     ((bits & (2 | 8)) != 0 ? ALT : 0) |
                                     ((bits & 4) != 0 ? CTRL : 0));
}

struct Params {
    std::array<unsigned, 2> value{};
    std::size_t count = 0;
    bool ok = true;
};

Params parse_params(std::span<const std::uint8_t> bytes) {
    Params p;
    if (bytes.empty()) {
        return p;
    }
    p.count = 1;
    for (const std::uint8_t b : bytes) {
        if (b == ';') {
            if (++p.count > p.value.size()) {
                p.ok = false;
                return p;
            }
        } else if (b >= '0' && b <= '9') {
            unsigned& v = p.value[p.count - 1];
            v = v > 1000 ? v : v * 10 + (b - '0');
        } else {
            p.ok = false;
        }
    }
    return p;
}

bool is_final(std::uint8_t b) {
    return b >= 0x40 && b <= 0x7E;
}
bool is_param(std::uint8_t b) {
    return b >= 0x30 && b <= 0x3F;
}
bool is_intermediate(std::uint8_t b) {
    return b >= 0x20 && b <= 0x2F;
}

// A complete sequence after ESC, as KEYS spells it, and the modifiers it carries.
struct Folded {
    std::array<char, 8> bytes{}; // ESC [ 10009 ~ at most: a number stops growing past 1000
    std::size_t size = 0;
    std::uint8_t mods = 0;
    bool parameters = false; // a keypad key in application mode has none
    std::string_view spelling() const { return {bytes.data(), size}; }
};

bool is_numbered_final(std::uint8_t final) {
    return final == '~' || final == '$' || final == '^' || final == '@';
}

// Nothing where the sequence cannot name a key.
std::optional<Folded> fold(std::span<const std::uint8_t> body) {
    const auto introducer = static_cast<char>(body[0]);
    const std::uint8_t final = body.back();
    Folded folded;
    if (introducer == '[' && body.size() == 3 && body[1] == '[') { // Linux console F1-F5
        folded.bytes = {'[', '[', static_cast<char>(final)};
        folded.size = 3;
        return folded;
    }
    const Params params = parse_params(body.subspan(1, body.size() - 2));
    if (!params.ok) {
        return std::nullopt;
    }
    folded.parameters = params.count > 0;
    if (introducer == '[' && is_numbered_final(final)) { // ESC [ n ~, ESC [ n ; m ~, ESC [ n $
        if (params.count == 0) {
            return std::nullopt;
        }
        folded.mods = params.count == 2 ? xterm_mods(params.value[1]) : 0;
        folded.mods |= final == '$'   ? SHIFT
                       : final == '^' ? CTRL
                       : final == '@' ? (CTRL | SHIFT)
                                      : 0;
        folded.bytes[0] = '[';
        char* const end =
            std::to_chars(folded.bytes.data() + 1, folded.bytes.data() + 7, params.value[0]).ptr;
        *end = '~';
        folded.size = static_cast<std::size_t>(end + 1 - folded.bytes.data());
        return folded;
    }
    // ESC [ A, ESC O A, and xterm's ESC [ 1 ; m A / ESC O m A with a modifier.
    folded.mods = params.count == 2                        ? xterm_mods(params.value[1])
                  : introducer == 'O' && params.count == 1 ? xterm_mods(params.value[0])
                                                           : 0;
    folded.bytes = {introducer, static_cast<char>(final)};
    folded.size = 2;
    return folded;
}

struct Decoded {
    std::uint8_t code;
    bool extended;
};

// A complete sequence after ESC (and after a second ESC for Alt): the key it names.
Decoded decode_complete(std::span<const std::uint8_t> body, std::uint8_t alt) {
    const std::optional<Folded> folded = fold(body);
    const Codes* const key = folded ? find_key(folded->spelling()) : nullptr;
    if (key == nullptr) {
        return {UNKNOWN_KEY, true};
    }
    if (key->typed != 0) { // with a modifier it is no keypad key
        return !folded->parameters && alt == 0
                   ? Decoded{static_cast<std::uint8_t>(key->typed), false}
                   : Decoded{UNKNOWN_KEY, true};
    }
    return {bios_code(*key, static_cast<std::uint8_t>(folded->mods | alt)), true};
}

// Mouse reports come where an earlier program left mouse tracking on; a click is no
// key. X10's ESC [ M is followed by three bytes of any value; SGR's (ESC [ < b;x;y M
// or m) and urxvt's (ESC [ b;x;y M) end like a sequence.
bool begins_x10_report(std::span<const std::uint8_t> body) {
    return body.size() >= 2 && body[0] == '[' && body[1] == 'M';
}
constexpr std::size_t X10_REPORT_SIZE = 5; // [ M and the button, column and row bytes

bool is_mouse_report(std::span<const std::uint8_t> body) {
    if (body.size() < 3 || body[0] != '[') {
        return false;
    }
    const std::uint8_t final = body.back();
    if (body[1] == '<') {
        return final == 'M' || final == 'm';
    }
    const auto inner = body.subspan(1, body.size() - 2);
    return final == 'M' && std::ranges::count(inner, ';') == 2 &&
           std::ranges::all_of(inner, [](std::uint8_t b) { return b == ';' || is_digit(b); });
}

// Both introduce the sequences of cursor, function and keypad keys.
bool introduces_sequence(std::uint8_t b) {
    return b == '[' || b == 'O';
}

enum class Progress {
    incomplete, // more bytes may follow
    complete,   // the last byte ends the sequence
    broken,     // the last byte cannot stand in a sequence
};

// Where a sequence after ESC [ or ESC O stands, judged by its bytes so far.
Progress progress(std::span<const std::uint8_t> body) {
    if (body.size() == 1) {
        return Progress::incomplete;
    }
    const bool csi = body[0] == '[';
    const std::uint8_t last = body.back();
    if (csi && body[1] == '[') { // Linux console F1-F5: ESC [ [ letter
        return body.size() == 2 ? Progress::incomplete
               : is_final(last) ? Progress::complete
                                : Progress::broken;
    }
    if (csi && last == '$' && body.size() > 2) {
        return Progress::complete; // rxvt's Shift form ends in '$', an intermediate byte elsewhere
    }
    if (is_final(last)) {
        return Progress::complete;
    }
    if (is_param(last) || (csi && is_intermediate(last))) {
        return Progress::incomplete;
    }
    return Progress::broken;
}

} // namespace

std::optional<std::uint8_t> alt_key_code(char c) {
    return alt_code(static_cast<std::uint8_t>(c));
}

void KeyDecoder::feed_key(std::uint8_t code, bool extended) {
    timeout(); // whatever was begun ends as it stands
    if (extended) {
        push_extended(code);
    } else {
        push(code);
    }
}

void KeyDecoder::push(std::uint8_t code) {
    if (count_ == queue_.size()) {
        return; // cannot happen: bytes are fed only while has_room()
    }
    queue_[(head_ + count_) % queue_.size()] = code;
    ++count_;
}

bool KeyDecoder::holds_key(std::uint8_t code) const {
    for (std::size_t i = 0; i < count_; ++i) {
        const std::uint8_t held = queue_[(head_ + i) % queue_.size()];
        if (held == 0) {
            ++i; // an extended key's second code is no key of its own
        } else if (held == code) {
            return true;
        }
    }
    return false;
}

std::uint8_t KeyDecoder::next() {
    const std::uint8_t code = queue_[head_];
    head_ = (head_ + 1) % queue_.size();
    --count_;
    return code;
}

void KeyDecoder::feed_outside_sequence(std::uint8_t byte) {
    if (byte == 27) {
        in_escape_ = true;
        seq_len_ = 0;
        overflow_ = false;
        return;
    }
    if (byte >= 0x80) {
        if (const std::size_t size = utf8_size(byte); size != 0) {
            utf8_[0] = byte;
            utf8_len_ = 1;
            utf8_size_ = size;
        } else {
            push_extended(eight_bit_alt(byte));
        }
        return;
    }
    if (byte == 0) {
        // Ctrl+Space, Ctrl+@ or Ctrl+2: on the PC keyboard the extended code 3. A
        // lone 0 would take the next key as its second half.
        push_extended(3);
    } else {
        push(byte == 127 ? 8 : byte); // DEL is the Backspace key on most terminals
    }
}

void KeyDecoder::feed_utf8(std::uint8_t byte) {
    if (!is_continuation(byte)) {
        end_utf8();
        feed_outside_sequence(byte);
        return;
    }
    utf8_[utf8_len_++] = byte;
    if (utf8_len_ < utf8_size_) {
        return;
    }
    if (utf8_size_ == 2 && utf8_[0] <= 0xC3) {
        push_extended(
            eight_bit_alt(static_cast<std::uint8_t>((utf8_[0] << 6) | (utf8_[1] & 0x3F))));
    } else {
        // Any other character is one key, never Alt (Greek alpha begins with Alt+N's byte).
        push_extended(UNKNOWN_KEY);
    }
    utf8_len_ = 0;
}

// A character cut short: a lead byte alone is Latin-1's 8-bit Alt (0xEE, Alt+N, is
// also a lead byte), more is no key.
void KeyDecoder::end_utf8() {
    push_extended(utf8_len_ == 1 ? eight_bit_alt(utf8_[0]) : UNKNOWN_KEY);
    utf8_len_ = 0;
}

void KeyDecoder::feed(std::uint8_t byte) {
    if (utf8_len_ > 0) {
        feed_utf8(byte);
        return;
    }
    if (!in_escape_) {
        feed_outside_sequence(byte);
        return;
    }
    if (seq_len_ < seq_.size()) {
        seq_[seq_len_++] = byte;
    } else {
        overflow_ = true;
        seq_[seq_.size() - 1] = byte;
    }
    evaluate();
}

// Decides whether the held bytes (those after the first ESC) make a key yet.
void KeyDecoder::evaluate() {
    if (seq_len_ == 2 && seq_[0] == 27 && !introduces_sequence(seq_[1])) {
        // Escape pressed on its own, then ESC and a key: the first is Escape.
        push(27);
        seq_[0] = seq_[1];
        seq_len_ = 1;
    }
    const bool alt = seq_[0] == 27; // ESC ESC [ ...: Alt with a sequence (rxvt, screen)
    const std::span<const std::uint8_t> body = held_body();
    if (body.empty()) {
        return;
    }
    if (const std::uint8_t key = body[0]; is_digit(key) || key >= 0x80) {
        // screen and tmux glue a held Escape to the next key: Escape, then a digit never lost.
        push(27);
        end_sequence();
        feed_outside_sequence(key);
        return;
    }
    if (!introduces_sequence(body[0])) {
        push_extended(alt_code(body[0]).value_or(UNKNOWN_KEY));
        end_sequence();
        return;
    }
    if (begins_x10_report(body)) {
        if (body.size() == X10_REPORT_SIZE) {
            end_mouse_report(alt);
        }
        return;
    }
    switch (progress(body)) {
    case Progress::incomplete:
        return;
    case Progress::broken: {
        // The byte that broke the sequence is a key of its own.
        const std::uint8_t last = body.back();
        push_extended(UNKNOWN_KEY);
        end_sequence();
        feed_outside_sequence(last);
        return;
    }
    case Progress::complete:
        emit(body, alt);
        end_sequence();
        return;
    }
}

// Dropped whole; an ESC before it can only be the Escape key, as no terminal sends Alt
// with a click that way.
void KeyDecoder::end_mouse_report(bool alt) {
    if (alt) {
        push(27);
    }
    end_sequence();
}

void KeyDecoder::emit(std::span<const std::uint8_t> body, bool alt) {
    if (overflow_) {
        push_extended(UNKNOWN_KEY);
        return;
    }
    if (is_mouse_report(body)) {
        end_mouse_report(alt);
        return;
    }
    const Decoded d = decode_complete(body, alt ? ALT : 0);
    if (d.extended) {
        push_extended(d.code);
    } else {
        push(d.code);
    }
}

// A sequence cut short is one key, its bytes none: an X10 report split in transit
// must not give its column byte as a digit (ESC [ M alone is SCO's F1, a key too).
void KeyDecoder::timeout() {
    if (utf8_len_ > 0) {
        end_utf8();
        return;
    }
    if (!in_escape_) {
        return;
    }
    if (seq_len_ == 0) {
        push(27);
    } else if (seq_len_ == 1 && seq_[0] == 27) {
        push(27);
        push(27);
    } else if (seq_len_ == 1) {
        push_extended(*alt_code(seq_[0])); // ESC [ or ESC O alone: Alt+[ or Alt+O
    } else {
        push_extended(UNKNOWN_KEY);
    }
    end_sequence();
}

} // namespace qh3
