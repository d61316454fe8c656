/*
 * Lists a folder once, on construction, and later gives file sizes, trying the name as written
 * before the listing's upper-case names.
 */
#include "description/song_folder.h"

#include "common/text.h"

#include <system_error>

namespace qh3::dat {

SongFolder::SongFolder(std::filesystem::path dir) : dir_(std::move(dir)) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
        // Of two names that differ only in case, emplace keeps the one listed first.
        by_upper_name_.emplace(upper(entry.path().filename().string()), entry.path());
    }
    readable_ = !ec;
}

std::optional<std::uintmax_t> SongFolder::size_of(const std::string& name) const {
    std::error_code ec;
    std::filesystem::path path = dir_ / name;
    if (!std::filesystem::is_regular_file(path, ec)) {
        const auto it = by_upper_name_.find(upper(name));
        if (it == by_upper_name_.end()) {
            return std::nullopt;
        }
        path = it->second;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // A file that is gone or cannot be measured counts as not found.
    if (ec) {
        return std::nullopt;
    }
    return size;
}

} // namespace qh3::dat
