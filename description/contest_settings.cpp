/*
 * Turns the description's [contest] table into a ContestSettings, reporting through RecordReader
 * and Diagnostics what would not fit or show properly on the forms and the lock screen.
 * read_settings drives the work: it reads the one-line texts from a table of rules, then the
 * title, coordinators, lock mark, archive host, archive folders and player rows. A value is read
 * first, for its characters, and then put into the line it will fill so that the line's width can
 * be measured. A fault is reported and reading goes on, so one run can show several of them. The
 * archive host has to be read before the folders, because their lines hold both.
 */
#include "description/contest_settings.h"

#include "common/text.h"
#include "contest/settings_lines.h"
#include "contest/title_lines.h"
#include "unicode/unicode.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace qh3::dat {
namespace {

// Settings go into the forms as they stand: printable ASCII only.
bool plain_text(std::string_view text) {
    // The two bounds also refuse bytes of 0x80 and up whether char is signed or not: as negative
    // values they fail the first test, as large ones the second. Empty text passes, which is why
    // setting_text tests for that separately.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// The line a setting lands in must fit the form's 78 columns (the lock screen's 80).
void check_line(RecordReader& record, const toml::node& at, std::string_view setting,
                const std::string& line, std::size_t width = FORM_WIDTH) {
    // Measured with columns() and not size(), since a nick or contest name may be UTF-8, where
    // bytes outnumber columns. A line of exactly `width` columns passes. This only reports:
    // callers keep the value even when its line is too wide.
    if (const std::size_t used = columns(line); used > width) {
        record.error(at, std::string(setting) + " makes the line '" + line + "' " +
                             std::to_string(used) + " columns wide; " +
                             (width == FORM_WIDTH ? "the form has " : "the lock screen has ") +
                             std::to_string(width));
    }
}

// The contest's own words (its name, dates, the coordinators' nicks) may be letters
// of any language, kept as UTF-8; never a character that would act on a judge's
// terminal or hide in the forms.
std::optional<std::string> words_text(RecordReader& record, std::string_view key) {
    // Fetched as a raw node, so that a missing key, a wrong type and a bad character each get
    // their own message, the last two placed at the value itself.
    const toml::node* node = record.table().get(key);
    if (node == nullptr) {
        record.error("'" + std::string(key) + "' is missing");
        return std::nullopt;
    }
    const auto* value = node->as_string();
    if (value == nullptr || value->get().empty()) {
        record.error(*node, "'" + std::string(key) + "' must be text, and not empty");
        return std::nullopt;
    }
    const std::string& text = value->get();
    for (std::size_t at = 0; at < text.size();) {
        const Decoded read = decode_at(text, at);
        // Bytes that decode to no character are given the kind `unassigned`, so broken UTF-8 is
        // refused by the same test as an unwanted character.
        const Kind kind = read.valid ? kind_of(read.code) : Kind::unassigned;
        if (kind != Kind::letter_or_visible) {
            std::string code;
            append_format(code, "U+%04X", static_cast<unsigned>(read.code));
            record.error(*node, "'" + std::string(key) + "' holds " + code + ", " +
                                    std::string(kind_words(kind)) +
                                    ", which the screens and forms must not show");
            // Stops at the first bad character, so a text with several gets one message.
            return std::nullopt;
        }
        // Steps by the bytes the decoder used, not by one, so the next read starts at a
        // character's first byte.
        at += read.size;
    }
    return text;
}

// The ASCII counterpart of words_text. Since what it returns is printable ASCII, callers may take
// its size() as its width in columns, as the title, lock mark and player row checks do.
std::optional<std::string> setting_text(RecordReader& record, std::string_view key) {
    auto text = record.text(key);
    if (text && (text->empty() || !plain_text(*text))) {
        record.error(*record.table().get(key),
                     "'" + std::string(key) + "' must be printable ASCII, and not empty");
        return std::nullopt;
    }
    return text;
}

// Returns null after reporting. The error is placed at the value when the key exists with another
// type, and at the enclosing table when there is no value to point to.
const toml::table* table_at(RecordReader& record, std::string_view key) {
    const toml::node* node = record.table().get(key);
    if (node == nullptr || !node->is_table()) {
        record.error(node != nullptr ? *node : record.table(),
                     "'" + std::string(key) +
                         R"(' must be a table: { nick = "...", email = "..." })");
        return nullptr;
    }
    return node->as_table();
}

// `questions` builds the line that shows the nick, which differs between the two coordinators; the
// address line is the same for both. A part that could not be read leaves its field empty, and
// read_coordinators relies on that.
ContestSettings::Coordinator read_coordinator(RecordReader& contest, std::string_view key,
                                              std::string (*questions)(std::string_view),
                                              Diagnostics& out) {
    ContestSettings::Coordinator coordinator;
    const toml::table* table = table_at(contest, key);
    if (table == nullptr) {
        return coordinator;
    }
    RecordReader record(*table, "contest: " + std::string(key), out);
    record.check_keys({"nick", "email"}, "in a coordinator", "nick and email");
    if (auto nick = words_text(record, "nick")) {
        // The line is built from the nick before the nick is moved into the result; the other way
        // round an emptied string would be measured.
        check_line(record, *table->get("nick"), "the nick", questions(*nick));
        coordinator.nick = std::move(*nick);
    }
    if (auto email = setting_text(record, "email")) {
        check_line(record, *table->get("email"), "the address", address_line(*email));
        coordinator.email = std::move(*email);
    }
    return coordinator;
}

// Returns a row even when parts of it were refused, so that the remaining fields are still checked
// and reported in the same run.
ContestSettings::PlayerRow read_player_row(RecordReader& record) {
    record.check_keys({"name", "kb", "archive"}, "in a [[contest.player_row]]",
                      "name, kb and archive");
    ContestSettings::PlayerRow row;
    if (auto name = setting_text(record, "name")) {
        row.name = std::move(*name);
    }
    if (const toml::node* kb = record.table().get("kb")) {
        // The permitted size is 0 to 99999 KB, at most five digits. A refused value becomes 0, so
        // the width sum below still has a number to work with.
        row.kb = static_cast<std::uint32_t>(record.integer(*kb, "kb", 0, 99999).value_or(0));
    } else {
        record.error("'kb' is missing (the download size in KB)");
    }
    // Name, one space and size share a field. A 10-character name with kb = 123 gives "(123k)", 6
    // characters, so 10 + 1 + 6 = 17 columns are compared with the limit.
    const std::string size = "(" + std::to_string(row.kb) + "k)";
    if (row.name.size() + 1 + size.size() > PLAYER_NAME_AND_SIZE) {
        record.error(*record.table().get("name"),
                     "the name and its size take " +
                         std::to_string(row.name.size() + 1 + size.size()) + " columns; " +
                         std::to_string(PLAYER_NAME_AND_SIZE) +
                         " fit before the size's ')' in column 32");
    }
    if (auto archive = setting_text(record, "archive")) {
        // The length without ".zip": "abc.zip" has 7 characters, so base is 3. Text shorter than 4
        // gets 0, as the unsigned subtraction would otherwise wrap to a huge number.
        const std::size_t base = archive->size() >= 4 ? archive->size() - 4 : 0;
        // Five characters is the least that leaves a name before the extension, so ".zip" alone is
        // refused. The comparison is case-sensitive: "ABC.ZIP" is refused too.
        if (archive->size() < 5 || archive->substr(base) != ".zip" || base > ARCHIVE_BASE_NAME) {
            record.error(*record.table().get("archive"),
                         "the archive '" + *archive + "' must be NAME.zip with a NAME of 1 to " +
                             std::to_string(ARCHIVE_BASE_NAME) + " characters");
        } else {
            // Stored without the extension; code that needs the full file name has to add ".zip"
            // again.
            row.archive_base = archive->substr(0, base);
        }
    }
    return row;
}

using LineOf = std::string (*)(std::string_view);

// A [contest] text that one or two lines carry whole.
struct LineSetting {
    std::string_view key;
    std::string_view example;
    std::string_view where; // "the voting form's reminders"
    // The first entry must not be null, as line_setting calls it unconditionally to show a missing
    // setting's line. The second may be null when the text fills one line only.
    std::array<LineOf, 2> lines;
    std::size_t width = FORM_WIDTH;
    // The member of ContestSettings that receives the text; read_settings writes through it, so a
    // further one-line setting needs a row in the table and no code of its own there.
    std::string ContestSettings::*field;
    // Chooses the reader: words_text when true, setting_text when false.
    bool words = true; // any letters; else printable ASCII
};

// The values are matched to the members by position, so their order must follow the struct's. Rows
// that leave out the last value get `words` = true; examples_file sets it to false because it
// names a file.
const std::array<LineSetting, 4> LINE_SETTINGS{{
    {"name",
     "Quaverholmsby 3",
     "the lock screen's first line",
     {welcome_line, nullptr},
     SCREEN_WIDTH,
     &ContestSettings::name},
    {"due_date",
     "July 11th, 1995",
     "the voting form's reminders and checklist",
     {due_line, finish_by_line},
     FORM_WIDTH,
     &ContestSettings::due_date},
    {"examples_file",
     "qh3vote.txt",
     "the voting key",
     {examples_line, nullptr},
     FORM_WIDTH,
     &ContestSettings::examples_file,
     false},
    {"next_edition",
     "Quaverholmsby 4",
     "the voting form's last questions",
     {next_edition_line, nullptr},
     FORM_WIDTH,
     &ContestSettings::next_edition},
}};

// A missing setting is told with the line it fills and a value to start from.
void say_missing(RecordReader& record, std::string_view key, std::string_view where,
                 const std::string& line, std::string_view example) {
    // The error is given to the record, not to a node, since a missing key has no node to point
    // to.
    record.error("'" + std::string(key) + "' is missing: it fills " + std::string(where) + " ('" +
                 line + "'); for example " + std::string(key) + " = \"" + std::string(example) +
                 "\"");
}

std::optional<std::string> line_setting(RecordReader& contest, const LineSetting& setting) {
    // Stands in for the absent value, so the message shows the whole line with, for instance,
    // "<due_date>" where the date would go.
    const std::string placeholder = "<" + std::string(setting.key) + ">";
    if (contest.table().get(setting.key) == nullptr) {
        say_missing(contest, setting.key, setting.where, setting.lines[0](placeholder),
                    setting.example);
        return std::nullopt;
    }
    auto text =
        setting.words ? words_text(contest, setting.key) : setting_text(contest, setting.key);
    if (!text) {
        return std::nullopt;
    }
    // The text must fit each line it appears in: due_date is measured once in the reminder line
    // and once in the checklist line, and can be reported for both.
    for (const LineOf line : setting.lines) {
        if (line != nullptr) {
            check_line(contest, *contest.table().get(setting.key), setting.key, line(*text),
                       setting.width);
        }
    }
    return text;
}

// Both forms' first and last lines are "<title><words>" and dots, 78 in all.
void check_form_title(RecordReader& contest, const std::string& title) {
    // Tested before the width and ends the check, so a title with a '|' gets this message alone.
    if (title.find('|') != std::string::npos) {
        contest.error(*contest.table().get("form_title"),
                      "form_title '" + title +
                          "' holds a '|': the forms' tables are ruled with it, so a title line "
                          "with one would be read as a table's line");
        return;
    }
    for (const std::string_view words : {VOTING_FORM_WORDS, SUPPLEMENTAL_FORM_WORDS}) {
        // Bytes serve as columns here because the title has passed setting_text. With a width of
        // 78, a 60-character title and 15 characters of words use 75 and leave 3 for dots.
        const std::size_t used = title.size() + words.size();
        if (used + MIN_TITLE_DOTS > TITLE_WIDTH) {
            contest.error(
                *contest.table().get("form_title"),
                "form_title makes the line '" + title + std::string(words) + "', which leaves " +
                    plural(used < TITLE_WIDTH ? TITLE_WIDTH - used : 0, "dot") + " of the " +
                    std::to_string(TITLE_WIDTH) + " columns; a title line needs at least " +
                    std::to_string(MIN_TITLE_DOTS));
            // One report is enough, as the title has to be shortened in any case; the second
            // form's line is then not measured.
            return;
        }
    }
}

// Folds only A to Z, by adding 32 ('Q', 81, becomes 'q', 113), so the result does not depend on
// the locale. Texts of different length are unequal.
bool same_letters(std::string_view a, std::string_view b) {
    const auto folded = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return std::ranges::equal(a, b, {}, folded, folded);
}

// The examples file goes into the kit under its own name: a name, not a path, and
// none of the kit's own, which Windows and macOS take for one whatever the case.
void check_examples_file(RecordReader& contest, const std::string& name,
                         const std::optional<std::filesystem::path>& description_dir) {
    // Called only with a non-empty name that came from this key, so the node exists and may be
    // dereferenced.
    const toml::node& at = *contest.table().get("examples_file");
    // Both separators are refused on whatever system this runs, since kits are made for Windows as
    // well as for others. "." and ".." hold no separator but name folders, so they are tested by
    // themselves.
    if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
        contest.error(at, "examples_file '" + name +
                              "' must be a file name without a folder: the file beside the "
                              "description that the kit carries");
        return;
    }
    // A name such as "judges.txt" is caught here, because it equals JUDGES.TXT once case is
    // folded.
    const auto* taken = std::ranges::find_if(
        KIT_OWN_NAMES, [&](const KitOwnName& own) { return same_letters(own.name, name); });
    if (taken != KIT_OWN_NAMES.end()) {
        contest.error(at, "examples_file '" + name + "' is the name of " +
                              std::string(taken->what) + ", " + std::string(taken->name) +
                              " (letter case aside), which one kit would hold twice: name the "
                              "examples file otherwise");
        return;
    }
    std::error_code error;
    // The error_code overload does not throw: a path that cannot be examined counts as no file and
    // is reported like a missing one. A folder of that name is refused too. Without a description
    // folder the test is skipped.
    if (description_dir && !std::filesystem::is_regular_file(*description_dir / name, error)) {
        contest.error(at, "examples_file '" + name +
                              "' names no file beside the description: the kit carries it to "
                              "the judges, so put your example comments there under that name");
    }
}

// `host` may be empty when archive_host was missing or refused; the folders are still read and
// checked then.
ContestSettings::ArchiveDirs read_archive_dirs(RecordReader& contest, const std::string& host,
                                               Diagnostics& out) {
    ContestSettings::ArchiveDirs dirs;
    // For messages only: a missing folder's line is shown with "<archive_host>" in place of an
    // unknown host. The width check below uses the real host, so a placeholder's length is never
    // counted.
    const std::string shown_host = host.empty() ? "<archive_host>" : host;
    const toml::node* node = contest.table().get("archive_dirs");
    if (node == nullptr || !node->is_table()) {
        const std::string why = node == nullptr ? "is missing" : "must be a table";
        contest.error(node != nullptr ? *node : contest.table(),
                      "'archive_dirs' " + why +
                          ": its players, veteran and rookie folders fill the voting form's "
                          "checklist ('" +
                          veteran_path_line(shown_host, "<veteran>") +
                          "' ...); for example archive_dirs = { players = "
                          "\"/pub/demos/gorvel/qh3/players\", veteran = "
                          "\"/pub/demos/gorvel/qh3/veteran\", rookie = "
                          "\"/pub/demos/gorvel/qh3/rookie\" }");
        return dirs;
    }
    RecordReader record(*node->as_table(), "contest: archive_dirs", out);
    record.check_keys({"players", "veteran", "rookie"}, "in archive_dirs",
                      "players, veteran and rookie");
    // Reads one folder and measures the checklist line it makes with the host. It yields an empty
    // string when the key is missing or its text refused, which the players check below tests for.
    const auto dir = [&](std::string_view key, std::string_view example,
                         std::string (*line)(std::string_view, std::string_view)) {
        if (record.table().get(key) == nullptr) {
            say_missing(record, key, "the voting form's checklist",
                        line(shown_host, "<" + std::string(key) + ">"), example);
            // Spelled as std::string so that both returns of the lambda have one type, which its
            // deduced return type requires.
            return std::string();
        }
        auto text = setting_text(record, key);
        if (text) {
            check_line(record, *record.table().get(key),
                       std::string(key) + " with the archive host", line(host, *text));
        }
        return text.value_or("");
    };
    dirs.players = dir("players", "/pub/demos/gorvel/qh3/players", players_path_line);
    dirs.veteran = dir("veteran", "/pub/demos/gorvel/qh3/veteran", veteran_path_line);
    dirs.rookie = dir("rookie", "/pub/demos/gorvel/qh3/rookie", rookie_path_line);
    // The players folder also fills a line without the host, so it is measured a second time.
    // Being non-empty proves that the key is there to point at.
    if (!dirs.players.empty()) {
        check_line(record, *record.table().get("players"), "players",
                   players_dir_line(dirs.players));
    }
    return dirs;
}

void read_player_rows(RecordReader& contest, ContestSettings& settings, Diagnostics& out) {
    const toml::node* rows = contest.table().get("player_row");
    const toml::array* list = rows != nullptr ? rows->as_array() : nullptr;
    // A list that is too long is refused whole, not cut to the limit, so player_rows stays empty
    // after this error.
    if (list == nullptr || !list->is_array_of_tables() || list->empty() ||
        list->size() > MAX_PLAYERS) {
        contest.error(rows != nullptr ? *rows : contest.table(),
                      "the form lists 1 to " + std::to_string(MAX_PLAYERS) +
                          " player programs: write a [[contest.player_row]] for each");
        return;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        // as_table() cannot be null here, because is_array_of_tables() was tested above. Rows are
        // numbered from 1 in messages: the entry at index 0 is "player row 1".
        RecordReader record(*(*list)[i].as_table(), "contest: player row " + std::to_string(i + 1),
                            out);
        // A row with faults is added all the same, so the rows keep the number and order they have
        // in the description.
        settings.player_rows.push_back(read_player_row(record));
    }
}

void read_coordinators(RecordReader& contest, ContestSettings& settings, Diagnostics& out) {
    settings.id_coordinator = read_coordinator(contest, "id_coordinator", id_questions_line, out);
    settings.voting_coordinator =
        read_coordinator(contest, "voting_coordinator", voting_questions_line, out);
    // This line carries both the address and the nick, so each can fit its own line and the two
    // together still be too wide. It is measured only when both were read.
    if (!settings.voting_coordinator.nick.empty() && !settings.voting_coordinator.email.empty()) {
        check_line(
            contest, *contest.table().get("voting_coordinator"), "the voting coordinator",
            send_to_line(settings.voting_coordinator.email, settings.voting_coordinator.nick));
    }
}

} // namespace

