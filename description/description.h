// The contest description, the TOML text a coordinator edits, read into the data
// file's records and the [contest] settings the forms are compiled with.
#pragma once

#include "contest/records.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qh3::dat {

struct Diagnostic {
    std::size_t line; // 1-based line of the description
    bool error;
    std::string text;
};

// "SOURCE:LINE: text", or "SOURCE:LINE: warning: text".
std::string format_diagnostic(std::string_view source, const Diagnostic& diagnostic);

struct BuildOptions {
    // Where to find NAME.EXT and NAME.ZIP for songs whose sizes are left out.
    std::optional<std::filesystem::path> songs_dir;
    // The description's folder, where its examples file must be; not looked at
    // when not given.
    std::optional<std::filesystem::path> description_dir;
};

// The [contest] table: what the voting form carries and the data file does not.
struct ContestSettings {
    struct Coordinator {
        std::string nick;
        std::string email;
    };
    struct PlayerRow {
        std::string name;
        std::uint32_t kb = 0;
        std::string archive_base; // the archive's name without ".zip"
    };
    struct ArchiveDirs {
        std::string players;
        std::string veteran;
        std::string rookie;
    };
    std::string name;       // the lock screen's, JUDGES.TXT's and --version's
    std::string form_title; // before ".Voting.Form" in both forms' first and last lines
    std::string due_date;
    std::string examples_file; // a file beside the description, for the kit
    ArchiveDirs archive_dirs;
    std::string next_edition;
    Coordinator id_coordinator;
    Coordinator voting_coordinator;
    std::string archive_host;
    std::vector<PlayerRow> player_rows;
    std::string name_shown;  // the name in printable ASCII, for the judge program's screens
    std::string name_widths; // each code point's columns, for a UTF-8 terminal's screens
    std::string lock_mark;   // the lock picture's mark, 1 to LOCK_MARK_WIDTH characters
};

struct BuildResult {
    std::optional<std::vector<std::uint8_t>> file; // absent when any diagnostic is an error
    std::vector<Diagnostic> diagnostics;           // in line order
    std::optional<ContestSettings> settings;       // when the description has [contest]
    // Per [[judge]], in order: its address for the coordinator's letters, empty
    // where none is given.
    std::vector<std::string> judge_emails;
};

// `source` names the description in TOML parse messages.
BuildResult build_data_file(std::string_view description, std::string_view source,
                            const BuildOptions& options = {});

// The description in the file `source` read, within its size limit, and built
// with its examples file looked for beside it; or why it cannot be read, as
// "SOURCE: cannot be opened: why".
std::variant<BuildResult, std::string> build_description_file(const std::filesystem::path& source,
                                                              BuildOptions options);

} // namespace qh3::dat
