/*
 * Builds the data file's bytes from the TOML text of a description, gathering complaints by line
 * instead of stopping at the first bad record. The text goes through prepare_for_parser and then
 * toml++; a failure in either ends the build with one diagnostic. Builder then reads players,
 * songs and judges in that order, since songs refer to players and judges to songs. With no error
 * recorded so far, the records are encoded and the encoded bytes checked, and what the checker
 * finds is traced back to lines. The bytes reach the caller only if there is still no error.
 */
#include "description/description.h"

#include "common/files.h"
#include "common/text.h"
#include "contest/format.h"
#include "contest/rules.h"
#include "description/check.h"
#include "description/contest_settings.h"
#include "description/limits.h"
#include "description/reader.h"
#include "description/records.h"
#include "description/song_folder.h"

#include <toml++/toml.h>

#include <algorithm>
#include <set>

namespace qh3::dat {
namespace {

// The [[key]] tables of the top level, or nothing with the reason said.
const toml::array* records(const toml::table& root, std::string_view key, Diagnostics& out) {
    const toml::node* node = root.get(key);
    const std::string header = "[[" + std::string(key) + "]]";
    if (node == nullptr) {
        out.error(1, "no " + header + ": the file needs at least one " + std::string(key));
        return nullptr;
    }
    const toml::array* array = node->as_array();
    // The reading loops dereference as_table() on each element without a test; this check is what
    // lets them.
    if (array == nullptr || !array->is_array_of_tables()) {
        out.error(*node, "'" + std::string(key) + "' must be a list of tables: write " + header +
                             " before each " + std::string(key));
        return nullptr;
    }
    return array;
}

// Past the capacity of a section of `count` records: said once, at the first
// record too many.
void refuse_past(RecordReader& record, std::size_t index, std::size_t count, std::size_t limit,
                 std::string_view thing, std::string_view holder) {
    // `index` counts from 0: with a limit of 4, the error falls on index 4, the fifth record.
    // Testing for equality keeps the sixth and later ones quiet, though they are still read for
    // their own mistakes.
    if (index == limit) {
        record.error(beyond_capacity(count, thing, limit, holder));
    }
}

// The description's lines of each record, so that what the checker finds in the
// encoded file can be reported where the coordinator wrote it.
struct SourceLines {
    // Each list runs parallel to its section of the image: entry i is the line of record i.
    // `trailing` gets at most one entry, the line of the whole trailing_bytes value.
    std::vector<std::size_t> songs;
    std::vector<std::size_t> judges;
    std::vector<std::size_t> players;
    std::vector<std::size_t> trailing;

    std::size_t of(RecordKind kind, std::size_t index) const {
        const std::vector<std::size_t>* lines = kind == RecordKind::song       ? &songs
                                                : kind == RecordKind::judge    ? &judges
                                                : kind == RecordKind::player   ? &players
                                                : kind == RecordKind::trailing ? &trailing
                                                                               : nullptr;
        return lines != nullptr && index < lines->size() ? (*lines)[index] : 1;
    }
};

// One build's state. run() is meant for a single call, as it appends to its members without
// clearing them; build_data_file then moves the results out. The options are held by reference and
// must outlive the builder.
class Builder {
  public:
    explicit Builder(const BuildOptions& options) : options_(options) {}

