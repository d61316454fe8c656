// Builds QH3VOTER.DAT images for tests, field by field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qh3::test {

struct TestSong {
    std::string name; // up to 7 bytes; shorter names are ended by zero bytes
    std::string ext;  // up to 3 bytes
    std::uint32_t length = 0;
    std::uint32_t packed_size = 0;
    std::uint8_t player = 1;
};

struct TestJudge {
    std::string id; // 5 bytes as stored
    char category = 'E';
    char division = 'C';
    std::vector<std::uint8_t> songs;
};

struct TestPlayer {
    std::uint8_t tag = 0;
    std::string name;
};

struct TestContest {
    std::vector<TestSong> songs;
    std::vector<TestJudge> judges;
    std::vector<TestPlayer> players;
};

// Each section needs 1 to 256 records.
std::vector<std::uint8_t> contest_bytes(const TestContest& contest);

} // namespace qh3::test
