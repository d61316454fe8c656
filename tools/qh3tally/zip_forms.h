// The .FRM files of a zip archive a judge attached, read with zlib: the archive is
// a stranger's, so every size and offset is checked against the bytes there are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::tally {

struct ZipForm {
    std::string name; // as the archive names it
    std::string bytes;
};

struct ZipForms {
    std::vector<ZipForm> forms; // each entry whose name ends in .FRM in any case
    std::string why;            // empty, or why the archive (or an entry) could not be read
};

// Entries larger than `most` are not read; `why` names them.
ZipForms forms_in_zip(std::string_view zip, std::size_t most);

} // namespace qh3::tally