std::size_t columns(std::string_view text) {
    std::size_t used = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Decoded read = decode_at(text, at);
        // A negative display width counts as 0, since converting it to size_t would give a huge
        // number. An "e" followed by a combining acute accent thus takes 1 + 0 = 1 column.
        used += read.valid ? static_cast<std::size_t>(std::max(display_width(read.code), 0)) : 1;
        at += read.size;
    }
    return used;
}

// The result has one byte for each character kept, so its length can differ from columns(): a wide
// letter takes two columns but gives one byte here.
std::string ascii_form(std::string_view text) {
    std::string ascii;
    for (std::size_t at = 0; at < text.size();) {
        const Decoded read = decode_at(text, at);
        at += read.size;
        if (read.valid && read.code < 0x80) {
            ascii += static_cast<char>(read.code);
        } else if (!read.valid || display_width(read.code) != 0) {
            // Reached for bytes of no character and for letters beyond ASCII that take up room;
            // the zero-width ones are skipped by the condition above and add nothing.
            const char32_t base = read.valid ? base_letter(read.code) : U'?';
            // A base letter that is itself not printable ASCII becomes '?', so what this branch
            // adds is always printable.
            ascii += base >= 0x20 && base < 0x7F ? static_cast<char>(base) : '?';
        }
    }
    return ascii;
}

