// The judge program's two passes over any bytes. The first five bytes are the ID
// the judge types (a digit as it is, any other byte as its last decimal digit),
// the rest is QH3VOTER.DAT.
#include "contest/contest.h"
#include "fuzz/property.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using namespace qh3;
using Bytes = std::span<const std::uint8_t>;

// The spans point into the file's bytes and are good only as long as those are. The letters stay
// raw bytes, so values above 127 compare without sign trouble.
struct PlainJudge {
    Bytes id;
    std::uint8_t category;
    std::uint8_t division;
    Bytes songs;
};

struct PlainPlayer {
    std::uint8_t tag;
    Bytes name;
};

// The file's records read straight from their layout, apart from the shared
// walker, so that the passes are held against a second reading.
struct PlainFile {
    // The number the count byte announces, set even if the records themselves are cut short;
    // player_records works the same way.
    std::size_t song_records = 0;
    bool songs_complete = false;
    std::vector<PlainJudge> judges;
    std::size_t player_records = 0;
    std::vector<PlainPlayer> players;
    bool complete = false; // every section and record is all there
};

// Reads songs, judges and players in file order and returns what it has at the first piece that is
// cut short, leaving complete false. The position never passes the end of the file, so file.size()
// - at cannot wrap.
PlainFile read_plain(Bytes file) {
    PlainFile plain;
    if (file.empty()) {
        return plain;
    }
    // A count byte holds one less than the number of records: 0 stands for 1 and 255 for 256.
    plain.song_records = std::size_t{file[0]} + 1;
    std::size_t at = 1;
    if (file.size() - at < plain.song_records * SONG_RECORD_SIZE) {
        return plain;
    }
    plain.songs_complete = true;
    at += plain.song_records * SONG_RECORD_SIZE;
    if (at == file.size()) {
        return plain;
    }
    const std::size_t judges = std::size_t{file[at]} + 1;
    ++at;
    for (std::size_t k = 0; k < judges; ++k) {
        // The order matters: the header must be known to be there before its count byte is read,
        // and only then can the song list behind it be measured.
        if (file.size() - at < JUDGE_HEADER_SIZE ||
            file.size() - at - JUDGE_HEADER_SIZE < file[at + JUDGE_COUNT_OFFSET]) {
            return plain;
        }
        const Bytes record = file.subspan(at);
        plain.judges.push_back({record.first(JUDGE_ID_SIZE), record[JUDGE_CATEGORY_OFFSET],
                                record[JUDGE_DIVISION_OFFSET],
                                record.subspan(JUDGE_HEADER_SIZE, record[JUDGE_COUNT_OFFSET])});
        at += JUDGE_HEADER_SIZE + record[JUDGE_COUNT_OFFSET];
    }
    if (at == file.size()) {
        return plain;
    }
    plain.player_records = std::size_t{file[at]} + 1;
    ++at;
    for (std::size_t k = 0; k < plain.player_records; ++k) {
        if (at == file.size()) {
            return plain;
        }
        // The search starts behind the tag byte, so a tag of 0 is not taken for the end of the
        // name. A zero right after the tag gives an empty name.
        const auto zero = std::find(file.begin() + static_cast<std::ptrdiff_t>(at) + 1, file.end(),
                                    std::uint8_t{0});
        if (zero == file.end()) {
            return plain;
        }
        const auto name_end = static_cast<std::size_t>(zero - file.begin());
        plain.players.push_back({file[at], file.subspan(at + 1, name_end - at - 1)});
        at = name_end + 1;
    }
    // Bytes left over after the last player do not count against the file.
    plain.complete = true;
    return plain;
}

// A stored text field up to its first zero byte.
Bytes up_to_zero(Bytes field) {
    // With no zero in the field, find returns its end and the whole field is the text.
    return field.first(
        static_cast<std::size_t>(std::find(field.begin(), field.end(), 0) - field.begin()));
}

