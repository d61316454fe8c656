/*
 * Turns the [contest] settings of a built description into C++ source that defines the judge
 * program's settings block. The work runs in three steps, each taking what the one before returns:
 * get the settings or the reasons there are none, encode them as bytes, print the bytes as an
 * array. In the first two steps the string side of the variant is finished text with its own line
 * ends, so a caller can show it as it is and stop. The steps share no state.
 */
#include "description/settings_source.h"

#include "common/text.h"

namespace qh3::dat {
namespace {

// The braces fill ContestText by position, so the order here has to follow the order of its
// fields; two strings swapped would still compile and land in the wrong setting.
ContestText text_of(const ContestSettings& settings) {
    ContestText text{settings.name,
                     settings.form_title,
                     settings.due_date,
                     settings.examples_file,
                     settings.archive_dirs.players,
                     settings.archive_dirs.veteran,
                     settings.archive_dirs.rookie,
                     settings.next_edition,
                     settings.id_coordinator.nick,
                     settings.id_coordinator.email,
                     settings.voting_coordinator.nick,
                     settings.voting_coordinator.email,
                     settings.archive_host,
                     {},
                     settings.name_shown,
                     settings.name_widths,
                     settings.lock_mark};
    for (const ContestSettings::PlayerRow& row : settings.player_rows) {
        text.player_rows.push_back({row.name, row.kb, row.archive_base});
    }
    return text;
}

} // namespace

std::variant<ContestSettings, std::string> settings_to_compile(const BuildResult& built,
                                                               std::string_view source) {
    std::string refused;
    // Gathers every error, so that one run shows them all; a diagnostic that is no error does not
    // hold the settings back.
    for (const Diagnostic& diagnostic : built.diagnostics) {
        if (diagnostic.error) {
            refused += format_diagnostic(source, diagnostic) + "\n";
        }
    }
    // Asked only when no error was found, so a description already refused for its errors is not
    // also told that the table is missing.
    if (refused.empty() && !built.settings) {
        refused = printable(source) +
                  ":1: no [contest] table: the program's screens and forms need its name, "
                  "form title, dates, archive, coordinators and player rows\n";
    }
    if (!refused.empty()) {
        return refused + printable(source) + ": nothing written\n";
    }
    // `refused` is empty here, which the check above allows only when the settings are present, so
    // the optional can be dereferenced.
    return *built.settings;
}

std::variant<std::vector<std::uint8_t>, std::string>
settings_block_of(const ContestSettings& settings, std::string_view source) {
    auto block = settings_block::encode(text_of(settings));
    if (const auto* refused = std::get_if<std::string>(&block)) {
        return printable(source) + ": contest: " + *refused + "\n" + printable(source) +
               ": nothing written\n";
    }
    return std::get<std::vector<std::uint8_t>>(std::move(block));
}

std::string settings_source(const std::vector<std::uint8_t>& block, std::string_view source) {
    std::string out =
        "// The contest's settings that the judge program carries, made from " +
        printable(source) + // a comment line, whatever the file is called
        ":\n// edit that description, not this file.\n"
        "#include \"forms/settings.h\"\n\n"
        "namespace qh3 {\n\n"
        "[[gnu::used]] const volatile std::uint8_t SETTINGS_BLOCK[settings_block::SIZE] = {";
    // Sixteen values to a line: i = 0, 16, 32 open a new indented line, the others follow after a
    // space. The comma after the last value is allowed in an initializer list. The array has
    // settings_block::SIZE elements whatever the block's length: more values would not compile,
    // fewer would leave zeros at the end.
    for (std::size_t i = 0; i < block.size(); ++i) {
        out += i % 16 == 0 ? "\n    " : " ";
        out += std::to_string(block[i]) + ",";
    }
    return out + "\n};\n\n} // namespace qh3\n";
}

} // namespace qh3::dat
