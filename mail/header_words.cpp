/*
 * Turns raw header values and flowed bodies into valid UTF-8 text. decode_header_words takes a
 * value apart into encoded words and bare text; header_parameter splits off the parameters, picks
 * one form of the wanted one, and undoes its escapes or hands it to decode_header_words. Both
 * gather the bytes first and convert them late through to_utf8, since one character may be spread
 * over two words or two sections. Converted and bare text alike pass through valid_utf8. unflowed
 * stands apart: it rejoins the soft-broken lines of a body and converts nothing.
 */
#include "mail/words.h"

#include "mail/mime.h"

#include "common/text.h"
#include "common/utf8.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace qh3::mail {
namespace {

// U+FFFD, the replacement character, in UTF-8.
constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// -1 for what is no hex digit; q_decoded tests both digits for it before it takes either value.
int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

// Padding and stray characters are skipped: senders leave one out as often as not.
std::string base64_decoded(std::string_view text) {
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        const int v = base64_value(c);
        if (v < 0) {
            continue;
        }
        // The low `count` bits are those not yet written; older ones shift out at the top unread.
        // "QQ==" gives 16, then 16 * 64 + 16 = 1040 with 12 bits held: 1040 >> 4 = 65 is 'A', and
        // the 4 bits left over are dropped.
        bits = (bits << 6U) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> static_cast<unsigned>(count)) & 0xFFU);
        }
    }
    return out;
}

// Serves both the Q encoding, where '_' stands for a space, and RFC 2231 values, where it is
// itself. An escape needs two hex digits after its sign; without them the sign stays as text, so
// "5%" comes out as "5%".
std::string q_decoded(std::string_view text, bool underscore_is_space) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_' && underscore_is_space) {
            out += ' ';
        } else if ((c == '=' || c == '%') && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
                   hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

struct EncodedWord {
    std::string charset;
    std::string bytes;
    std::size_t size = 0; // of the word as written
};

// An encoded word at the start of `text`: =?charset?B|Q?text?=
std::optional<EncodedWord> encoded_word_at(std::string_view text) {
    if (!text.starts_with("=?")) {
        return std::nullopt;
    }
    const auto q1 = text.find('?', 2);
    // Asks for a charset of at least one byte, one letter for the encoding and a '?' after it. In
    // "=?utf-8?Q?a?=" q1 is 7, the letter is at 8 and the text starts at 10.
    if (q1 == std::string_view::npos || q1 == 2 || q1 + 2 >= text.size() || text[q1 + 2] != '?') {
        return std::nullopt;
    }
    const char encoding = text[q1 + 1];
    // The search starts past the '?' after the letter, since a Q text may itself begin with '=':
    // in "?Q?=41?=" the first "?=" is not the end.
    const auto end = text.find("?=", q1 + 3);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    const auto payload = text.substr(q1 + 3, end - q1 - 3);
    // White space is not allowed inside an encoded word, so a stray "=?" in prose does not swallow
    // the text up to some distant "?=".
    if (std::any_of(payload.begin(), payload.end(), is_space)) {
        return std::nullopt;
    }
    EncodedWord word;
    word.charset = std::string(text.substr(2, q1 - 2));
    // RFC 2231's language, after a '*', says nothing of the bytes.
    if (const auto star = word.charset.find('*'); star != std::string::npos) {
        word.charset.resize(star);
    }
    if (encoding == 'B' || encoding == 'b') {
        word.bytes = base64_decoded(payload);
    } else if (encoding == 'Q' || encoding == 'q') {
        word.bytes = q_decoded(payload, true);
    } else {
        return std::nullopt;
    }
    word.size = end + 2;
    return word;
}

// to_utf8 replaces its output rather than adding to it, hence the string in between. Its result
// can be ignored here: on failure the text is still valid UTF-8.
void append_in_charset(std::string& out, std::string_view bytes, std::string_view charset) {
    std::string text;
    to_utf8(bytes, charset, text);
    out += text;
}

} // namespace

// Good characters are copied whole. A byte where none starts becomes one U+FFFD, and the scan
// moves on by that byte alone, so the next good character is found again.
std::string valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const auto c = utf8_at(bytes);
        if (c) {
            out.append(bytes.substr(0, c->size));
            bytes.remove_prefix(c->size);
        } else {
            out += REPLACEMENT;
            bytes.remove_prefix(1);
        }
    }
    return out;
}

