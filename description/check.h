// What `qh3dat check` finds in a data file, and the builder in the one it makes:
// the file read exactly as the judge program reads it.
#pragma once

#include "contest/rules.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qh3::dat {

enum class Severity { warning, error };

// The record a problem belongs to, so that `build` can point at its source line.
enum class RecordKind { none, song, judge, player, trailing };

struct Problem {
    Severity severity;
    Finding finding;
    RecordKind kind = RecordKind::none;
    std::size_t index = 0; // 0-based record index within its section
};

// Problems in file order. The file is sound when none is an error. `file` may be
// the first bytes of a file of `file_size` bytes (0: all of it).
std::vector<Problem> check_data_file(std::span<const std::uint8_t> file,
                                     std::uint64_t file_size = 0);

// "error: song section, song 3 (A.MOD), byte offset 39: what" (or "warning: ...").
std::string format_problem(const Problem& problem);

} // namespace qh3::dat