std::string widths_of(std::string_view text) {
    std::string widths;
    for (std::size_t at = 0; at < text.size();) {
        const Decoded read = decode_at(text, at);
        at += read.size;
        // Stores the number itself, not a digit: "Quaverholmsby 3" gives 15 bytes of value 1. A
        // combining mark gives a zero byte, so the result must be handled by its size and not as a
        // C string.
        widths += static_cast<char>(read.valid ? std::clamp(display_width(read.code), 0, 2) : 1);
    }
    return widths;
}

// The mark stands in the lock picture's field of LOCK_MARK_WIDTH + 2 columns, above
// "Security" and "Lock", centred as the sample's "QH 3" is.
void read_lock_mark(RecordReader& contest, ContestSettings& settings) {
    // A missing mark is told apart first, so that the message can show the picture's field and an
    // example value.
    if (contest.table().get("lock_mark") == nullptr) {
        say_missing(contest, "lock_mark", "the lock picture's field above \"Security\"",
                    "=|" + lock_mark_field("<mark>"), "QH 3");
        return;
    }
    auto mark = setting_text(contest, "lock_mark");
    if (!mark) {
        return;
    }
    // The mark is printable ASCII by now, so its size is its width. One that is too long is not
    // stored, unlike a too wide line elsewhere, and lock_mark keeps its initial value.
    if (mark->size() > LOCK_MARK_WIDTH) {
        contest.error(*contest.table().get("lock_mark"),
                      "'lock_mark' is " + std::to_string(mark->size()) +
                          " characters; the lock picture's field holds " +
                          std::to_string(LOCK_MARK_WIDTH));
        return;
    }
    settings.lock_mark = std::move(*mark);
}

