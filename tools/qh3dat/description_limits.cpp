/*
 * Walks a description byte by byte and gives back the first thing in it that the TOML parser must
 * not be handed. The size is judged first; after that a scanner steps over comments and strings
 * whole and applies the byte, dot and nesting rules to what lies between them. Position, line
 * number, dot count and depth carry over from one step to the next, and the first fault ends the
 * walk.
 */
#include "tools/qh3dat/description_limits.h"

#include <string>

namespace qh3::dat {
namespace {

// High half first, then low: the byte 233 takes digits 14 and 9 and gives "0xE9".
std::string hex(unsigned char byte) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    return {'0', 'x', digits[std::size_t{byte} >> 4], digits[std::size_t{byte} & 0xF]};
}

// Enough of TOML's lexical rules to tell strings and comments from the rest.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    std::optional<Diagnostic> run() {
        while (at_ < text_.size()) {
            if (auto problem = step()) {
                return problem;
            }
        }
        return std::nullopt;
    }

  private:
    std::optional<Diagnostic> step() {
        const char c = text_[at_];
        if (c == '\n') {
            ++line_;
            dots_ = 0;
            ++at_;
            return std::nullopt;
        }
        if (c == '#') {
            skip_to_line_end();
            return std::nullopt;
        }
        if (c == '"' || c == '\'') {
            return skip_string(c);
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            return fault("byte " + hex(byte) +
                         " stands outside a string or comment; write text outside ASCII in a "
                         "string, as the character or as \\u00XX");
        }
        if (byte < 0x20 && c != '\t' && c != '\r') {
            return fault("control byte " + hex(byte) + " stands outside a string or comment");
        }
        // The point in 1.5 counts just as the dot in a key does; the 65th on a line is the fault.
        if (c == '.' && ++dots_ > MAX_DOTS_ON_A_LINE) {
            return fault("more than " + std::to_string(MAX_DOTS_ON_A_LINE) +
                         " dots outside strings on one line; no key of a description has "
                         "more than one part");
        }
        // Depth carries on over line ends, since a list may span lines. A [[name]] header goes up
        // to 2 and back to 0.
        if ((c == '[' || c == '{') && ++depth_ > MAX_NESTING) {
            return fault("lists or tables nested more than " + std::to_string(MAX_NESTING) +
                         " deep");
        }
        // A closer without an opener is left to the parser; the test keeps the unsigned depth from
        // wrapping round.
        if ((c == ']' || c == '}') && depth_ > 0) {
            --depth_;
        }
        ++at_;
        return std::nullopt;
    }

    void skip_to_line_end() {
        while (at_ < text_.size() && text_[at_] != '\n') {
            ++at_;
        }
    }

    // A basic ("...", with escapes) or literal ('...') string, one line or three
    // quotes long. An unclosed one is left to the parser to report.
    std::optional<Diagnostic> skip_string(char quote) {
        // An empty string "" followed by anything but a third quote is a one-line string, closed
        // by the next byte.
        const bool multiline = text_.substr(at_, 3) == std::string(3, quote);
        at_ += multiline ? 3 : 1;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            // Only basic strings have escapes, so 'C:\' closes at its last quote. A backslash as
            // the very last byte takes at_ one past the size, which the < in the loops allows for.
            if (c == '\\' && quote == '"') {
                at_ += 2;
                continue;
            }
            if (c == '\n') {
                ++line_;
                if (!multiline) {
                    dots_ = 0;
                    ++at_;
                    return std::nullopt;
                }
            }
            if (c == quote && (!multiline || text_.substr(at_, 3) == std::string(3, quote))) {
                at_ += multiline ? 3 : 1;
                return std::nullopt;
            }
            ++at_;
        }
        return std::nullopt;
    }

    Diagnostic fault(std::string text) const { return {line_, true, std::move(text)}; }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::size_t dots_ = 0;
    std::size_t depth_ = 0;
};

} // namespace

// The size is judged before the scan because text may be only the part that was read.
std::optional<Diagnostic> past_limits(std::string_view text, std::size_t size) {
    if (size > MAX_DESCRIPTION_BYTES) {
        return Diagnostic{1, true,
                          "the description has more than " + std::to_string(MAX_DESCRIPTION_BYTES) +
                              " bytes, more than any contest needs"};
    }
    return Scanner(text).run();
}

} // namespace qh3::dat
