// Putting a finished form on disk without ever losing the one already there.
#pragma once

#include <string>
#include <string_view>

namespace qh3 {

// The form text as it goes into the file: every "\n" becomes CR LF.
std::string with_crlf(std::string_view text);

// Writes `text` (with CR LF line ends) to the file `name` in the current folder,
// replacing any file of that name only once the new one is complete on disk. A
// file that cannot be created ends the program through fail_open, a write that
// fails through fail_write; either way an existing file is left as it was.
void write_form_file(const char* name, std::string_view text);

} // namespace qh3