// `out` is replaced in either case. False means that the conversion failed and the bytes were read
// as UTF-8 instead.
bool to_utf8(std::string_view bytes, std::string_view charset, std::string& out) {
    const std::string name = lower(charset);
    // No charset at all is read as UTF-8 too, and so is ASCII, which is a part of it; neither
    // needs a converter.
    if (name.empty() || name == "utf-8" || name == "utf8" || name == "us-ascii" ||
        name == "ascii") {
        out = valid_utf8(bytes);
        return true;
    }
    start_gmime(); // its table of charset names is made there
    const char* iconv_name = g_mime_charset_iconv_name(name.c_str());
    gsize written = 0;
    GError* error = nullptr;
    // The fallback keeps a byte the charset lacks from ending the conversion.
    gchar* converted =
        g_convert_with_fallback(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8",
                                iconv_name, "\xEF\xBF\xBD", nullptr, &written, &error);
    if (converted == nullptr) {
        // No converter for the charset (the fallback takes every byte it lacks).
        g_clear_error(&error);
        out = valid_utf8(bytes);
        return false;
    }
    // The length comes from `written`, not from a terminator, as the converted text may hold a
    // NUL.
    out = valid_utf8(std::string_view(converted, written));
    g_free(converted);
    return true;
}

// Bytes of neighbouring encoded words collect in `pending` until bare text, another charset or the
// end flushes them. So "=?utf-8?Q?a?= =?utf-8?Q?b?= c" gives "ab c": the first gap is dropped, the
// second kept.
std::string decode_header_words(std::string_view raw) {
    std::string out;
    std::string pending;         // the bytes of encoded words side by side
    std::string pending_charset; // their charset
    std::string gap;             // the white space since the last word or text
    bool after_word = false;
    auto flush = [&] {
        if (!pending.empty()) {
            append_in_charset(out, pending, pending_charset);
            pending.clear();
        }
    };
    std::size_t i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (auto word = encoded_word_at(raw.substr(i))) {
            // White space between two encoded words is the folding's alone.
            if (!after_word || lower(word->charset) != lower(pending_charset)) {
                flush();
                if (!after_word) {
                    out += gap;
                }
                pending_charset = word->charset;
            }
            gap.clear();
            pending += word->bytes;
            after_word = true;
            i += word->size;
        } else if (c == '\r' || c == '\n') {
            ++i; // unfolding: the line end goes, the white space after it stays
        } else if (c == ' ' || c == '\t') {
            // Leading white space is dropped here, and a gap at the end of the value is never
            // written. A tab comes out as a space.
            if (!out.empty() || !pending.empty()) {
                gap += ' ';
            }
            ++i;
        } else {
            flush();
            out += gap;
            gap.clear();
            after_word = false;
            // The first character is taken without a test, as no encoded word starts there; this
            // also keeps the loop moving on a "=?" that opens none. The run then stops where a
            // word does start, even with no space before it.
            const std::size_t start = i;
            ++i;
            while (i < raw.size() && !is_space(raw[i]) &&
                   !(raw.substr(i).starts_with("=?") && encoded_word_at(raw.substr(i)))) {
                ++i;
            }
            out += valid_utf8(raw.substr(start, i - start));
        }
    }
    flush();
    return out;
}

namespace {

struct RawParameter {
    std::string name; // lower case, with any "*N" and "*"
    std::string value;
};

// What stands before the first ';' is the header's main value and is skipped. A name without '='
// is dropped; a name given twice is returned twice, in the order written.
std::vector<RawParameter> raw_parameters(std::string_view raw) {
    std::vector<RawParameter> params;
    std::size_t i = raw.find(';');
    while (i != std::string_view::npos && i < raw.size()) {
        ++i;
        while (i < raw.size() && is_space(raw[i])) {
            ++i;
        }
        std::string name;
        while (i < raw.size() && raw[i] != '=' && raw[i] != ';' && !is_space(raw[i])) {
            name += raw[i++];
        }
        while (i < raw.size() && is_space(raw[i])) {
            ++i;
        }
        if (i >= raw.size() || raw[i] != '=') {
            i = raw.find(';', i);
            continue;
        }
        ++i;
        while (i < raw.size() && is_space(raw[i])) {
            ++i;
        }
        std::string value;
        if (i < raw.size() && raw[i] == '"') {
            ++i;
            // A ';' within quotes belongs to the value, and a backslash makes the next character
            // literal, a quote included. Line ends from folding drop out, and a missing closing
            // quote lets the value run to the end.
            while (i < raw.size() && raw[i] != '"') {
                if (raw[i] == '\\' && i + 1 < raw.size()) {
                    ++i;
                }
                if (raw[i] != '\r' && raw[i] != '\n') {
                    value += raw[i];
                }
                ++i;
            }
            if (i < raw.size()) {
                ++i;
            }
        } else {
            while (i < raw.size() && raw[i] != ';' && !is_space(raw[i])) {
                value += raw[i++];
            }
        }
        params.push_back({lower(name), value});
        i = raw.find(';', i);
    }
    return params;
}

} // namespace

