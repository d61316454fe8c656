// The judge program's settings block for a description's [contest] settings, and
// the C++ source that puts it into the program: the build compiles that source,
// `qh3dat settings` writes it, and `qh3dat kit` writes the block into a copy of a
// built program.
#pragma once

#include "contest/settings_block.h"
#include "description/description.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qh3::dat {

// The settings of a built description; or, where it has an error or no [contest]
// table, why nothing can be compiled in: the lines "SOURCE:LINE: text" and a last
// "SOURCE: nothing written".
std::variant<ContestSettings, std::string> settings_to_compile(const BuildResult& built,
                                                               std::string_view source);

// The block; or, where a setting does not fit it, "SOURCE: why" and "SOURCE:
// nothing written" lines.
std::variant<std::vector<std::uint8_t>, std::string>
settings_block_of(const ContestSettings& settings, std::string_view source);

// The source that defines the program's block; `source` names the description in it.
std::string settings_source(const std::vector<std::uint8_t>& block, std::string_view source);

} // namespace qh3::dat
