// The contest description, the TOML text a coordinator edits: `build` reads it,
// `dump` writes it.
#pragma once

#include "contest/records.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::dat {

struct Diagnostic {
    std::size_t line; // 1-based line of the description
    bool error;
    std::string text;
};

// "SOURCE:LINE: text", or "SOURCE:LINE: warning: text".
std::string format_diagnostic(std::string_view source, const Diagnostic& diagnostic);

struct BuildOptions {
    // Where to find NAME.EXT and NAME.ZIP for songs whose sizes are left out.
    std::optional<std::filesystem::path> songs_dir;
};

struct BuildResult {
    std::optional<std::vector<std::uint8_t>> file; // absent when any diagnostic is an error
    std::vector<Diagnostic> diagnostics;           // in line order
};

// `source` names the description in TOML parse messages.
BuildResult build_data_file(std::string_view description, std::string_view source,
                            const BuildOptions& options = {});

// A description of `contest` that build_data_file turns back into encode_image(contest).
std::string describe(const ContestImage& contest);

} // namespace qh3::dat
