// SHA-256 (FIPS 180-4), for the checksums beside the kits: none of the libraries
// qh3dat is built with has it.
#pragma once

#include <string>
#include <string_view>

namespace qh3::dat {

// The digest of `bytes` in lower-case hex, as sha256sum writes it.
std::string sha256_hex(std::string_view bytes);

} // namespace qh3::dat
