// qh3tally: reads filled-in voting forms back, for the judge who checks one and
// the coordinator who tallies them all.
#include "common/text.h"
#include "tools/cli/shell.h"
#include "tools/qh3tally/commands.h"

#include <CLI/CLI.hpp>

#include <array>
#include <iostream>

namespace {

using AddCommand = void (*)(CLI::App&, int&);
constexpr std::array<AddCommand, 2> COMMANDS{
    qh3::tally::add_check_command,
    qh3::tally::add_results_command,
};

} // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): one that gets here is a bug; terminate reports it
int main(int argc, char** argv) {
    CLI::App app{"qh3tally reads filled-in voting forms (<ID>.FRM) back: check lists a form's\n"
                 "problems before a judge mails it, results ranks the songs from all forms."};
    app.set_version_flag("--version", "qh3tally " QH3_VERSION);
    app.footer("Exit status: 0 on success, 1 when a form has an error or something was left\n"
               "out, 2 for wrong usage. Run 'qh3tally COMMAND --help' for more on a command.");
    int status = qh3::tally::EXIT_SOUND;
    for (const AddCommand add : COMMANDS) {
        add(app, status);
    }
    // A form named -h.FRM in the folder, which *.FRM hands over as it stands, must
    // not be taken for --help (nor -x.FRM be turned away as an unexpected argument).
    if (const auto stray = qh3::cli::stray_option(app, argc, argv)) {
        std::cerr << "qh3tally " << argv[1] << ": '" << qh3::printable(*stray)
                  << "' is no option; name a form that starts with '-' as ./"
                  << qh3::printable(*stray) << " or after --\n"
                  << "Run with --help for more information.\n";
        return qh3::tally::EXIT_USAGE;
    }
    return qh3::cli::run(app, argc, argv, status);
}
