/*
 * Builds a description file for the commands and turns the two-way answer, a reason or a result,
 * into an optional, with the reason written to `err`.
 */
#include "tools/qh3dat/command_io.h"

#include <utility>
#include <variant>

namespace qh3::dat {

std::optional<BuildResult> build_description(const std::filesystem::path& source,
                                             const BuildOptions& options, std::ostream& err) {
    auto built = build_description_file(source, options);
    if (const auto* unread = std::get_if<std::string>(&built)) {
        err << *unread;
        return std::nullopt;
    }
    return std::get<BuildResult>(std::move(built));
}

} // namespace qh3::dat
