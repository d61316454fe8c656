// The description's records: [[player]], [[song]], [[judge]] and trailing_bytes,
// each read into what the data file stores.
#pragma once

#include "contest/records.h"
#include "description/reader.h"
#include "description/song_folder.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qh3::dat {

// Names mapped to the 0-based records that carry them.
using NameIndex = std::map<std::string, std::vector<std::size_t>>;

// What a song is read against: the players read before it and the songs folder.
struct SongContext {
    const NameIndex& players_by_name;
    std::size_t players;
    const std::optional<SongFolder>& folder;
};

// What a judge is read against: the songs read before.
struct JudgeContext {
    const NameIndex& songs_by_name;
    std::size_t songs;
};

PlayerImage read_player(RecordReader& record);
SongImage read_song(RecordReader& record, const SongContext& context);
JudgeImage read_judge(RecordReader& record, const JudgeContext& context);
// The judge's address for the coordinator's letters; empty where none is given or
// it is no plain address (said).
std::string read_judge_email(RecordReader& record);
void read_trailing(const toml::node& node, Diagnostics& diagnostics,
                   std::vector<std::uint8_t>& trailing);

} // namespace qh3::dat
