// The coordinator's qh3tally reads the contest's description for the page's title;
// the judge kit's copy, linked statically, has no TOML reader to do so.
#include "description/description.h"
#include "tools/qh3tally/commands.h"

#include "common/paths.h"

#include <variant>

namespace qh3::tally {
namespace {

// The [contest] name of the description, or nothing with the reason said on `err`.
std::optional<std::string> contest_name(const std::string& path, std::ostream& err) {
    const auto built = dat::build_description_file(path, {});
    if (const auto* why = std::get_if<std::string>(&built)) {
        err << *why << (why->ends_with('\n') ? "" : "\n");
        return std::nullopt;
    }
    const auto& result = std::get<dat::BuildResult>(built);
    bool sound = true;
    for (const dat::Diagnostic& diagnostic : result.diagnostics) {
        if (diagnostic.error) {
            err << on_terminal(dat::format_diagnostic(shown_path(path), diagnostic),
                               Terminal::ascii)
                << "\n";
            sound = false;
        }
    }
    if (!sound) {
        return std::nullopt;
    }
    if (!result.settings) {
        err << shown_path(path) << ": error: no [contest] table, whose name the page's title is\n";
        return std::nullopt;
    }
    return result.settings->name;
}

} // namespace

void add_results_command_with_contest(CLI::App& app, int& status) {
    add_results_command(app, status, contest_name);
}

} // namespace qh3::tally
