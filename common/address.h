// A mail address as the coordinator types one: a judge's in the description, the
// sender of the letters. Plain local@domain only, so that it can stand in a header
// as it is and never carry a second address or a header of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qh3 {

// Why `text` is no plain address ("it holds a space"); nothing when it is one.
std::optional<std::string> address_fault(std::string_view text);

} // namespace qh3
