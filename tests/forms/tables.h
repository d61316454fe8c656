// Puts a test contest straight into the judge program's tables, as the two passes
// of the data file would leave them, so the form text can be checked in-process.
#pragma once

#include "tests/support/contest_bytes.h"

#include <string>
#include <string_view>
#include <vector>

namespace qh3::test {

// Songs, players and the judge at `judge_index` (who counts as signed in).
void load_tables(const ContestSpec& contest, std::size_t judge_index = 0);

// The text split at every "\n"; a text without a final line end gives its last
// line as the last element.
std::vector<std::string> lines_of(std::string_view text);

} // namespace qh3::test
