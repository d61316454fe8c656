// The outside programs the page's tests run, tidy and headless Chromium, found on
// PATH (or where QH3_TIDY and QH3_CHROMIUM say), and a minimal PNG reader for the
// screenshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::test {

// The program `name` as `setting` names it, or else the first on PATH; none where
// neither has it.
std::optional<std::filesystem::path> find_tool(std::string_view name, const char* setting);

// Whether a missing tool fails the test rather than skips it: CI says so with
// QH3_REAL_TERMINALS=required, as for the real-terminal tests.
bool tools_required();
// What a test says when `tool` is missing.
std::string missing_tool(std::string_view tool);

// What tidy -q -e says of a page: its exit status (0: clean) and its messages.
struct TidyVerdict {
    int status = -1;
    std::string messages;
};
TidyVerdict tidy_page(const std::filesystem::path& tidy, std::string_view page);

// A PNG's size and its pixels as 0xRRGGBB; throws std::runtime_error for any PNG
// other than 8-bit RGB or RGBA without interlacing, which is what Chromium writes.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels; // row by row
};
Picture read_png(const std::vector<std::uint8_t>& bytes);

} // namespace qh3::test
