// The contest most tests run against. Its songs, players and the judges 12345, 54321
// and 77777 make the golden forms, so changing them changes those files; the other
// judges give the screens every division and category, rejected letters, a judge
// without songs and an ID given twice.
#pragma once

#include "tests/support/contest_bytes.h"

#include <string_view>

namespace qh3::test {

TestContest fixture_contest();

inline constexpr std::string_view PLAIN_ID = "13456";   // an entrant rookie with 2 songs
inline constexpr std::string_view UNKNOWN_ID = "99999"; // in no judge record

} // namespace qh3::test
