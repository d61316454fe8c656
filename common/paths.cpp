// What every platform's names share: their parts, how they are shown, one file.
#include "common/paths.h"

#include "common/text.h"

#include <algorithm>

namespace qh3 {

// Works on paths through the separator test, identity lookup and comparison by name declared in
// the header, and keeps no state.
std::string_view base_name(std::string_view path) {
    const auto last = std::find_if(path.rbegin(), path.rend(), is_folder_separator);
    // For "a/b.c" the distance is 2, the index just past the '/'; with no separator it is 0, so
    // the whole path returns.
    return path.substr(static_cast<std::size_t>(path.rend() - last));
}

std::string shown_path(std::string_view path) {
    std::string shown;
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (is_folder_separator(path[i])) {
            shown += printable(path.substr(start, i - start));
            shown += path[i];
            start = i + 1;
        }
    }
    return shown + printable(path.substr(start));
}

bool same_file(const std::string& a, const std::string& b) {
    const std::optional<FileIdentity> first = file_identity(a);
    const std::optional<FileIdentity> second = file_identity(b);
    // One identity without the other means different files: an empty optional never equals a
    // filled one.
    if (first || second) {
        return first == second;
    }
    return same_place_by_name(a, b);
}

} // namespace qh3
