#include "contest/format.h"
#include "tools/qh3dat/commands.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
    using namespace qh3::dat;
    CLI::App app{"qh3dat makes, shows and checks QH3VOTER.DAT, the contest data file that\n"
                 "the judge program qh3voter reads."};
    // Chosen after parsing rather than required, so that a mistyped command is
    // named in the message.
    app.require_subcommand(0, 1);
    app.footer("Exit status: 0 on success, 1 when the command fails or finds an error,\n"
               "2 for wrong usage. Run 'qh3dat COMMAND --help' for more on a command.");

    std::string source;
    std::string output = qh3::DATA_FILE_NAME;
    std::string songs_dir;
    CLI::App* build = app.add_subcommand("build", "turn a contest description into the data file");
    build->add_option("SOURCE", source, "the contest description (TOML)")->required();
    build->add_option("-o,--output", output, "the data file to write")
        ->option_text("FILE (default QH3VOTER.DAT)")
        ->capture_default_str();
    build
        ->add_option("--songs", songs_dir,
                     "take a length left out from the size of DIR/NAME.EXT\n"
                     "and a packed size left out from the size of DIR/NAME.ZIP")
        ->option_text("DIR");
    build->footer("A description that would give a file the judge program refuses, or that names\n"
                  "a song or player that does not exist, is refused with SOURCE:LINE messages and\n"
                  "nothing is written; an earlier output file stays as it was. What check would\n"
                  "warn about is reported as SOURCE:LINE: warning, and the file is written.\n"
                  "The comments that 'qh3dat dump' writes explain every key of a description.\n"
                  "Exit status: 0 when the file was written, 1 when not, 2 for wrong usage.");

    std::string file = qh3::DATA_FILE_NAME;
    CLI::App* dump = app.add_subcommand("dump", "print the data file as a contest description");
    dump->add_option("FILE", file, "the data file")->capture_default_str();
    dump->footer("The description goes to standard output; build turns it back into the same\n"
                 "bytes for every file that check finds sound. A file that ends early is shown\n"
                 "up to its last complete record.\n"
                 "Exit status: 0 when shown whole, 1 when the file ends early or cannot be read,\n"
                 "2 for wrong usage.");

    CLI::App* check = app.add_subcommand(
        "check", "list every problem of the data file, read as the judge program reads it");
    check->add_option("FILE", file, "the data file")->capture_default_str();
    check->footer(
        "Each problem is one line naming its section, record and byte offset.\n"
        "Errors: the file ends early; more than 140 songs, 20 players, 50 songs for a\n"
        "judge or 45 characters in a player name; a judge's song position past the song\n"
        "list; a song's player number that names no player.\n"
        "Warnings, where the file loads and the judge program copes by design: a judge\n"
        "ID that is not five digits (no one can sign in with it); a division or category\n"
        "letter outside the tables (the summary screen rejects that judge); a judge ID\n"
        "given again later (only the last counts); two songs with one file name; bytes\n"
        "after the player section (never read).\n"
        "Exit status: 0 when the file is sound (no errors; warnings allowed), 1 when it\n"
        "has an error or cannot be read, 2 for wrong usage.");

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
    if (*build) {
        return run_build(source, output,
                         songs_dir.empty() ? std::nullopt
                                           : std::optional<std::filesystem::path>(songs_dir),
                         std::cout, std::cerr);
    }
    if (*dump) {
        return run_dump(file, std::cout, std::cerr);
    }
    return run_check(file, std::cout, std::cerr);
}
