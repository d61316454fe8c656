/*
 * Builds the bytes of a plain-text mail from a Letter by way of GMime. letter_bytes checks both
 * addresses first and throws on a bad one; other fields are cleaned or left out instead. Names and
 * subject are brought to one line, message IDs must pass is_message_id before they go into a
 * header, and the body is made UTF-8 with LF line ends. The transfer encoding is then picked from
 * that finished body, so body_text has to run before needs_encoding.
 */
#include "mail/letter.h"

#include "mail/mime.h"
#include "mail/words.h"

#include "common/text.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace qh3::mail {
namespace {

// Gives g_object_unref the shape that Owned takes for its release function, so each GMime object
// is let go on every way out of letter_bytes.
void unref(gpointer p) {
    g_object_unref(p);
}
using OwnedObject = Owned<void, unref>;

constexpr std::size_t MAX_ADDRESS = 254;
constexpr std::size_t MAX_MESSAGE_ID = 250;
// Past this a quoted-printable body keeps its lines within what every mail
// program shows unwrapped.
constexpr std::size_t PLAIN_LINE = 76;

bool is_atom_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+/=?^_`{|}~-").find(c) != std::string_view::npos;
}

// Dots may stand only between other characters: ".a", "a." and "a..b" are refused, as is empty
// text. `allowed` judges everything but the dot.
bool is_dot_atom(std::string_view text, bool (*allowed)(char)) {
    if (text.empty() || text.front() == '.' || text.back() == '.' ||
        text.find("..") != std::string_view::npos) {
        return false;
    }
    return std::all_of(text.begin(), text.end(),
                       [allowed](char c) { return c == '.' || allowed(c); });
}

bool is_label_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// One line of words: controls (a line end among them) would start a header.
std::string one_line(std::string_view text) {
    std::string out = valid_utf8(text);
    std::ranges::replace_if(out, is_control, ' ');
    return out;
}

// Printable ASCII without spaces, angle brackets or the other listed marks. Bytes from 0x80 up
// fail as well, whether char is signed or not. An '@' is not asked for.
bool is_message_id(std::string_view id) {
    return !id.empty() && id.size() <= MAX_MESSAGE_ID &&
           std::all_of(id.begin(), id.end(), [](char c) {
               return c > ' ' && c < 0x7F && c != '<' && c != '>' && c != '(' && c != ')' &&
                      c != '"' && c != ',' && c != '\\';
           });
}

// Takes off one matching pair. A lone bracket stays, and is_message_id then refuses the ID.
std::string without_angles(std::string_view id) {
    if (id.size() >= 2 && id.front() == '<' && id.back() == '>') {
        id = id.substr(1, id.size() - 2);
    }
    return std::string(id);
}

// The IDs of a References header, each without its angle brackets; what is no
// ID left out.
std::vector<std::string> message_ids(std::string_view raw) {
    std::vector<std::string> ids;
    std::size_t i = 0;
    while (i < raw.size()) {
        while (i < raw.size() &&
               (raw[i] == ' ' || raw[i] == '\t' || raw[i] == '\r' || raw[i] == '\n')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t' && raw[i] != '\r' &&
               raw[i] != '\n') {
            ++i;
        }
        if (i > start) {
            std::string id = without_angles(raw.substr(start, i - start));
            if (is_message_id(id)) {
                ids.push_back(std::move(id));
            }
        }
    }
    return ids;
}

// Every CR is dropped, not just those before an LF. Text that is not empty ends in a line end; an
// empty body stays empty.
std::string body_text(std::string_view body) {
    std::string out = valid_utf8(body);
    std::erase(out, '\r');
    if (!out.empty() && !out.ends_with('\n')) {
        out += '\n';
    }
    return out;
}

// True for a control other than tab, a byte outside ASCII or a line of more than 76 columns: 76
// characters still go as 7bit, 77 do not. Bytes can be counted as columns because a non-ASCII one
// has already returned.
bool needs_encoding(std::string_view body) {
    std::size_t column = 0;
    for (const char c : body) {
        if (c == '\n') {
            column = 0;
            continue;
        }
        if ((is_control(c) && c != '\t') || static_cast<unsigned char>(c) >= 0x80 ||
            ++column > PLAIN_LINE) {
            return true;
        }
    }
    return false;
}

// `what` names the field in the error. The address goes through printable first, as it may hold
// anything.
void check_address(std::string_view address, const char* what) {
    if (!is_address(address)) {
        std::string message;
        append_format(message, "the %s address \"%s\" is no address (local@domain)", what,
                      printable(address).c_str());
        throw std::invalid_argument(message);
    }
}

} // namespace

// Splits at the last '@'; an earlier one lands in the local part, where is_atom_char refuses it.
// Controls, spaces and angle brackets fail in both halves, so an accepted address can go into a
// header as it stands. A domain of one label, as in user@localhost, passes.
bool is_address(std::string_view address) {
    const auto at = address.rfind('@');
    if (address.size() > MAX_ADDRESS || at == std::string_view::npos) {
        return false;
    }
    const auto local = address.substr(0, at);
    const auto domain = address.substr(at + 1);
    if (!is_dot_atom(local, is_atom_char) || !is_dot_atom(domain, is_label_char)) {
        return false;
    }
    // No label of the domain starts or ends with a hyphen.
    std::size_t start = 0;
    // For "ab.cd" the labels are 0 to 2 and 3 to 5; then start is 6, past the size of 5, and the
    // loop ends.
    while (start <= domain.size()) {
        const auto end = std::min(domain.find('.', start), domain.size());
        const auto label = domain.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// Throws std::invalid_argument for a bad address, before any GMime object is made.
std::string letter_bytes(const Letter& letter) {
    check_address(letter.from, "sender's");
    check_address(letter.to, "recipient's");
    start_gmime();
    OwnedObject message_object(g_mime_message_new(TRUE));
    auto* message = GMIME_MESSAGE(message_object.get());
    auto* object = GMIME_OBJECT(message);

    g_mime_message_add_mailbox(message, GMIME_ADDRESS_TYPE_FROM, "", letter.from.c_str());
    const std::string to_name = one_line(letter.to_name);
    OwnedObject to(internet_address_mailbox_new(to_name.c_str(), letter.to.c_str()));
    internet_address_set_charset(INTERNET_ADDRESS(to.get()), "UTF-8");
    internet_address_list_add(g_mime_message_get_addresses(message, GMIME_ADDRESS_TYPE_TO),
                              INTERNET_ADDRESS(to.get()));
    const std::string subject = one_line(letter.subject);
    g_mime_message_set_subject(message, subject.c_str(), "utf-8");
    GDateTime* date = g_date_time_new_from_unix_utc(letter.date);
    // GLib gives null for a time it cannot represent; the date is then not set here.
    if (date != nullptr) {
        g_mime_message_set_date(message, date);
        g_date_time_unref(date);
    }
    const std::string id = without_angles(letter.message_id);
    if (is_message_id(id)) {
        g_mime_message_set_message_id(message, id.c_str());
    }
    const std::string replied = without_angles(letter.in_reply_to);
    std::vector<std::string> references = message_ids(letter.references);
    // The ID is put into the header text by hand, which is_message_id makes possible: it lets no
    // bracket or line end by.
    if (is_message_id(replied)) {
        g_mime_object_set_header(object, "In-Reply-To", ("<" + replied + ">").c_str(), nullptr);
        // The letter replied to comes last in the chain and is not repeated. With references a@x
        // and b@x, a reply to b@x leaves them as they are, while one to c@x adds a third.
        if (references.empty() || references.back() != replied) {
            references.push_back(replied);
        }
    }
    if (!references.empty()) {
        std::string value;
        for (const auto& reference : references) {
            value += value.empty() ? "<" : " <";
            value += reference;
            value += '>';
        }
        g_mime_object_set_header(object, "References", value.c_str(), nullptr);
    }

    OwnedObject part_object(g_mime_text_part_new_with_subtype("plain"));
    auto* part = GMIME_TEXT_PART(part_object.get());
    const std::string body = body_text(letter.body);
    // The bytes as given, UTF-8: set_text would convert them to a charset of its
    // choosing.
    OwnedObject body_stream(g_mime_stream_mem_new_with_buffer(body.data(), body.size()));
    // DEFAULT says that the stream holds the body unencoded; the encoding set on the part below is
    // the one applied on writing.
    OwnedObject content(g_mime_data_wrapper_new_with_stream(GMIME_STREAM(body_stream.get()),
                                                            GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(part), GMIME_DATA_WRAPPER(content.get()));
    g_mime_text_part_set_charset(part, "UTF-8");
    g_mime_part_set_content_encoding(GMIME_PART(part), needs_encoding(body)
                                                           ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
                                                           : GMIME_CONTENT_ENCODING_7BIT);
    g_mime_message_set_mime_part(message, GMIME_OBJECT(part));

    GMimeFormatOptions* format = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(format, GMIME_NEWLINE_FORMAT_UNIX);
    char* text = g_mime_object_to_string(object, format);
    g_mime_format_options_free(format);
    // The string belongs to the caller and is copied before g_free. No text from GMime gives an
    // empty result, not an exception.
    std::string out = text == nullptr ? std::string() : std::string(text);
    g_free(text);
    return out;
}

} // namespace qh3::mail
