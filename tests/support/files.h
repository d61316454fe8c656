// Scratch folders and whole files, for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::test {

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

// A folder marked append-only (chattr +a) while this lives: files can be made in
// it but none renamed or removed. Marking needs root and a file system that keeps
// the mark; where it cannot be had, marked() is false and why_not() says why.
class AppendOnlyFolder {
  public:
    explicit AppendOnlyFolder(const std::filesystem::path& folder);
    ~AppendOnlyFolder(); // unmarked, so that the folder can be removed
    AppendOnlyFolder(const AppendOnlyFolder&) = delete;
    AppendOnlyFolder& operator=(const AppendOnlyFolder&) = delete;
    bool marked() const { return why_not_.empty(); }
    const std::string& why_not() const { return why_not_; }

  private:
    std::filesystem::path folder_;
    std::string why_not_;
};

// Each throws std::runtime_error when the file cannot be read or written.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::string read_text(const std::filesystem::path& path);
void write_text(const std::filesystem::path& path, std::string_view text);

// The names in a folder, without the folder.
std::set<std::string> folder_entries(const std::filesystem::path& folder);

// The text split at every "\n": a text that ends in "\n" gives an empty last element,
// one that does not gives its unended last line.
std::vector<std::string> lines_of(std::string_view text);

} // namespace qh3::test
