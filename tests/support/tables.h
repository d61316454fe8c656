// Puts a test contest straight into the tables the judge program reads a data file
// into, as its two passes would leave them, so the form text can be checked
// in-process.
#pragma once

#include "contest/contest.h"
#include "tests/support/contest_bytes.h"

#include <cstddef>

namespace qh3::test {

// Songs, players and the judge at `judge_index` (who counts as signed in).
LoadedContest load_tables(const TestContest& contest, std::size_t judge_index = 0);

} // namespace qh3::test
