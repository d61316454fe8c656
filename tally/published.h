// What the page to publish says of its forms and judges: the digest anyone can
// recompute from the forms, and the judges by letter, since a judge ID is what a
// judge signs in with.
#pragma once

#include "tally/report.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::tally {

// A form as read from its file, byte for byte.
struct FormBytes {
    std::optional<std::string> judge; // the ID the form names, if one can be read
    std::string name;                 // as given
    std::string bytes;
};

struct FormsDigest {
    std::size_t forms = 0;
    std::string sha256; // over every form's bytes, one after the other, in judge-ID order
    std::string key;    // what orders the judges' letters; never shown
};

// The forms in judge-ID order (bytewise; a form without one after them, by name),
// digested as `cat` of them in that order to sha256sum would.
FormsDigest digest_forms(std::vector<FormBytes> forms);

// "A" to "Z", then "AA", "AB" ... "ZZ", "AAA": the letters of the index'th judge.
std::string judge_letters(std::size_t index);

// Each ID's place among `ids` in the order of the SHA-256 of the key, a line end
// and the ID: an order that tells nothing of the IDs to anyone without the forms.
std::map<std::string, std::size_t> judge_places(std::vector<std::string> ids, std::string_view key);

// The report with every judge ID, and every form name, replaced by "Judge " and the
// letters of its place, the judges in that order; a form of no judge in `places`
// becomes "a form".
Report with_judges_lettered(Report report, const std::map<std::string, std::size_t>& places,
                            const std::vector<ReadBallot>& ballots);

} // namespace qh3::tally
