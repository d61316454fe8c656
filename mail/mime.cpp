/*
 * Parses the raw bytes of one mail with GMime and copies what the tools need into a Message that
 * owns its strings. read_message puts its view into a byte array for message_of, which takes the
 * digest, builds GMime's tree, reads the headers and then walks the parts, leaf turning what it is
 * given into a Part. One Parsed object goes through the walk and the parser's warning callback,
 * gathering parts, notes and flags. An encrypted body or an unclosed boundary becomes a note, not
 * an error. The byte array must stay unchanged until message_of returns, since the parts' content
 * is read from it during the walk.
 */
#include "mail/mime.h"

#include "mail/reader.h"
#include "mail/words.h"

#include "common/sha256.h"
#include "common/text.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace qh3::mail {
namespace {

// Deeper than any mail program nests; past it the parts are left out with a note,
// so that a mail made to nest thousands deep cannot exhaust the stack.
constexpr std::size_t MAX_DEPTH = 32;
// The most one read in decoded_content can add to its buffer.
constexpr std::size_t CHUNK = std::size_t{64} * 1024;

// Takes a void pointer so that the one OwnedObject type can hold a stream, a filter, a parser or a
// message alike.
void unref(gpointer p) {
    g_object_unref(p);
}
using OwnedObject = Owned<void, unref>;

// Takes over a string GLib allocated: it is copied, then freed, so the caller must not use the
// pointer again. Null gives an empty string.
std::string owned_string(char* s) {
    std::string out = s == nullptr ? std::string() : std::string(s);
    g_free(s);
    return out;
}

// The header's value as it stands in the mail, still folded and with its encoded words, for
// callers that decode it themselves. A missing header and one without a value both give an empty
// string.
std::string raw_header(GMimeObject* object, const char* name) {
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    GMimeHeader* header =
        headers == nullptr ? nullptr : g_mime_header_list_get_header(headers, name);
    if (header == nullptr) {
        return {};
    }
    const char* raw = g_mime_header_get_raw_value(header);
    return raw == nullptr ? std::string() : std::string(raw);
}

// Only the line ends are dropped: the space or tab that begins a continuation line stays and keeps
// the words apart, so "<a@x>\r\n\t<b@y>" becomes "<a@x> <b@y>". Spaces at both ends go, and a
// value of blanks alone gives an empty string.
std::string unfolded(std::string_view raw) {
    std::string out;
    for (const char c : raw) {
        if (c != '\r' && c != '\n') {
            out += c == '\t' ? ' ' : c;
        }
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Line ends as LF, a lone CR too.
std::string lf_lines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // The LF of a CRLF is skipped so that the pair counts as one line end: "a\r\nb"
            // becomes "a\nb", while "a\r\r\nb" keeps its two.
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

// The state of one mail's parse. The bytes are borrowed from the caller of message_of and kept
// here because boundary_closed searches them again; too_deep keeps that note to one a mail, and
// the other two flags together decide the last note.
struct Parsed {
    GByteArray* bytes;
    Message message;
    bool too_deep = false;
    bool unclosed = false;
    bool warned_truncated = false;
};

void parser_warning(gint64 /*offset*/, GMimeParserWarning code, const gchar* /*item*/,
                    gpointer user_data) {
    // Runs while GMime is still parsing, before walk has looked at any boundary, so it only sets a
    // flag; message_of decides afterwards whether that deserves a note.
    auto* parsed = static_cast<Parsed*>(user_data);
    if (code == GMIME_WARN_TRUNCATED_MESSAGE) {
        parsed->warned_truncated = true;
    }
}

// The part's content with its transfer encoding undone, read once through GMime's
// decoding filter into the string.
std::string decoded_content(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (content == nullptr) {
        return {};
    }
    GMimeStream* raw = g_mime_data_wrapper_get_stream(content);
    if (raw == nullptr) {
        return {};
    }
    // The stream may stand anywhere after parsing, so it is taken back to the start of the part's
    // content.
    g_mime_stream_reset(raw);
    const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
    OwnedObject filtered(g_mime_stream_filter_new(raw));
    auto* filter_stream = GMIME_STREAM_FILTER(filtered.get());
    // The other encodings, such as 7bit, 8bit and binary, change no bytes, so the stream is then
    // read without a filter.
    if (encoding == GMIME_CONTENT_ENCODING_BASE64 ||
        encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE ||
        encoding == GMIME_CONTENT_ENCODING_UUENCODE) {
        OwnedObject filter(g_mime_filter_basic_new(encoding, FALSE));
        g_mime_stream_filter_add(filter_stream, GMIME_FILTER(filter.get()));
    }
    std::string out;
    // This is the length before decoding, and negative when unknown, so it serves only as a hint
    // for the reservation; the loop below finds the real end.
    const gint64 length = g_mime_stream_length(raw);
    if (length > 0) {
        out.reserve(static_cast<std::size_t>(length));
    }
    std::size_t used = 0;
    while (true) {
        // Each turn makes room for a whole chunk past what is filled and reads straight into it.
        // The end and a read error both stop the loop, and what was decoded until then is kept;
        // the resize after it cuts off the unfilled room.
        out.resize(used + CHUNK);
        const auto n = g_mime_stream_read(GMIME_STREAM(filter_stream), out.data() + used, CHUNK);
        if (n <= 0) {
            break;
        }
        used += static_cast<std::size_t>(n);
    }
    out.resize(used);
    return out;
}

// Looks for the closing line in the mail's raw bytes, as the parsed tree is built even when there
// is none. For the boundary "ab" it seeks "--ab--" at the very start or right after an LF; the
// same text in the middle of a line does not count.
bool boundary_closed(const Parsed& parsed, std::string_view boundary) {
    const std::string closing = "--" + std::string(boundary) + "--";
    const auto* data = reinterpret_cast<const char*>(parsed.bytes->data);
    const std::string_view all(data, parsed.bytes->len);
    std::size_t at = 0;
    while ((at = all.find(closing, at)) != std::string_view::npos) {
        if (at == 0 || all[at - 1] == '\n') {
            return true;
        }
        at += closing.size();
    }
    return false;
}

// NOLINTNEXTLINE(misc-no-recursion): as deep as the parts nest, MAX_DEPTH at most
void walk(Parsed& parsed, GMimeObject* object, std::size_t depth, std::size_t forwarded,
          bool signed_part);

// Appends one Part to the message. The object must be a GMimePart, which walk checks before the
// call, and the order of the calls is the order of the parts.
void leaf(Parsed& parsed, GMimeObject* object, std::size_t forwarded, bool signed_part) {
    Part part;
    GMimeContentType* type = g_mime_object_get_content_type(object);
    part.content_type = type == nullptr
                            ? "text/plain"
                            : lower(owned_string(g_mime_content_type_get_mime_type(type)));
    // Content-Disposition's name wins over the older habit of naming the file in Content-Type.
    // Both are taken from the raw headers, so header_parameter does the decoding and not GMime.
    part.file_name = header_parameter(raw_header(object, "Content-Disposition"), "filename");
    if (part.file_name.empty()) {
        part.file_name = header_parameter(raw_header(object, "Content-Type"), "name");
    }
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
    // A name alone is enough: an inline image with a file name counts as an attachment too.
    part.attachment =
        !part.file_name.empty() ||
        (disposition != nullptr && g_mime_content_disposition_is_attachment(disposition));
    part.forwarded = forwarded;
    part.signed_part = signed_part;
    std::string bytes = decoded_content(GMIME_PART(object));
    if (part.content_type.starts_with("text/")) {
        const char* charset = g_mime_object_get_content_type_parameter(object, "charset");
        std::string text;
        // An unknown charset does not lose the part: its text is still stored, with a note beside
        // it.
        if (!to_utf8(bytes, charset == nullptr ? "" : charset, text)) {
            std::string note;
            append_format(note, "a text in the unknown charset \"%s\" is read as UTF-8",
                          printable(charset).c_str());
            parsed.message.notes.push_back(note);
        }
        bytes.clear();
        // Line ends are settled only after the charset is undone, since a charset such as UTF-16
        // spreads a CR or LF over two bytes, and before unflowed works on the lines.
        text = lf_lines(text);
        const char* format = g_mime_object_get_content_type_parameter(object, "format");
        if (format != nullptr && lower(format) == "flowed") {
            const char* delsp = g_mime_object_get_content_type_parameter(object, "delsp");
            text = unflowed(text, delsp != nullptr && lower(delsp) == "yes");
        }
        part.content = std::move(text);
    } else {
        part.content = std::move(bytes);
    }
    parsed.message.parts.push_back(std::move(part));
}

// NOLINTNEXTLINE(misc-no-recursion): as deep as the parts nest, MAX_DEPTH at most
void walk(Parsed& parsed, GMimeObject* object, std::size_t depth, std::size_t forwarded,
          bool signed_part) {
    // GMime gives null for a child that is not there, such as the content of an empty
    // multipart/signed.
    if (object == nullptr) {
        return;
    }
    // The top part has depth 0, so depths 0 to 32 are read and 33 is the first left out.
    // Multiparts and forwarded mails each add one, and the check comes before any descent, so it
    // bounds the recursion.
    if (depth > MAX_DEPTH) {
        if (!parsed.too_deep) {
            parsed.too_deep = true;
            std::string note;
            append_format(note, "its parts nest deeper than %zu levels: those below are left out",
                          MAX_DEPTH);
            parsed.message.notes.push_back(note);
        }
        return;
    }
    // This test and the S/MIME one must stand before the general ones: GMime derives these types
    // from its multipart and its part, so further down they would pass as ordinary ones and their
    // ciphertext would be given as content.
    if (GMIME_IS_MULTIPART_ENCRYPTED(object)) {
        parsed.message.notes.emplace_back("it is encrypted (multipart/encrypted): its content "
                                          "cannot be read");
        return;
    }
    if (GMIME_IS_APPLICATION_PKCS7_MIME(object)) {
        const auto kind =
            g_mime_application_pkcs7_mime_get_smime_type(GMIME_APPLICATION_PKCS7_MIME(object));
        parsed.message.notes.emplace_back(
            kind == GMIME_SECURE_MIME_TYPE_SIGNED_DATA
                ? "it is signed with S/MIME with its content inside the signature "
                  "(application/pkcs7-mime): the content cannot be read"
                : "it is encrypted with S/MIME (application/pkcs7-mime): its content cannot "
                  "be read");
        return;
    }
    if (GMIME_IS_MULTIPART(object)) {
        auto* multipart = GMIME_MULTIPART(object);
        const char* boundary = g_mime_multipart_get_boundary(multipart);
        // The parts found are still walked after the note. Setting unclosed keeps message_of from
        // adding a second note about the same damage.
        if (boundary != nullptr && !boundary_closed(parsed, boundary)) {
            std::string note;
            append_format(note, "its boundary \"%s\" never closes: the mail may be cut short",
                          printable(boundary).c_str());
            parsed.message.notes.push_back(note);
            parsed.unclosed = true;
        }
        // Also a kind of multipart, so it is tested before the loop over all children, which would
        // give the signature as a part. The true passed on reaches everything nested inside the
        // signed content.
        if (GMIME_IS_MULTIPART_SIGNED(object)) {
            // The signed content alone: the signature is no text of the sender's.
            walk(parsed, g_mime_multipart_get_part(multipart, GMIME_MULTIPART_SIGNED_CONTENT),
                 depth + 1, forwarded, true);
            return;
        }
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i) {
            walk(parsed, g_mime_multipart_get_part(multipart, i), depth + 1, forwarded,
                 signed_part);
        }
        return;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner != nullptr) {
            // Only a forwarded mail raises the count, not a multipart: a text in a mail forwarded
            // inside another forwarded mail gets 2.
            walk(parsed, g_mime_message_get_mime_part(inner), depth + 1, forwarded + 1,
                 signed_part);
        }
        return;
    }
    if (GMIME_IS_PART(object)) {
        leaf(parsed, object, forwarded, signed_part);
    }
}

// The display name of the first address of a raw From, decoded here: GMime joins
// some split encoded words wrongly.
std::string display_name(std::string_view raw, InternetAddress* address) {
    const auto angle = raw.find('<');
    // The text before "<" is the first address's name only if no comma comes earlier: in "a@x, B
    // <b@y>" it would take in two addresses. In such cases, and without a "<", GMime's name is
    // used. With no comma find gives npos, which is never below angle.
    if (angle == std::string_view::npos || raw.find(',') < angle) {
        const char* name = address == nullptr ? nullptr : internet_address_get_name(address);
        return name == nullptr ? std::string() : valid_utf8(name);
    }
    std::string name = unfolded(raw.substr(0, angle));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        std::string unquoted;
        for (std::size_t i = 1; i + 1 < name.size(); ++i) {
            // A backslash is dropped and the character after it kept, so \" inside the quotes
            // gives a plain quote. The bound keeps a backslash just before the closing quote from
            // taking that quote as its character.
            if (name[i] == '\\' && i + 2 < name.size()) {
                ++i;
            }
            unquoted += name[i];
        }
        name = unquoted;
    }
    // Encoded words are decoded last, so that quotes and backslashes they hold stay in the name.
    return decode_header_words(name);
}

