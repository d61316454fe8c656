/*
 * Finds outside programs, has tidy judge a page through a scratch file, and turns a PNG into
 * pixels. The PNG reader checks the header, joins the image data chunks, inflates them, compares
 * the size with the picture's, undoes the line filters and packs the colours. The size comparison
 * must stay ahead of the filters, which index the data unchecked.
 */
#include "tests/support/page_tools.h"

#include "tests/support/files.h"
#include "tests/support/inflate.h"
#include "tests/support/run_program.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace qh3::test {
namespace {

namespace fs = std::filesystem;

// The error code keeps a missing path from throwing. The file test is needed because folders can
// pass the access test too.
bool is_program(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

std::uint32_t big_endian(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    if (at + 4 > bytes.size()) {
        throw std::runtime_error("PNG cut short at byte " + std::to_string(at));
    }
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// Picks the neighbour nearest to a + b - c, with ties going to a, then b. For 10, 20 and 15 the
// estimate is 15, so c wins. The tie order is part of the PNG format.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// The scanlines' filters undone in place; `raw` holds each line's filter byte first.
std::vector<std::uint8_t> unfiltered(const std::vector<std::uint8_t>& raw, std::size_t stride,
                                     std::size_t height, std::size_t bpp) {
    std::vector<std::uint8_t> out(stride * height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t filter = raw[y * (stride + 1)];
        const std::uint8_t* in = &raw[y * (stride + 1) + 1];
        std::uint8_t* line = &out[y * stride];
        const std::uint8_t* up = y > 0 ? &out[(y - 1) * stride] : nullptr;
        for (std::size_t x = 0; x < stride; ++x) {
            // Neighbours are taken from the output, already unfiltered, and count as 0 outside the
            // picture.
            const int a = x >= bpp ? line[x - bpp] : 0;
            const int b = up != nullptr ? up[x] : 0;
            const int c = up != nullptr && x >= bpp ? up[x - bpp] : 0;
            const std::array<int, 5> predicted{0, a, b, (a + b) / 2, paeth(a, b, c)};
            if (filter >= predicted.size()) {
                throw std::runtime_error("PNG line " + std::to_string(y) + ": unknown filter");
            }
            // The sum wraps at 256, as the filters require: 200 + 100 gives 44.
            line[x] = static_cast<std::uint8_t>(in[x] + predicted.at(filter));
        }
    }
    return out;
}

} // namespace

// A setting that is not empty is final: if it names no program, PATH is not tried.
std::optional<fs::path> find_tool(std::string_view name, const char* setting) {
    if (const char* set = std::getenv(setting); set != nullptr && *set != '\0') {
        return is_program(set) ? std::optional<fs::path>(set) : std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "";
    while (!folders.empty()) {
        // Without a colon, find gives npos, and the minimum makes that the whole rest. Empty
        // entries are passed over.
        const std::size_t end = std::min(folders.find(':'), folders.size());
        const fs::path candidate = fs::path(folders.substr(0, end)) / name;
        if (end > 0 && is_program(candidate)) {
            return candidate;
        }
        folders.remove_prefix(std::min(end + 1, folders.size()));
    }
    return std::nullopt;
}

bool tools_required() {
    const char* required = std::getenv("QH3_REAL_TERMINALS");
    return required != nullptr && std::string_view(required) == "required";
}

std::string missing_tool(std::string_view tool) {
    return std::string(tool) + " is not installed (sh scripts/deps.sh browser installs it)";
}

// A negative status means that tidy was ended by a signal.
TidyVerdict tidy_page(const fs::path& tidy, std::string_view page) {
    const ScratchDir dir;
    write_text(dir.path() / "page.html", page);
    const ProgramRun run = run_program(
        {.program = tidy, .arguments = {"-q", "-e", (dir.path() / "page.html").string()}});
    return {run.status, run.out + run.err};
}

Picture read_png(const std::vector<std::uint8_t>& bytes) {
    constexpr std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The signature's 8 bytes and the header chunk's 25 make 33, so the fixed offsets up to 28
    // below are in range.
    if (bytes.size() < 33 || !std::equal(signature.begin(), signature.end(), bytes.begin())) {
        throw std::runtime_error("not a PNG");
    }
    Picture picture{big_endian(bytes, 16), big_endian(bytes, 20), {}};
    const std::uint8_t depth = bytes[24];
    const std::uint8_t type = bytes[25];
    if (depth != 8 || (type != 2 && type != 6) || bytes[28] != 0) {
        throw std::runtime_error("PNG of a kind not read here");
    }
    const std::size_t bpp = type == 6 ? 4 : 3;
    std::vector<std::uint8_t> packed;
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t size = big_endian(bytes, at);
        if (at + 12 + size > bytes.size()) {
            throw std::runtime_error("PNG chunk cut short at byte " + std::to_string(at));
        }
        // The chunks hold one zlib stream, cut at arbitrary places, so they are joined before
        // inflating.
        if (std::string_view(reinterpret_cast<const char*>(&bytes[at + 4]), 4) == "IDAT") {
            const auto* const data = &bytes[at + 8];
            packed.insert(packed.end(), data, data + size);
        }
        // Length, type and checksum take 4 bytes each around the data.
        at += 12 + size;
    }
    const std::size_t stride = picture.width * bpp;
    const std::vector<std::uint8_t> raw = inflate_zlib(packed);
    // One filter byte per line: a 2 by 2 RGB picture needs (6 + 1) * 2 = 14 bytes.
    if (raw.size() != (stride + 1) * picture.height) {
        throw std::runtime_error("PNG image data of " + std::to_string(raw.size()) +
                                 " bytes, not the picture's " +
                                 std::to_string((stride + 1) * picture.height));
    }
    const std::vector<std::uint8_t> pixels = unfiltered(raw, stride, picture.height, bpp);
    // Steps by whole pixels and drops any alpha: 0x12, 0x34, 0x56 become 0x123456.
    for (std::size_t i = 0; i < pixels.size(); i += bpp) {
        picture.pixels.push_back((std::uint32_t{pixels[i]} << 16) |
                                 (std::uint32_t{pixels[i + 1]} << 8) | pixels[i + 2]);
    }
    return picture;
}

} // namespace qh3::test
