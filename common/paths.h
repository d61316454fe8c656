// Names of files: their parts, how messages show them, what a wildcard stands for,
// and when two names are one file. Each platform's file system has its own rules;
// the callers have one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace qh3 {

// Whether the byte ends a folder's name in a path: '/', and on Windows '\' too.
bool is_folder_separator(char c);

// The part of a path after its last folder separator.
std::string_view base_name(std::string_view path);

// A path as messages show it: as typed, with what printable() escapes escaped but the
// folder separators kept, so that "forms\10001.FRM" reads so on Windows.
std::string shown_path(std::string_view path);

// What tells one file from another however it is named (another spelling of the
// path, a hard link): the device and inode on POSIX, the volume's serial number and
// the file's ID on Windows, whose C library gives no inode. Nothing where no file
// answers to the name; a FIFO is not opened, so never waited on.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::array<std::uint8_t, 16> file{};
    bool operator==(const FileIdentity&) const = default;
    // An order for maps of them.
    bool operator<(const FileIdentity& other) const {
        return std::tie(volume, file) < std::tie(other.volume, other.file);
    }
};
std::optional<FileIdentity> file_identity(const std::string& path);

// Whether two paths would name one place, by their names alone: each made whole (the
// working folder, "." and "..", the separators), then compared as the file system
// compares names: byte for byte on POSIX, regardless of letter case on Windows.
bool same_place_by_name(const std::string& a, const std::string& b);

// Whether two names are one file: one identity where a file answers to either, the
// same place by name where none answers to either (a file yet to be made).
bool same_file(const std::string& a, const std::string& b);

// The files a name given on the command line stands for. On Windows, whose shells
// hand `*.FRM` over as typed, a name with '*' or '?' in its last part stands for the
// files (not folders) of its folder that it matches, in any letter case, sorted, each
// with the folder as typed; none when nothing matches. Elsewhere the shell has done
// that, and a name stands for itself.
std::vector<std::string> names_matching(const std::string& name);

} // namespace qh3
