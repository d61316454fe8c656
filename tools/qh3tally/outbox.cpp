/*
 * Writes a set of files as one new folder. The files go into a working folder under a hidden name
 * first, and one rename at the end makes them appear together under the name asked for. A failure
 * after the working folder is made passes through give_up, which removes it and reports why.
 */
#include "tools/qh3tally/outbox.h"

#include "common/files.h"
#include "common/text.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace qh3::tally {
namespace fs = std::filesystem;

bool write_outbox(const std::string& folder, const std::vector<OutboxFile>& files,
                  std::ostream& err) {
    const std::string shown = printable(folder);
    const fs::path target(folder);
    std::error_code ec;
    // Does not follow links, so a symbolic link is refused even when it leads to an empty folder.
    const fs::file_status status = fs::symlink_status(target, ec);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) {
            err << shown << ": error: cannot be the letters' folder: it is no folder\n";
            return false;
        }
        if (!fs::is_empty(target, ec) || ec) {
            // An earlier run's letters would be sent again beside these.
            err << shown << ": error: cannot be the letters' folder: it holds files already; "
                << "give a new or empty folder\n";
            return false;
        }
    }
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // "mail/out" in process 42 gives "mail/.out.42.part": the same parent keeps the rename within
    // one file system.
    const fs::path partial =
        parent / ("." + target.filename().string() + "." + std::to_string(getpid()) + ".part");
    // False with no error code means the name was already taken, hence the two messages.
    if (!fs::create_directory(partial, ec) || ec) {
        err << shown << ": error: cannot be written: "
            << (ec ? ec.message() : std::string("a file stands at its working name")) << "\n";
        return false;
    }
    const auto give_up = [&](const std::string& why) {
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        err << why;
        return false;
    };
    for (const OutboxFile& file : files) {
        if (const int error = create_new_file((partial / file.name).string(), file.bytes, 0644);
            error != 0) {
            return give_up(printable((target / file.name).string()) +
                           ": error: cannot be written: " + error_text(error) + "\n");
        }
    }
    // POSIX lets a folder replace an empty one but not a filled one, so files put there since the
    // check above make this fail.
    fs::rename(partial, target, ec);
    if (ec) {
        return give_up(shown + ": error: cannot be written: " + ec.message() + "\n");
    }
    return true;
}

} // namespace qh3::tally
