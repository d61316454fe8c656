/*
 * Takes the forms out of a zip archive held in memory. It finds the end record from the back,
 * walks the central directory it points to, and for each .frm entry follows the offset to the
 * local header and the data behind it. An entry that cannot be used is passed over and the walk
 * goes on; a damaged directory ends it. Either way the forms found so far are returned, and `why`
 * holds the last reason met.
 */
#include "tools/qh3tally/zip_forms.h"

#include "common/text.h"

#include <zlib.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace qh3::tally {
namespace {

constexpr std::uint32_t END_SIGNATURE = 0x06054b50;
constexpr std::uint32_t ENTRY_SIGNATURE = 0x02014b50;
constexpr std::uint32_t LOCAL_SIGNATURE = 0x04034b50;
constexpr std::size_t END_SIZE = 22;
constexpr std::size_t ENTRY_SIZE = 46;
constexpr std::size_t LOCAL_SIZE = 30;
constexpr std::size_t LONGEST_COMMENT = 0xFFFF;
constexpr std::uint16_t STORED = 0;
constexpr std::uint16_t DEFLATED = 8;
constexpr std::uint16_t ENCRYPTED = 1;

// Little-endian numbers at `at`, or nothing past the end.
std::optional<std::uint32_t> number(std::string_view bytes, std::size_t at, std::size_t size) {
    // Written as a subtraction after the first test, so that a large `at` cannot wrap the sum.
    if (at > bytes.size() || bytes.size() - at < size) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    // From the last byte down: 50 4b 05 06 gives 0x06054b50. Four bytes are the most that fit.
    for (std::size_t i = size; i-- > 0;) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

bool ends_frm(std::string_view name) {
    // A name that is nothing but .frm does not count.
    return name.size() > 4 && upper(name.substr(name.size() - 4)) == ".FRM";
}

// The raw deflate stream inflated, at most `size` bytes as the entry says; nothing
// where it is damaged or says otherwise.
std::optional<std::string> inflated(std::string_view data, std::size_t size) {
    z_stream stream{};
    // Negative window bits tell zlib to expect raw deflate data, with no header or checksum, as
    // zip entries hold it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return std::nullopt;
    }
    std::string out(size, '\0');
    // zlib's interface takes no const; it does not write the input.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(size);
    const int result = inflate(&stream, Z_FINISH);
    // Both are needed: the stream must reach its end and fill the buffer exactly, or a shorter
    // form would be padded with zero bytes.
    const bool whole = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    return whole ? std::optional(std::move(out)) : std::nullopt;
}

// An entry's bytes as stored, or inflated; nothing for another method.
std::optional<std::string> unpacked(std::string_view bytes, std::uint32_t method,
                                    std::uint32_t size) {
    if (method == STORED) {
        return bytes.size() == size ? std::optional<std::string>(bytes) : std::nullopt;
    }
    if (method == DEFLATED && bytes.size() <= std::numeric_limits<uInt>::max()) {
        return inflated(bytes, size);
    }
    return std::nullopt;
}

} // namespace

ZipForms forms_in_zip(std::string_view zip, std::size_t most) {
    ZipForms found;
    // The end record stands in the last 22 bytes and the comment after it.
    std::optional<std::size_t> end;
    const std::size_t from =
        zip.size() > END_SIZE + LONGEST_COMMENT ? zip.size() - END_SIZE - LONGEST_COMMENT : 0;
    // Starts one too high because the condition lowers `at` before the body: for 100 bytes the
    // first place tried is 78. Going backwards finds the last record.
    for (std::size_t at = zip.size() >= END_SIZE ? zip.size() - END_SIZE + 1 : 0; at-- > from;) {
        if (number(zip, at, 4) == END_SIGNATURE) {
            end = at;
            break;
        }
    }
    if (!end) {
        found.why = "no zip archive's directory in it (cut short?)";
        return found;
    }
    // These reads cannot come back empty, as a record found has at least 22 bytes from `end` on.
    const std::uint32_t count = *number(zip, *end + 10, 2);
    std::size_t at = *number(zip, *end + 16, 4);
    for (std::uint32_t n = 0; n < count; ++n) {
        const auto signature = number(zip, at, 4);
        const auto flags = number(zip, at + 8, 2);
        const auto method = number(zip, at + 10, 2);
        const auto crc = number(zip, at + 16, 4);
        const auto packed = number(zip, at + 20, 4);
        const auto size = number(zip, at + 24, 4);
        const auto name_size = number(zip, at + 28, 2);
        const auto extra_size = number(zip, at + 30, 2);
        const auto comment_size = number(zip, at + 32, 2);
        const auto local = number(zip, at + 42, 4);
        // `local` is the last field of the fixed 46 bytes, so when it is there the others are too
        // and may be dereferenced below.
        if (signature != ENTRY_SIGNATURE || !local || at + ENTRY_SIZE + *name_size > zip.size()) {
            found.why = "its directory is damaged";
            return found;
        }
        const std::string name(zip.substr(at + ENTRY_SIZE, *name_size));
        // Moved on before any test that skips the entry; otherwise a `continue` would read the
        // same one again.
        at += ENTRY_SIZE + *name_size + *extra_size + *comment_size;
        if (!ends_frm(name)) {
            continue;
        }
        const std::string shown = printable(name);
        if ((*flags & ENCRYPTED) != 0) {
            found.why = shown + " is encrypted";
            continue;
        }
        // Tested before unpacking, which sets aside as many bytes as the entry claims.
        if (*size > most) {
            found.why = shown + " is larger than " + std::to_string(most >> 10) + " KiB";
            continue;
        }
        const auto local_name = number(zip, *local + 26, 2);
        const auto local_extra = number(zip, *local + 28, 2);
        // The local header has name and extra lengths of its own, which may differ from the
        // directory's, so the data's start is worked out from these.
        const std::size_t data =
            std::size_t{*local} + LOCAL_SIZE + local_name.value_or(0) + local_extra.value_or(0);
        if (number(zip, *local, 4) != LOCAL_SIGNATURE || data > zip.size() ||
            zip.size() - data < *packed) {
            found.why = shown + " is cut short";
            continue;
        }
        const std::optional<std::string> form = unpacked(zip.substr(data, *packed), *method, *size);
        if (!form) {
            found.why = shown + " cannot be unpacked (damaged, or packed in a way not read here)";
            continue;
        }
        // A raw deflate stream has no checksum of its own: a damaged one may inflate.
        if (crc32(0, reinterpret_cast<const Bytef*>(form->data()),
                  static_cast<uInt>(form->size())) != *crc) {
            found.why = shown + " is damaged: its checksum does not match";
            continue;
        }
        found.forms.push_back({name, *form});
    }
    return found;
}

} // namespace qh3::tally
