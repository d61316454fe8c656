// The exit statuses of every tool.
#pragma once

namespace qh3::cli {

inline constexpr int EXIT_SOUND = 0; // done, and nothing wrong found
inline constexpr int EXIT_FAULT = 1; // an error found, or something not read or written
inline constexpr int EXIT_USAGE = 2; // the command line is wrong

} // namespace qh3::cli
