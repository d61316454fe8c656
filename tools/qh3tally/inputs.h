// What both commands read: the forms, each file once, and the data file.
#pragma once

#include "contest/records.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qh3::tally {

// The form's text, or nothing with the reason said on `err`.
std::optional<std::string> read_form_text(const std::string& path, std::ostream& err);

// A results page's bytes, or nothing with the reason said on `err`.
std::optional<std::string> read_page_text(const std::string& path, std::ostream& err);

// The data file decoded whole, or nothing with the reason said on `err`.
std::optional<ContestImage> read_contest(const std::string& path, std::ostream& err);

// Each file once, however it is named: another path to a file named already (or a
// hard link to it) is left out with a note on `notes`, so that one judge's form is
// not taken for two.
std::vector<std::string> distinct_files(const std::vector<std::string>& paths, std::ostream& notes);

} // namespace qh3::tally
