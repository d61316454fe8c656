// The songs folder of `qh3dat build --songs`: song and archive files found by name
// in any letter case.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace qh3::dat {

// Case-insensitive look-up of song and archive files, for contests copied from DOS media.
class SongFolder {
  public:
    explicit SongFolder(std::filesystem::path dir);
    bool readable() const { return readable_; }
    const std::filesystem::path& dir() const { return dir_; }

    // The size of the file `name`, as written or in any letter case.
    std::optional<std::uintmax_t> size_of(const std::string& name) const;

  private:
    std::filesystem::path dir_;
    std::map<std::string, std::filesystem::path> by_upper_name_;
    bool readable_ = false;
};

} // namespace qh3::dat
