/*
 * Expands command-line names into files, reads and replaces files whole, and settles a tool's exit
 * status. Failures are worded on `err` and come back as false, an empty optional or EXIT_FAULT, so
 * the caller decides whether to go on.
 */
#include "tools/cli/files.h"

#include "common/paths.h"
#include "tools/cli/exit_status.h"

namespace qh3::cli {

NamedFiles named_files(const std::vector<std::string>& names) {
    NamedFiles named;
    for (const std::string& name : names) {
        std::vector<std::string> files = names_matching(name);
        if (files.empty()) {
            named.unmatched.push_back(name);
        }
        // Nothing is merged here: a file that two names match is listed twice.
        named.files.insert(named.files.end(), files.begin(), files.end());
    }
    return named;
}

bool all_matched(const NamedFiles& named, std::ostream& err) {
    for (const std::string& name : named.unmatched) {
        err << shown_path(name) << ": error: cannot be opened: no file matches the name\n";
    }
    return named.unmatched.empty();
}

std::optional<WholeFile> read_input(const std::filesystem::path& file, std::ostream& err,
                                    std::size_t most) {
    WholeFile read = read_whole_file(file.string(), {most, false});
    if (read.status == WholeFile::Status::read) {
        return read;
    }
    err << read_failure(file.string(), read);
    return std::nullopt;
}

bool write_output(const std::filesystem::path& path, std::string_view bytes, std::ostream& err) {
    const ReplaceResult written = replace_file(path.string(), bytes);
    if (written.outcome != Replaced::done) {
        err << write_failure(path.string(), written);
        return false;
    }
    return true;
}

int after_output(std::string_view program, std::ostream& out, std::ostream& err, int status) {
    // Buffered bytes may fail only when flushed, and a failure of an earlier write still makes
    // this test false, so call this after the last write to `out`. A failure replaces even a
    // nonzero `status`: EXIT_USAGE (2) becomes EXIT_FAULT (1).
    if (out.flush()) {
        return status;
    }
    err << program << ": the output could not be written\n";
    return EXIT_FAULT;
}

} // namespace qh3::cli
