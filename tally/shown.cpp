/*
 * Rewrites text for the terminal, the CSV files and the page. Text from outside goes through
 * for_terminal first on each of these paths; csv_words and page_words work on what it has made,
 * and on_terminal brings it down to ASCII where the terminal is not UTF-8. escaped_in walks the
 * original text instead and puts into words what for_terminal escapes, so the two have to agree on
 * that.
 */
#include "tally/shown.h"

#include "common/text.h"
#include "unicode/unicode.h"

#include <algorithm>
#include <vector>

namespace qh3::tally {
namespace {

// RFC 4180: quoted where the cell holds a comma, a quote or a line break.
std::string csv_quoted(std::string_view cell) {
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(cell);
    }
    std::string quoted = "\"";
    for (const char c : cell) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

} // namespace

std::string for_terminal(std::string_view text) {
    // Before the rest, so that each backslash left in the text begins an escape.
    std::string unforged;
    unforged.reserve(text.size());
    for (const char c : text) {
        // Text that reads \x41 comes out as \x5Cx41, while the escapes qh3::shown() adds
        // afterwards keep their bare backslash.
        unforged += c == '\\' ? std::string_view("\\x5C") : std::string_view(&c, 1);
    }
    return qh3::shown(unforged).text;
}

std::string escaped_in(std::string_view text) {
    constexpr std::size_t named_most = 3;
    std::vector<std::string> named;
    std::size_t more = 0;
    // Compared by wording, so a character met ten times takes one place. Entries past the third
    // stay in the list for this comparison until the resize below.
    const auto note = [&](std::string what) {
        if (std::ranges::find(named, what) != named.end()) {
            return;
        }
        if (named.size() >= named_most) {
            ++more; // kept all the same, so that it is counted once
        }
        named.push_back(std::move(what));
    };
    for (std::size_t at = 0; at < text.size();) {
        const Decoded c = decode_at(text, at);
        std::string code;
        if (!c.valid) {
            append_format(code, "0x%02X", static_cast<unsigned>(c.code));
            note("the byte " + code + " (no UTF-8)");
        } else if (const Kind kind = kind_of(c.code);
                   kind != Kind::letter_or_visible || c.code == U'\\') {
            append_format(code, "U+%04X", static_cast<unsigned>(c.code));
            // The one visible character escaped.
            const std::string_view words = c.code == U'\\' ? "a backslash" : kind_words(kind);
            note(code + " (" + std::string(words) + ")");
        }
        // The loop ends only if decode_at takes at least one byte, for an invalid one too.
        at += c.size;
    }
    named.resize(std::min(named.size(), named_most));
    std::string words;
    for (std::size_t i = 0; i < named.size(); ++i) {
        // Gives "A and B" or "A, B and C"; with two more found, "A, B, C and 2 more", where the
        // last "and" is left to the count.
        words += (i == 0 ? "" : i + 1 == named.size() && more == 0 ? " and " : ", ") + named[i];
    }
    if (more > 0) {
        words += " and " + std::to_string(more) + " more";
    }
    return words;
}

Terminal terminal_of_locale(const char* lc_all, const char* lc_ctype, const char* lang) {
    return locale_is_utf8(lc_all, lc_ctype, lang) ? Terminal::utf8 : Terminal::ascii;
}

std::string on_terminal(std::string_view shown, Terminal terminal) {
    if (terminal == Terminal::utf8) {
        return std::string(shown);
    }
    std::string sent;
    sent.reserve(shown.size());
    for (const char c : shown) {
        // Where plain char is signed, a byte past ASCII is negative and would pass this test
        // without the cast. The bytes C3 A9 become \xC3\xA9.
        if (static_cast<unsigned char>(c) < 0x80) {
            sent += c;
        } else {
            append_format(sent, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        }
    }
    return sent;
}

std::string for_comments_file(std::string_view line) {
    return for_terminal(line);
}

std::string for_csv_cell(std::string_view text) {
    return csv_words(for_terminal(text));
}

std::string for_page(std::string_view text) {
    return page_words(for_terminal(text));
}

std::string csv_words(std::string_view shown) {
    // What a spreadsheet takes for the start of a formula, as OWASP lists it.
    constexpr std::string_view formula_starts = "=+-@\t\r";
    std::string cell(shown);
    if (!cell.empty() && formula_starts.find(cell.front()) != std::string_view::npos) {
        // Put in before the quoting, so that the mark stands inside the quotes as the cell's first
        // character: =1,2 becomes "'=1,2".
        cell.insert(0, 1, '\'');
    }
    return csv_quoted(cell);
}

std::string page_words(std::string_view shown) {
    std::string escaped;
    // One pass over the input, so the & of a reference just written is not escaped again: a<b
    // gives a&lt;b.
    for (const char c : shown) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace qh3::tally
