/*
 * Rewrites a description as ASCII before it reaches the TOML parser, and refuses what goes past a
 * limit. prepare_for_parser checks the size, then a Scanner walks the text once: step() deals with
 * one character outside strings and comments and hands those two to string() and comment(). All of
 * them advance the same position and append to the same output. Newlines are copied one for one,
 * so a line number from the parser is also the description's.
 */
#include "description/limits.h"

#include "common/text.h"
#include "common/utf8.h"

#include <optional>

namespace qh3::dat {
namespace {

// Two digits, padded with zero: byte 7 gives 0x07.
std::string hex(unsigned char byte) {
    std::string text;
    append_format(text, "0x%02X", unsigned{byte});
    return text;
}

std::string escape(char32_t code) {
    std::string text;
    if (code <= 0xFFFF) {
        append_format(text, "\\u%04X", static_cast<unsigned>(code));
    } else {
        append_format(text, "\\U%08X", static_cast<unsigned>(code));
    }
    return text;
}

// Enough of TOML's lexical rules to tell strings and comments from the rest.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) { out_.reserve(text.size()); }

    // Each step either consumes at least one character or returns a problem, so the loop ends. The
    // output is moved out at the end, so a Scanner serves for one run.
    std::variant<std::string, Diagnostic> run() {
        while (at_ < text_.size()) {
            if (auto problem = step()) {
                return *problem;
            }
        }
        return std::move(out_);
    }

  private:
    std::optional<Diagnostic> step() {
        const char c = text_[at_];
        // Dots are counted per line, but the nesting depth carries over, since a list may span
        // lines.
        if (c == '\n') {
            ++line_;
            dots_ = 0;
        } else if (c == '#') {
            // comment() stops in front of the newline, leaving it for the next step to count.
            comment();
            return std::nullopt;
        } else if (c == '"' || c == '\'') {
            return string(c);
        } else if (const auto byte = static_cast<unsigned char>(c); byte >= 0x80) {
            return fault("byte " + hex(byte) +
                         " stands outside a string or comment; write text outside ASCII in a "
                         "string, as the character or as \\u00XX");
        } else if (byte < 0x20 && c != '\t' && c != '\r') {
            return fault("control byte " + hex(byte) + " stands outside a string or comment");
        } else if (c == '.' && ++dots_ > MAX_DOTS_ON_A_LINE) {
            return fault("more than " + std::to_string(MAX_DOTS_ON_A_LINE) +
                         " dots outside strings on one line; no key of a description has "
                         "more than one part");
        } else if ((c == '[' || c == '{') && ++depth_ > MAX_NESTING) {
            return fault("lists or tables nested more than " + std::to_string(MAX_NESTING) +
                         " deep");
        } else if ((c == ']' || c == '}') && depth_ > 0) {
            --depth_;
        }
        out_ += c;
        ++at_;
        return std::nullopt;
    }

    // What a comment says is never read: bytes outside ASCII become '?'.
    void comment() {
        for (; at_ < text_.size() && text_[at_] != '\n'; ++at_) {
            out_ += static_cast<unsigned char>(text_[at_]) >= 0x80 ? '?' : text_[at_];
        }
    }

    // A basic ("...", with escapes) or literal ('...') string, one line or three
    // quotes long, given to the parser as a basic string of ASCII. An unclosed one
    // is left to the parser to report.
    std::optional<Diagnostic> string(char quote) {
        // An empty string "" is not followed by a third quote, so it gets a delimiter of one and
        // closes at once.
        const std::string delimiter(text_.substr(at_, 3) == std::string(3, quote) ? 3 : 1, quote);
        const bool literal = quote == '\'';
        const std::string opening(delimiter.size(), '"');
        const std::size_t first_line = line_;
        out_ += opening;
        at_ += delimiter.size();
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (text_.substr(at_, delimiter.size()) == delimiter) {
                out_ += opening;
                at_ += delimiter.size();
                return std::nullopt;
            }
            if (c == '\n') {
                // The newline is not consumed here, so step() copies and counts it.
                if (delimiter.size() == 1) {
                    return std::nullopt; // unclosed: the parser says so
                }
                ++line_;
            }
            if (static_cast<unsigned char>(c) >= 0x80) {
                // The whole character is consumed at once, so its continuation bytes are not
                // looked at separately.
                const auto decoded = utf8_at(text_.substr(at_));
                if (!decoded) {
                    return fault("the bytes of a string here are not UTF-8");
                }
                out_ += escape(decoded->code);
                at_ += decoded->size;
                continue;
            }
            // Both characters are plain in a literal string but special in a basic one: 'C:\a"b'
            // becomes "C:\\a\"b".
            if (literal && (c == '\\' || c == '"')) {
                out_ += '\\'; // what a literal string holds as it stands
            } else if (!literal && c == '\\' && at_ + 1 < text_.size()) {
                // The backslash and the character after it are taken as a pair, so an escaped
                // quote is never compared with the delimiter and cannot end the string.
                out_ += c;
                ++at_;
                const char escaped = text_[at_];
                // An escape of a byte outside ASCII is no escape TOML knows.
                out_ += static_cast<unsigned char>(escaped) >= 0x80 ? '?' : escaped;
                // A backslash at the end of a line in a long string takes the newline with it,
                // which still has to be counted.
                line_ += escaped == '\n' ? 1 : 0;
                ++at_;
                continue;
            }
            out_ += c;
            ++at_;
        }
        if (delimiter.size() == 3) {
            // The parser would say so only at the end of the file.
            return Diagnostic{first_line, true,
                              "the string that starts here with " + delimiter + " is never closed"};
        }
        return std::nullopt;
    }

    Diagnostic fault(std::string text) const { return {line_, true, std::move(text)}; }

    std::string_view text_;
    std::string out_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::size_t dots_ = 0;
    std::size_t depth_ = 0;
};

} // namespace

std::variant<std::string, Diagnostic> prepare_for_parser(std::string_view text, std::size_t size) {
    // `size` is tested rather than text.size(), because the text may be only the first part of a
    // larger description.
    if (size > MAX_DESCRIPTION_BYTES) {
        return Diagnostic{1, true,
                          "the description has more than " + std::to_string(MAX_DESCRIPTION_BYTES) +
                              " bytes, more than any contest needs"};
    }
    return Scanner(text).run();
}

} // namespace qh3::dat
