// SHA-256 (FIPS 180-4): the checksums beside the kits, the digest of the forms a
// page was made from, telling one mail from its copy. No library the programs are
// built with has it.
#pragma once

#include <string>
#include <string_view>

namespace qh3 {

// The digest of `bytes` in lower-case hex, as sha256sum writes it.
std::string sha256_hex(std::string_view bytes);

} // namespace qh3
