// qh3dat build: a contest description into QH3VOTER.DAT.
#include "common/text.h"
#include "contest/format.h"
#include "description/description.h"
#include "tools/qh3dat/command_io.h"
#include "tools/qh3dat/commands.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace qh3::dat {

// The order of steps leaves the output alone until the description has built and the output is not
// found to be the source itself. Each failure returns EXIT_FAULT before the next step, and the
// "wrote" line comes only after write_output has succeeded.
int run_build(const std::filesystem::path& source, const std::filesystem::path& output,
              const std::optional<std::filesystem::path>& songs_dir, std::ostream& out,
              std::ostream& err) {
    const std::string name = source.string();
    const auto built = build_description(source, BuildOptions{songs_dir, {}}, err);
    if (!built) {
        return EXIT_FAULT;
    }
    const BuildResult& result = *built;
    // Printed before the result is looked at, so that diagnostics show both when a file was built
    // and when none was.
    for (const Diagnostic& diagnostic : result.diagnostics) {
        err << format_diagnostic(name, diagnostic) << "\n";
    }
    if (!result.file) {
        err << printable(name) << ": nothing written\n";
        return EXIT_FAULT;
    }
    // Catches links to the source as well as equal paths. For an output that does not exist yet
    // equivalent() returns false instead of throwing, and the build goes on.
    if (std::error_code ec; std::filesystem::equivalent(source, output, ec)) {
        err << printable(output.string()) << ": is the description itself; name another output\n";
        return EXIT_FAULT;
    }
    // A view, not a copy: it points into `built`, which lives until the return.
    const std::string_view bytes(reinterpret_cast<const char*>(result.file->data()),
                                 result.file->size());
    if (!write_output(output, bytes, err)) {
        return EXIT_FAULT;
    }
    out << "wrote " << printable(output.string()) << " (" << plural(result.file->size(), "byte")
        << ")\n";
    return after_output(out, err, EXIT_SOUND);
}

// `dir` is bound by reference and filled during parsing, so it must outlive this call. With empty
// names refused, an empty `dir` after parsing means that --songs was not given.
void add_songs_option(CLI::App& command, std::string& dir) {
    command
        .add_option("--songs", dir,
                    "take a length left out from the size of DIR/NAME.EXT\n"
                    "and a packed size left out from the size of DIR/NAME.ZIP")
        ->option_text("DIR")
        ->check(cli::a_name("folder"));
}

void add_build_command(CLI::App& app, int& status) {
    struct Options {
        std::string source;
        std::string output = DATA_FILE_NAME;
        std::string songs_dir;
    };
    // Shared, since CLI11 writes into these strings and runs the callback after this function has
    // returned; the callback's copy of the pointer keeps them alive.
    const auto options = std::make_shared<Options>();
    CLI::App* build = app.add_subcommand("build", "turn a contest description into the data file");
    build->add_option("SOURCE", options->source, "the contest description (TOML)")->required();
    build->add_option("-o,--output", options->output, "the data file to write")
        ->option_text("FILE (default QH3VOTER.DAT)")
        ->capture_default_str()
        ->check(cli::a_name());
    add_songs_option(*build, options->songs_dir);
    build->footer("A description that would give a file the judge program refuses, or that names\n"
                  "a song or player that does not exist, is refused with SOURCE:LINE messages and\n"
                  "nothing is written; an earlier output file stays as it was. What check would\n"
                  "warn about, a [[contest.player_row]] naming no [[player]] and a [[player]] no\n"
                  "row names are reported as SOURCE:LINE: warning, and the file is written.\n"
                  "The comments that 'qh3dat dump' writes explain every key of a description.\n"
                  "Exit status: 0 when the file was written, 1 when not, 2 for wrong usage.");
    // `status` is held by reference, so the caller's variable must live until parsing ends.
    build->callback([options, &status] {
        status = run_build(options->source, options->output, given_path(options->songs_dir),
                           std::cout, std::cerr);
    });
}

} // namespace qh3::dat
