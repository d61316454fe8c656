// The lock-and-key screen on which the judge types their ID.
#pragma once

#include "contest/format.h"

#include <span>

namespace qh3 {

// Returns only when the judge was found: the buffer holds the five typed digits and
// a zero, and judge and player_table are filled. Otherwise the program ends.
void sign_in_judge(std::span<char, JUDGE_ID_SIZE + 1> id);

} // namespace qh3
