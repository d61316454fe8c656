// Files on Windows: the wide-character calls, bytes as they are (no text mode), a
// temporary file flushed to the disk and moved over the old one with write-through,
// and a console control event while it is written taking the temporary file away.
#include "common/files.h"
#include "common/paths.h"

#include "common/text.h"
#include "common/whole_read.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <utility>

namespace qh3 {
namespace {

// Narrow names are in the ANSI code page, as the command line gives them.
std::wstring wide(const std::string& path) {
    const int n =
        MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& name) {
    const int n = WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
    WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// Closed however the function that opened it returns.
class Handle {
  public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    bool close() {
        const bool closed = !ok() || CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return closed;
    }

  private:
    HANDLE h_;
};

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE open_existing(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, SHARE_ALL, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD n = 0;
        const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20));
        if (WriteFile(file, bytes.data(), want, &n, nullptr) == 0 || n == 0) {
            return false;
        }
        bytes.remove_prefix(n);
    }
    return true;
}

// While a file is made: a console control event that ends the process (Ctrl+Break, the
// window closed) takes the half-made file with it. One file at a time.
std::array<wchar_t, 4096> made_path{};
std::atomic<bool> making{false};

BOOL WINAPI remove_made_file(DWORD) {
    if (making) {
        DeleteFileW(made_path.data());
    }
    return FALSE; // the process ends as it would have
}

class MadeFile {
  public:
    explicit MadeFile(const std::wstring& path) {
        const std::size_t n = std::min(path.size(), made_path.size() - 1);
        std::copy_n(path.begin(), n, made_path.begin());
        made_path[n] = L'\0';
        making = true;
        SetConsoleCtrlHandler(remove_made_file, TRUE);
    }
    ~MadeFile() {
        SetConsoleCtrlHandler(remove_made_file, FALSE);
        making = false;
    }
    MadeFile(const MadeFile&) = delete;
    MadeFile& operator=(const MadeFile&) = delete;
};

// "dir\name" or "dir/name" as the folder with its separator and the name.
std::pair<std::string, std::string> split_path(const std::string& path) {
    const auto slash = path.find_last_of("/\\:");
    if (slash == std::string::npos) {
        return {{}, path};
    }
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Anything but a regular file we could write and replace is refused before anything is
// made: a folder, a device (CON, NUL, a printer port), a link, a read-only file, and a
// file another program holds open without letting it be written or replaced.
std::string refusal(const std::string& path) {
    const std::wstring name = wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const auto error = static_cast<int>(GetLastError());
        return is_missing(error) ? std::string() : error_text(error);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return "it is a symbolic link";
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return "it is a folder";
    }
    // Refused by Windows itself on opening, but not by wine for a user who may write it.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return error_text(ERROR_ACCESS_DENIED);
    }
    const Handle file(open_existing(name, GENERIC_WRITE | DELETE));
    if (!file.ok()) {
        return error_text(static_cast<int>(GetLastError()));
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        return "it is not a regular file";
    }
    return {};
}

// A new file beside `path` under a name nobody uses, open for writing; empty where none
// could be made, with the error left in GetLastError.
std::pair<std::wstring, HANDLE> make_temporary(const std::string& path) {
    const auto [folder, name] = split_path(path);
    static unsigned made = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = folder + "." + name + ".";
        append_format(temp, "%lu-%u", GetCurrentProcessId(), made++);
        std::wstring wide_temp = wide(temp);
        const HANDLE h = CreateFileW(wide_temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || !name_taken(static_cast<int>(GetLastError()))) {
            return {h != INVALID_HANDLE_VALUE ? std::move(wide_temp) : std::wstring(), h};
        }
    }
    return {{}, INVALID_HANDLE_VALUE};
}

// Written, flushed to the disk and closed; the error of a failure, or 0.
int fill(Handle& file, std::string_view bytes) {
    if (!write_all(file.get(), bytes) || FlushFileBuffers(file.get()) == 0) {
        const auto error = static_cast<int>(GetLastError());
        file.close();
        return error != 0 ? error : ERROR_WRITE_FAULT;
    }
    return file.close() ? 0 : static_cast<int>(GetLastError());
}

} // namespace

std::string error_text(int error) {
    std::array<char, 512> text{};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(error), 0, text.data(),
                                   static_cast<DWORD>(text.size()), nullptr);
    std::string said(text.data(), n);
    // Windows ends its sentences with a full stop and a line end; ours follow on.
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ' ||
                             said.back() == '.')) {
        said.pop_back();
    }
    if (said.empty()) {
        said = "Windows error " + std::to_string(error);
    }
    return printable(said);
}

