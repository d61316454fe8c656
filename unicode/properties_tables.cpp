#include "unicode/properties.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace qh3::unicode_data {
namespace {

// From `first` up to the next run's first code point.
struct PropertyRun {
    char32_t first;
    std::uint8_t category;
    std::uint8_t width;
};

// Code points `first` to `last`, each of which decomposes to `base` first.
struct BaseRun {
    char32_t first;
    // cppcheck-suppress unusedStructMember ; read through the iterator of the search
    char32_t last;
    // cppcheck-suppress unusedStructMember ; read through the iterator of the search
    char32_t base;
};

#include "unicode_tables.inc"

const PropertyRun& run_of(char32_t code) {
    const auto after =
        std::upper_bound(property_runs.begin(), property_runs.end(), code,
                         [](char32_t c, const PropertyRun& run) { return c < run.first; });
    return *(after - 1);
}

} // namespace

Category category(char32_t code) {
    return static_cast<Category>(run_of(code).category);
}

int width(char32_t code) {
    return run_of(code).width;
}

char32_t decomposition_base(char32_t code) {
    const auto after =
        std::upper_bound(base_runs.begin(), base_runs.end(), code,
                         [](char32_t c, const BaseRun& run) { return c < run.first; });
    if (after == base_runs.begin() || (after - 1)->last < code) {
        return code;
    }
    return (after - 1)->base;
}

std::string_view version() {
    return tables_unicode_version;
}

} // namespace qh3::unicode_data
