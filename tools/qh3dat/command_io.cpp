#include "tools/qh3dat/command_io.h"

#include "description/limits.h"
#include "tools/qh3dat/commands.h"

#include <cstring>

namespace qh3::dat {

std::optional<WholeFile> read_input(const std::filesystem::path& file, std::ostream& err,
                                    std::size_t most) {
    WholeFile read = read_whole_file(file.string(), {most, false});
    if (read.status == WholeFile::Status::read) {
        return read;
    }
    err << file.string() << ": cannot be "
        << (read.status == WholeFile::Status::cannot_open ? "opened: " : "read: ")
        << std::strerror(read.error) << "\n";
    return std::nullopt;
}

std::optional<BuildResult> build_description(const std::filesystem::path& source,
                                             const BuildOptions& options, std::ostream& err) {
    // One byte past the limit is enough to refuse a description that is too large.
    const auto text = read_input(source, err, MAX_DESCRIPTION_BYTES + 1);
    if (!text) {
        return std::nullopt;
    }
    BuildOptions beside = options;
    beside.description_dir = source.has_parent_path() ? source.parent_path() : ".";
    return build_data_file(
        std::string_view(reinterpret_cast<const char*>(text->bytes.data()), text->bytes.size()),
        source.string(), beside);
}

bool write_output(const std::filesystem::path& path, std::string_view bytes, std::ostream& err) {
    const ReplaceResult written = replace_file(path.string(), bytes);
    if (written.outcome != Replaced::done) {
        err << path.string() << ": cannot be written: " << written.why << "\n";
        return false;
    }
    return true;
}

int after_output(std::ostream& out, std::ostream& err, int status) {
    if (out.flush()) {
        return status;
    }
    err << "qh3dat: the output could not be written\n";
    return EXIT_FAULT;
}

} // namespace qh3::dat
