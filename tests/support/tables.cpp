/*
 * Copies a test contest into the fixed-size tables: songs first, then players, then one judge.
 * Sizes are checked before the copying they guard, and an excess throws rather than being cut,
 * while texts too long for their field are shortened.
 */
#include "tests/support/tables.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace qh3::test {
namespace {

// At most N - 1 characters are copied over a field of NULs, so the text is always terminated and
// no old bytes stay behind it.
template <std::size_t N> void put_text(std::array<char, N>& field, const std::string& text) {
    field.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), N - 1), field.begin());
}

} // namespace

LoadedContest load_tables(const TestContest& contest, std::size_t judge_index) {
    if (contest.songs.size() > MAX_SONGS || contest.players.size() > MAX_PLAYERS) {
        throw std::invalid_argument("more than the tables hold");
    }
    LoadedContest tables;
    for (std::size_t k = 0; k < contest.songs.size(); ++k) {
        const TestSong& s = contest.songs[k];
        SongEntry& song = tables.songs[k];
        // Name and extension stop at their first NUL, so bytes a test puts after it do not reach
        // the table.
        put_text(song.name, s.name.substr(0, s.name.find('\0')));
        put_text(song.ext, s.ext.substr(0, s.ext.find('\0')));
        song.length = s.length;
        song.packed_size = s.packed_size;
        song.player = s.player;
    }
    tables.song_count = static_cast<std::uint8_t>(contest.songs.size());
    for (std::size_t i = 0; i < contest.players.size(); ++i) {
        tables.players[i].tag = contest.players[i].tag;
        put_text(tables.players[i].name, contest.players[i].name);
    }
    tables.player_count = static_cast<std::uint8_t>(contest.players.size());
    // An index past the last judge is no error: the judge record stays as the tables start out.
    if (judge_index < contest.judges.size()) {
        const TestJudge& j = contest.judges[judge_index];
        if (j.songs.size() > MAX_JUDGE_SONGS) {
            throw std::invalid_argument("more songs than a judge holds");
        }
        JudgeRecord& judge = tables.judge;
        put_text(judge.id, j.id);
        judge.division = {j.division, '\0'};
        judge.category = j.category;
        judge.song_count = static_cast<std::uint8_t>(j.songs.size());
        std::copy(j.songs.begin(), j.songs.end(), judge.songs.begin());
    }
    return tables;
}

} // namespace qh3::test
