// The contest as the judge program reads it from QH3VOTER.DAT: fixed tables of the
// songs, the judge and the players, the two passes that fill them, and the view
// through which the forms look songs and players up. Nothing here is held between
// calls: whoever reads a file owns the tables it is read into.
#pragma once

#include "common/files.h"
#include "contest/format.h"
#include "contest/rules.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace qh3 {

// A song list and its players: a song by its 0-based position, a player by a
// song's 1-based player number.
struct ContestView {
    std::span<const SongEntry> songs;
    std::span<const PlayerEntry> players;

    // Null when the position or number names none.
    const SongEntry* song_at(std::uint8_t position) const;
    const PlayerEntry* player_numbered(std::uint8_t number) const;
};

// What the judge program holds of a data file, in tables of the sizes it can use.
struct LoadedContest {
    std::array<SongEntry, MAX_SONGS> songs{};
    std::uint8_t song_count = 0;
    JudgeRecord judge{};
    std::array<PlayerEntry, MAX_PLAYERS> players{};
    std::uint8_t player_count = 0;

    ContestView view() const;
};

// The bytes of QH3VOTER.DAT in the current folder, or of a file whose name differs
// from it in letter case only, up to DATA_FILE_READ_LIMIT. Anything but a regular
// file is not_regular.
WholeFile read_data_file();

// The two passes over the file's bytes (the first bytes of a file of `file_size`
// bytes; 0: all of it). A file that ends early or holds more than the tables can
// is refused: the result then says what is wrong and where, and no table entry
// past the capacity is touched.
// First pass: the song section into tables.songs and tables.song_count.
std::optional<Finding> load_songs_from(std::span<const std::uint8_t> file, LoadedContest& tables,
                                       std::uint64_t file_size = 0);
struct JudgeLookup {
    bool found = false;
    std::optional<Finding> problem;
};
// Second pass: the judge whose ID equals typed_id (the last such record) into
// tables.judge, and the players into tables.players.
JudgeLookup find_judge_in(std::span<const std::uint8_t> file, const char* typed_id,
                          LoadedContest& tables, std::uint64_t file_size = 0);

} // namespace qh3
