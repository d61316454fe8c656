// What every platform's names share: their parts, how they are shown, one file.
#include "common/paths.h"

#include "common/text.h"

#include <algorithm>

namespace qh3 {

std::string_view base_name(std::string_view path) {
    const auto last = std::find_if(path.rbegin(), path.rend(), is_folder_separator);
    return path.substr(static_cast<std::size_t>(path.rend() - last));
}

std::string shown_path(std::string_view path) {
    std::string shown;
    while (!path.empty()) {
        const auto separator = std::ranges::find_if(path, is_folder_separator);
        const auto part = static_cast<std::size_t>(separator - path.begin());
        shown += printable(path.substr(0, part));
        if (separator == path.end()) {
            break;
        }
        shown += *separator;
        path.remove_prefix(part + 1);
    }
    return shown;
}

bool same_file(const std::string& a, const std::string& b) {
    const std::optional<FileIdentity> first = file_identity(a);
    const std::optional<FileIdentity> second = file_identity(b);
    if (first || second) {
        return first == second;
    }
    return same_place_by_name(a, b);
}

} // namespace qh3
