// The command line of a tool of several commands: each command added to the app
// (its options beside its work), then run() parses and runs the one named.
#pragma once

#include <optional>
#include <string>

namespace CLI { // NOLINT(readability-identifier-naming): CLI11's namespace, declared ahead
class App;
}

namespace qh3::cli {

// Parses the command line and runs the command it names: the exit status the
// command put in `status`, EXIT_SOUND after help or the version, EXIT_USAGE with a
// message for a command line that is wrong. A first word that is no command is
// said with the nearest command, or with the list of them; the parser's messages
// quote the arguments escaped.
int run(CLI::App& app, int argc, char** argv, const int& status);

// An argument of the command named first that looks like an option but is none
// of its options (a file named -h.FRM, which a shell's * hands over as it stands);
// nothing after --.
std::optional<std::string> stray_option(const CLI::App& app, int argc, char** argv);

} // namespace qh3::cli
