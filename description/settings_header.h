// The header forms/settings.h, which carries a description's [contest] settings
// into the forms: `qh3dat settings` writes it, and so does the build.
#pragma once

#include "description/description.h"

#include <string>
#include <string_view>
#include <variant>

namespace qh3::dat {

// The settings of a built description; or, where it has an error or no [contest]
// table, why nothing can be compiled in: the lines "SOURCE:LINE: text" and a last
// "SOURCE: nothing written".
std::variant<ContestSettings, std::string> settings_to_compile(const BuildResult& built,
                                                               std::string_view source);

// The header the forms are compiled with; `source` names the description in it.
std::string settings_header(const ContestSettings& settings, std::string_view source);

} // namespace qh3::dat
