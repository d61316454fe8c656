// The platforms a judge kit is made for, under the names the build's toolchain
// files and QH3_PLATFORMS use, and what the judges of each are told.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qh3::dat {

struct KitPlatform {
    std::string_view name;    // linux-x86-64, ...
    std::string_view runs_on; // "any x86-64 Linux"
    bool windows;             // CR LF text, .exe programs, a PE console program
    std::uint16_t machine;    // ELF's e_machine, or PE's Machine on Windows
};

std::span<const KitPlatform> kit_platforms();
// Nothing for a name that is none of them.
const KitPlatform* kit_platform(std::string_view name);
// "linux-x86-64, linux-arm64, windows-x86-64"
std::string kit_platform_names();
// For an option's check(): refuses a name that is no platform, listing them.
CLI::Validator a_kit_platform();

} // namespace qh3::dat
