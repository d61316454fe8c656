#include "console/keys.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

namespace qh3 {
namespace {

enum class Key : std::uint8_t {
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    center,
    back_tab,
};

constexpr std::uint8_t SHIFT = 1;
constexpr std::uint8_t ALT = 2;
constexpr std::uint8_t CTRL = 4;

// BIOS codes of each key, by the modifier held; 0 where the PC keyboard has none.
struct BiosCodes {
    std::uint8_t plain, shift, ctrl, alt;
};
constexpr std::array<BiosCodes, 24> BIOS{{
    // plain shift ctrl alt        (Shift on a cursor key reports the plain code)
    {72, 72, 141, 152},   // up
    {80, 80, 145, 160},   // down
    {75, 75, 115, 155},   // left
    {77, 77, 116, 157},   // right
    {71, 71, 119, 151},   // home
    {79, 79, 117, 159},   // end
    {73, 73, 132, 153},   // page up
    {81, 81, 118, 161},   // page down
    {82, 82, 146, 162},   // insert
    {83, 83, 147, 163},   // delete
    {59, 84, 94, 104},    // F1
    {60, 85, 95, 105},    // F2
    {61, 86, 96, 106},    // F3
    {62, 87, 97, 107},    // F4
    {63, 88, 98, 108},    // F5
    {64, 89, 99, 109},    // F6
    {65, 90, 100, 110},   // F7
    {66, 91, 101, 111},   // F8
    {67, 92, 102, 112},   // F9
    {68, 93, 103, 113},   // F10
    {133, 135, 137, 139}, // F11
    {134, 136, 138, 140}, // F12
    {76, 76, 143, 0},     // keypad 5 with Num Lock off
    {15, 15, 15, 15},     // Shift+Tab
}};

// Sequences named by their final byte (after ESC [ or ESC O, before which xterm
// may put "1;m" for a modifier m), or spelled whole.
struct Sequence {
    std::string_view bytes; // after the ESC
    Key key;
    std::uint8_t mods;
};
// Each entry's comment names the terminals that send it, where not all of them do.
constexpr std::array<Sequence, 37> SEQUENCES{{
    {"[A", Key::up, 0}, // normal cursor mode: xterm, VT220, Linux console, rxvt, tmux, screen
    {"[B", Key::down, 0},
    {"[C", Key::right, 0},
    {"[D", Key::left, 0},
    {"[H", Key::home, 0},   // xterm
    {"[F", Key::end, 0},    // xterm
    {"[E", Key::center, 0}, // xterm keypad 5
    {"[G", Key::center, 0}, // Linux console keypad 5
    {"[Z", Key::back_tab, 0},
    {"[P", Key::f1, 0}, // xterm F1-F4 with a modifier: ESC [ 1 ; m P
    {"[Q", Key::f2, 0},
    {"[R", Key::f3, 0},
    {"[S", Key::f4, 0},
    {"OA", Key::up, 0}, // application cursor mode: xterm, VT220, tmux, screen
    {"OB", Key::down, 0},
    {"OC", Key::right, 0},
    {"OD", Key::left, 0},
    {"OH", Key::home, 0}, // xterm application mode
    {"OF", Key::end, 0},
    {"OE", Key::center, 0},
    {"OP", Key::f1, 0}, // xterm, VT100/VT220 PF1-PF4, tmux, screen
    {"OQ", Key::f2, 0},
    {"OR", Key::f3, 0},
    {"OS", Key::f4, 0},
    {"[a", Key::up, SHIFT}, // rxvt: Shift+cursor is CSI with a lower-case final
    {"[b", Key::down, SHIFT},
    {"[c", Key::right, SHIFT},
    {"[d", Key::left, SHIFT},
    {"Oa", Key::up, CTRL}, // rxvt: Ctrl+cursor is SS3 with a lower-case final
    {"Ob", Key::down, CTRL},
    {"Oc", Key::right, CTRL},
    {"Od", Key::left, CTRL},
    {"[[A", Key::f1, 0}, // Linux console F1-F5
    {"[[B", Key::f2, 0},
    {"[[C", Key::f3, 0},
    {"[[D", Key::f4, 0},
    {"[[E", Key::f5, 0},
}};

// ESC [ n ~, where xterm adds ";m" for a modifier and rxvt ends in $ (Shift),
// ^ (Ctrl) or @ (Ctrl+Shift) instead of ~.
struct Numbered {
    unsigned number;
    Key key;
    std::uint8_t mods;
};
constexpr std::array<Numbered, 28> NUMBERED{{
    {1, Key::home, 0}, // VT220, Linux console, tmux, screen
    {2, Key::insert, 0},
    {3, Key::del, 0},
    {4, Key::end, 0}, // VT220, Linux console, tmux,
                      // screen
    {5, Key::page_up, 0},
    {6, Key::page_down, 0},
    {7, Key::home, 0}, // rxvt
    {8, Key::end, 0},  // rxvt
    {11, Key::f1, 0},  // rxvt and old xterm F1-F4
    {12, Key::f2, 0},
    {13, Key::f3, 0},
    {14, Key::f4, 0},
    {15, Key::f5, 0},
    {17, Key::f6, 0},
    {18, Key::f7, 0},
    {19, Key::f8, 0},
    {20, Key::f9, 0},
    {21, Key::f10, 0},
    {23, Key::f11, 0},    // also Shift+F1 on rxvt and the Linux console: F11
                          // wins
    {24, Key::f12, 0},    // also Shift+F2 there
    {25, Key::f3, SHIFT}, // rxvt, Linux console: Shift+F3-F10 arrive as F13-F20
    {26, Key::f4, SHIFT},
    {28, Key::f5, SHIFT},
    {29, Key::f6, SHIFT},
    {31, Key::f7, SHIFT},
    {32, Key::f8, SHIFT},
    {33, Key::f9, SHIFT},
    {34, Key::f10, SHIFT},
}};

// Keypad keys in application keypad mode (ESC O p ... ESC O y) are ordinary keys.
struct KeypadKey {
    char final;
    std::uint8_t code;
};
constexpr std::array<KeypadKey, 16> KEYPAD{{
    {'p', '0'},
    {'q', '1'},
    {'r', '2'},
    {'s', '3'},
    {'t', '4'},
    {'u', '5'},
    {'v', '6'},
    {'w', '7'},
    {'x', '8'},
    {'y', '9'},
    {'M', 13},
    {'j', '*'},
    {'k', '+'},
    {'m', '-'},
    {'n', '.'},
    {'o', '/'},
}};

// Alt+key, which terminals send as ESC followed by the key, or (xterm's default)
// as the key's byte with the eighth bit set.
constexpr std::optional<std::uint8_t> alt_code(std::uint8_t c) {
    constexpr std::array<std::string_view, 3> rows{"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    constexpr std::array<std::uint8_t, 3> row_start{16, 30, 44};
    if (c >= 'A' && c <= 'Z') {
        c = static_cast<std::uint8_t>(c - 'A' + 'a');
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (const auto at = rows[r].find(static_cast<char>(c)); at != std::string_view::npos) {
            return static_cast<std::uint8_t>(row_start[r] + at);
        }
    }
    if (c >= '1' && c <= '9') {
        return static_cast<std::uint8_t>(120 + (c - '1'));
    }
    switch (c) {
    case '0':
        return 129;
    case '-':
        return 130;
    case '=':
        return 131;
    case '[':
        return 26;
    case ']':
        return 27;
    case ';':
        return 39;
    case '\'':
        return 40;
    case '`':
        return 41;
    case '\\':
        return 43;
    case ',':
        return 51;
    case '.':
        return 52;
    case '/':
        return 53;
    case 8:
    case 127:
        return 14; // Alt+Backspace
    case 9:
        return 165; // Alt+Tab
    case 13:
        return 28; // Alt+Enter
    default:
        return std::nullopt;
    }
}

// xterm's eightBitInput: the byte as it comes in a Latin-1 locale, or the
// character U+0080-U+00FF it stands for in a UTF-8 one.
std::uint8_t eight_bit_alt(std::uint8_t byte) {
    return alt_code(static_cast<std::uint8_t>(byte & 0x7F)).value_or(UNKNOWN_KEY);
}

// How many bytes the UTF-8 character begun by `lead` has; 0 where it begins none.
std::size_t utf8_size(std::uint8_t lead) {
    return lead >= 0xC2 && lead <= 0xDF   ? 2
           : lead >= 0xE0 && lead <= 0xEF ? 3
           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                          : 0;
}

bool is_continuation(std::uint8_t b) {
    return (b & 0xC0) == 0x80;
}

bool is_digit(std::uint8_t b) {
    return b >= '0' && b <= '9';
}

std::uint8_t bios_code(Key key, std::uint8_t mods) {
    const BiosCodes& codes = BIOS[static_cast<std::size_t>(key)];
    const std::uint8_t code = (mods & ALT)     ? codes.alt
                              : (mods & CTRL)  ? codes.ctrl
                              : (mods & SHIFT) ? codes.shift
                                               : codes.plain;
    return code != 0 ? code : UNKNOWN_KEY;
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

const Sequence* find_sequence(std::string_view bytes) {
    const auto* const found = std::ranges::find(SEQUENCES, bytes, &Sequence::bytes);
    return found != SEQUENCES.end() ? found : nullptr;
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

struct Decoded {
    std::uint8_t code;
    bool extended;
};

// A complete sequence after ESC (and after a second ESC for Alt): the key it names.
Decoded decode_complete(std::span<const std::uint8_t> body, std::uint8_t alt) {
    const std::uint8_t introducer = body[0];
    const std::uint8_t final = body.back();
    if (introducer == '[' && body.size() == 3 && body[1] == '[') {
        const std::array<char, 3> whole{'[', '[', static_cast<char>(final)};
        const Sequence* s = find_sequence(std::string_view(whole.data(), whole.size()));
        return {s ? bios_code(s->key, static_cast<std::uint8_t>(s->mods | alt)) : UNKNOWN_KEY,
                true};
    }
    const Params params = parse_params(body.subspan(1, body.size() - 2));
    if (!params.ok) {
        return {UNKNOWN_KEY, true};
    }
    if (introducer == '[' && (final == '~' || final == '$' || final == '^' || final == '@')) {
        std::uint8_t mods = params.count == 2 ? xterm_mods(params.value[1]) : 0;
        mods |= final == '$' ? SHIFT : final == '^' ? CTRL : final == '@' ? (CTRL | SHIFT) : 0;
        const auto* const n = params.count >= 1
                                  ? std::ranges::find(NUMBERED, params.value[0], &Numbered::number)
                                  : NUMBERED.end();
        if (n != NUMBERED.end()) {
            return {bios_code(n->key, static_cast<std::uint8_t>(n->mods | mods | alt)), true};
        }
        return {UNKNOWN_KEY, true};
    }
    if (introducer == 'O' && params.count == 0 && alt == 0) {
        const auto* const k = std::ranges::find_if(KEYPAD, [final](const KeypadKey& p) {
            return static_cast<std::uint8_t>(p.final) == final;
        });
        if (k != KEYPAD.end()) {
            return {k->code, false};
        }
    }
    // ESC [ A, ESC O A, and xterm's ESC [ 1 ; m A / ESC O m A with a modifier.
    const std::uint8_t mods = params.count == 2                        ? xterm_mods(params.value[1])
                              : introducer == 'O' && params.count == 1 ? xterm_mods(params.value[0])
                                                                       : 0;
    const std::array<char, 2> key{static_cast<char>(introducer), static_cast<char>(final)};
    if (const Sequence* s = find_sequence(std::string_view(key.data(), key.size()))) {
        return {bios_code(s->key, static_cast<std::uint8_t>(s->mods | mods | alt)), true};
    }
    return {UNKNOWN_KEY, true};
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
