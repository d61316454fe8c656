// The description's [contest] table: what the forms and the lock screen carry
// and the data file does not, each setting checked against the line it fills.
#pragma once

#include "description/description.h"
#include "description/reader.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qh3::dat {

// The names `qh3dat kit` gives its own files, in a kit or beside the kits.
struct KitOwnName {
    std::string_view name;
    std::string_view what;
};
inline constexpr std::array<KitOwnName, 7> KIT_OWN_NAMES{{
    {"QH3VOTER.DAT", "the kit's data file"},
    {"JUDGES.TXT", "the judges' instructions"},
    {"qh3voter", "the judge program"},
    {"qh3tally", "the form checker"},
    {"qh3voter.exe", "the Windows kit's judge program"},
    {"qh3tally.exe", "the Windows kit's form checker"},
    {"SHA256SUMS", "the kits' checksums"},
}};

// The columns a terminal or an editor gives UTF-8 text: none to a combining mark,
// two to a wide letter, one to a byte of no character.
std::size_t columns(std::string_view text);

// Printable ASCII for a terminal that shows one byte a cell: each letter beyond
// ASCII as its base letter where that is ASCII (å as a), else as '?'; a combining
// mark is left out, as the letter it sits on stands already.
std::string ascii_form(std::string_view text);

// One byte for each code point: the columns it takes, 0 to 2, as the judge program's
// settings block carries them (a byte of no character counts one).
std::string widths_of(std::string_view text);

// `description_dir`, where the examples file must be; not looked at when not given.
std::optional<ContestSettings>
read_settings(const toml::node& node, const std::optional<std::filesystem::path>& description_dir,
              Diagnostics& out);

} // namespace qh3::dat