bool is_missing(int error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool name_taken(int error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

mode_t permissions_of(const std::string&, mode_t otherwise) {
    return otherwise; // Windows keeps no mode; the new file takes the folder's own rights
}

std::string why_not_replaceable(const std::string& path) {
    return refusal(path);
}

WholeFile read_whole_file(const std::string& path, const ReadLimits& limits) {
    WholeFile whole;
    const std::wstring name = wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        whole.status = WholeFile::Status::not_regular; // opened, it could not be read
        return whole;
    }
    const Handle file(open_existing(name, GENERIC_READ));
    if (!file.ok()) {
        whole.error = static_cast<int>(GetLastError());
        return whole;
    }
    const bool regular = GetFileType(file.get()) == FILE_TYPE_DISK;
    if (limits.regular_only && !regular) {
        whole.status = WholeFile::Status::not_regular;
        return whole;
    }
    read_within(
        limits,
        [&file](std::span<std::uint8_t> into, int& error) -> std::ptrdiff_t {
            DWORD n = 0;
            if (ReadFile(file.get(), into.data(), static_cast<DWORD>(into.size()), &n, nullptr) ==
                0) {
                error = static_cast<int>(GetLastError());
                return error == ERROR_BROKEN_PIPE ? 0 : -1; // a pipe's writer went: its end
            }
            return static_cast<std::ptrdiff_t>(n);
        },
        [&] {
            LARGE_INTEGER size{};
            return regular && GetFileSizeEx(file.get(), &size) != 0
                       ? static_cast<std::uint64_t>(size.QuadPart)
                       : std::uint64_t{0};
        },
        whole);
    return whole;
}

ReplaceResult replace_file(const std::string& path, std::string_view bytes) {
    if (std::string why = refusal(path); !why.empty()) {
        return {Replaced::cannot_create, std::move(why)};
    }
    auto [temp, h] = make_temporary(path);
    if (h == INVALID_HANDLE_VALUE) {
        return {Replaced::cannot_create, "no file can be made in its folder (" +
                                             error_text(static_cast<int>(GetLastError())) + ")"};
    }
    Handle file(h);
    const MadeFile guard(temp);
    std::string why;
    if (const int error = fill(file, bytes); error != 0) {
        why = error_text(error);
    } else if (MoveFileExW(temp.c_str(), wide(path).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        why = "the new file could not be put in its place (" +
              error_text(static_cast<int>(GetLastError())) + ")";
    }
    if (!why.empty()) {
        if (DeleteFileW(temp.c_str()) == 0) {
            why += "; its temporary file could not be removed";
        }
        return {Replaced::write_failed, std::move(why)};
    }
    return {};
}

int create_new_file(const std::string& path, std::string_view bytes, mode_t) {
    const std::wstring name = wide(path);
    Handle file(CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok()) {
        return static_cast<int>(GetLastError());
    }
    const MadeFile guard(name); // a control event now takes the half-made file away
    const int error = fill(file, bytes);
    if (error != 0) {
        DeleteFileW(name.c_str());
    }
    return error;
}

bool is_folder_separator(char c) {
    return c == '/' || c == '\\';
}

std::optional<FileIdentity> file_identity(const std::string& path) {
    // No access asked for, only the file's information: a file another program holds
    // open without sharing answers too. Folders open only with backup semantics.
    const Handle file(CreateFileW(wide(path).c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.ok()) {
        return std::nullopt;
    }
    FileIdentity identity;
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(file.get(), FileIdInfo, &id, sizeof id) != 0) {
        identity.volume = id.VolumeSerialNumber;
        static_assert(sizeof id.FileId.Identifier == sizeof identity.file);
        std::memcpy(identity.file.data(), id.FileId.Identifier, identity.file.size());
        return identity;
    }
    // A file system with no 128-bit IDs (FAT, older servers): the 64-bit index.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file.get(), &info) == 0) {
        return std::nullopt;
    }
    identity.volume = info.dwVolumeSerialNumber;
    const std::uint64_t index = std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
    std::memcpy(identity.file.data(), &index, sizeof index);
    return identity;
}

namespace {

// The path made whole as Windows itself makes it before opening: the working folder
// (of the drive), "." and "..", '/' as '\', trailing dots and blanks gone.
std::wstring full_path(const std::string& path) {
    const std::wstring name = wide(path);
    std::wstring full(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD n =
            GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) {
            return name;
        }
        if (n < full.size()) {
            full.resize(n);
            return full;
        }
        full.resize(n);
    }
    return name;
}

bool same_letter(wchar_t a, wchar_t b) {
    return CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

// `pattern`'s '*' (any run of characters) and '?' (any one) over `name`, in any letter
// case. FindFirstFileW matches short 8.3 names too (`*.FRM` finds `a.FRMX` by its
// `A~1.FRM`), so each name it finds is matched again here.
bool matches(std::wstring_view pattern, std::wstring_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::wstring_view::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || same_letter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star != std::wstring_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') {
        ++p;
    }
    return p == pattern.size();
}

class Search {
  public:
    Search(const std::wstring& pattern, WIN32_FIND_DATAW& found)
        : h_(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                              nullptr, 0)) {}
    ~Search() {
        if (ok()) {
            FindClose(h_);
        }
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    bool next(WIN32_FIND_DATAW& found) const { return FindNextFileW(h_, &found) != 0; }

  private:
    HANDLE h_;
};

} // namespace

bool same_place_by_name(const std::string& a, const std::string& b) {
    const std::wstring first = full_path(a);
    const std::wstring second = full_path(b);
    return CompareStringOrdinal(first.data(), static_cast<int>(first.size()), second.data(),
                                static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

std::vector<std::string> names_matching(const std::string& name) {
    const std::size_t cut = name.find_last_of("/\\:");
    const std::string folder = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
    const std::string last = name.substr(folder.size());
    if (last.find_first_of("*?") == std::string::npos) {
        return {name};
    }
    const std::wstring pattern = wide(last);
    std::vector<std::wstring> found_names;
    WIN32_FIND_DATAW found{};
    const Search search(wide(name), found);
    for (bool more = search.ok(); more; more = search.next(found)) {
        const std::wstring_view found_name(found.cFileName);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            matches(pattern, found_name)) {
            found_names.emplace_back(found_name);
        }
    }
    std::ranges::sort(found_names);
    std::vector<std::string> names;
    names.reserve(found_names.size());
    for (const std::wstring& found_name : found_names) {
        names.push_back(folder + narrow(found_name));
    }
    return names;
}

} // namespace qh3
