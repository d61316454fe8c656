// What a kit's template must be before qh3dat copies it: a whole program of its
// platform's format and machine, read from the format's own headers.
#pragma once

#include "tools/qh3dat/kit_platforms.h"

#include <cstdint>
#include <span>
#include <string>

namespace qh3::dat {

// Empty when `image` is a whole program for `platform` (an ELF executable for its
// machine; for Windows a PE32+ console program for x86-64); otherwise what it is,
// as "it is an ELF program for AArch64, not x86-64" or "it ends at byte N, but
// its sections run to byte M".
std::string program_fault(std::span<const std::uint8_t> image, const KitPlatform& platform);

} // namespace qh3::dat
