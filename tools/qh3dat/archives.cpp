/*
 * Packs files held in memory into one folder of a gzipped ustar or a zip, each returned as a
 * string of bytes. tar_gz lays headers, contents and padding end to end and deflates the whole
 * once; zip deflates each file by itself, puts it behind a local header and ends with a directory
 * that points back at those headers. Both compress through deflated(), whose window bits choose
 * the wrapper. The time passed in dates each entry, and neither the clock nor the file system is
 * read, so with one zlib the same input gives the same bytes.
 */
#include "tools/qh3dat/archives.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <numeric>
#include <stdexcept>
#include <string>

namespace qh3::dat {
namespace {

// Permission bits alone: tar says folder or file in a field of its own, while zip() adds the file
// type bits above these.
constexpr unsigned FOLDER_MODE = 0755;
constexpr unsigned PROGRAM_MODE = 0755;
constexpr unsigned FILE_MODE = 0644;

// Deflated at zlib's default level: within half a percent of its best, in half the
// time; `window_bits` as zlib takes them: 31 for a gzip
// stream, -15 for the raw one a zip holds.
std::string deflated(const std::string& bytes, int window_bits) {
    // Zeroed, so that zlib finds null allocator hooks and uses its own allocator.
    z_stream stream{};
    // The 9 is zlib's memory level, not the compression level.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 9,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("zlib cannot start deflating");
    }
    // deflateBound needs the initialised stream. A buffer of that size lets a single deflate call
    // with Z_FINISH take everything, so there is no loop and any answer but Z_STREAM_END is a
    // failure.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int said = deflate(&stream, Z_FINISH);
    // total_out has to be read before the stream is ended, and the stream is ended before the
    // throw below, so that a failure leaks nothing.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (said != Z_STREAM_END) {
        throw std::runtime_error("zlib could not deflate the kit");
    }
    return out;
}

// ---- tar (POSIX ustar) ----------------------------------------------------------

void put_octal(std::string& header, std::size_t at, std::size_t width, std::uint64_t value) {
    // The width counts the closing NUL: mode 0644 in 8 bytes becomes "0000644" and NUL. A field of
    // 12 has eleven digits, enough for sizes below 8 GiB.
    static_cast<void>(std::snprintf(header.data() + at, width, "%0*llo",
                                    static_cast<int>(width - 1),
                                    static_cast<unsigned long long>(value)));
}

// One 512-byte block with fields at fixed offsets; what is not set stays NUL. `type` is '5' for a
// folder, '0' for a file.
std::string tar_header(const std::string& name, std::size_t size, unsigned mode, char type,
                       std::time_t when) {
    // A longer name would run into the mode at offset 100 or leave no NUL before it.
    if (name.size() > TAR_NAME_MOST) {
        throw std::length_error(name + ": longer than the " + std::to_string(TAR_NAME_MOST) +
                                " bytes of a tar entry's name");
    }
    std::string header(512, '\0');
    header.replace(0, name.size(), name);
    put_octal(header, 100, 8, mode);
    // Owner and group are 0, so the account that packs the kit does not show.
    put_octal(header, 108, 8, 0);
    put_octal(header, 116, 8, 0);
    put_octal(header, 124, 12, size);
    put_octal(header, 136, 12, static_cast<std::uint64_t>(when));
    header[156] = type;
    // The length 8 is given because the text holds a NUL; the literal is split so that \0 and 00
    // are not read as one octal escape.
    header.replace(257, 8,
                   std::string("ustar\0"
                               "00",
                               8));
    // The checksum counts its own field as eight blanks, so this comes after all other fields are
    // set.
    header.replace(148, 8, 8, ' ');
    // Summed as unsigned bytes, since char may be signed. The most, 512 * 255 = 130560, is 377000
    // in octal and fits the six digits.
    const unsigned sum =
        std::accumulate(header.begin(), header.end(), 0U, [](unsigned total, char c) {
            return total + static_cast<unsigned char>(c);
        });
    // Six digits, NUL, the blank kept.
    static_cast<void>(std::snprintf(header.data() + 148, 8, "%06o", sum));
    return header;
}

// ---- zip ------------------------------------------------------------------------

void put_le(std::string& out, std::uint32_t value, int bytes) {
    // Lowest byte first on any host: 0x04034B50 in 4 bytes is appended as 50 4B 03 04.
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFFU);
    }
}

// Kept until all contents are written, because the directory repeats the local header's fields and
// adds the mode and offset.
struct ZipEntry {
    std::string name;
    std::string stored;
    std::uint32_t crc = 0;
    // The length before deflating; the length in the archive is stored.size().
    std::uint32_t size = 0;
    std::uint16_t method = 0; // 0 stored, 8 deflated
    std::uint32_t mode = 0;   // with the file type, as Unix keeps it
    std::uint32_t offset = 0;
};

