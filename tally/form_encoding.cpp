/*
 * Turns the bytes of a form into UTF-8 text and names the encoding they were read as. decode_form
 * chooses by the byte order mark first and by whether the bytes are valid UTF-8 second, with
 * Windows-1252 as the last resort. The two converting paths feed one character at a time to a
 * Decoder, which builds the text, counts lines and records faults. Input that cannot be converted
 * becomes U+FFFD in its place, so decoding does not fail.
 */
#include "tally/form_encoding.h"
#include "tally/shown.h"

#include "common/text.h"
#include "common/utf8.h"

#include <utility>

namespace qh3::tally {
namespace {

constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";
constexpr std::string_view UTF16_LE_MARK = "\xFF\xFE";
constexpr std::string_view UTF16_BE_MARK = "\xFE\xFF";
constexpr char32_t REPLACEMENT = 0xFFFD;

// Writes one to four bytes by the size of the code: U+20AC becomes E2 82 AC. Surrogates are not
// checked for here; the callers pass none.
void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Keeps the line count as it goes, for the faults; a line is said once.
class Decoder {
  public:
    explicit Decoder(FormEncoding encoding) { form_.encoding = encoding; }

    void put(char32_t code) {
        append_utf8(form_.text, code);
        // Counted after the newline is written, so a newline still belongs to the line it ends.
        if (code == '\n') {
            ++line_;
        }
    }

    void fault(std::string what) {
        put(REPLACEMENT);
        // Lines only go up, so looking at the last fault is enough to keep to one a line. Later
        // faults on that line still leave their U+FFFD in the text.
        if (form_.faults.empty() || form_.faults.back().line != line_) {
            form_.faults.push_back({line_, std::move(what)});
        }
    }

    void reserve(std::size_t bytes) { form_.text.reserve(bytes); }
    // Moves the result out, so the decoder is spent after this call.
    DecodedForm done() { return std::move(form_); }

  private:
    DecodedForm form_;
    std::size_t line_ = 1;
};

DecodedForm from_windows_1252(std::string_view bytes) {
    Decoder decoder(FormEncoding::windows_1252);
    // An estimate only: characters above 127 grow to two or three bytes, and the string grows
    // further if it must.
    decoder.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        // Where char is signed, a byte such as E9 would be negative and pass for ASCII without
        // this cast.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80 || b >= 0xA0) {
            decoder.put(b);
        } else if (const char16_t code = WINDOWS_1252_HIGH[b - 0x80]; code != 0) {
            decoder.put(code);
        } else {
            decoder.fault("byte " + for_terminal(std::string_view(&c, 1)) +
                          " is no character in Windows-1252; read as U+FFFD");
        }
    }
    return decoder.done();
}

std::string hex_unit(char16_t unit) {
    std::string hex;
    append_format(hex, "%04X", static_cast<unsigned>(unit));
    return hex;
}

// `bytes` after the byte order mark.
DecodedForm from_utf16(std::string_view bytes, FormEncoding encoding) {
    Decoder decoder(encoding);
    decoder.reserve(bytes.size());
    const bool little = encoding == FormEncoding::utf16_le;
    const std::size_t units = bytes.size() / 2;
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char16_t>(little ? first | second << 8 : first << 8 | second);
    };
    const auto is_high = [](char16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto is_low = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as unpaired.
        if (is_high(u) && i + 1 < units && is_low(unit(i + 1))) {
            const char16_t low = unit(++i);
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The ++i above consumes the
            // second half.
            decoder.put(0x10000 + ((char32_t{u} & 0x3FFU) << 10U) + (char32_t{low} & 0x3FFU));
        } else if (is_high(u) || is_low(u)) {
            // Only this unit is replaced; the one after it is read in its own turn and may be an
            // ordinary character.
            decoder.fault("a UTF-16 surrogate without its pair, U+" + hex_unit(u) +
                          ", read as U+FFFD");
        } else {
            decoder.put(u);
        }
    }
    // The loop takes whole units only, so an odd last byte is left over and reported here, on the
    // last line.
    if (bytes.size() % 2 != 0) {
        decoder.fault("the file ends in half a UTF-16 character (an odd number of bytes); read "
                      "as U+FFFD");
    }
    return decoder.done();
}

} // namespace

DecodedForm decode_form(std::string_view bytes) {
    if (bytes.starts_with(UTF16_LE_MARK)) {
        return from_utf16(bytes.substr(UTF16_LE_MARK.size()), FormEncoding::utf16_le);
    }
    if (bytes.starts_with(UTF16_BE_MARK)) {
        return from_utf16(bytes.substr(UTF16_BE_MARK.size()), FormEncoding::utf16_be);
    }
    // The mark is dropped before the UTF-8 test, so it stays out of the text even when the rest
    // turns out to be Windows-1252.
    if (bytes.starts_with(UTF8_MARK)) {
        bytes.remove_prefix(UTF8_MARK.size());
    }
    if (is_utf8(bytes)) {
        return {FormEncoding::utf8, std::string(bytes), {}};
    }
    return from_windows_1252(bytes);
}

std::string encoding_note(FormEncoding encoding) {
    switch (encoding) {
    case FormEncoding::utf8:
        break;
    case FormEncoding::windows_1252:
        return "the form is not UTF-8; it was read as Windows-1252 (Notepad's \"ANSI\")";
    case FormEncoding::utf16_le:
        return "the form was saved as UTF-16 (Notepad's \"Unicode\"); it was read as such";
    case FormEncoding::utf16_be:
        return "the form was saved as UTF-16 big-endian (Notepad's \"Unicode big endian\"); it "
               "was read as such";
    }
    return {};
}

} // namespace qh3::tally
