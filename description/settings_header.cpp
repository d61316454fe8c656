/*
 * Decides whether a build result has settings that can be compiled in, and prints such settings as
 * a C++ header of constants. A caller goes through settings_to_compile first, which gives either
 * the settings or the message to show, and passes the settings to settings_header. Both only
 * return their result; neither writes a file.
 */
#include "description/settings_header.h"

#include "common/text.h"

namespace qh3::dat {
namespace {

// Settings are printable ASCII (the reader made sure), so only these need escapes.
std::string literal(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // A bare quote would end the literal early and a backslash would start an escape, so a\b
        // is written as a\\b.
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

} // namespace

std::variant<ContestSettings, std::string> settings_to_compile(const BuildResult& built,
                                                               std::string_view source) {
    std::string refused;
    for (const Diagnostic& diagnostic : built.diagnostics) {
        // Warnings are passed over, so a description that has nothing worse still yields its
        // settings.
        if (diagnostic.error) {
            refused += format_diagnostic(source, diagnostic) + "\n";
        }
    }
    if (refused.empty() && !built.settings) {
        refused = printable(source) +
                  ":1: no [contest] table: the program's screens and forms need its name, "
                  "form title, dates, archive, coordinators and player rows\n";
    }
    if (!refused.empty()) {
        return refused + printable(source) + ": nothing written\n";
    }
    return *built.settings;
}

std::string settings_header(const ContestSettings& settings, std::string_view source) {
    std::string out =
        "// The contest's settings that the voting form carries, made by `qh3dat settings`\n"
        "// from " +
        printable(source) + // a comment line, whatever the file is called
        ": edit that description, not this file.\n"
        "#pragma once\n\n"
        "#include \"contest/settings_lines.h\"\n\n"
        "#include <array>\n"
        "#include <string_view>\n\n"
        "namespace qh3 {\n\n";
    // Appends to out through the captured reference, so the constants appear in the order of the
    // calls below.
    const auto constant = [&](std::string_view name, std::string_view value) {
        out += "inline constexpr std::string_view " + std::string(name) + " = " + literal(value) +
               ";\n";
    };
    constant("CONTEST_NAME", settings.name);
    constant("FORM_TITLE", settings.form_title);
    constant("DUE_DATE", settings.due_date);
    constant("EXAMPLES_FILE", settings.examples_file);
    constant("ARCHIVE_PLAYERS_DIR", settings.archive_dirs.players);
    constant("ARCHIVE_VETERAN_DIR", settings.archive_dirs.veteran);
    constant("ARCHIVE_ROOKIE_DIR", settings.archive_dirs.rookie);
    constant("NEXT_EDITION", settings.next_edition);
    constant("ID_COORDINATOR_NICK", settings.id_coordinator.nick);
    constant("ID_COORDINATOR_EMAIL", settings.id_coordinator.email);
    constant("VOTING_COORDINATOR_NICK", settings.voting_coordinator.nick);
    constant("VOTING_COORDINATOR_EMAIL", settings.voting_coordinator.email);
    constant("ARCHIVE_HOST", settings.archive_host);
    // The array's size is counted from the same rows that the loop prints, so the two agree. The
    // outer braces open the std::array and the inner ones the array within it, which lets each row
    // be a braced list; the closing line has to match both.
    out += "\ninline constexpr std::array<PlayerRow, " +
           std::to_string(settings.player_rows.size()) + "> PLAYER_ROWS{{\n";
    for (const ContestSettings::PlayerRow& row : settings.player_rows) {
        out += "    {" + literal(row.name) + ", " + std::to_string(row.kb) + ", " +
               literal(row.archive_base) + "},\n";
    }
    return out + "}};\n\n} // namespace qh3\n";
}

} // namespace qh3::dat
