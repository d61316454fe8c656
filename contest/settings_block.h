// The contest's settings as the judge program carries them: one block of fixed
// size in its image, which the build fills from the description and `qh3dat kit`
// rewrites in a copy of a built program. The program reads nothing else for them.
//
// The block: a 16-byte marker, then little-endian 32-bit words (format version,
// the block's size, a checksum of everything after it, the number of player
// rows), then each text in a slot of its own (a length byte and the bytes), then
// MAX_PLAYERS rows of a name slot, an archive base name slot and the size in kB.
#pragma once

#include "contest/format.h"
#include "contest/settings_lines.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qh3 {

// The settings the forms and the lock screen carry, as views over their bytes.
struct ContestText {
    std::string_view name;
    std::string_view form_title;
    std::string_view due_date;
    std::string_view examples_file;
    std::string_view players_dir;
    std::string_view veteran_dir;
    std::string_view rookie_dir;
    std::string_view next_edition;
    std::string_view id_nick;
    std::string_view id_email;
    std::string_view voting_nick;
    std::string_view voting_email;
    std::string_view archive_host;
    std::vector<PlayerRow> player_rows;
    // The name as a terminal of one byte a cell shows it: printable ASCII, made by
    // the tools, which know Unicode, so that the judge program need not.
    std::string_view name_shown;
    // One byte for each code point of `name`: the columns it takes on a terminal, 0
    // for a mark that joins the letter before it, 1, or 2 for a wide letter; measured
    // by the tools, so that a UTF-8 terminal can be shown the name itself.
    std::string_view name_widths;
    // The lock picture's mark, 1 to 8 characters, above "Security" and "Lock".
    std::string_view lock_mark;
};

namespace settings_block {

inline constexpr std::uint32_t VERSION = 4;
inline constexpr std::size_t MARKER_SIZE = 16;
inline constexpr std::size_t VERSION_AT = MARKER_SIZE;
inline constexpr std::size_t SIZE_AT = VERSION_AT + 4;
inline constexpr std::size_t CHECKSUM_AT = SIZE_AT + 4;
inline constexpr std::size_t ROWS_AT = CHECKSUM_AT + 4; // the checksum covers this on
inline constexpr std::size_t TEXTS_AT = ROWS_AT + 4;

// A slot holds a length byte and at most `capacity` bytes.
inline constexpr std::size_t TEXT_CAPACITY = 63;
inline constexpr std::size_t ROW_NAME_CAPACITY = 31;
inline constexpr std::size_t ROW_BASE_CAPACITY = 15;
// A player row's fields, from the row's start: the name's slot, the archive's base
// name's slot, the size in kB as a word.
inline constexpr std::size_t ROW_NAME_AT = 0;
inline constexpr std::size_t ROW_BASE_AT = ROW_NAME_AT + 1 + ROW_NAME_CAPACITY;
inline constexpr std::size_t ROW_KB_AT = ROW_BASE_AT + 1 + ROW_BASE_CAPACITY;
inline constexpr std::size_t ROW_SIZE = ROW_KB_AT + 4;

// Each text, in the block's order, under the description's name for it.
struct TextField {
    std::string_view key;
    std::string_view ContestText::*field;
};
inline constexpr std::array<TextField, 16> TEXTS{{
    {"name", &ContestText::name},
    {"form_title", &ContestText::form_title},
    {"due_date", &ContestText::due_date},
    {"examples_file", &ContestText::examples_file},
    {"archive_dirs.players", &ContestText::players_dir},
    {"archive_dirs.veteran", &ContestText::veteran_dir},
    {"archive_dirs.rookie", &ContestText::rookie_dir},
    {"next_edition", &ContestText::next_edition},
    {"id_coordinator.nick", &ContestText::id_nick},
    {"id_coordinator.email", &ContestText::id_email},
    {"voting_coordinator.nick", &ContestText::voting_nick},
    {"voting_coordinator.email", &ContestText::voting_email},
    {"archive_host", &ContestText::archive_host},
    {"name as shown", &ContestText::name_shown},
    {"name's widths", &ContestText::name_widths},
    {"lock_mark", &ContestText::lock_mark},
}};
inline constexpr std::size_t ROWS_START = TEXTS_AT + TEXTS.size() * (1 + TEXT_CAPACITY);
inline constexpr std::size_t SIZE = ROWS_START + MAX_PLAYERS * ROW_SIZE;

// Where the slot of TEXTS[i] starts, and where player row i starts.
constexpr std::size_t text_at(std::size_t i) {
    return TEXTS_AT + i * (1 + TEXT_CAPACITY);
}
constexpr std::size_t row_at(std::size_t i) {
    return ROWS_START + i * ROW_SIZE;
}

std::uint32_t read_word(std::span<const std::uint8_t> bytes, std::size_t at);
std::uint32_t checksum(std::span<const std::uint8_t> block);

// Why a block is not read: of another version (a template or a program built by
// another qh3dat), or damaged; `what` says it in words.
struct Refusal {
    enum class Kind : std::uint8_t { other_version, damaged };
    Kind kind = Kind::damaged;
    std::uint32_t version = 0; // the block's, where it is of another version
    std::string what;
};

// The settings in a block of SIZE bytes, as views into it; or why not ("its
// checksum does not match: it is damaged"). The marker is not looked at. The
// name's widths must be one for each code point of a name of sound UTF-8.
std::variant<ContestText, Refusal> decode(std::span<const std::uint8_t> block);

// The block for `text`; or, for the first setting that does not fit, why
// ("voting_coordinator.email: 70 bytes, more than the 63 the program holds").
std::variant<std::vector<std::uint8_t>, std::string> encode(const ContestText& text);

// Where the one block of a program's image starts; or why the file is no
// template ("no settings block" or "2 settings blocks").
std::variant<std::size_t, std::string> find(std::span<const std::uint8_t> image);

} // namespace settings_block
} // namespace qh3