// The date and time as MS-DOS wrote them, in two-second steps: in UTC, so that
// where the kit is made changes none of its bytes; held within 1980 to 2107.
std::uint32_t dos_time(std::time_t when) {
    std::tm local{};
    gmtime_r(&when, &local);
    if (local.tm_year < 80) {
        return (1U << 5U | 1U) << 16U; // the format's first day
    }
    if (local.tm_year > 80 + 127) {
        return (127U << 9U | 12U << 5U | 31U) << 16U | (23U << 11U | 59U << 5U | 29U);
    }
    // Seven bits of years since 1980, four of month, five of day: 5 March 2024 is 44, 3, 5, or
    // 0x5865. tm_mon counts from 0, hence the 1 added.
    const auto date = static_cast<std::uint32_t>((local.tm_year - 80) << 9 |
                                                 (local.tm_mon + 1) << 5 | local.tm_mday);
    const auto time =
        static_cast<std::uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return date << 16U | time;
}

// The 26 bytes that a local header and a directory entry have in common; written by one function,
// the two cannot disagree. The time, the stamp's low half, goes before the date.
void put_common(std::string& out, const ZipEntry& entry, std::uint32_t stamp) {
    put_le(out, 20, 2); // version needed: 2.0, deflate and folders
    put_le(out, 0, 2);  // flags
    put_le(out, entry.method, 2);
    put_le(out, stamp & 0xFFFFU, 2);
    put_le(out, stamp >> 16U, 2);
    put_le(out, entry.crc, 4);
    put_le(out, static_cast<std::uint32_t>(entry.stored.size()), 4);
    put_le(out, entry.size, 4);
    put_le(out, static_cast<std::uint32_t>(entry.name.size()), 2);
    put_le(out, 0, 2); // no extra field
}

// Starts as a stored entry with CRC 0, which is right for no bytes: the folder and empty files
// stay so. Anything else is deflated, even where that makes it longer.
ZipEntry zip_entry(const std::string& name, const std::string& bytes, std::uint32_t mode) {
    ZipEntry entry{name, bytes, 0, static_cast<std::uint32_t>(bytes.size()), 0, mode, 0};
    if (!bytes.empty()) {
        entry.crc = static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
        entry.stored = deflated(bytes, -15);
        entry.method = 8;
    }
    return entry;
}

} // namespace

std::string longest_entry_name(const std::string& folder, const std::vector<KitFile>& files) {
    std::string longest = folder + "/";
    for (const KitFile& file : files) {
        if (folder.size() + 1 + file.name.size() > longest.size()) {
            longest = folder + "/" + file.name;
        }
    }
    return longest;
}

std::string tar_gz(const std::string& folder, const std::vector<KitFile>& files, std::time_t when) {
    std::string tar = tar_header(folder + "/", 0, FOLDER_MODE, '5', when);
    for (const KitFile& file : files) {
        tar += tar_header(folder + "/" + file.name, file.bytes.size(),
                          file.program ? PROGRAM_MODE : FILE_MODE, '0', when);
        tar += file.bytes;
        // Fills the last block: 1300 bytes leave 276 in it, so 236 NULs follow. The outer
        // remainder turns 512 into 0 for an empty file or one that ends on a block.
        tar.append((512 - file.bytes.size() % 512) % 512, '\0');
    }
    tar.append(std::size_t{1024}, '\0'); // two empty blocks end it
    return deflated(tar, 15 + 16);
}

std::string zip(const std::string& folder, const std::vector<KitFile>& files, std::time_t when) {
    std::vector<ZipEntry> entries{zip_entry(folder + "/", "", 040000U | FOLDER_MODE)};
    entries.reserve(files.size() + 1);
    std::transform(files.begin(), files.end(), std::back_inserter(entries),
                   [&](const KitFile& file) {
                       return zip_entry(folder + "/" + file.name, file.bytes,
                                        0100000U | (file.program ? PROGRAM_MODE : FILE_MODE));
                   });
    const std::uint32_t stamp = dos_time(when);
    std::string out;
    for (ZipEntry& entry : entries) {
        // Taken before the signature is written, as the directory must point at the header's first
        // byte.
        entry.offset = static_cast<std::uint32_t>(out.size());
        put_le(out, 0x04034B50U, 4);
        put_common(out, entry, stamp);
        out += entry.name + entry.stored;
    }
    const auto directory_at = static_cast<std::uint32_t>(out.size());
    for (const ZipEntry& entry : entries) {
        put_le(out, 0x02014B50U, 4);
        put_le(out, 3U << 8U | 20U, 2); // made on Unix, so that the modes below count
        put_common(out, entry, stamp);
        put_le(out, 0, 2); // no comment
        put_le(out, 0, 2); // disk 0
        put_le(out, 0, 2); // internal attributes
        const bool is_folder = entry.name.ends_with('/');
        // The Unix mode sits in the upper half: a plain file's 0100644 gives 0x81A40000.
        put_le(out, entry.mode << 16U | (is_folder ? 0x10U : 0U), 4); // and DOS's folder bit
        put_le(out, entry.offset, 4);
        out += entry.name;
    }
    // Measured before the end record is added, which is no part of the directory.
    const auto directory_size = static_cast<std::uint32_t>(out.size()) - directory_at;
    put_le(out, 0x06054B50U, 4);
    put_le(out, 0, 4); // this disk, the directory's disk
    // Written twice: the entries on this disk, then those in all.
    put_le(out, static_cast<std::uint32_t>(entries.size()), 2);
    put_le(out, static_cast<std::uint32_t>(entries.size()), 2);
    put_le(out, directory_size, 4);
    put_le(out, directory_at, 4);
    put_le(out, 0, 2); // no comment
    return out;
}

} // namespace qh3::dat
