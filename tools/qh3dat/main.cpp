// qh3dat: one table of commands; each command's options live beside its work.
#include "common/text.h"
#include "tools/qh3dat/commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <iostream>
#include <string_view>
#include <vector>

namespace {

using AddCommand = void (*)(CLI::App&, int&);
constexpr std::array<AddCommand, 4> COMMANDS{
    qh3::dat::add_build_command,
    qh3::dat::add_dump_command,
    qh3::dat::add_check_command,
    qh3::dat::add_settings_command,
};

// A first word that is no command: said with the nearest command, if one is near.
bool unknown_command(const CLI::App& app, std::string_view word) {
    if (word.empty() || word[0] == '-') {
        return false;
    }
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->get_name() == word) {
            return false;
        }
        names.push_back(command->get_name());
    }
    const std::string nearest = qh3::nearest_word(word, names);
    std::cerr << "unknown command '" << word << "'";
    if (!nearest.empty()) {
        std::cerr << "; did you mean '" << nearest << "'?";
    }
    std::cerr << "\nRun with --help for the commands.\n";
    return true;
}

} // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): one that gets here is a bug; terminate reports it
int main(int argc, char** argv) {
    using namespace qh3::dat;
    CLI::App app{"qh3dat makes, shows and checks QH3VOTER.DAT, the contest data file that\n"
                 "the judge program qh3voter reads."};
    // Chosen after parsing rather than required, so that a mistyped command is
    // named in the message.
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", "qh3dat " QH3_VERSION);
    app.footer("Exit status: 0 on success, 1 when the command fails or finds an error,\n"
               "2 for wrong usage. Run 'qh3dat COMMAND --help' for more on a command.");
    int status = EXIT_SOUND;
    for (const AddCommand add : COMMANDS) {
        add(app, status);
    }
    if (argc > 1 && unknown_command(app, argv[1])) {
        return EXIT_USAGE;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? EXIT_SOUND : EXIT_USAGE;
    }
    if (app.get_subcommands().empty()) {
        std::cerr << "Name a command: build, dump, check or settings\nRun with --help for more "
                     "information.\n";
        return EXIT_USAGE;
    }
    return status;
}
