// A file a command reads whole: a description or a data file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

namespace qh3::dat {

// The file's bytes, or nothing with the reason said on `err`.
std::optional<std::vector<std::uint8_t>> read_input(const std::filesystem::path& file,
                                                    std::ostream& err);

} // namespace qh3::dat
