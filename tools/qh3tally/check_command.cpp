// qh3tally check: every problem of filled-in forms, for a judge before mailing one.
#include "tally/ballot.h"
#include "tally/form_reader.h"
#include "tally/render.h"
#include "tools/cli/options.h"
#include "tools/qh3tally/commands.h"
#include "tools/qh3tally/inputs.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace qh3::tally {

// Checks the forms one by one and prints the findings on `out`; `err` gets the trouble with the
// data file. The status can only go from sound to fault: one bad form, unreadable file or
// unmatched name settles it, yet the remaining forms are still checked.
int run_check(const CheckOptions& options, std::ostream& out, std::ostream& err) {
    std::optional<ContestImage> contest;
    if (options.data) {
        // Read once for all forms. If it was asked for and cannot be read, the run stops before
        // any form, as checking without it would pass over the problems only the data file shows.
        contest = read_contest(*options.data, err);
        if (!contest) {
            return EXIT_FAULT;
        }
    }
    const cli::NamedFiles named = cli::named_files(options.forms);
    // A name that matched nothing makes the run a fault from the start, but the files that were
    // found are still checked.
    int status = cli::all_matched(named, out) ? EXIT_SOUND : EXIT_FAULT;
    const bool all_read = each_form_file(named.files, out, [&](const FormInput& form) {
        // A new book for each form, so whatever reading one form leaves in it is not carried into
        // the next.
        SongBook book = contest ? SongBook(*contest) : SongBook();
        const Ballot ballot = checked_ballot(form, book);
        out << on_terminal(problem_lines(form.name, ballot.problems, false) +
                               check_summary(form.name, ballot),
                           options.terminal);
        // Notes alone leave the status sound.
        if (has_error(ballot)) {
            status = EXIT_FAULT;
        }
    });
    if (!all_read) {
        status = EXIT_FAULT;
    }
    return after_output(out, err, status);
}

void add_check_command(CLI::App& app, int& status) {
    // Both are shared with the callback, which runs after this function has returned; `status` is
    // only referred to and must outlive the parse.
    const auto options = std::make_shared<CheckOptions>();
    const auto data = std::make_shared<std::string>();
    CLI::App* check = app.add_subcommand(
        "check", "list every problem of filled-in forms, for a judge before mailing one");
    check->add_option("FORM", options->forms, "a filled-in voting form (<ID>.FRM)")->required();
    check
        ->add_option("--data", *data,
                     "the contest's QH3VOTER.DAT, to check songs, players and the judge against")
        ->check(cli::a_name());
    check->footer(
        "Each problem is one line, FORM:LINE: error: what (or note: what). Errors keep a\n"
        "row or the form from counting: a bad score, a row with missing or extra scores,\n"
        "numbers in a bar row, scores in the Length cell or before the player's name, a\n"
        "song rated twice, judge IDs that disagree; with --data also a song not in the\n"
        "contest, a row whose player is not the song's, a judge not in the data file.\n"
        "Notes: a row not scored, an assigned song with no row, a row outside\n"
        "[RATING - MAIN] (it still counts), with --data a Length unlike the data file's,\n"
        "comments whose heading's NAME fits the rows of two songs (NAME.MOD, NAME.XM)\n"
        "and which the judge's songs in the data file do not tell apart, a form saved\n"
        "as Windows-1252 or UTF-16 (read as such), a byte or half a character that is\n"
        "no character (read as U+FFFD), a comment line holding a control, bidirectional\n"
        "or invisible character (named, and shown escaped).\n"
        "Then a summary line per form: how many songs are fully scored and commented,\n"
        "the first five with no comment (then ...), and its errors and notes apart:\n"
        "  12 of 15 songs fully scored, 13 commented (no comment on FROSTBT.MOD,\n"
        "  GULLS.XM), 2 errors, 1 note\n"
        "Exit status: 0 when every form can be counted as it stands, 1 when any has an\n"
        "error, 2 for wrong usage.");
    check->callback([options, data, &status] {
        // The option is parsed into a plain string and becomes the optional that run_check tests
        // only here.
        options->data = cli::given(*data);
        options->terminal = terminal_of_environment();
        status = run_check(*options, std::cout, std::cerr);
    });
}

} // namespace qh3::tally
