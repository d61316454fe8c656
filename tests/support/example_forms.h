// The example forms as the platform tests hand them to each build's qh3tally.
#pragma once

#include <string>
#include <vector>

namespace qh3::test {

// The example's 20001.FRM with a comment line of what reorders or hides text, and
// code points no text should hold, beside letters: each escaped, and noted by check.
std::string with_hiding_characters(std::string form);

// `first`, then `then`: a command's arguments put together.
std::vector<std::string> plus(std::vector<std::string> first, const std::vector<std::string>& then);

} // namespace qh3::test
