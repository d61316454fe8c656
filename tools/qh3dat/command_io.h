// What every command does with its input file and its output.
#pragma once

#include "common/files.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

namespace qh3::dat {

// The file's bytes (its first `most`), or nothing with the reason said on `err`.
// Pipes and FIFOs are read too, so that `check /dev/stdin` works.
std::optional<WholeFile> read_input(const std::filesystem::path& file, std::ostream& err,
                                    std::size_t most = SIZE_MAX);

// `status`, unless what was written to `out` did not all get there (a full disk,
// /dev/full): then a message and EXIT_FAULT.
int after_output(std::ostream& out, std::ostream& err, int status);

} // namespace qh3::dat
