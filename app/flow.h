#pragma once

namespace qh3 {

// The whole program: sign-in, summary, menu, the chosen form, exit. Never returns.
[[noreturn]] void run_judge_program();

} // namespace qh3
