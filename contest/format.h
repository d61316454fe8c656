// The layout of QH3VOTER.DAT and the in-memory records it fills, shared by the
// judge program and the coordinator's tools.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qh3 {

inline constexpr const char* DATA_FILE_NAME = "QH3VOTER.DAT";

// Every section starts with a count byte holding the number of records minus one.
inline constexpr std::size_t MAX_RECORDS = 256;

// Song record: name[7] ext[3] length[4] packed_size[4] player[1].
inline constexpr std::size_t SONG_NAME_SIZE = 7;
inline constexpr std::size_t SONG_EXT_SIZE = 3;
inline constexpr std::size_t SONG_LENGTH_OFFSET = 10;
inline constexpr std::size_t SONG_PACKED_OFFSET = 14;
inline constexpr std::size_t SONG_PLAYER_OFFSET = 18;
inline constexpr std::size_t SONG_RECORD_SIZE = 19;

// Judge record: id[5] category[1] division[1] n[1] songs[n]. The category stands
// before the division in the file.
inline constexpr std::size_t JUDGE_ID_SIZE = 5;
// A judge ID as the judge program asks for it and names the form by: five digits.
bool is_judge_id(std::string_view text);
inline constexpr std::size_t JUDGE_CATEGORY_OFFSET = 5;
inline constexpr std::size_t JUDGE_DIVISION_OFFSET = 6;
inline constexpr std::size_t JUDGE_COUNT_OFFSET = 7;
inline constexpr std::size_t JUDGE_HEADER_SIZE = 8;

// Player record: tag[1], then a zero-terminated name.

// More than any data file the judge program can use (about 84 KB at the most):
// what lies past it is never read.
inline constexpr std::size_t DATA_FILE_READ_LIMIT = std::size_t{1} << 20;

// What the judge program can hold (contest/rules.h words what lies beyond).
inline constexpr std::size_t MAX_SONGS = 140;
inline constexpr std::size_t MAX_JUDGE_SONGS = 50;
inline constexpr std::size_t MAX_PLAYERS = 20;
inline constexpr std::size_t MAX_PLAYER_NAME = 45;

struct SongEntry {
    std::array<char, SONG_NAME_SIZE + 1> name;
    std::array<char, SONG_EXT_SIZE + 1> ext;
    std::uint32_t length;
    std::uint32_t packed_size;
    std::uint8_t player;
};

struct JudgeRecord {
    std::array<char, JUDGE_ID_SIZE + 1> id;
    std::array<char, 2> division;
    char category;
    std::uint8_t song_count;
    std::array<std::uint8_t, MAX_JUDGE_SONGS> songs;
};

struct PlayerEntry {
    std::uint8_t tag;
    std::array<char, MAX_PLAYER_NAME + 1> name;
};

// A zero-terminated field of a record as stored, up to its zero; never past its end.
template <std::size_t N> std::string_view text_of(const std::array<char, N>& field) {
    const auto end = std::find(field.begin(), field.end(), '\0');
    return {field.data(), static_cast<std::size_t>(end - field.begin())};
}

std::uint32_t read_le32(std::span<const std::uint8_t, 4> bytes);
void write_le32(std::span<std::uint8_t, 4> bytes, std::uint32_t value);

// Fills name and ext with the record's bytes up to the first zero, zero-terminated.
SongEntry decode_song_record(std::span<const std::uint8_t, SONG_RECORD_SIZE> record);

enum class Section { songs, judges, players };
std::string_view section_name(Section section);

// One judge record as it stands in the file.
struct JudgeView {
    std::span<const std::uint8_t, JUDGE_ID_SIZE> id;
    char category;
    char division;
    std::span<const std::uint8_t> songs;
};

// Walks a data file exactly as the judge program reads it and reports what it finds.
// Offsets are byte offsets from the start of the file. The walk stops early only
// where the file ends before its counts are satisfied.
class DataFileVisitor {
  public:
    virtual ~DataFileVisitor() = default;
    // The count byte of a section, as a record count (1 to 256).
    virtual void section(Section, std::size_t /*records*/, std::size_t /*offset*/) {}
    virtual void song(std::size_t /*index*/, std::size_t /*offset*/, const SongEntry&) {}
    virtual void judge(std::size_t /*index*/, std::size_t /*offset*/, const JudgeView&) {}
    // name holds the bytes before the terminating zero.
    virtual void player(std::size_t /*index*/, std::size_t /*offset*/, std::uint8_t /*tag*/,
                        std::span<const std::uint8_t> /*name*/) {}
    // The file ends at `file_end` inside a section: in the record that starts at
    // `offset`, or at the count byte when record is -1.
    virtual void truncated(Section, std::ptrdiff_t /*record*/, std::size_t /*offset*/,
                           std::size_t /*file_end*/) {}
    // The same where only the first `read` bytes of a longer file were read.
    virtual void past_read(Section, std::ptrdiff_t /*record*/, std::size_t /*offset*/,
                           std::size_t /*read*/) {}
    // Bytes behind the last player record, counted to the end of the file.
    virtual void trailing(std::size_t /*offset*/, std::uint64_t /*count*/) {}
    // Asked after every report: true ends the walk there.
    virtual bool stopped() const { return false; }
};

// Walks the file from its start through section `last`, or until the visitor stops it.
// `file` may be the first bytes of a file of `file_size` bytes (0: all of it).
void walk_data_file(std::span<const std::uint8_t> file, DataFileVisitor& visitor,
                    Section last = Section::players, std::uint64_t file_size = 0);

} // namespace qh3