// The forms are tried in a fixed order, wherever they stand in the header: name*, then the
// numbered sections, then the plain name. An empty string comes back where there is none. Of a
// form given twice the later one counts.
std::string header_parameter(std::string_view raw, std::string_view name) {
    const std::string wanted = lower(name);
    std::string plain;
    bool have_plain = false;
    std::optional<std::string> extended;                       // name*=charset'lang'bytes
    // Keyed by number, so that sections written out of order are still joined in order.
    std::map<unsigned, std::pair<bool, std::string>> sections; // name*N[*]
    for (const auto& p : raw_parameters(raw)) {
        if (p.name == wanted) {
            plain = p.value;
            have_plain = true;
        } else if (p.name == wanted + "*") {
            extended = p.value;
        } else if (p.name.starts_with(wanted + "*")) {
            std::string_view rest = std::string_view(p.name).substr(wanted.size() + 1);
            const bool encoded = rest.ends_with('*');
            if (encoded) {
                rest.remove_suffix(1);
            }
            // At most three digits, so std::stoul cannot throw and the number fits the key.
            if (rest.empty() || rest.size() > 3 ||
                !std::all_of(rest.begin(), rest.end(),
                             [](char c) { return c >= '0' && c <= '9'; })) {
                continue;
            }
            sections[static_cast<unsigned>(std::stoul(std::string(rest)))] = {encoded, p.value};
        }
    }
    // In the first piece, "UTF-8'en'%E2%82%AC" has its quotes at 5 and 8: the charset is UTF-8 and
    // the bytes are E2 82 AC. Without two quotes the whole value is taken as text.
    auto charset_decoded = [](std::string_view value, bool first, std::string& charset) {
        if (first) {
            const auto a = value.find('\'');
            const auto b = a == std::string_view::npos ? a : value.find('\'', a + 1);
            if (b != std::string_view::npos) {
                charset = std::string(value.substr(0, a));
                value = value.substr(b + 1);
            }
        }
        return q_decoded(value, false);
    };
    std::string charset;
    if (extended) {
        const std::string bytes = charset_decoded(*extended, true, charset);
        std::string out;
        to_utf8(bytes, charset, out);
        return out;
    }
    if (!sections.empty()) {
        std::string bytes;
        unsigned expected = 0;
        for (const auto& [n, section] : sections) {
            if (n != expected) {
                break; // a section missing: the name ends where it does
            }
            ++expected;
            // Sections without the '*' mark are taken as written, percent signs and all. The
            // charset can come from section 0 alone; if that one is not encoded it stays empty,
            // which to_utf8 reads as UTF-8.
            bytes +=
                section.first ? charset_decoded(section.second, n == 0, charset) : section.second;
        }
        std::string out;
        to_utf8(bytes, charset, out);
        return out;
    }
    if (have_plain) {
        return decode_header_words(plain);
    }
    return {};
}

// Undoes format=flowed: a line that ends in a space goes on in the next one of the same quote
// depth. "> a \n> b\n" becomes "> a b\n". Line ends must be bare LF, since with a CR before it no
// line would end in a space.
std::string unflowed(std::string_view text, bool delete_space) {
    std::string out;
    out.reserve(text.size());
    std::string paragraph;
    std::size_t paragraph_depth = 0;
    bool open = false;
    auto flush = [&] {
        for (std::size_t d = 0; d < paragraph_depth; ++d) {
            out += "> ";
        }
        out += paragraph;
        out += '\n';
        paragraph.clear();
        open = false;
    };
    // The last line end is taken off so that the loop does not see an empty line after it.
    const bool ends_in_line_end = text.ends_with('\n');
    if (ends_in_line_end) {
        text.remove_suffix(1);
    }
    while (true) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        std::size_t depth = 0;
        while (depth < line.size() && line[depth] == '>') {
            ++depth;
        }
        line.remove_prefix(depth);
        // One leading space is stuffing put in by the sender and is no part of the line.
        if (line.starts_with(' ')) {
            line.remove_prefix(1);
        }
        // A paragraph cannot run on into another quote depth, even if its last line ended in a
        // space.
        if (open && depth != paragraph_depth) {
            flush();
        }
        // "-- " is the signature separator; its space does not mark a soft break.
        const bool flowed = line.ends_with(' ') && line != "-- ";
        if (flowed && delete_space) {
            line.remove_suffix(1);
        }
        paragraph += line;
        paragraph_depth = depth;
        open = true;
        if (!flowed) {
            flush();
        }
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    if (open) {
        flush();
    }
    // flush ends every paragraph with a line end; the last one goes again if the input had none.
    // Empty input thus stays empty.
    if (!ends_in_line_end && out.ends_with('\n')) {
        out.pop_back();
    }
    return out;
}

} // namespace qh3::mail
