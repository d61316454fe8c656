// What the judge kit holds besides the programs and the data file: the judges'
// instructions, JUDGES.TXT, and the description's examples file.
#pragma once

#include "description/description.h"
#include "tools/qh3dat/kit_platforms.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace qh3::dat {

// JUDGES.TXT of the judge kit: how to run the program, what to mail back and where;
// in the line ends of the judges' own editors.
std::string judges_text(const ContestSettings& settings, const KitPlatform& platform);

// `text` with every line end CR LF, for Windows judges' editors: a LF gets a CR
// before it unless one stands there already.
std::string with_crlf(std::string_view text);

// The examples file the description `source` names, read from beside it; nothing,
// said on `err`, when it cannot be read or is far too big.
std::optional<std::string> read_examples(const std::filesystem::path& source,
                                         const ContestSettings& settings, std::ostream& err);

} // namespace qh3::dat