// Returns nullopt only when the node is not a table. Other faults go to `out` while the settings
// come back with the refused parts empty or incomplete, so a returned value alone does not mean
// that the description was sound.
std::optional<ContestSettings> read_settings(const toml::node& node,
                                             const std::optional<std::filesystem::path>& dir,
                                             Diagnostics& out) {
    if (!node.is_table()) {
        out.error(node, "'contest' must be a table: write [contest]");
        return std::nullopt;
    }
    RecordReader contest(*node.as_table(), "contest", out);
    // The key list and the wording after it are kept by hand. A new setting has to be named in
    // both, besides being read below.
    contest.check_keys({"name", "form_title", "due_date", "examples_file", "archive_dirs",
                        "next_edition", "id_coordinator", "voting_coordinator", "archive_host",
                        "player_row", "lock_mark"},
                       "in [contest]",
                       "name, form_title, due_date, examples_file, archive_dirs, next_edition, "
                       "id_coordinator, voting_coordinator, archive_host, lock_mark and "
                       "[[contest.player_row]]");
    ContestSettings settings;
    for (const LineSetting& setting : LINE_SETTINGS) {
        // A setting that was missing or refused is stored as an empty string, and the steps below
        // take empty to mean already reported.
        settings.*setting.field = line_setting(contest, setting).value_or("");
    }
    // Both are derived from the name, so they must follow the loop that fills it. One holds the
    // ASCII letters to show, the other the column widths of the UTF-8 original.
    settings.name_shown = ascii_form(settings.name);
    settings.name_widths = widths_of(settings.name);
    if (!settings.examples_file.empty()) {
        check_examples_file(contest, settings.examples_file, dir);
    }
    if (contest.table().get("form_title") == nullptr) {
        say_missing(contest, "form_title", "both forms' first and last lines",
                    title_line("<form_title>", VOTING_FORM_WORDS), "Quaverholmsby.]I[");
    } else if (auto title = setting_text(contest, "form_title")) {
        // Checked before the move, which would leave the string without its text. The title is
        // kept even if the check reports it.
        check_form_title(contest, *title);
        settings.form_title = std::move(*title);
    }
    read_coordinators(contest, settings, out);
    read_lock_mark(contest, settings);
    if (auto host = setting_text(contest, "archive_host")) {
        check_line(contest, *contest.table().get("archive_host"), "archive_host", host_line(*host));
        settings.archive_host = std::move(*host);
    }
    // Takes the host from `settings`, so it has to come after the block above that stores it;
    // earlier, the paths would be measured without a host and pass when too wide.
    settings.archive_dirs = read_archive_dirs(contest, settings.archive_host, out);
    read_player_rows(contest, settings, out);
    return settings;
}

} // namespace qh3::dat
