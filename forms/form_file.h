// Putting a finished form on disk without ever losing the one already there.
#pragma once

#include "common/files.h"

#include <string>
#include <string_view>

namespace qh3 {

// The form text as it goes into the file: every "\n" becomes CR LF.
std::string with_crlf(std::string_view text);

struct FormWrite {
    Replaced outcome = Replaced::done;
    std::string kept_as; // where an earlier, different form was kept; empty for none
    std::string why;     // unless done, the reason, to follow "could not be ...: "
};

// Writes `text` (with CR LF line ends) to the file `name` in the current folder,
// replacing any file of that name only once the new one is complete on disk. An
// earlier file that differs from the new form (a judge may have filled it in) is
// first kept as NAME.BAK, or the first free of NAME.B01 to NAME.B99, with its
// permissions; with none free, nothing is written. Only a file that is not there
// is no earlier form: one that cannot be read is never replaced. Unless done, an
// existing file is left as it was and no copy of it stays behind.
FormWrite write_form_file(const char* name, std::string_view text);

// The same for a form's bytes as they stand, a form that came from elsewhere: its
// line ends and encoding kept.
FormWrite write_form_bytes(const std::string& name, std::string_view bytes);

} // namespace qh3