// The first mailbox of a list, or of its first group that holds one (groups
// hold no groups).
InternetAddressMailbox* first_mailbox(InternetAddressList* list) {
    // The mailbox returned is borrowed from the list, so it must not be unreferenced or used once
    // the message is gone.
    if (list == nullptr) {
        return nullptr;
    }
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            return INTERNET_ADDRESS_MAILBOX(address);
        }
        if (!INTERNET_ADDRESS_IS_GROUP(address)) {
            continue;
        }
        InternetAddressList* members =
            internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address));
        const int size = members == nullptr ? 0 : internet_address_list_length(members);
        for (int m = 0; m < size; ++m) {
            InternetAddress* member = internet_address_list_get_address(members, m);
            if (INTERNET_ADDRESS_IS_MAILBOX(member)) {
                return INTERNET_ADDRESS_MAILBOX(member);
            }
        }
    }
    return nullptr;
}

std::string digest_of(std::string_view bytes) {
    // Line ends and the blank lines at the end are the mailbox's, not the mail's.
    if (bytes.find('\r') == std::string_view::npos) {
        // Without a CR the view itself can be hashed, uncopied unless a final LF is missing. Both
        // paths must end in the same form, exactly one LF at the end: "a", "a\n\n\n" and "a\r\n"
        // are all hashed as "a\n", and an empty mail as "\n".
        while (bytes.ends_with("\n\n")) {
            bytes.remove_suffix(1);
        }
        if (bytes.ends_with('\n')) {
            return sha256_hex(bytes);
        }
        std::string copy(bytes);
        copy += '\n';
        return sha256_hex(copy);
    }
    std::string copy = lf_lines(bytes);
    while (copy.ends_with("\n\n")) {
        copy.pop_back();
    }
    if (!copy.ends_with('\n')) {
        copy += '\n';
    }
    return sha256_hex(copy);
}

} // namespace

