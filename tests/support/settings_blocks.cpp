/*
 * Reads the decimal numbers between the first "= {" of a source text and the next "};" as bytes.
 */
#include "tests/support/settings_blocks.h"

#include <gtest/gtest.h>

namespace qh3::test {

std::vector<std::uint8_t> block_in_source(std::string_view source) {
    const std::size_t open = source.find("= {");
    const std::size_t close = source.find("};", open);
    if (open == std::string_view::npos || close == std::string_view::npos) {
        ADD_FAILURE() << "no array in\n" << source;
        return {};
    }
    std::vector<std::uint8_t> bytes;
    unsigned value = 0;
    bool in_number = false;
    for (const char c : source.substr(open + 3, close - open - 3)) {
        // A number is stored by the non-digit after it: "12, " builds 1, then 12, the comma stores
        // 12, and the space is skipped because no number is open.
        if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<unsigned>(c - '0');
            in_number = true;
        } else if (in_number) {
            EXPECT_LT(value, 256u);
            bytes.push_back(static_cast<std::uint8_t>(value));
            value = 0;
            in_number = false;
        }
    }
    return bytes;
}

} // namespace qh3::test
