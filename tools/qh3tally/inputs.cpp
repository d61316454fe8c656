/*
 * Turns paths into size-limited text, a decoded contest image or ballots. read_text does the
 * shared work for forms, results pages and the data file: it gives nothing when a read fails or
 * the file is over its limit, and its callers pass that on. each_form_file drops repeated files
 * first, then reads one form at a time and hands it to the caller's function before reading the
 * next. No state is kept here between calls: the song book that checked_ballot works on is the
 * caller's.
 */
#include "tools/qh3tally/inputs.h"
#include "tools/qh3tally/commands.h"

#include "common/paths.h"
#include "contest/format.h"
#include "tally/form_reader.h"
#include "tools/cli/files.h"

#include <cstdlib>
#include <map>
#include <span>
#include <utility>

namespace qh3::tally {
namespace {

// Far more than any form with 140 songs and long comments; what lies past it is
// no form.
constexpr std::size_t FORM_READ_LIMIT = std::size_t{1} << 20;
// A page of 256 judges and 140 songs, each song's plot a ring per judge, is a few
// MiB.
constexpr std::size_t PAGE_READ_LIMIT = std::size_t{64} << 20;

std::optional<std::string> read_text(const std::string& path, std::size_t most, std::ostream& err) {
    // One byte past the limit is asked for, so that a file of exactly `most` bytes still passes
    // while a longer one shows itself by its size, without being read whole.
    const std::optional<WholeFile> read = cli::read_input(path, err, most + 1);
    if (!read) {
        return std::nullopt;
    }
    if (read->bytes.size() > most) {
        err << shown_path(path) << ": error: larger than " << most / 1024 << " KiB; not read\n";
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(read->bytes.data()), read->bytes.size());
}

} // namespace

std::optional<std::string> read_form_text(const std::string& path, std::ostream& err) {
    return read_text(path, FORM_READ_LIMIT, err);
}

std::optional<std::string> read_page_text(const std::string& path, std::ostream& err) {
    return read_text(path, PAGE_READ_LIMIT, err);
}

std::optional<ContestImage> read_contest(const std::string& path, std::ostream& err) {
    const std::optional<std::string> bytes = read_text(path, DATA_FILE_READ_LIMIT, err);
    if (!bytes) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                             bytes->size());
    DecodedImage decoded = decode_image(file);
    if (decoded.ended_early) {
        err << shown_path(path)
            << ": error: not a whole data file: " << describe(*decoded.ended_early) << "\n";
        return std::nullopt;
    }
    // The image is a member of a local, which a plain return would copy; the move avoids that.
    return std::move(decoded.image);
}

std::vector<std::string> distinct_files(const std::vector<std::string>& paths,
                                        std::ostream& notes) {
    std::map<FileIdentity, std::string> seen;
    std::vector<std::string> distinct;
    for (const std::string& path : paths) {
        // A path whose identity cannot be had is kept, so that the read that follows reports it.
        if (const std::optional<FileIdentity> identity = file_identity(path)) {
            // try_emplace leaves an existing entry alone, so the note names the path that came
            // first and is the one read.
            const auto [first, fresh] = seen.try_emplace(*identity, path);
            if (!fresh) {
                notes << shown_path(path) << ": note: the same file as "
                      << shown_path(first->second) << ", read once\n";
                continue;
            }
        }
        distinct.push_back(path);
    }
    return distinct;
}

bool each_form_file(const std::vector<std::string>& paths, std::ostream& err,
                    const std::function<void(const FormInput&)>& each) {
    bool all_read = true;
    for (const std::string& path : distinct_files(paths, err)) {
        std::optional<std::string> text = read_form_text(path, err);
        if (!text) {
            all_read = false;
            continue;
        }
        each(FormInput{path, std::move(*text)});
    }
    return all_read;
}

Ballot checked_ballot(const FormInput& form, SongBook& book) {
    Ballot ballot = make_ballot(read_form(form.name, form.text), book);
    // Asked once the form is matched, as make_ballot works on the same book.
    if (const auto many = too_many_songs(book)) {
        ballot.problems.insert(ballot.problems.begin(),
                               {0, Severity::error, "the form names " + *many});
    }
    return ballot;
}

Terminal terminal_of_environment() {
    // NOLINTBEGIN(concurrency-mt-unsafe): read once, before any thread
    return terminal_of_locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    // NOLINTEND(concurrency-mt-unsafe)
}

} // namespace qh3::tally
