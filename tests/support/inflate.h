// zlib's format undone (RFC 1950 around RFC 1951's deflate), for the PNG reader:
// small and slow, enough for a test's screenshots, and no library to install.
#pragma once

#include <cstdint>
#include <vector>

namespace qh3::test {

// The bytes `packed` stands for; throws std::runtime_error for a broken stream.
std::vector<std::uint8_t> inflate_zlib(const std::vector<std::uint8_t>& packed);

} // namespace qh3::test
