// The piece of the supplemental form that can be checked without writing a file.
#pragma once

#include "contest/contest.h"

#include <string>

namespace qh3 {

inline constexpr const char* SUPPLEMENTAL_FORM_NAME = "SUPMENT.FRM";

// Every song of the list in the rating-table layout, "\n" line ends, no final line
// end.
std::string supplemental_form_text(const ContestView& contest);

} // namespace qh3
