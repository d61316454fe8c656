// Puts a test contest straight into the judge program's tables, as the two passes
// of the data file would leave them, so the form text can be checked in-process.
#pragma once

#include "tests/support/contest_bytes.h"

#include <cstddef>

namespace qh3::test {

// Songs, players and the judge at `judge_index` (who counts as signed in).
void load_tables(const TestContest& contest, std::size_t judge_index = 0);

} // namespace qh3::test
