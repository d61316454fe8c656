// The judge kit's archives, packed here: a gzipped tar for Linux judges, a zip for
// Windows ones, each holding one folder.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace qh3::dat {

struct KitFile {
    std::string name; // within the kit's folder
    std::string bytes;
    bool program = false; // executable
};

// The longest name a tar entry takes here (the folder's name and a file's): its
// header's field of 100 bytes, with the NUL that ends it.
inline constexpr std::size_t TAR_NAME_MOST = 99;

// The longest of the entries' names (`folder`/ and `folder`/FILE), the first of
// them where two are as long.
std::string longest_entry_name(const std::string& folder, const std::vector<KitFile>& files);

// `folder`/ and its files, in the given order, dated `when`. Throws
// std::length_error for a name longer than TAR_NAME_MOST: callers check first.
std::string tar_gz(const std::string& folder, const std::vector<KitFile>& files, std::time_t when);
std::string zip(const std::string& folder, const std::vector<KitFile>& files, std::time_t when);

} // namespace qh3::dat
