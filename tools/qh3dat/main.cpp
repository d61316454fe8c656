// qh3dat: one table of commands; each command's options live beside its work.
#include "tools/cli/shell.h"
#include "tools/qh3dat/commands.h"

#include <array>

namespace {

constexpr std::array<qh3::cli::AddCommand, 5> COMMANDS{
    qh3::dat::add_build_command,    qh3::dat::add_dump_command, qh3::dat::add_check_command,
    qh3::dat::add_settings_command, qh3::dat::add_kit_command,
};

} // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): one that gets here is a bug; terminate reports it
int main(int argc, char** argv) {
    return qh3::cli::run(
        {.name = "qh3dat",
         .version = QH3_VERSION,
         .about = "qh3dat makes, shows and checks QH3VOTER.DAT, the contest data file that\n"
                  "the judge program qh3voter reads.",
         .footer = "Exit status: 0 on success, 1 when the command fails or finds an error,\n"
                   "2 for wrong usage. Run 'qh3dat COMMAND --help' for more on a command.",
         .commands = COMMANDS,
         .files = {}},
        argc, argv);
}
