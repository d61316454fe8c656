#include "tools/qh3dat/command_io.h"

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

int after_output(std::ostream& out, std::ostream& err, int status) {
    if (out.flush()) {
        return status;
    }
    err << "qh3dat: the output could not be written\n";
    return EXIT_FAULT;
}

} // namespace qh3::dat
