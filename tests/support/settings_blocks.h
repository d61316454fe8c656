// The judge program's settings block in the source the build compiles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::test {

// The bytes of the array the source defines; a failed expectation, and nothing,
// where it defines none.
std::vector<std::uint8_t> block_in_source(std::string_view source);

} // namespace qh3::test
