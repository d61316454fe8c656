// qh3tally: reads filled-in voting forms back, for the judge who checks one and
// the coordinator who tallies them all.
#include "common/text.h"
#include "tools/qh3tally/commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// An argument of `command` that looks like an option but is none of its options:
// a form named -h.FRM in the folder, which *.FRM hands over as it stands, must not
// be taken for --help (nor -x.FRM be turned away as an unexpected argument).
// After -- every argument is a form.
std::optional<std::string> stray_option(const CLI::App& command, int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            return std::nullopt;
        }
        // "-" alone and "-1" are no options: CLI11 takes them as values.
        if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9')) {
            continue;
        }
        const std::string name(arg.starts_with("--") ? arg.substr(0, arg.find('=')) : arg);
        if (command.get_option_no_throw(name) == nullptr) {
            return std::string(arg);
        }
    }
    return std::nullopt;
}

// The parser's messages quote the arguments, file names among them, which may hold
// any bytes: escaped line by line as form text is.
std::string shown_lines(const CLI::App* app, const CLI::Error& error) {
    const std::string text = CLI::FailureMessage::simple(app, error);
    std::string shown;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        shown += qh3::printable(std::string_view(text).substr(start, end - start)) + "\n";
        start = end + 1;
    }
    return shown;
}

} // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): one that gets here is a bug; terminate reports it
int main(int argc, char** argv) {
    using namespace qh3::tally;
    CLI::App app{"qh3tally reads filled-in voting forms (<ID>.FRM) back: check lists a form's\n"
                 "problems before a judge mails it, results ranks the songs from all forms."};
    app.require_subcommand(0, 1);
    app.failure_message(shown_lines);
    app.set_version_flag("--version", "qh3tally " QH3_VERSION);
    app.footer("Exit status: 0 on success, 1 when a form has an error or something was left\n"
               "out, 2 for wrong usage. Run 'qh3tally COMMAND --help' for more on a command.");
    int status = EXIT_SOUND;
    add_check_command(app, status);
    add_results_command(app, status);
    if (argc > 1) {
        const std::string first = argv[1];
        std::vector<std::string> commands;
        std::ranges::transform(app.get_subcommands({}), std::back_inserter(commands),
                               [](const CLI::App* command) { return command->get_name(); });
        if (!first.empty() && first[0] != '-' && std::ranges::count(commands, first) == 0) {
            const std::string nearest = qh3::nearest_word(first, commands);
            std::cerr << "unknown command '" << qh3::printable(first) << "'"
                      << (nearest.empty() ? "; the commands are check and results"
                                          : "; did you mean '" + nearest + "'?")
                      << "\nRun with --help for more information.\n";
            return EXIT_USAGE;
        }
        const auto subcommands = app.get_subcommands(
            [&](const CLI::App* command) { return command->get_name() == first; });
        if (const auto stray =
                subcommands.empty() ? std::nullopt : stray_option(*subcommands[0], argc, argv)) {
            std::cerr << "qh3tally " << first << ": '" << qh3::printable(*stray)
                      << "' is no option; name a form that starts with '-' as ./"
                      << qh3::printable(*stray) << " or after --\n"
                      << "Run with --help for more information.\n";
            return EXIT_USAGE;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? EXIT_SOUND : EXIT_USAGE;
    }
    if (app.get_subcommands().empty()) {
        std::cerr << "Name a command: check or results\nRun with --help for more information.\n";
        return EXIT_USAGE;
    }
    return status;
}
