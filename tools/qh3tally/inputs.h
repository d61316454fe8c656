// What both commands read: the forms, each file once, and the data file.
#pragma once

#include "contest/records.h"
#include "tally/ballot.h"

#include <functional>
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

// A form as the tally takes it: the name it is known by, whose last part the
// copy-name rule reads for a judge ID, and its bytes, wherever the caller found them.
struct FormInput {
    std::string name;
    std::string text;
};

// Each form named, once (distinct_files), read and handed to `each` in turn; a file
// that cannot be read is said on `err` in its place. False when any could not be.
bool each_form_file(const std::vector<std::string>& paths, std::ostream& err,
                    const std::function<void(const FormInput&)>& each);

// The form read and matched to the book as check reads it: a form naming more songs
// than a contest holds has that error first.
Ballot checked_ballot(const FormInput& form, SongBook& book);

} // namespace qh3::tally
