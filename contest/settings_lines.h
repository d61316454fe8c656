// The lines of the voting form that carry the contest's settings, made in one
// place, so that the description's reader can tell a coordinator which setting
// would push its line past the form's width or out of line before any form is
// written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qh3 {

inline constexpr std::size_t FORM_WIDTH = 78;
// The lock screen's welcome line stands on an 80-column screen, not on a form.
inline constexpr std::size_t SCREEN_WIDTH = 80;
// A player row: the name from column 5 and "(NNNk)" ending in column 32 share 28
// columns; the archive's base name takes columns 34-41, ".zip" columns 42-45.
inline constexpr std::size_t PLAYER_NAME_AND_SIZE = 28;
inline constexpr std::size_t ARCHIVE_BASE_NAME = 8;

// One row of the player table, as the contest's description gives it.
struct PlayerRow {
    std::string_view name; // program and version
    std::uint32_t kb;      // download size
    std::string_view archive_base;
};

std::string id_questions_line(std::string_view nick);
std::string voting_questions_line(std::string_view nick);
std::string address_line(std::string_view email);
std::string host_line(std::string_view host);
// The checklist's archive paths: the rookie path stands under the veteran path,
// whatever the host's length.
std::string veteran_path_line(std::string_view host, std::string_view dir);
std::string rookie_path_line(std::string_view host, std::string_view dir);
std::string players_path_line(std::string_view host, std::string_view dir);
std::string players_dir_line(std::string_view dir);
std::string welcome_line(std::string_view contest_name);
// The lock picture's mark (the sample's "QH 3") in its field right of the lock's
// edge, above "Security" and "Lock": LOCK_MARK_WIDTH + 2 columns, the mark centred,
// an odd blank right of it.
inline constexpr std::size_t LOCK_MARK_WIDTH = 8;
std::string lock_mark_field(std::string_view mark);
std::string due_line(std::string_view date);
std::string finish_by_line(std::string_view date);
std::string examples_line(std::string_view file_name);
std::string next_edition_line(std::string_view edition);
std::string send_to_line(std::string_view email, std::string_view nick);
// `archive_base` is the archive's name without ".zip".
std::string player_row(std::string_view name, std::uint32_t kb, std::string_view archive_base);

} // namespace qh3
