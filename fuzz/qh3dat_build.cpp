// qh3dat build over any description text. What it builds must be a file check
// finds sound, and build of that file's dump must give back the same bytes.
#include "contest/records.h"
#include "description/check.h"
#include "description/description.h"
#include "fuzz/property.h"
#include "tools/qh3dat/describe.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace qh3;
using namespace qh3::dat;

void check_diagnostics(std::string_view text, const BuildResult& result) {
    const std::size_t lines =
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    bool failed = false;
    for (std::size_t i = 0; i < result.diagnostics.size(); ++i) {
        const Diagnostic& diagnostic = result.diagnostics[i];
        // Every message points at a line of the description, in line order.
        QH3_REQUIRE(diagnostic.line >= 1 && diagnostic.line <= lines);
        QH3_REQUIRE(i == 0 || result.diagnostics[i - 1].line <= diagnostic.line);
        QH3_REQUIRE(!diagnostic.text.empty());
        failed = failed || diagnostic.error;
    }
    QH3_REQUIRE(result.file.has_value() == !failed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const BuildResult result = build_data_file(text, "fuzz.toml");
    check_diagnostics(text, result);
    if (!result.file) {
        return 0;
    }
    const std::vector<std::uint8_t>& file = *result.file;
    for (const Problem& problem : check_data_file(file)) {
        QH3_REQUIRE(problem.severity != Severity::error);
    }
    const DecodedImage decoded = decode_image(file);
    QH3_REQUIRE(!decoded.ended_early);
    const BuildResult rebuilt = build_data_file(describe(decoded.image), "dump.toml");
    QH3_REQUIRE(rebuilt.file == file);
    return 0;
}
