// Options that name a file or a folder. An empty value stands for an option not
// given, so an empty name given on the command line is refused, not dropped.
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qh3::cli {

// For an option's check(): refuses an empty name, which names no `what` ("file",
// "folder").
CLI::Validator a_name(std::string_view what = "file");

// The option's value; nothing where it was not given.
std::optional<std::string> given(const std::string& value);
std::optional<std::filesystem::path> given_path(const std::string& value);

} // namespace qh3::cli
