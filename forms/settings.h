// The contest's settings, as the program's own block holds them: the build fills
// the block from the description, `qh3dat kit` rewrites it in a copy of the built
// program, and the program reads it at run time.
#pragma once

#include "contest/settings_block.h"

#include <cstdint>
#include <string_view>

namespace qh3 {

// Defined by the source the build makes from the description. Volatile, so that
// the program reads the bytes that are in its image, whoever wrote them there.
// NOLINTNEXTLINE(modernize-avoid-c-arrays): std::array has no volatile element access
extern const volatile std::uint8_t SETTINGS_BLOCK[settings_block::SIZE];

// Empty when the block reads well; else what is wrong with it. The other
// functions are for a program whose block reads well.
std::string_view settings_fault();
const ContestText& contest_settings();

} // namespace qh3
