// qh3dat check over any bytes. A file it finds sound must load in the judge
// program, and dump followed by build must give back its very bytes.
#include "contest/contest.h"
#include "contest/records.h"
#include "description/check.h"
#include "description/description.h"
#include "fuzz/property.h"
#include "tools/qh3dat/describe.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace qh3;
using namespace qh3::dat;

bool five_digits(const std::string& id) {
    return id.size() == JUDGE_ID_SIZE &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// check reads the file as the judge program does, so it calls sound no file the
// program refuses.
void check_judge_program_loads(std::span<const std::uint8_t> file, const ContestImage& image) {
    LoadedContest tables;
    QH3_REQUIRE(!load_songs_from(file, tables));
    std::vector<const JudgeImage*> tried;
    if (!image.judges.empty()) {
        tried = {&image.judges.front(), &image.judges.back()};
    }
    for (const JudgeImage* record : tried) {
        if (five_digits(record->id)) {
            const JudgeLookup lookup = find_judge_in(file, record->id.c_str(), tables);
            QH3_REQUIRE(lookup.found && !lookup.problem);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const std::vector<Problem> problems = check_data_file(file);
    bool sound = true;
    bool controls = false; // in a name: warned of by check, refused by build
    for (std::size_t i = 0; i < problems.size(); ++i) {
        const Problem& problem = problems[i];
        QH3_REQUIRE(problem.finding.offset <= size);
        // In file order.
        QH3_REQUIRE(i == 0 || problems[i - 1].finding.offset <= problem.finding.offset);
        const std::string text = format_problem(problem);
        QH3_REQUIRE(
            text.starts_with(problem.severity == Severity::error ? "error: " : "warning: "));
        sound = sound && problem.severity != Severity::error;
        controls =
            controls || problem.finding.what.find("holds control bytes") != std::string::npos;
    }
    if (!sound) {
        return 0;
    }

    const DecodedImage decoded = decode_image(file);
    QH3_REQUIRE(!decoded.ended_early);
    const std::vector<std::uint8_t> encoded = encode_image(decoded.image);
    QH3_REQUIRE(std::equal(encoded.begin(), encoded.end(), file.begin(), file.end()));

    const std::string description = describe(decoded.image);
    const BuildResult rebuilt = build_data_file(description, "dump.toml");
    if (controls) {
        QH3_REQUIRE(!rebuilt.file.has_value());
        check_judge_program_loads(file, decoded.image);
        return 0;
    }
    QH3_REQUIRE(rebuilt.file.has_value());
    QH3_REQUIRE(std::equal(rebuilt.file->begin(), rebuilt.file->end(), file.begin(), file.end()));

    check_judge_program_loads(file, decoded.image);
    return 0;
}
