#include "tools/qh3dat/kit_platforms.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace qh3::dat {
namespace {

constexpr std::array<KitPlatform, 3> PLATFORMS{{
    {"linux-x86-64", "any x86-64 Linux", false, 62},                // EM_X86_64
    {"linux-arm64", "any 64-bit ARM Linux (arm64)", false, 183},    // EM_AARCH64
    {"windows-x86-64", "64-bit Windows 10 or later", true, 0x8664}, // AMD64
}};

// After the native platform, a row for each other platform the build knows (a
// toolchain file of cmake/toolchains/, in their order, separated by commas),
// and no other.
constexpr bool rows_are_the_builds(std::string_view known) {
    std::size_t row = 1;
    while (!known.empty()) {
        const std::size_t end = known.find(',');
        if (row >= PLATFORMS.size() || PLATFORMS[row].name != known.substr(0, end)) {
            return false;
        }
        ++row;
        known = end == std::string_view::npos ? std::string_view() : known.substr(end + 1);
    }
    return row == PLATFORMS.size();
}
static_assert(rows_are_the_builds(QH3_KNOWN_PLATFORMS),
              "the kit platforms' rows are not the toolchain files of cmake/toolchains");

} // namespace

std::span<const KitPlatform> kit_platforms() {
    return PLATFORMS;
}

const KitPlatform* kit_platform(std::string_view name) {
    const auto* found = std::ranges::find(PLATFORMS, name, &KitPlatform::name);
    // The pointer leads into the constant table, so a caller may keep it and must not free it.
    return found == PLATFORMS.end() ? nullptr : found;
}

std::string kit_platform_names() {
    std::string names;
    for (const KitPlatform& platform : PLATFORMS) {
        names += (names.empty() ? "" : ", ") + std::string(platform.name);
    }
    return names;
}

// The parser escapes the whole message where it shows it.
CLI::Validator a_kit_platform() {
    const std::string names = kit_platform_names();
    // The parser takes an empty string as acceptance. The names are captured by value because the
    // validator outlives this call.
    return {[names](const std::string& name) {
                return kit_platform(name) != nullptr
                           ? std::string()
                           : "'" + name + "' is no platform; the platforms are " + names;
            },
            ""};
}

} // namespace qh3::dat