    void run(const toml::table& root) {
        check_keys(root, {"contest", "player", "song", "judge", "trailing_bytes"}, "at the top",
                   "[contest], [[player]], [[song]], [[judge]] and trailing_bytes", diagnostics);
        if (const toml::node* contest = root.get("contest")) {
            settings = read_settings(*contest, options_.description_dir, diagnostics);
        }
        // All three sections are looked up before any is read, so a description lacking several
        // hears about each of them.
        const toml::array* players = records(root, "player", diagnostics);
        const toml::array* songs = records(root, "song", diagnostics);
        const toml::array* judges = records(root, "judge", diagnostics);
        // The order matters: read_songs needs the finished name index and count of the players,
        // and read_judges those of the songs.
        if (players != nullptr) {
            read_players(*players);
        }
        if (songs != nullptr) {
            read_songs(*songs);
        }
        if (judges != nullptr) {
            read_judges(*judges);
        }
        if (const toml::node* trailing = root.get("trailing_bytes")) {
            lines_.trailing.push_back(line_of(*trailing));
            read_trailing(*trailing, diagnostics, image.trailing);
        }
        // After an error some records hold placeholders such as 0 or an empty name, and comparing
        // or encoding those would only add misleading messages.
        if (!diagnostics.failed()) {
            compare_player_rows(root);
            review();
        }
        // Diagnostics were added section by section, not by line. The stable sort keeps those of
        // one line in the order they were found.
        std::stable_sort(diagnostics.list.begin(), diagnostics.list.end(),
                         [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    }

    ContestImage image;
    // Stays empty unless review() runs.
    std::vector<std::uint8_t> encoded;
    std::optional<ContestSettings> settings;
    // One entry per element of image.judges, in the same order.
    std::vector<std::string> judge_emails;
    Diagnostics diagnostics;

  private:
    void read_players(const toml::array& players) {
        for (std::size_t i = 0; i < players.size(); ++i) {
            RecordReader record(*players[i].as_table(), "player " + std::to_string(i + 1),
                                diagnostics);
            lines_.players.push_back(line_of(record.table()));
            refuse_past(record, i, players.size(), MAX_PLAYERS, "player", "the judge program");
            PlayerImage player = read_player(record);
            // Every position of a name is kept, so a repeated name is no error here; it becomes
            // one when a song refers to it. Players 1 and 3 sharing a name give the list 0, 2.
            // This must come before the record is moved from.
            players_by_name_[player.name].push_back(i);
            image.players.push_back(std::move(player));
        }
    }

    void read_songs(const toml::array& songs) {
        std::optional<SongFolder> folder;
        if (options_.songs_dir) {
            folder.emplace(*options_.songs_dir);
        }
        // The player count is final by now, as run() has read the players; it bounds the player
        // numbers a song may give.
        const SongContext context{players_by_name_, image.players.size(), folder};
        for (std::size_t i = 0; i < songs.size(); ++i) {
            RecordReader record(*songs[i].as_table(), "song " + std::to_string(i + 1), diagnostics);
            lines_.songs.push_back(line_of(record.table()));
            refuse_past(record, i, songs.size(), MAX_SONGS, "song", "the judge program");
            SongImage song = read_song(record, context);
            // Indexed by the whole file name, because that is how a judge's list names a song.
            songs_by_name_[song_file_name(song)].push_back(i);
            image.songs.push_back(std::move(song));
        }
    }

    void read_judges(const toml::array& judges) {
        const JudgeContext context{songs_by_name_, image.songs.size()};
        for (std::size_t i = 0; i < judges.size(); ++i) {
            RecordReader record(*judges[i].as_table(), "judge " + std::to_string(i + 1),
                                diagnostics);
            lines_.judges.push_back(line_of(record.table()));
            refuse_past(record, i, judges.size(), MAX_RECORDS, "judge", "the judge section");
            image.judges.push_back(read_judge(record, context));
            // Read after read_judge, which puts the judge's ID into the record's label, so a
            // message about the address carries the ID too. An empty address is pushed as well, to
            // keep the lists in step.
            judge_emails.push_back(read_judge_email(record));
        }
    }

    // The voting form lists the player programs under [[contest.player_row]], and the
    // songs' rows name theirs as [[player]] has it: the same text, typed twice.
    void compare_player_rows(const toml::table& root) {
        const toml::array* rows = root.at_path("contest.player_row").as_array();
        const toml::array* players = root["player"].as_array();
        // The loop below uses one index for both the TOML rows and the settings read from them, so
        // it needs the two lists to be equally long.
        if (!settings || rows == nullptr || rows->size() != settings->player_rows.size() ||
            players == nullptr) {
            return;
        }
        // Views into the names held by `settings`, which must not change while the set is in use.
        std::set<std::string_view> listed;
        for (std::size_t i = 0; i < rows->size(); ++i) {
            const std::string& name = settings->player_rows[i].name;
            listed.insert(name);
            if (!players_by_name_.contains(name)) {
                diagnostics.warning(*(*rows)[i].as_table()->get("name"),
                                    "contest: player row " + std::to_string(i + 1) +
                                        ": no [[player]] is named '" + name +
                                        "', so the voting form lists a player program that no "
                                        "song's row names");
            }
        }
        for (std::size_t i = 0; i < image.players.size(); ++i) {
            if (!listed.contains(image.players[i].name)) {
                // The 'name' key is there: read_player records an error without it, and this
                // method runs only when reading left no error.
                diagnostics.warning(*(*players)[i].as_table()->get("name"),
                                    "player " + std::to_string(i + 1) +
                                        ": no [[contest.player_row]] is named '" +
                                        printable(image.players[i].name) +
                                        "', so the voting form does not list where to get it");
            }
        }
    }

    // The encoded file is checked as the judge program will read it; what the
    // checker finds is reported at the record's line.
    void review() {
        encoded = encode_image(image);
        // These go straight into the list, as they already have a line. One of error severity
        // makes build_data_file withhold the file even though reading went well.
        for (const Problem& problem : check_data_file(encoded)) {
            diagnostics.list.push_back({lines_.of(problem.kind, problem.index),
                                        problem.severity == Severity::error,
                                        problem.finding.where + ": " + problem.finding.what});
        }
    }

    const BuildOptions& options_;
    NameIndex players_by_name_;
    NameIndex songs_by_name_;
    SourceLines lines_;
};

} // namespace

std::string format_diagnostic(std::string_view source, const Diagnostic& diagnostic) {
    return printable(source) + ":" + std::to_string(diagnostic.line) + ": " +
           (diagnostic.error ? "" : "warning: ") + diagnostic.text;
}

BuildResult build_data_file(std::string_view description, std::string_view source,
                            const BuildOptions& options) {
    BuildResult result;
    auto prepared = prepare_for_parser(description, description.size());
    if (auto* beyond = std::get_if<Diagnostic>(&prepared)) {
        result.diagnostics.push_back(std::move(*beyond));
        return result;
    }
    toml::table root;
    try {
        // The prepared text matches the description line for line, so the parser's line numbers
        // hold for what the coordinator wrote.
        root = toml::parse(std::get<std::string>(prepared), source);
    } catch (const toml::parse_error& e) {
        const std::size_t line = e.source().begin.line == 0 ? 1 : e.source().begin.line;
        result.diagnostics.push_back({line, true, std::string(e.description())});
        return result;
    }
    Builder builder(options);
    builder.run(root);
    result.diagnostics = std::move(builder.diagnostics.list);
    result.settings = std::move(builder.settings);
    result.judge_emails = std::move(builder.judge_emails);
    // Looked at afresh because review() may have added errors since run() tested for them.
    // Warnings alone do not hold the file back.
    if (std::none_of(result.diagnostics.begin(), result.diagnostics.end(),
                     [](const Diagnostic& d) { return d.error; })) {
        result.file = std::move(builder.encoded);
    }
    return result;
}

std::variant<BuildResult, std::string> build_description_file(const std::filesystem::path& source,
                                                              BuildOptions options) {
    // One byte past the limit is enough to refuse a description that is too large.
    const WholeFile read = read_whole_file(source.string(), {MAX_DESCRIPTION_BYTES + 1, false});
    // Only a failure to read the file comes back as a string; faults in its contents are
    // diagnostics inside a BuildResult.
    if (read.status != WholeFile::Status::read) {
        return read_failure(source.string(), read);
    }
    // Replaces whatever folder the caller set: "conf/a.toml" gives "conf", and a bare "a.toml"
    // gives "." because its parent path is empty.
    options.description_dir = source.has_parent_path() ? source.parent_path() : ".";
    return build_data_file(
        std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()),
        source.string(), options);
}

} // namespace qh3::dat