void start_gmime() {
    static std::once_flag once;
    // Threads may arrive here together: one runs g_mime_init and the others wait until it is done.
    std::call_once(once, [] { g_mime_init(); });
}

// Leaves source, number and file for the caller to fill. The digest is taken before parsing, so
// even a mail GMime cannot read has one.
Message message_of(GByteArray* bytes) {
    start_gmime();
    Parsed parsed{bytes, {}};
    const std::string_view all(reinterpret_cast<const char*>(bytes->data), bytes->len);
    parsed.message.digest = digest_of(all);

    OwnedObject stream(g_mime_stream_mem_new_with_byte_array(bytes));
    // The array stays the caller's: a stream that owned it would free it when the stream is
    // released here.
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream.get()), FALSE);
    OwnedObject parser(g_mime_parser_new_with_stream(GMIME_STREAM(stream.get())));
    auto* p = GMIME_PARSER(parser.get());
    g_mime_parser_set_format(p, GMIME_FORMAT_MESSAGE);
    // The parts read in place, from the bytes the caller holds.
    g_mime_parser_set_persist_stream(p, TRUE);
    GMimeParserOptions* options = g_mime_parser_options_new();
    // The callback writes to parsed, which therefore has to live through the parse; the options
    // are needed no longer than that.
    g_mime_parser_options_set_warning_callback(options, parser_warning, &parsed);
    GMimeMessage* message = g_mime_parser_construct_message(p, options);
    g_mime_parser_options_free(options);
    if (message == nullptr) {
        parsed.message.notes.emplace_back("it holds no mail that can be read");
        return std::move(parsed.message);
    }
    // Released at the scope's end, so whatever is wanted from the message is copied into strings
    // before then.
    OwnedObject owned_message(message);
    auto* object = GMIME_OBJECT(message);
    Message& m = parsed.message;
    if (const char* id = g_mime_message_get_message_id(message)) {
        m.message_id = valid_utf8(id);
    }
    InternetAddressMailbox* from = first_mailbox(g_mime_message_get_from(message));
    InternetAddressMailbox* reply_to = first_mailbox(g_mime_message_get_reply_to(message));
    // The address to answer comes from Reply-To where it holds a mailbox, but the name below is
    // always From's: From "A <a@x>" with Reply-To "b@y" gives the address b@y and the name A.
    if (InternetAddressMailbox* sender = reply_to != nullptr ? reply_to : from) {
        const char* addr = internet_address_mailbox_get_addr(sender);
        m.from = addr == nullptr ? std::string() : valid_utf8(addr);
    }
    m.from_name = display_name(raw_header(object, "From"),
                               from == nullptr ? nullptr : INTERNET_ADDRESS(from));
    m.subject = decode_header_words(raw_header(object, "Subject"));
    m.references = unfolded(raw_header(object, "References"));
    // Without a date the field stays empty rather than 0, which would mean 1970.
    if (GDateTime* date = g_mime_message_get_date(message)) {
        m.date = g_date_time_to_unix(date);
    }
    walk(parsed, g_mime_message_get_mime_part(message), 0, 0, false);
    // GMime's own word for an unclosed boundary, which the note has said better.
    if (parsed.warned_truncated && !parsed.unclosed) {
        m.notes.emplace_back("it is cut short");
    }
    return std::move(parsed.message);
}

Message read_message(std::string_view bytes) {
    // message_of wants a GByteArray, so the view is copied into one; it can go on return, as the
    // Message keeps no pointer into it.
    OwnedBytes array(g_byte_array_sized_new(static_cast<guint>(bytes.size())));
    g_byte_array_append(array.get(), reinterpret_cast<const guint8*>(bytes.data()),
                        static_cast<guint>(bytes.size()));
    return message_of(array.get());
}

} // namespace qh3::mail
