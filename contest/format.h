// The layout of QH3VOTER.DAT and the in-memory records it fills, shared by the
// judge program and the coordinator's tools.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qh3 {

inline constexpr char DATA_FILE_NAME[] = "QH3VOTER.DAT";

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
inline constexpr std::size_t JUDGE_CATEGORY_OFFSET = 5;
inline constexpr std::size_t JUDGE_DIVISION_OFFSET = 6;
inline constexpr std::size_t JUDGE_COUNT_OFFSET = 7;
inline constexpr std::size_t JUDGE_HEADER_SIZE = 8;

// Player record: tag[1], then a zero-terminated name.

// What the judge program can hold.
inline constexpr std::size_t MAX_SONGS = 140;
inline constexpr std::size_t MAX_JUDGE_SONGS = 50;
inline constexpr std::size_t MAX_PLAYERS = 20;
inline constexpr std::size_t MAX_PLAYER_NAME = 45;

struct DivisionName {
    char letter;
    std::string_view word;
};
inline constexpr std::array<DivisionName, 3> DIVISIONS{{
    {'C', "CORE"},
    {'E', "ENTRANT"},
    {'O', "OBSERVER"},
}};
inline constexpr std::array<DivisionName, 2> CATEGORIES{{
    {'E', "VETERAN"},
    {'O', "ROOKIE"},
}};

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
    // The file ended inside a section: record is -1 at the count byte.
    virtual void truncated(Section, std::ptrdiff_t /*record*/, std::size_t /*offset*/) {}
    // Bytes behind the last player record.
    virtual void trailing(std::size_t /*offset*/, std::size_t /*count*/) {}
    // Asked after every report: true ends the walk there.
    virtual bool stopped() const { return false; }
};

// Walks the file from its start through section `last`, or until the visitor stops it.
void walk_data_file(std::span<const std::uint8_t> file, DataFileVisitor& visitor,
                    Section last = Section::players);

// All the bytes of an open file, which is closed; nothing when a read fails.
std::optional<std::vector<std::uint8_t>> read_all_and_close(std::FILE* file);

// Text of a fixed-width field up to its first zero byte.
std::string field_text(std::span<const std::uint8_t> field);

} // namespace qh3
