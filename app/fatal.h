// The fatal exits: a message on the cleared screen, one key, the 80x25 mode back,
// exit status 1.
#pragma once

#include <string_view>

namespace qh3 {

// `why`, when given, says why after the name: "NAME could not be opened: WHY...".
[[noreturn]] void fail_open(const char* name, std::string_view why = {});
// The file opened but cannot be used; `detail` says what is wrong and where.
[[noreturn]] void fail_data(const char* name, std::string_view detail);
// A form was not written, or not completely: nothing was put in its place, and
// `why` says why after "NAME could not be written: ".
[[noreturn]] void fail_write(const char* name, std::string_view why);

} // namespace qh3
