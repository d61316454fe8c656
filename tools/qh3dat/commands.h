// The commands. Each file declares its command's options beside the work it
// does; the run_ functions are the work alone, so that tests can call them.
#pragma once

#include "tools/cli/exit_status.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace CLI { // NOLINT(readability-identifier-naming): CLI11's namespace, declared ahead
class App;
}

namespace qh3::dat {

using cli::EXIT_FAULT;
using cli::EXIT_SOUND;
using cli::EXIT_USAGE;

int run_build(const std::filesystem::path& source, const std::filesystem::path& output,
              const std::optional<std::filesystem::path>& songs_dir, std::ostream& out,
              std::ostream& err);
int run_dump(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
int run_check(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
// What `settings` writes besides the header, and how it reads the description.
struct SettingsOutputs {
    std::optional<std::filesystem::path> judges;       // the judges' instructions
    std::optional<std::filesystem::path> examples_dir; // a copy of the examples file, by its name
    std::optional<std::filesystem::path> songs_dir;    // as build's --songs
    std::string platform = "linux-x86-64"; // a kit_platforms() name: whose judges read them
};
// Writes the forms' settings header and what `more` asks for; the description is read
// as build reads it.
int run_settings(const std::filesystem::path& source, const std::filesystem::path& output,
                 const SettingsOutputs& more, std::ostream& out, std::ostream& err);
// Each a cli::AddCommand, for the program's table of commands.
void add_build_command(CLI::App& app, int& status);
void add_dump_command(CLI::App& app, int& status);
void add_check_command(CLI::App& app, int& status);
void add_settings_command(CLI::App& app, int& status);
void add_kit_command(CLI::App& app, int& status);
// --songs DIR, for every command that reads a description as build does.
void add_songs_option(CLI::App& command, std::string& dir);

} // namespace qh3::dat
