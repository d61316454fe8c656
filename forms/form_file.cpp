#include "forms/form_file.h"

#include "common/text.h"

#include <cstdio>
#include <string>

namespace qh3 {
namespace {

// A filled-in form is some kilobytes; anything far larger is not one to copy.
constexpr std::size_t LARGEST_EARLIER_FORM = std::size_t{64} << 20;
// Backups go from NAME.BAK (0) to NAME.B99.
constexpr int LAST_BACKUP = 99;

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

// Copies the earlier form, with its permissions, to the first free backup name,
// which goes to `kept_as`; empty, or why it could not be kept.
std::string keep_copy(const std::string& name, std::string_view earlier, std::string& kept_as) {
    const mode_t mode = permissions_of(name, 0600);
    const std::string stem = name.substr(0, name.rfind('.'));
    for (int n = 0; n <= LAST_BACKUP; ++n) {
        const std::string backup = backup_name(stem, n);
        const int error = create_new_file(backup, earlier, mode);
        if (error == 0) {
            kept_as = backup;
            return {};
        }
        if (!name_taken(error)) {
            return "the form already there could not be kept as " + backup + " (" +
                   error_text(error) + ")";
        }
    }
    return "all " + std::to_string(LAST_BACKUP + 1) + " backup names (" + backup_name(stem, 0) +
           ", " + backup_name(stem, 1) + " to " + backup_name(stem, LAST_BACKUP) + ") are taken";
}

// Keeps a copy of an earlier form that differs from the new one; empty, or why
// it could not be kept.
std::string keep_if_changed(const std::string& name, const WholeFile& earlier,
                            std::string_view bytes, std::string& kept_as) {
    const std::string_view was(reinterpret_cast<const char*>(earlier.bytes.data()),
                               earlier.bytes.size());
    if (earlier.cut()) {
        return "the form already there is over " + std::to_string(LARGEST_EARLIER_FORM >> 20) +
               " MiB, too large to keep a copy of";
    }
    return was == bytes ? std::string() : keep_copy(name, was, kept_as);
}

// Why an earlier form that stands there could not be read.
std::string unreadable(const WholeFile& earlier) {
    if (earlier.status == WholeFile::Status::not_regular) {
        return "it is not a regular file";
    }
    return "the form already there cannot be read (" + error_text(earlier.error) + ")";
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
    return write_form_bytes(name, with_crlf(text));
}

FormWrite write_form_bytes(const std::string& name, std::string_view bytes) {
    if (std::string why = why_not_replaceable(name); !why.empty()) {
        return {Replaced::cannot_create, {}, std::move(why)};
    }
    FormWrite result;
    const WholeFile earlier = read_whole_file(name, {LARGEST_EARLIER_FORM, true});
    if (earlier.status == WholeFile::Status::read) {
        result.why = keep_if_changed(name, earlier, bytes, result.kept_as);
    } else if (earlier.status != WholeFile::Status::cannot_open || !is_missing(earlier.error)) {
        result.why = unreadable(earlier); // one we cannot read we cannot keep
    }
    if (!result.why.empty()) {
        result.outcome = Replaced::write_failed;
        return result;
    }
    ReplaceResult replaced = replace_file(name, bytes);
    result.outcome = replaced.outcome;
    result.why = std::move(replaced.why);
    if (result.outcome != Replaced::done && !result.kept_as.empty()) {
        // The earlier form is still in its place.
        if (std::remove(result.kept_as.c_str()) != 0) {
            result.why += "; its copy " + result.kept_as + " could not be removed";
        }
        result.kept_as.clear();
    }
    return result;
}

} // namespace qh3
