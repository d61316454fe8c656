// qh3dat check: every problem of QH3VOTER.DAT, read as the judge program reads it.
#include "common/text.h"
#include "contest/format.h"
#include "description/check.h"
#include "tools/qh3dat/command_io.h"
#include "tools/qh3dat/commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>

namespace qh3::dat {

// Problems and the summary go to `out`, as they are the result. A file that cannot be read and a
// file with errors both give EXIT_FAULT; warnings alone leave it sound.
int run_check(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    const auto bytes = read_input(file, err, DATA_FILE_READ_LIMIT);
    if (!bytes) {
        return EXIT_FAULT;
    }
    const std::vector<Problem> problems = check_data_file(bytes->bytes, bytes->size);
    for (const Problem& problem : problems) {
        out << file.string() << ": " << format_problem(problem) << "\n";
    }
    // Whatever is not an error is counted as a warning: five problems with two errors among them
    // leave three warnings.
    const auto errors = static_cast<std::size_t>(
        std::count_if(problems.begin(), problems.end(),
                      [](const Problem& p) { return p.severity == Severity::error; }));
    const std::size_t warnings = problems.size() - errors;
    out << file.string() << ": " << (errors == 0 ? "sound" : "not sound") << ", "
        << plural(errors, "error") << ", " << plural(warnings, "warning") << "\n";
    // The command's status is what after_output returns, with the verdict on the file handed to
    // it.
    return after_output(out, err, errors == 0 ? EXIT_SOUND : EXIT_FAULT);
}

void add_check_command(CLI::App& app, int& status) {
    // Shared, because parsing fills the string and runs the callback after this function has
    // returned; the callback's copy of the pointer keeps it alive. It starts as the default name,
    // which stays when no FILE is given.
    const auto file = std::make_shared<std::string>(DATA_FILE_NAME);
    CLI::App* check = app.add_subcommand(
        "check", "list every problem of the data file, read as the judge program reads it");
    // capture_default_str takes the value as it is now for the help, so the string must already
    // hold the default.
    check->add_option("FILE", *file, "the data file")->capture_default_str();
    check->footer(
        "Each problem is one line naming its section, record and byte offset.\n"
        "Errors: the file ends early; more than 140 songs, 20 players, 50 songs for a\n"
        "judge or 45 characters in a player name; a judge's song position past the song\n"
        "list; a song's player number that names no player.\n"
        "Warnings, where the file loads and the judge program copes by design: a judge\n"
        "ID that is not five digits (no one can sign in with it); a division or category\n"
        "letter outside the tables (the summary screen rejects that judge); a judge ID\n"
        "given again later (only the last counts); two songs with one file name; two\n"
        "songs of one name with other extensions (their comment headings are alike); a\n"
        "song whose row on the forms stands out of the table's columns (a name of fewer\n"
        "than 7 characters, a length of 1000000 or more) or runs past 78 columns; bytes\n"
        "after the player section (never read).\n"
        "Exit status: 0 when the file is sound (no errors; warnings allowed), 1 when it\n"
        "has an error or cannot be read, 2 for wrong usage.");
    // `status` is held by reference: the caller's int must outlive the parsing.
    check->callback([file, &status] { status = run_check(*file, std::cout, std::cerr); });
}

} // namespace qh3::dat
