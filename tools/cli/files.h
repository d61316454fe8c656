// A tool's input files read and its output written, with one wording of every
// failure: "NAME: error: what", the name escaped as messages quote names.
#pragma once

#include "common/files.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::cli {

// The files the names given on the command line stand for, each name's wildcards
// expanded where the shell leaves that to the program (on Windows); the names that
// match nothing apart, in the order given.
struct NamedFiles {
    std::vector<std::string> files;
    std::vector<std::string> unmatched;
};
NamedFiles named_files(const std::vector<std::string>& names);

// Each name that matched nothing said on `err` as a file that cannot be opened; true
// when there is none.
bool all_matched(const NamedFiles& named, std::ostream& err);

// The file's bytes (its first `most`), or nothing with the reason said on `err`.
// Pipes and FIFOs are read too, so that `check /dev/stdin` works.
std::optional<WholeFile> read_input(const std::filesystem::path& file, std::ostream& err,
                                    std::size_t most = SIZE_MAX);

// `bytes` put in place of `path` all or nothing; false, with the reason said on `err`,
// when they could not be.
bool write_output(const std::filesystem::path& path, std::string_view bytes, std::ostream& err);

// `status`, unless what was written to `out` did not all get there (a full disk,
// /dev/full): then a message in `program`'s name and EXIT_FAULT.
int after_output(std::string_view program, std::ostream& out, std::ostream& err, int status);

} // namespace qh3::cli
