// The description `dump` writes: the data file's records as TOML.
#pragma once

#include "contest/records.h"

#include <string>

namespace qh3::dat {

// A description of `contest` that build_data_file turns back into encode_image(contest).
std::string describe(const ContestImage& contest);

} // namespace qh3::dat
