// The lock-and-key screen on which the judge types their ID.
#pragma once

#include "contest/format.h"

#include <span>

namespace qh3 {

// Looks the typed ID up (the data file's second pass) and tells whether a judge
// has it.
using JudgeLookupPass = bool (*)(const char* typed_id);

// Returns only when `find_judge` found the judge: the buffer then holds the five
// typed digits and a zero. Otherwise the program ends.
void sign_in_judge(std::span<char, JUDGE_ID_SIZE + 1> id, JudgeLookupPass find_judge);

} // namespace qh3
