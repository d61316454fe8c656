// The judge kits: each platform's programs made from their templates with a
// contest's settings, packed with the data file, the examples file and JUDGES.TXT,
// all written or none. `qh3dat kit` is the command over it.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace qh3::dat {

// What `kit` makes and where; `qh3dat` is this program, whose installed templates
// are beside it.
struct KitOptions {
    std::filesystem::path out_dir;
    std::vector<std::string> platforms; // kit_platforms() names
    std::optional<std::filesystem::path> songs_dir;
    std::filesystem::path qh3dat;
    // Where each platform's templates are first looked for, in a folder of its name.
    std::optional<std::filesystem::path> templates_dir;
};
// Writes each platform's judge kit, or none of them.
int run_kit(const std::filesystem::path& source, const KitOptions& options, std::ostream& out,
            std::ostream& err);

} // namespace qh3::dat
