// qh3dat kit: the command over the kits' library (kit.h).
#include "tools/cli/options.h"
#include "tools/qh3dat/command_io.h"
#include "tools/qh3dat/commands.h"
#include "tools/qh3dat/kit.h"
#include "tools/qh3dat/kit_platforms.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace qh3::dat {

// The options live in one struct that the parser fills and the callback reads. Nothing is made
// here: run_kit runs only once parsing has selected `kit`, and its exit status goes back through
// `status`.
void add_kit_command(CLI::App& app, int& status) {
    struct Options {
        std::string source;
        std::string out_dir = ".";
        std::vector<std::string> platforms;
        std::string songs_dir;
        std::string templates_dir;
    };
    // Shared, because CLI11 keeps references to these fields and parses after this function has
    // returned. The callback's copy of the pointer keeps the struct alive until then; `status` is
    // held by reference, so the caller must keep it alive as long.
    const auto options = std::make_shared<Options>();
    // The default is every platform. A --platform list replaces these names instead of adding to
    // them.
    for (const KitPlatform& platform : kit_platforms()) {
        options->platforms.emplace_back(platform.name);
    }
    CLI::App* kit = app.add_subcommand(
        "kit", "make the judge kits of a contest description, one archive a platform");
    kit->add_option("SOURCE", options->source, "the contest description (TOML)")->required();
    kit->add_option("-o,--output", options->out_dir, "the folder to write the kits into")
        ->option_text("DIR")
        ->capture_default_str()
        ->check(cli::a_name("folder"));
    // Each name is checked after the split at commas. run_kit relies on that: it dereferences what
    // kit_platform() finds for each name, and an unknown name finds a null pointer.
    kit->add_option("--platform", options->platforms,
                    "the platforms to make kits for, separated by commas: " + kit_platform_names() +
                        " (all of them when not given)")
        ->delimiter(',')
        ->option_text("LIST")
        ->check(a_kit_platform());
    add_songs_option(*kit, options->songs_dir);
    kit->add_option("--templates", options->templates_dir,
                    "the folder of each platform's templates, in a folder of the platform's "
                    "name, looked in before the installed ones")
        ->option_text("DIR")
        ->check(cli::a_name("folder"));
    kit->footer("The description is checked as build and settings check it, with the same\n"
                "--songs. Each kit, " QH3_KIT_PREFIX "NAME-PLATFORM" QH3_KIT_TAR_SUFFIX
                " (" QH3_KIT_ZIP_SUFFIX " for Windows) after\n"
                "the description's file name NAME.toml, holds the judge program with the\n"
                "contest's settings, qh3tally, QH3VOTER.DAT, the examples file and JUDGES.TXT.\n"
                "The programs are copies of the templates in DIR/PLATFORM of --templates DIR,\n"
                "or else beside qh3dat (lib/qh3/kit/PLATFORM of where it is installed), the\n"
                "contest's settings written into the judge program's block. A refused description, "
                "a setting too long for the block or a\n"
                "file that is no whole program of the platform, or no template of this qh3dat,\n"
                "writes no kit at all. SHA256SUMS beside the kits holds their checksums. The\n"
                "archives' files are dated SOURCE_DATE_EPOCH, or else 1980-01-01 00:00 UTC.\n"
                "Exit status: 0 when every kit was written, 1 when none was, 2 for wrong usage.");
    kit->callback([options, &status] {
        std::error_code ec;
        // The link gives the running program's own path, whatever name it was started by;
        // templates are looked for from there. With `ec` a failed read does not throw, and an
        // empty path is passed on instead.
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        // The braces fill KitOptions by position, so this order must follow its fields. The songs
        // and templates folders have the same type, and swapping them would still compile.
        status = run_kit(options->source,
                         {options->out_dir, options->platforms, given_path(options->songs_dir),
                          ec ? std::filesystem::path() : self, given_path(options->templates_dir)},
                         std::cout, std::cerr);
    });
}

} // namespace qh3::dat
