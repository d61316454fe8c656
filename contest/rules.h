// What the judge program cannot hold, and how a place in a data file is named:
// one wording for the program's refusal screen, `qh3dat check` and `qh3dat dump`.
#pragma once

#include "contest/format.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qh3 {

struct Finding {
    std::size_t offset; // byte offset of what is wrong
    std::string where;  // section and record, e.g. "song section, song 3 (NEBULAE.MOD)"
    std::string what;
};

// "song section, song 3 (NEBULAE.MOD), byte offset 39: what".
std::string describe(const Finding& finding);

// "51 songs, more than the 50 the judge program holds": the one wording of a
// capacity, for the data file's readers and the description's.
std::string beyond_capacity(std::size_t found, std::string_view thing, std::size_t limit,
                            std::string_view holder = "the judge program");

// The names of records in messages.
std::string song_place(std::size_t index, const SongEntry& song);
std::string judge_place(std::size_t index, std::span<const std::uint8_t, JUDGE_ID_SIZE> id);
std::string player_place(std::size_t index);

// More songs or players than the judge program holds, at the section's count byte.
std::optional<Finding> section_over_capacity(Section section, std::size_t records,
                                             std::size_t offset);
// A judge with more songs than a judge's table holds.
std::optional<Finding> judge_over_capacity(std::size_t index, std::size_t offset,
                                           const JudgeView& judge);
// A player name longer than a player entry holds.
std::optional<Finding> player_over_capacity(std::size_t index, std::size_t offset,
                                            std::span<const std::uint8_t> name);
// The file ends at `file_end` inside the record at `offset` (-1: at the count byte).
Finding ended_early(Section section, std::ptrdiff_t record, std::size_t offset,
                    std::size_t file_end);
// The record at `offset` runs on past the first `read` bytes, all that is read.
Finding past_read_limit(Section section, std::ptrdiff_t record, std::size_t offset,
                        std::size_t read);

} // namespace qh3
