// The lock-and-key screen on which the judge types their ID.
#pragma once

#include "contest/format.h"

#include <span>
#include <string_view>

namespace qh3 {

// Looks the typed ID up (the data file's second pass) and tells whether a judge
// has it.
using JudgeLookupPass = bool (*)(const char* typed_id);

// `welcome` is the screen's first line, which names the contest; `lock_mark` stands
// in the lock picture (see lock_mark_field). Returns only when
// `find_judge` found the judge: the buffer then holds the five typed digits and a
// zero. Otherwise the program ends.
void sign_in_judge(std::string_view welcome, std::string_view lock_mark,
                   std::span<char, JUDGE_ID_SIZE + 1> id, JudgeLookupPass find_judge);

} // namespace qh3
