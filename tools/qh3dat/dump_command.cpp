// qh3dat dump: QH3VOTER.DAT as a contest description.
#include "common/files.h"
#include "contest/format.h"
#include "contest/records.h"
#include "description/description.h"
#include "tools/qh3dat/command_io.h"
#include "tools/qh3dat/commands.h"
#include "tools/qh3dat/describe.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace qh3::dat {

// A file that ends early still gives its complete records on out; the reason then goes to err and
// the status is EXIT_FAULT. With no song decoded, no description is printed at all.
int run_dump(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    const auto bytes = read_input(file, err, DATA_FILE_READ_LIMIT);
    if (!bytes) {
        return EXIT_FAULT;
    }
    const DecodedImage decoded = decode_image(bytes->bytes, bytes->size);
    if (!decoded.image.songs.empty()) {
        out << describe(decoded.image);
    }
    if (decoded.ended_early) {
        err << file.string() << ": " << describe(*decoded.ended_early)
            << "; the description holds only the records before that\n";
        return after_output(out, err, EXIT_FAULT);
    }
    return after_output(out, err, EXIT_SOUND);
}

// The callback runs when the command line is parsed, after this function has returned. The file
// name is therefore shared between the option and the callback, and status, held by reference,
// must outlive the parsing.
void add_dump_command(CLI::App& app, int& status) {
    const auto file = std::make_shared<std::string>(DATA_FILE_NAME);
    CLI::App* dump = app.add_subcommand("dump", "print the data file as a contest description");
    // FILE may be left out: the string already holds DATA_FILE_NAME, which capture_default_str
    // also shows in the help, so it has to be set before this call.
    dump->add_option("FILE", *file, "the data file")->capture_default_str();
    dump->footer("The description goes to standard output; build turns it back into the same\n"
                 "bytes for every file that check finds sound. A file that ends early is shown\n"
                 "up to its last complete record.\n"
                 "Exit status: 0 when shown whole, 1 when the file ends early or cannot be read,\n"
                 "2 for wrong usage.");
    dump->callback([file, &status] { status = run_dump(*file, std::cout, std::cerr); });
}

} // namespace qh3::dat
