// The three commands, apart from the command line so that tests can run them.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace qh3::dat {

inline constexpr int EXIT_SOUND = 0;
inline constexpr int EXIT_FAULT = 1;
inline constexpr int EXIT_USAGE = 2;

int run_build(const std::filesystem::path& source, const std::filesystem::path& output,
              const std::optional<std::filesystem::path>& songs_dir, std::ostream& out,
              std::ostream& err);
int run_dump(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
int run_check(const std::filesystem::path& file, std::ostream& out, std::ostream& err);

} // namespace qh3::dat
