// The smallest sound contest description: one player, one song, one judge who
// rates it. Edited copies name lines counted from its first.
#pragma once

#include <string_view>

namespace qh3::test {

inline constexpr std::string_view MINIMAL_DESCRIPTION = R"([[player]]
name = "TrackPlay 2.1"

[[song]]
file = "AURORAS.MOD"
length = 100
packed = 50
player = "TrackPlay 2.1"

[[judge]]
id = "10001"
division = "core"
category = "veteran"
songs = ["AURORAS.MOD"]
)";

} // namespace qh3::test
