// What every command does with its input file and its output: the shell's, in
// qh3dat's name, and a description read and built.
#pragma once

#include "description/description.h"
#include "tools/cli/files.h"
#include "tools/cli/options.h"

#include <filesystem>
#include <optional>
#include <ostream>

namespace qh3::dat {

using cli::given_path;
using cli::read_input;
using cli::write_output;

// The description at `source` read (within its size limit) and built; nothing, with
// the reason said on `err`, when it cannot be read.
std::optional<BuildResult> build_description(const std::filesystem::path& source,
                                             const BuildOptions& options, std::ostream& err);

inline int after_output(std::ostream& out, std::ostream& err, int status) {
    return cli::after_output("qh3dat", out, err, status);
}

} // namespace qh3::dat
