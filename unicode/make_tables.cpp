// Writes the tables that stand for utf8proc where it is not built (Windows), from
// this machine's utf8proc, so that they hold its answers and its Unicode version:
//   qh3_make_unicode_tables OUTPUT
#include "unicode/properties.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using qh3::unicode_data::category;
using qh3::unicode_data::decomposition_base;
using qh3::unicode_data::width;

constexpr char32_t last_code = 0x10FFFF;

std::string hex(char32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(code));
    return text;
}

// Run-length encodes the properties in two passes over the whole code space, since neighbouring
// code points mostly agree. Runs are counted as they are written because the std::array types in
// the output need their sizes ahead of the data.
std::string tables() {
    std::string properties;
    std::size_t property_count = 0;
    for (char32_t code = 0; code <= last_code; ++code) {
        // Code 0 must open a run: it has no predecessor to compare with, and the table lookup
        // steps back one run from its search result without checking that there is one.
        if (code == 0 || category(code) != category(code - 1) || width(code) != width(code - 1)) {
            properties += "    {" + hex(code) + ", " +
                          std::to_string(static_cast<int>(category(code))) + ", " +
                          std::to_string(width(code)) + "},\n";
            ++property_count;
        }
    }
    std::string bases;
    std::size_t base_count = 0;
    for (char32_t code = 0; code <= last_code; ++code) {
        const char32_t base = decomposition_base(code);
        // Left out of the table, as a lookup that finds no run returns the code point itself.
        if (base == code) {
            continue;
        }
        char32_t last = code;
        // U+00C0 to U+00C5 all decompose to A first, so they become one run {0xC0, 0xC5, 0x41}.
        // The last test ends a run before the base itself, which is its own base.
        while (last < last_code && decomposition_base(last + 1) == base && base != last + 1) {
            ++last;
        }
        bases += "    {" + hex(code) + ", " + hex(last) + ", " + hex(base) + "},\n";
        ++base_count;
        // The loop's increment then goes on just past the run.
        code = last;
    }
    return "// Made by qh3_make_unicode_tables from utf8proc's answers: not to be edited.\n"
           "constexpr std::string_view tables_unicode_version = \"" +
           std::string(qh3::unicode_data::version()) + "\";\n" +
           "constexpr std::array<PropertyRun, " + std::to_string(property_count) +
           "> property_runs{{\n" + properties + "}};\n" + "constexpr std::array<BaseRun, " +
           std::to_string(base_count) + "> base_runs{{\n" + bases + "}};\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: qh3_make_unicode_tables OUTPUT\n";
        return 2;
    }
    // Under another name until whole, so that a build cut short leaves no tables cut short.
    const std::string output = argv[1];
    const std::string partial = output + ".partial";
    std::ofstream out(partial, std::ios::binary);
    out << tables();
    // Closing flushes what is still buffered, so the test below also sees a write that fails only
    // here.
    out.close();
    if (!out || std::rename(partial.c_str(), output.c_str()) != 0) {
        std::cerr << "qh3_make_unicode_tables: " << output << ": could not be written\n";
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
