/*
 * Builds the check that refuses an empty name and turns an empty option value into an empty
 * optional.
 */
#include "tools/cli/options.h"

namespace qh3::cli {

CLI::Validator a_name(std::string_view what) {
    const std::string why = "an empty name names no " + std::string(what);
    // CLI11 takes an empty string as accepted and other text as the error.
    return {[why](const std::string& name) { return name.empty() ? why : std::string(); }, ""};
}

std::optional<std::string> given(const std::string& value) {
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

std::optional<std::filesystem::path> given_path(const std::string& value) {
    return value.empty() ? std::nullopt : std::optional<std::filesystem::path>(value);
}

} // namespace qh3::cli
