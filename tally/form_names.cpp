/*
 * Works out which judge a form belongs to, from its Judge ID line and its file name, and joins a
 * song's name and extension. judge_id_line runs as the lines are read and remembers the first
 * valid ID; settle_id runs after the last line and weighs it against the name. The line wins over
 * the name, and any disagreement sets id_conflict.
 */
#include "tally/form_reader_parts.h"

#include "common/paths.h"
#include "common/text.h"
#include "contest/format.h"
#include "forms/voting_form.h"
#include "tally/shown.h"

namespace qh3::tally {

std::string shown_song(std::string_view name, std::string_view ext) {
    std::string song(name);
    song += '.';
    song += ext;
    return song;
}

std::string SongLine::song() const {
    return shown_song(name, ext);
}

namespace reading {

namespace {

// What a mail program puts after the name of a second file of that name: "(1)",
// " (2)", "-1", "_1".
bool is_copy_suffix(std::string_view rest) {
    // A blank is accepted only before a bracket, so " -1" is no copy suffix.
    if (rest.starts_with('-') || rest.starts_with('_')) {
        return is_number(rest.substr(1));
    }
    if (rest.starts_with(' ')) {
        rest.remove_prefix(1);
    }
    // Text that passes both bracket tests has at least two characters, so size() - 2 cannot wrap.
    return rest.starts_with('(') && rest.ends_with(')') &&
           is_number(rest.substr(1, rest.size() - 2));
}

} // namespace

// False when the line is no Judge ID line after all.
bool Reader::judge_id_line(std::size_t n, std::string_view rest) {
    if (!rest.starts_with(':')) {
        return false;
    }
    const std::string_view id = trim(rest.substr(1));
    // A label left blank is no error: line_id_ stays unset and the file name may supply the ID.
    if (id.empty()) {
        return true;
    }
    if (!is_judge_id(id)) {
        problem(n, Severity::error,
                "the Judge ID line says " + quoted(id) + ", which is no five-digit judge ID");
        // line_id_ stays unset here, so a later valid line can still fill it, but the conflict
        // remains.
        form_.id_conflict = true;
    } else if (!line_id_) {
        line_id_ = std::string(id);
        form_.id_line = n;
    } else if (*line_id_ != id) {
        problem(n, Severity::error,
                "a second Judge ID line says " + for_terminal(id) + ", the first (line " +
                    std::to_string(form_.id_line) + ") " + for_terminal(*line_id_));
        form_.id_conflict = true;
    }
    return true;
}

std::optional<Reader::NamedId> Reader::id_from_file_name() const {
    const std::string_view base = qh3::base_name(file_name_);
    constexpr std::string_view frm = FORM_EXTENSION;
    // The size test turns away a bare extension and keeps the subtraction from wrapping.
    if (base.size() <= frm.size() || upper(base.substr(base.size() - frm.size())) != frm) {
        return std::nullopt;
    }
    const std::string_view stem = base.substr(0, base.size() - frm.size());
    // "12345 (1).FRM" splits into "12345" and " (1)". A stem shorter than an ID comes back whole
    // and leaves the rest empty.
    const std::string_view id = stem.substr(0, JUDGE_ID_SIZE);
    const std::string_view rest = stem.substr(id.size());
    if (!is_judge_id(id) || (!rest.empty() && !is_copy_suffix(rest))) {
        return std::nullopt; // SUPMENT.FRM, or a name of the judge's own
    }
    return NamedId{std::string(id), !rest.empty()};
}

void Reader::settle_id() {
    const std::optional<NamedId> named = id_from_file_name();
    if (line_id_) {
        form_.id = line_id_;
        if (named && named->id != *line_id_) {
            form_.id_conflict = true;
            problem(form_.id_line, Severity::error,
                    "the Judge ID line says " + for_terminal(*line_id_) +
                        " but the file is named for " + for_terminal(named->id));
        }
    } else if (named) {
        // This is also reached after a malformed Judge ID line; the form then has an ID and
        // id_conflict both.
        form_.id = named->id;
        if (named->copy) {
            problem(0, Severity::note,
                    "judge ID " + for_terminal(named->id) + " taken from the file name " +
                        for_terminal(qh3::base_name(file_name_)) + " (a copy's name)");
        }
    } else if (!form_.id_conflict) { // a Judge ID line that is wrong says so itself
        problem(0, Severity::error,
                "no judge ID: the form has no 'Judge ID :' line and its file name is not "
                "<ID>.FRM");
    }
}

} // namespace reading
} // namespace qh3::tally
