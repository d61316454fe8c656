// Putting a finished form on disk without ever losing the one already there.
#pragma once

#include "common/files.h"

#include <string>
#include <string_view>

namespace qh3 {

// The form text as it goes into the file: every "\n" becomes CR LF.
std::string with_crlf(std::string_view text);

// Writes `text` (with CR LF line ends) to the file `name` in the current folder,
// replacing any file of that name only once the new one is complete on disk.
// Unless done, an existing file is left as it was.
Replaced write_form_file(const char* name, std::string_view text);

} // namespace qh3
