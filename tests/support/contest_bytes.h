// Builds QH3VOTER.DAT images for tests, field by field.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qh3::test {

struct SongSpec {
    std::string name; // up to 7 bytes; shorter names are ended by zero bytes
    std::string ext;  // up to 3 bytes
    std::uint32_t length = 0;
    std::uint32_t packed_size = 0;
    std::uint8_t player = 1;
};

struct JudgeSpec {
    std::string id; // 5 bytes as stored
    char category = 'E';
    char division = 'C';
    std::vector<std::uint8_t> songs;
};

struct PlayerSpec {
    std::uint8_t tag = 0;
    std::string name;
};

struct ContestSpec {
    std::vector<SongSpec> songs;
    std::vector<JudgeSpec> judges;
    std::vector<PlayerSpec> players;
};

// Each section needs 1 to 256 records.
std::vector<std::uint8_t> contest_bytes(const ContestSpec& contest);

void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);

// A fresh empty folder under the system's temporary folder, removed on destruction.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

} // namespace qh3::test
