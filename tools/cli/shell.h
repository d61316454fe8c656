// The command line of a tool of several commands, as git's builtins have it: one
// table of commands, each adding itself (its usage and options beside its work),
// then run() parses and runs the one named.
#pragma once

#include <span>
#include <string_view>

namespace CLI { // NOLINT(readability-identifier-naming): CLI11's namespace, declared ahead
class App;
}

namespace qh3::cli {

// Adds the command to `app`; when it is the one given, parsing runs it and puts its
// exit status in `status`.
using AddCommand = void (*)(CLI::App& app, int& status);

struct Tool {
    std::string_view name; // as --version and the messages name the program
    std::string_view version;
    std::string_view about;  // the help's first lines
    std::string_view footer; // the help's last lines
    std::span<const AddCommand> commands;
    // Where the commands take files that a shell's * may hand over as -h.FRM: what
    // to call them ("form"). An argument that looks like an option but is none of
    // the command's is then refused before anything runs, never taken for another
    // option. Empty: the parser's own message.
    std::string_view files;
};

// Parses the command line and runs the command it names: the exit status the
// command put in `status`, EXIT_SOUND after help or the version, EXIT_USAGE with a
// message for a command line that is wrong. A first word that is no command is
// said with the nearest command, or with the list of them; the parser's messages
// quote the arguments escaped.
int run(const Tool& tool, int argc, char** argv);

} // namespace qh3::cli
