// What every platform's files share: how a failure is worded.
#include "common/files.h"

#include "common/paths.h"

namespace qh3 {

std::string read_failure(std::string_view name, const WholeFile& read) {
    return shown_path(name) + ": error: cannot be " +
           (read.status == WholeFile::Status::cannot_open ? "opened: " : "read: ") +
           error_text(read.error) + "\n";
}

std::string write_failure(std::string_view name, const ReplaceResult& written) {
    return shown_path(name) + ": error: cannot be written: " + written.why + "\n";
}

} // namespace qh3
