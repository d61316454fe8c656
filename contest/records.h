// A data file as plain records, for programs that read or make one whole: every
// stored byte kept, nothing held against the judge program's capacities. Text
// fields hold the stored bytes, one byte per character.
#pragma once

#include "contest/rules.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qh3 {

struct SongImage {
    std::string name; // the 7-byte field without its trailing zero padding
    std::string ext;  // the 3-byte field without its trailing zero padding
    std::uint32_t length = 0;
    std::uint32_t packed_size = 0;
    std::uint8_t player = 0; // 1-based
};

struct JudgeImage {
    std::string id; // exactly the 5 stored bytes
    char category = 'E';
    char division = 'C';
    std::vector<std::uint8_t> songs; // 0-based positions
};

struct PlayerImage {
    std::uint8_t tag = 0;
    std::string name; // no zero byte
};

struct ContestImage {
    std::vector<SongImage> songs;
    std::vector<JudgeImage> judges;
    std::vector<PlayerImage> players;
    std::vector<std::uint8_t> trailing; // bytes behind the last player record
};

// Throws std::invalid_argument when a section is empty or too long for its count
// byte, or a field too wide for its record.
std::vector<std::uint8_t> encode_image(const ContestImage& contest);

struct DecodedImage {
    ContestImage image;
    // Set when the file ends before its counts are satisfied; image then holds the
    // complete records before that.
    std::optional<Finding> ended_early;
};
// `file` may be the first bytes of a file of `file_size` bytes (0: all of it).
DecodedImage decode_image(std::span<const std::uint8_t> file, std::uint64_t file_size = 0);

// NAME.EXT: the name and extension up to their first zero byte, joined by a dot
// unless the extension is empty.
std::string song_file_name(std::string_view name, std::string_view ext);
std::string song_file_name(const SongImage& song);

// NAME.EXT split at its last dot into name and extension; no dot, no extension.
std::pair<std::string, std::string> split_file_name(std::string_view file);

} // namespace qh3
