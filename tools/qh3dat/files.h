// Whole-file reads and all-or-nothing writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qh3::dat {

// The file's bytes, or nothing with `error` saying why.
std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path,
                                                   std::string& error);

// Writes a sibling temporary file and renames it over `path`, so that a failure
// leaves any earlier file untouched. Empty on success, else what went wrong.
std::string write_file_atomically(const std::filesystem::path& path,
                                  std::span<const std::uint8_t> bytes);

} // namespace qh3::dat
