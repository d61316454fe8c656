/*
 * Does the work of build, dump and check on files, with the streams passed in. Each function reads
 * its whole input first and gives EXIT_FAULT with the reason on `err` when that fails. Build turns
 * a text description into the binary file, dump goes the other way, and check only lists what it
 * finds. What a command produces goes to `out`, and its status tells whether the input held up.
 */
#include "tools/qh3dat/commands.h"

#include "tools/qh3dat/check.h"
#include "tools/qh3dat/description.h"
#include "tools/qh3dat/files.h"
#include "tools/qh3dat/image.h"

#include <algorithm>

namespace qh3::dat {
namespace {

// Adds a plain "s" for every count but 1: "0 errors", "1 error", "2 errors". It suits only words
// that form their plural that way.
std::string plural(std::size_t n, std::string_view thing) {
    return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

} // namespace

int run_build(const std::filesystem::path& source, const std::filesystem::path& output,
              const std::optional<std::filesystem::path>& songs_dir, std::ostream& out,
              std::ostream& err) {
    std::string why;
    const auto text = read_file(source, why);
    if (!text) {
        err << why << "\n";
        return EXIT_FAULT;
    }
    const std::string name = source.string();
    // The view points into `text`, which has to stay alive and unchanged through the call.
    const BuildResult result =
        build_data_file(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
                        name, BuildOptions{songs_dir});
    // Printed before the result is looked at, so that warnings show up even when the file is then
    // written.
    for (const Diagnostic& diagnostic : result.diagnostics) {
        err << format_diagnostic(name, diagnostic) << "\n";
    }
    if (!result.file) {
        err << name << ": nothing written\n";
        return EXIT_FAULT;
    }
    // An empty string means the write succeeded; anything else is the reason it failed.
    if (const std::string failure = write_file_atomically(output, *result.file); !failure.empty()) {
        err << failure << "\n";
        return EXIT_FAULT;
    }
    out << "wrote " << output.string() << " (" << plural(result.file->size(), "byte") << ")\n";
    return EXIT_SOUND;
}

int run_dump(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    std::string why;
    const auto bytes = read_file(file, why);
    if (!bytes) {
        err << why << "\n";
        return EXIT_FAULT;
    }
    const DecodedImage decoded = decode_image(*bytes);
    // An image without songs writes nothing to `out`; a description needs at least one [[song]] to
    // be built again.
    if (!decoded.image.songs.empty()) {
        out << describe(decoded.image);
    }
    // The records decoded before the early end are already on `out` by now, so a damaged file
    // still yields what it holds, but the status is EXIT_FAULT.
    if (!decoded.ended_early.empty()) {
        err << file.string() << ": " << decoded.ended_early
            << "; the description holds only the records before that\n";
        return EXIT_FAULT;
    }
    return EXIT_SOUND;
}

int run_check(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    std::string why;
    const auto bytes = read_file(file, why);
    if (!bytes) {
        err << why << "\n";
        return EXIT_FAULT;
    }
    const std::vector<Problem> problems = check_data_file(*bytes);
    for (const Problem& problem : problems) {
        out << file.string() << ": " << format_problem(problem) << "\n";
    }
    // The signed count is cast to match problems.size(), from which the warnings follow: 4
    // problems with 1 error make 3 warnings.
    const auto errors = static_cast<std::size_t>(
        std::count_if(problems.begin(), problems.end(),
                      [](const Problem& p) { return p.severity == Severity::error; }));
    const std::size_t warnings = problems.size() - errors;
    out << file.string() << ": " << (errors == 0 ? "sound" : "not sound") << ", "
        << plural(errors, "error") << ", " << plural(warnings, "warning") << "\n";
    return errors == 0 ? EXIT_SOUND : EXIT_FAULT;
}

} // namespace qh3::dat
