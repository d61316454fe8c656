// The piece of the supplemental form that can be checked without writing a file.
#pragma once

#include <string>

namespace qh3 {

inline constexpr const char* SUPPLEMENTAL_FORM_NAME = "SUPMENT.FRM";

// Every loaded song in the rating-table layout, "\n" line ends, no final line end.
std::string supplemental_form_text();

} // namespace qh3
