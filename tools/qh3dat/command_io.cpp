#include "tools/qh3dat/command_io.h"

#include "description/limits.h"

namespace qh3::dat {

std::optional<BuildResult> build_description(const std::filesystem::path& source,
                                             const BuildOptions& options, std::ostream& err) {
    // One byte past the limit is enough to refuse a description that is too large.
    const auto text = read_input(source, err, MAX_DESCRIPTION_BYTES + 1);
    if (!text) {
        return std::nullopt;
    }
    BuildOptions beside = options;
    beside.description_dir = source.has_parent_path() ? source.parent_path() : ".";
    return build_data_file(
        std::string_view(reinterpret_cast<const char*>(text->bytes.data()), text->bytes.size()),
        source.string(), beside);
}

} // namespace qh3::dat
