/*
 * Reduces an HTML body to plain text with "> " before quoted lines. text_of_html walks the bytes
 * once, decodes entities, skips comments and the unseen elements, and turns the remaining tags
 * into calls on a TextOfHtml. That class builds one line at a time and holds back white space
 * until a word follows, so runs collapse and lines do not start with a blank. Quote depth and
 * preformatted depth are its state between tags, and done() must be the last call, as it moves the
 * text out.
 */
#include "mail/reader.h"

#include "common/text.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace qh3::mail {
namespace {

// Names match in this exact case. A no-break space becomes a plain one, and the soft hyphen and
// the non-joiner vanish.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> ENTITIES{{
    {"amp", "&"},
    {"lt", "<"},
    {"gt", ">"},
    {"quot", "\""},
    {"apos", "'"},
    {"nbsp", " "},
    {"ndash", "\xE2\x80\x93"},
    {"mdash", "\xE2\x80\x94"},
    {"hellip", "\xE2\x80\xA6"},
    {"lsquo", "\xE2\x80\x98"},
    {"rsquo", "\xE2\x80\x99"},
    {"ldquo", "\xE2\x80\x9C"},
    {"rdquo", "\xE2\x80\x9D"},
    {"copy", "\xC2\xA9"},
    {"shy", ""},
    {"zwnj", ""},
}};

// Tags after which a mail program starts a new line.
constexpr std::array<std::string_view, 16> BLOCKS{"p",  "div", "tr",  "li",        "h1",    "h2",
                                                  "h3", "h4",  "h5",  "h6",        "table", "ul",
                                                  "ol", "hr",  "pre", "blockquote"};

// Zero, surrogates and values past U+10FFFF have no valid UTF-8 form and become U+FFFD. As an
// example, 0x20AC takes the three-byte branch: E0 | 2, 80 | 2 and 80 | 2C give E2 82 AC.
void append_code_point(std::string& out, std::uint32_t c) {
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        c = 0xFFFD;
    }
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The entity at the start of `html` (which begins with '&'), decoded onto `out`;
// how many bytes it took, 0 where it is none.
std::size_t entity(std::string_view html, std::string& out) {
    const auto end = html.find(';');
    // The name has 1 to 9 bytes. This also bounds the numbers below: at most 8 decimal or 7 hex
    // digits, so `value` cannot overflow 32 bits.
    if (end == std::string_view::npos || end < 2 || end > 10) {
        return 0;
    }
    const auto name = html.substr(1, end - 1);
    if (name[0] == '#') {
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const auto digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) {
            return 0;
        }
        std::uint32_t value = 0;
        for (const char c : digits) {
            std::uint32_t d = 0;
            if (c >= '0' && c <= '9') {
                d = static_cast<std::uint32_t>(c - '0');
            } else if (hex && c >= 'a' && c <= 'f') {
                d = static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (hex && c >= 'A' && c <= 'F') {
                d = static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return 0;
            }
            value = value * (hex ? 16U : 10U) + d;
        }
        append_code_point(out, value == 0xA0 ? 0x20 : value);
        return end + 1;
    }
    for (const auto& [known, text] : ENTITIES) {
        if (name == known) {
            out += text;
            return end + 1;
        }
    }
    return 0;
}

class TextOfHtml {
  public:
    // Takes one byte of source text. Inside <pre> white space is kept and a line feed ends the
    // line; elsewhere white space only notes that a space is due, and none is due on an empty
    // line.
    void text(char c) {
        if (pre_ > 0) {
            if (c == '\n') {
                end_line();
            } else if (c != '\r') {
                line_ += c;
            }
            return;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            space_ = !line_.empty();
            return;
        }
        word(std::string_view(&c, 1));
    }
    // Adds `w` as it stands, after any space that is due. Decoded entities come straight here, so
    // the space of &nbsp; is not collapsed as one in the source would be.
    void word(std::string_view w) {
        if (space_) {
            line_ += ' ';
            space_ = false;
        }
        line_ += w;
    }
    // Writes the line even when it is empty, which is how <br><br> makes a blank line. Trailing
    // spaces go, except in <pre>.
    void end_line() {
        while (pre_ == 0 && line_.ends_with(' ')) {
            line_.pop_back();
        }
        for (int d = 0; d < quote_; ++d) {
            out_ += "> ";
        }
        out_ += line_;
        out_ += '\n';
        line_.clear();
        space_ = false;
    }
    // Starts a new line only if the current one has text, so nested or neighbouring block tags add
    // no blank lines.
    void block() {
        if (!line_.empty()) {
            end_line();
        }
        space_ = false;
    }
    // The line so far is ended first, so that it gets the depth it was written at. A stray closing
    // tag cannot take the depth below zero.
    void quote(int by) {
        block();
        quote_ = std::max(0, quote_ + by);
    }
    void pre(int by) { pre_ = std::max(0, pre_ + by); }
    std::string done() {
        block();
        return std::move(out_);
    }

  private:
    std::string out_;
    std::string line_;
    bool space_ = false;
    int quote_ = 0;
    int pre_ = 0;
};

} // namespace

std::string text_of_html(std::string_view html) {
    TextOfHtml text;
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '&') {
            std::string decoded;
            if (const auto taken = entity(html.substr(i), decoded); taken > 0) {
                text.word(decoded);
                i += taken;
                continue;
            }
            text.word("&");
            ++i;
            continue;
        }
        if (c != '<') {
            text.text(c);
            ++i;
            continue;
        }
        if (html.substr(i).starts_with("<!--")) {
            // A comment that is not closed takes the rest of the text with it.
            const auto end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        const auto end = html.find('>', i);
        if (end == std::string_view::npos) {
            break; // a tag cut short ends the text
        }
        std::string_view tag = html.substr(i + 1, end - i - 1);
        i = end + 1;
        const bool closing = tag.starts_with('/');
        if (closing) {
            tag.remove_prefix(1);
        }
        std::size_t name_end = 0;
        while (name_end < tag.size() && tag[name_end] != ' ' && tag[name_end] != '/' &&
               tag[name_end] != '\t' && tag[name_end] != '\n' && tag[name_end] != '\r') {
            ++name_end;
        }
        const std::string name = lower(tag.substr(0, name_end));
        if (!closing &&
            (name == "script" || name == "style" || name == "head" || name == "title")) {
            // What a mail program never shows: to its closing tag.
            const auto close = lower(html.substr(i)).find("</" + name);
            // The offset was found in the lowered copy, so lower() has to keep the byte count. The
            // closing tag itself is read on the next turn and adds no text.
            i = close == std::string::npos ? html.size() : i + close;
            continue;
        }
        if (name == "br") {
            text.end_line();
        } else if (name == "blockquote") {
            text.quote(closing ? -1 : 1);
        } else if (name == "pre") {
            // Called before the depth changes: text before <pre> still loses its trailing spaces,
            // and the last line inside keeps them.
            text.block();
            text.pre(closing ? -1 : 1);
        } else if (std::find(BLOCKS.begin(), BLOCKS.end(), name) != BLOCKS.end()) {
            text.block();
        } else if (name == "td" || name == "th") {
            // Keeps the words of neighbouring cells apart; the first cell of a line gets no space.
            text.text(' ');
        }
    }
    return text.done();
}

} // namespace qh3::mail
