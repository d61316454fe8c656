// The judge's programs as built, kept as templates of each platform's kit: a copy
// of qh3voter with a contest's settings block written in is that contest's program.
#pragma once

#include "tools/qh3dat/kit_platforms.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qh3::dat {

// The folders where `platform`'s templates are looked for, in order: the
// platform's folder in `given` (--templates), then where an installed qh3dat's
// are, beside it; where qh3dat's own path is not known, where the build installs
// them.
std::vector<std::filesystem::path>
template_folders(const std::filesystem::path& qh3dat, const KitPlatform& platform,
                 const std::optional<std::filesystem::path>& given);

// `image` with `block` written over its own settings block; or why `name` is no
// template of this qh3dat ("NAME: error: not a template ..."), said as a line.
std::variant<std::vector<std::uint8_t>, std::string>
program_for(std::vector<std::uint8_t> image, const std::vector<std::uint8_t>& block,
            const std::string& name);

} // namespace qh3::dat
