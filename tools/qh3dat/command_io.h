// What every command does with its input file and its output.
#pragma once

#include "common/files.h"
#include "description/description.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qh3::dat {

// The file's bytes (its first `most`), or nothing with the reason said on `err`.
// Pipes and FIFOs are read too, so that `check /dev/stdin` works.
std::optional<WholeFile> read_input(const std::filesystem::path& file, std::ostream& err,
                                    std::size_t most = SIZE_MAX);

// The description at `source` read (within its size limit) and built; nothing, with
// the reason said on `err`, when it cannot be read.
std::optional<BuildResult> build_description(const std::filesystem::path& source,
                                             const BuildOptions& options, std::ostream& err);

// `bytes` put in place of `path` all or nothing; false, with the reason said on `err`,
// when they could not be.
bool write_output(const std::filesystem::path& path, std::string_view bytes, std::ostream& err);

// An option's path, where an empty string stands for one not given.
inline std::optional<std::filesystem::path> given_path(const std::string& option) {
    return option.empty() ? std::nullopt : std::optional<std::filesystem::path>(option);
}

// `status`, unless what was written to `out` did not all get there (a full disk,
// /dev/full): then a message and EXIT_FAULT.
int after_output(std::ostream& out, std::ostream& err, int status);

} // namespace qh3::dat
