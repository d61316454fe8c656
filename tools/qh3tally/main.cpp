// qh3tally: reads filled-in voting forms back, for the judge who checks one and
// the coordinator who tallies them all.
#include "tools/cli/shell.h"
#include "tools/qh3tally/commands.h"

#include <array>

namespace {

// The coordinator's reads the description for the page's title; the judge kit's
// cannot, nor does it read mail.
#ifdef QH3_TALLY_CONTEST
constexpr qh3::cli::AddCommand RESULTS = qh3::tally::add_results_command_with_contest;
#else
constexpr qh3::cli::AddCommand RESULTS = qh3::tally::add_results_command;
#endif

#ifdef QH3_INBOX
constexpr std::array<qh3::cli::AddCommand, 3> COMMANDS{
    qh3::tally::add_check_command,
    RESULTS,
    qh3::tally::add_inbox_command,
};
#else
constexpr std::array<qh3::cli::AddCommand, 2> COMMANDS{
    qh3::tally::add_check_command,
    RESULTS,
};
#endif

} // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): one that gets here is a bug; terminate reports it
int main(int argc, char** argv) {
    // A form named -h.FRM in the folder, which *.FRM hands over as it stands, must
    // not be taken for --help (nor -x.FRM be turned away as an unexpected argument).
    return qh3::cli::run(
        {.name = "qh3tally",
         .version = QH3_VERSION,
         .about = "qh3tally reads filled-in voting forms (<ID>.FRM) back: check lists a form's\n"
                  "problems before a judge mails it, results ranks the songs from all forms.",
         .footer = "Exit status: 0 on success, 1 when a form has an error or something was left\n"
                   "out, 2 for wrong usage. Run 'qh3tally COMMAND --help' for more on a command.",
         .commands = COMMANDS,
         .files = "form"},
        argc, argv);
}
