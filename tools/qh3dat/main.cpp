// qh3dat: one table of commands; each command's options live beside its work.
#include "tools/qh3dat/commands.h"

#include <CLI/CLI.hpp>

#include <array>
#include <iostream>

namespace {

using AddCommand = void (*)(CLI::App&, int&);
constexpr std::array<AddCommand, 3> COMMANDS{
    qh3::dat::add_build_command,
    qh3::dat::add_dump_command,
    qh3::dat::add_check_command,
};

} // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): one that gets here is a bug; terminate reports it
int main(int argc, char** argv) {
    using namespace qh3::dat;
    CLI::App app{"qh3dat makes, shows and checks QH3VOTER.DAT, the contest data file that\n"
                 "the judge program qh3voter reads."};
    // Chosen after parsing rather than required, so that a mistyped command is
    // named in the message.
    app.require_subcommand(0, 1);
    app.footer("Exit status: 0 on success, 1 when the command fails or finds an error,\n"
               "2 for wrong usage. Run 'qh3dat COMMAND --help' for more on a command.");
    int status = EXIT_SOUND;
    for (const AddCommand add : COMMANDS) {
        add(app, status);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? EXIT_SOUND : EXIT_USAGE;
    }
    if (app.get_subcommands().empty()) {
        std::cerr << "Name a command: build, dump or check\nRun with --help for more "
                     "information.\n";
        return EXIT_USAGE;
    }
    return status;
}
