#include "tools/cli/shell.h"

#include "common/text.h"
#include "tools/cli/exit_status.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::cli {
namespace {

constexpr std::string_view MORE = "Run with --help for more information.\n";

std::vector<std::string> command_names(const CLI::App& app) {
    const std::vector<const CLI::App*> commands = app.get_subcommands({});
    std::vector<std::string> names;
    names.reserve(commands.size());
    std::ranges::transform(commands, std::back_inserter(names),
                           [](const CLI::App* command) { return command->get_name(); });
    return names;
}

// "a, b and c", with `last` before the last name.
std::string listed(const std::vector<std::string>& names, std::string_view last) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == names.size() ? std::string(last) : ", ") + names[i];
    }
    return list;
}

// The message for a first word that is no command; nothing for a command or an
// option.
std::optional<std::string> unknown_command(const CLI::App& app, std::string_view word) {
    const std::vector<std::string> names = command_names(app);
    if (word.empty() || word[0] == '-' || std::ranges::count(names, word) > 0) {
        return std::nullopt;
    }
    const std::string nearest = nearest_word(word, names);
    return "unknown command '" + printable(word) + "'" +
           (nearest.empty() ? "; the commands are " + listed(names, " and ")
                            : "; did you mean '" + nearest + "'?") +
           "\n" + std::string(MORE);
}

// The parser's messages quote the arguments, file names among them, which may hold
// any bytes: escaped line by line.
std::string shown_lines(const CLI::App* app, const CLI::Error& error) {
    const std::string text = CLI::FailureMessage::simple(app, error);
    std::string shown;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        shown += printable(std::string_view(text).substr(start, end - start)) + "\n";
        start = end + 1;
    }
    return shown;
}

// An argument of the command named first that looks like an option but is none of
// its options; nothing after --.
std::optional<std::string> stray_option(const CLI::App& app, int argc, char** argv) {
    if (argc < 2) {
        return std::nullopt;
    }
    const std::string first = argv[1];
    const auto named =
        app.get_subcommands([&](const CLI::App* command) { return command->get_name() == first; });
    if (named.empty()) {
        return std::nullopt;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            return std::nullopt;
        }
        // "-" alone and "-1" are no options: CLI11 takes them as values.
        if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9')) {
            continue;
        }
        const std::string name(arg.starts_with("--") ? arg.substr(0, arg.find('=')) : arg);
        if (named[0]->get_option_no_throw(name) == nullptr) {
            return std::string(arg);
        }
    }
    return std::nullopt;
}

// The message for a stray option, where the tool's commands take files.
std::optional<std::string> refused_option(const Tool& tool, const CLI::App& app, int argc,
                                          char** argv) {
    const auto stray = tool.files.empty() ? std::nullopt : stray_option(app, argc, argv);
    if (!stray) {
        return std::nullopt;
    }
    const std::string shown = printable(*stray);
    return std::string(tool.name) + " " + argv[1] + ": '" + shown + "' is no option; name a " +
           std::string(tool.files) + " that starts with '-' as ./" + shown + " or after --\n" +
           std::string(MORE);
}

} // namespace

int run(const Tool& tool, int argc, char** argv) {
    CLI::App app{std::string(tool.about)};
    app.set_version_flag("--version", std::string(tool.name) + " " + std::string(tool.version));
    app.footer(std::string(tool.footer));
    // Chosen after parsing rather than required, so that a mistyped command is
    // named in the message.
    app.require_subcommand(0, 1);
    app.failure_message(shown_lines);
    int status = EXIT_SOUND;
    for (const AddCommand add : tool.commands) {
        add(app, status);
    }
    if (argc > 1) {
        auto message = unknown_command(app, argv[1]);
        if (!message) {
            message = refused_option(tool, app, argc, argv);
        }
        if (message) {
            std::cerr << *message;
            return EXIT_USAGE;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? EXIT_SOUND : EXIT_USAGE;
    }
    if (app.get_subcommands().empty()) {
        std::cerr << "Name a command: " << listed(command_names(app), " or ") << "\n" << MORE;
        return EXIT_USAGE;
    }
    return status;
}

} // namespace qh3::cli