template <std::size_t N> bool holds(const std::array<char, N>& field, Bytes bytes) {
    const std::string_view text = text_of(field);
    // The last element must be zero even when the text is shorter. The cast makes bytes above 127
    // compare equal where char is signed.
    return field.back() == '\0' && text.size() == bytes.size() &&
           std::equal(text.begin(), text.end(), bytes.begin(),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

// Needs a complete song section, or the subspans would run past the file. The caller makes sure of
// that by stopping at any problem from the first pass.
void check_songs(Bytes file, const PlainFile& plain, const LoadedContest& tables) {
    QH3_REQUIRE(tables.song_count == plain.song_records);
    for (std::size_t i = 0; i < tables.song_count; ++i) {
        const SongEntry& song = tables.songs[i];
        // The 1 skips the count byte, so record 2 starts at 1 + 2 * SONG_RECORD_SIZE.
        const Bytes record = file.subspan(1 + i * SONG_RECORD_SIZE, SONG_RECORD_SIZE);
        QH3_REQUIRE(holds(song.name, up_to_zero(record.first(SONG_NAME_SIZE))));
        QH3_REQUIRE(holds(song.ext, up_to_zero(record.subspan(SONG_NAME_SIZE, SONG_EXT_SIZE))));
        QH3_REQUIRE(song.length == read_le32(record.subspan<SONG_LENGTH_OFFSET, 4>()));
        QH3_REQUIRE(song.packed_size == read_le32(record.subspan<SONG_PACKED_OFFSET, 4>()));
        QH3_REQUIRE(song.player == record[SONG_PLAYER_OFFSET]);
    }
}

// Has to hold after a refused read too, when the tables may be partly filled. The loop takes in
// every player slot, not just the first player_count.
void check_tables_in_bounds(const LoadedContest& tables) {
    QH3_REQUIRE(tables.song_count <= MAX_SONGS);
    QH3_REQUIRE(tables.judge.song_count <= MAX_JUDGE_SONGS);
    QH3_REQUIRE(tables.player_count <= MAX_PLAYERS);
    for (const PlayerEntry& player : tables.players) {
        QH3_REQUIRE(std::find(player.name.begin(), player.name.end(), '\0') != player.name.end());
    }
}

void check_judge_pass(Bytes file, const char* typed_id, const PlainFile& plain,
                      LoadedContest& tables) {
    const JudgeLookup lookup = find_judge_in(file, typed_id, tables);
    check_tables_in_bounds(tables);
    // Both may be unset: a sound file that has no record for the typed ID.
    QH3_REQUIRE(!(lookup.found && lookup.problem));

    std::vector<const PlainJudge*> matching;
    for (const PlainJudge& record : plain.judges) {
        if (std::equal(record.id.begin(), record.id.end(), typed_id)) {
            matching.push_back(&record);
        }
    }
    // Refused exactly when the file ends early or holds more than the tables can.
    const bool over_capacity =
        plain.player_records > MAX_PLAYERS ||
        std::any_of(plain.players.begin(), plain.players.end(),
                    [](const PlainPlayer& p) { return p.name.size() > MAX_PLAYER_NAME; }) ||
        std::any_of(matching.begin(), matching.end(),
                    [](const PlainJudge* j) { return j->songs.size() > MAX_JUDGE_SONGS; });
    // Every player counts towards the limits, but of the judges only those with the typed ID.
    // Another judge's overlong song list is no reason to refuse the file.
    QH3_REQUIRE(lookup.problem.has_value() == (!plain.complete || over_capacity));
    if (lookup.problem) {
        // An offset equal to the file size is allowed and points just behind the last byte.
        QH3_REQUIRE(lookup.problem->offset <= file.size());
        return;
    }

    QH3_REQUIRE(lookup.found == !matching.empty());
    const JudgeRecord& judge = tables.judge;
    if (lookup.found) {
        // Where several records share the ID, the last one counts.
        const PlainJudge& last = *matching.back();
        QH3_REQUIRE(std::equal(last.id.begin(), last.id.end(), judge.id.begin()));
        QH3_REQUIRE(judge.id[JUDGE_ID_SIZE] == '\0');
        QH3_REQUIRE(static_cast<std::uint8_t>(judge.category) == last.category);
        QH3_REQUIRE(static_cast<std::uint8_t>(judge.division[0]) == last.division);
        QH3_REQUIRE(judge.division[1] == '\0');
        QH3_REQUIRE(judge.song_count == last.songs.size());
        QH3_REQUIRE(std::equal(last.songs.begin(), last.songs.end(), judge.songs.begin()));
    } else {
        // The players are still compared below in this case, but no songs may be left assigned to
        // the judge.
        QH3_REQUIRE(judge.song_count == 0);
    }
    QH3_REQUIRE(tables.player_count == plain.players.size());
    for (std::size_t i = 0; i < tables.player_count; ++i) {
        QH3_REQUIRE(tables.players[i].tag == plain.players[i].tag);
        QH3_REQUIRE(holds(tables.players[i].name, plain.players[i].name));
    }
}

} // namespace

// Runs both passes on the same tables in their required order, songs first and then judge and
// players, and holds each against the plain reading. Inputs too short for an ID are passed over.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < JUDGE_ID_SIZE) {
        return 0;
    }
    std::array<char, JUDGE_ID_SIZE + 1> typed_id{};
    for (std::size_t i = 0; i < JUDGE_ID_SIZE; ++i) {
        const std::uint8_t b = data[i];
        // '7' stays '7', while 'A' is 65 and becomes '5', so any input gives an ID made of digits.
        typed_id[i] = static_cast<char>(b >= '0' && b <= '9' ? b : '0' + b % 10);
    }
    const Bytes file(data + JUDGE_ID_SIZE, size - JUDGE_ID_SIZE);
    const PlainFile plain = read_plain(file);

    LoadedContest tables;
    const auto problem = load_songs_from(file, tables);
    check_tables_in_bounds(tables);
    // The first pass refuses exactly a song section that ends early or is too long.
    QH3_REQUIRE(problem.has_value() != (plain.songs_complete && plain.song_records <= MAX_SONGS));
    if (problem) {
        QH3_REQUIRE(problem->offset <= file.size());
        return 0;
    }
    check_songs(file, plain, tables);
    check_judge_pass(file, typed_id.data(), plain, tables);
    // Repeated to show that the judge pass left the songs from the first pass untouched.
    check_songs(file, plain, tables);
    return 0;
}
