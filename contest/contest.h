// The contest as the judge program holds it: the song list, the signed-in judge and
// the players, filled once from QH3VOTER.DAT and only read afterwards.
#pragma once

#include "common/files.h"
#include "contest/format.h"
#include "contest/rules.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace qh3 {

extern std::array<SongEntry, MAX_SONGS> song_table;
extern std::uint8_t song_count;
extern JudgeRecord judge;
extern std::array<PlayerEntry, MAX_PLAYERS> player_table;
extern std::uint8_t player_count;

// The bytes of QH3VOTER.DAT in the current folder, or of a file whose name differs
// from it in letter case only, up to DATA_FILE_READ_LIMIT. Anything but a regular
// file is not_regular.
WholeFile read_data_file();

// The two passes over the file's bytes (the first bytes of a file of `file_size`
// bytes; 0: all of it). A file that ends early or holds more than the tables can
// is refused: the result then says what is wrong and where, and no table entry
// past the capacity is touched.
// First pass: the song section into song_table and song_count.
std::optional<Finding> load_songs_from(std::span<const std::uint8_t> file,
                                       std::uint64_t file_size = 0);
struct JudgeLookup {
    bool found = false;
    std::optional<Finding> problem;
};
// Second pass: the judge whose ID equals typed_id (the last such record) into
// judge, and the players into player_table.
JudgeLookup find_judge_in(std::span<const std::uint8_t> file, const char* typed_id,
                          std::uint64_t file_size = 0);

// The loaded song at a 0-based position, or null when the position names none.
const SongEntry* song_at(std::uint8_t position);
// The player a song's 1-based player number names, or null when it names none.
const PlayerEntry* player_numbered(std::uint8_t number);

// Resets the tables to their state at program start (for tests).
void reset_contest();

} // namespace qh3
