// qh3dat settings: the [contest] table of a description as the source of the
// settings block the judge program is compiled with.
#include "common/text.h"
#include "description/description.h"
#include "description/settings_source.h"
#include "tools/qh3dat/command_io.h"
#include "tools/qh3dat/commands.h"
#include "tools/qh3dat/judges_text.h"
#include "tools/qh3dat/kit_platforms.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace qh3::dat {

// Gathers the contents of all the files first and writes only afterwards, so a refusal of the
// description, its settings or its examples leaves the disk as it was. A failed write is
// different: it ends the run, and the files written before it stay. When judges or examples are
// asked for, `more.platform` must name a known platform, as kit_platform's result is dereferenced;
// on the command line the check on --platform sees to that.
int run_settings(const std::filesystem::path& source, const std::filesystem::path& output,
                 const SettingsOutputs& more, std::ostream& out, std::ostream& err) {
    const std::string name = source.string();
    const auto built = build_description(source, BuildOptions{more.songs_dir, {}}, err);
    if (!built) {
        return EXIT_FAULT;
    }
    // Here and for the block below, the variant's string is the refusal, passed on as it stands;
    // the other alternative is the value.
    const auto settings = settings_to_compile(*built, name);
    if (const auto* refused = std::get_if<std::string>(&settings)) {
        err << *refused;
        return EXIT_FAULT;
    }
    const auto& contest = std::get<ContestSettings>(settings);
    const auto block = settings_block_of(contest, name);
    if (const auto* refused = std::get_if<std::string>(&block)) {
        err << *refused;
        return EXIT_FAULT;
    }
    // Files are written in the order of this list. settings_source gets the source's file name
    // without its folder.
    std::vector<std::pair<std::filesystem::path, std::string>> files{
        {output,
         settings_source(std::get<std::vector<std::uint8_t>>(block), source.filename().string())}};
    if (more.judges) {
        files.emplace_back(*more.judges, judges_text(contest, *kit_platform(more.platform)));
    }
    if (more.examples_dir) {
        auto text = read_examples(source, contest, err);
        if (!text) {
            return EXIT_FAULT;
        }
        // A Windows kit gets its examples with CR LF line ends; for the others the text is moved
        // as read_examples gave it.
        const KitPlatform& platform = *kit_platform(more.platform);
        files.emplace_back(*more.examples_dir / contest.examples_file,
                           platform.windows ? with_crlf(*text) : std::move(*text));
    }
    for (const auto& [path, contents] : files) {
        if (!write_output(path, contents, err)) {
            return EXIT_FAULT;
        }
        out << "wrote " << printable(path.string()) << "\n";
    }
    return after_output(out, err, EXIT_SOUND);
}

void add_settings_command(CLI::App& app, int& status) {
    struct Options {
        std::string source;
        std::string output = "settings_block.cpp";
        std::string judges;
        std::string examples_dir;
        std::string songs_dir;
        // Taken from SettingsOutputs, so that the command and direct callers of run_settings share
        // one default.
        std::string platform = SettingsOutputs{}.platform;
    };
    // The callback runs while the command line is parsed, after this function has returned. It
    // holds the options by shared pointer for that reason; `status` is held by reference and must
    // outlive the parse.
    const auto options = std::make_shared<Options>();
    CLI::App* settings = app.add_subcommand(
        "settings",
        "turn a description's [contest] table into the source of the judge program's settings");
    settings->add_option("SOURCE", options->source, "the contest description (TOML)")->required();
    settings->add_option("-o,--output", options->output, "the source to write")
        ->capture_default_str()
        ->check(cli::a_name());
    settings
        ->add_option("--judges", options->judges,
                     "also write the judges' instructions for the kit (JUDGES.TXT)")
        ->option_text("FILE")
        ->check(cli::a_name());
    settings
        ->add_option("--examples-to", options->examples_dir,
                     "also copy the examples file the description names into DIR, for the kit")
        ->option_text("DIR")
        ->check(cli::a_name("folder"));
    // This check is what lets run_settings dereference the platform it looks up.
    settings
        ->add_option("--platform", options->platform,
                     "the platform whose judges the instructions are for: " + kit_platform_names())
        ->capture_default_str()
        ->check(a_kit_platform());
    add_songs_option(*settings, options->songs_dir);
    settings->footer(
        "The build runs this for the description CMake's QH3_CONTEST names, with the\n"
        "options in QH3_CONTEST_OPTIONS. The description is checked whole, as build\n"
        "checks it with the same --songs; settings that would push a line of the voting\n"
        "form past 78 columns or out of line are refused with SOURCE:LINE messages, and\n"
        "a setting too long for the program's settings block with its name; nothing is\n"
        "written then.\n"
        "Exit status: 0 when the source was written, 1 when not, 2 for wrong usage.");
    // The braces fill SettingsOutputs by position: judges, examples folder, songs folder,
    // platform.
    settings->callback([options, &status] {
        status = run_settings(options->source, options->output,
                              {given_path(options->judges), given_path(options->examples_dir),
                               given_path(options->songs_dir), options->platform},
                              std::cout, std::cerr);
    });
}

} // namespace qh3::dat
