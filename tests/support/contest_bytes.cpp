/*
 * Turns a contest held in plain structs into the bytes of one image: songs, then judges, then
 * players, each section led by its count and written record after record with no gaps.
 */
#include "tests/support/contest_bytes.h"

#include <stdexcept>

namespace qh3::test {
namespace {

// Longer text is cut at the width and shorter text filled with zero bytes, so later fields keep
// their offsets: "XM" at width 3 gives X, M, 0.
void put_fixed(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
}

void put_le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

// Stored less one, so 256 fits a byte: 1 goes in as 0, 256 as 255.
void put_count(std::vector<std::uint8_t>& out, std::size_t n) {
    if (n < 1 || n > 256) {
        throw std::invalid_argument("a section holds 1 to 256 records");
    }
    out.push_back(static_cast<std::uint8_t>(n - 1));
}

} // namespace

std::vector<std::uint8_t> contest_bytes(const TestContest& contest) {
    std::vector<std::uint8_t> out;
    put_count(out, contest.songs.size());
    for (const TestSong& s : contest.songs) {
        put_fixed(out, s.name, 7);
        put_fixed(out, s.ext, 3);
        put_le32(out, s.length);
        put_le32(out, s.packed_size);
        out.push_back(s.player);
    }
    put_count(out, contest.judges.size());
    for (const TestJudge& j : contest.judges) {
        put_fixed(out, j.id, 5);
        out.push_back(static_cast<std::uint8_t>(j.category));
        out.push_back(static_cast<std::uint8_t>(j.division));
        // Unlike a section's count, this is stored as it is, so a judge without songs gives 0.
        out.push_back(static_cast<std::uint8_t>(j.songs.size()));
        out.insert(out.end(), j.songs.begin(), j.songs.end());
    }
    put_count(out, contest.players.size());
    for (const TestPlayer& p : contest.players) {
        out.push_back(p.tag);
        out.insert(out.end(), p.name.begin(), p.name.end());
        out.push_back(0);
    }
    return out;
}

} // namespace qh3::test
