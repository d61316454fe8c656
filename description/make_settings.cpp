// The build's maker of the judge program's settings block source: `qh3dat
// settings` without the kit's extras, built from this folder alone so that the forms need no
// program of the tools above them.
#include "common/files.h"
#include "description/description.h"
#include "description/settings_source.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

namespace {

// Runs the description through four stages: build, choose the settings, make the block, write its
// source. Each of the first three returns either its result or a message, which is printed before
// giving up. The output is touched only after all three have succeeded, so a refused description
// leaves an earlier output as it was.
int make_settings(const std::filesystem::path& source, const std::filesystem::path& output,
                  const std::string& songs_dir) {
    qh3::dat::BuildOptions options;
    // An empty string means --songs was not given. Leaving songs_dir unset then keeps the build
    // from opening a songs folder at all.
    if (!songs_dir.empty()) {
        options.songs_dir = songs_dir;
    }
    const auto built = qh3::dat::build_description_file(source, options);
    if (const auto* unread = std::get_if<std::string>(&built)) {
        std::cerr << *unread;
        return EXIT_FAILURE;
    }
    const auto settings =
        qh3::dat::settings_to_compile(std::get<qh3::dat::BuildResult>(built), source.string());
    if (const auto* refused = std::get_if<std::string>(&settings)) {
        std::cerr << *refused;
        return EXIT_FAILURE;
    }
    const auto block =
        qh3::dat::settings_block_of(std::get<qh3::dat::ContestSettings>(settings), source.string());
    if (const auto* refused = std::get_if<std::string>(&block)) {
        std::cerr << *refused;
        return EXIT_FAILURE;
    }
    // Only the file name is passed on, without its folder: contests/spring.toml gives spring.toml.
    const std::string text = qh3::dat::settings_source(std::get<std::vector<std::uint8_t>>(block),
                                                       source.filename().string());
    const qh3::ReplaceResult written = qh3::replace_file(output.string(), text);
    if (written.outcome != qh3::Replaced::done) {
        std::cerr << qh3::write_failure(output.string(), written);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

} // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): one that gets here is a bug; terminate reports it
int main(int argc, char** argv) {
    CLI::App app(
        "Write the source of the judge program's block of a description's [contest] settings",
        "qh3_make_settings");
    std::string source;
    std::string output;
    std::string songs_dir;
    app.add_option("SOURCE", source, "the contest description (TOML)")->required();
    app.add_option("-o,--output", output, "the source to write")->required();
    app.add_option("--songs", songs_dir, "where song files are, for sizes left out")
        ->option_text("DIR");
    // On a bad command line, and also for --help, this macro returns from main with CLI11's exit
    // code, so make_settings runs only with both required values present.
    CLI11_PARSE(app, argc, argv);
    return make_settings(source, output, songs_dir);
}
