#include "forms/form_file.h"

#include "common/text.h"

#include <optional>
#include <unistd.h>

namespace qh3 {
namespace {

// A filled-in form is some kilobytes; anything far larger is not one to copy.
constexpr std::size_t LARGEST_EARLIER_FORM = std::size_t{64} << 20;

// NAME.BAK, then NAME.B01 ... NAME.B99.
std::string backup_name(const std::string& stem, int n) {
    std::string name = stem;
    if (n == 0) {
        name += ".BAK";
    } else {
        append_format(name, ".B%02d", n);
    }
    return name;
}

// Copies the earlier form to the first free backup name; its name, or nothing when
// none is free or the copy fails.
std::optional<std::string> keep_copy(const std::string& name, std::string_view earlier) {
    const std::string stem = name.substr(0, name.rfind('.'));
    for (int n = 0; n <= 99; ++n) {
        const std::string backup = backup_name(stem, n);
        bool exists = false;
        if (create_new_file(backup, earlier, exists)) {
            return backup;
        }
        if (!exists) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

std::string with_crlf(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    return bytes;
}

FormWrite write_form_file(const char* name, std::string_view text) {
    if (!why_not_replaceable(name).empty()) {
        return {Replaced::cannot_create, {}};
    }
    const std::string bytes = with_crlf(text);
    FormWrite result;
    const WholeFile earlier = read_whole_file(name, {LARGEST_EARLIER_FORM, true});
    if (earlier.status == WholeFile::Status::read) {
        const std::string_view was(reinterpret_cast<const char*>(earlier.bytes.data()),
                                   earlier.bytes.size());
        if (earlier.cut() || was != bytes) {
            const auto kept = earlier.cut() ? std::nullopt : keep_copy(name, was);
            if (!kept) {
                return {Replaced::write_failed, {}};
            }
            result.kept_as = *kept;
        }
    } else if (earlier.status != WholeFile::Status::cannot_open) {
        return {Replaced::write_failed, {}}; // one we cannot read we cannot keep
    }
    result.outcome = replace_file(name, bytes).outcome;
    if (result.outcome != Replaced::done && !result.kept_as.empty()) {
        unlink(result.kept_as.c_str()); // the earlier form is still in its place
        result.kept_as.clear();
    }
    return result;
}

} // namespace qh3
