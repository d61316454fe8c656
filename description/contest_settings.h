// The description's [contest] table: what the forms and the lock screen carry
// and the data file does not, each setting checked against the line it fills.
#pragma once

#include "description/description.h"
#include "description/reader.h"

#include <filesystem>
#include <optional>

namespace qh3::dat {

// `description_dir`, where the examples file must be; not looked at when not given.
std::optional<ContestSettings>
read_settings(const toml::node& node, const std::optional<std::filesystem::path>& description_dir,
              Diagnostics& out);

} // namespace qh3::dat
