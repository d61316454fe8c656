/*
 * Reads the tables of players, songs and judges, and the trailing bytes, into the records that get
 * encoded. A fault is recorded and reading goes on with a placeholder such as 0 or an empty text,
 * so one pass reports as much as it can; the results are therefore fit to encode only if no error
 * was recorded. References become numbers here: a song holds its player counted from 1, a judge
 * its songs counted from 0. The contexts carry the name indexes and counts this takes, so they
 * must be complete before a reader that uses them runs.
 */
#include "description/records.h"

#include "common/address.h"
#include "common/text.h"
#include "contest/format.h"
#include "contest/letters.h"
#include "contest/rules.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace qh3::dat {
namespace {

// The largest 32-bit value, kept in 64 bits so that it compares with TOML's integers without
// narrowing.
constexpr std::int64_t MAX_SIZE = 0xFFFFFFFF;

// A single letter is stored as written, even outside the table.
std::optional<char> letter_of(std::string_view text, LetterTable table) {
    // Text of any other length, empty included, has to be a word of the table.
    if (text.size() == 1) {
        return text[0];
    }
    return letter_of_word(table, text);
}

// The one record `name` names, or an error that says why there is none.
std::optional<std::size_t> only_one(const NameIndex& index, const std::string& name,
                                    std::string_view things, std::string_view none,
                                    std::string_view by_number, RecordReader& record,
                                    const toml::node& at) {
    const auto it = index.find(name);
    if (it == index.end()) {
        record.error(at, std::string(none) + " '" + printable(name) + "'");
        return std::nullopt;
    }
    // The index holds positions from 0 while messages count from 1: positions 0 and 2 are reported
    // as 1 and 3. With more than two of a name, the first two are given.
    if (it->second.size() > 1) {
        record.error(at, std::string(things) + " " + std::to_string(it->second[0] + 1) + " and " +
                             std::to_string(it->second[1] + 1) + " are both named '" +
                             printable(name) + "'; give the " + std::string(by_number));
        return std::nullopt;
    }
    return it->second[0];
}

// What the forms show of a name, up to its first zero, must hold no byte a
// terminal or editor would act on.
void refuse_controls(RecordReader& record, const toml::node& at, std::string_view part,
                     std::string_view field) {
    // Without a zero byte, find gives npos and the whole field is taken. Control bytes after the
    // first zero are not looked at.
    const std::string_view shown = field.substr(0, field.find('\0'));
    if (has_control(shown)) {
        record.error(at, "the " + std::string(part) + " '" + printable(shown) +
                             "' holds control bytes; the forms cannot show them");
    }
}

// Text outside ASCII is stored one byte a character; which byte, a judge's editor
// shows as its code page has it. Said of the first such character.
void warn_outside_ascii(RecordReader& record, const toml::node& at, std::string_view part,
                        std::string_view field) {
    const std::string_view shown = field.substr(0, field.find('\0'));
    for (const char c : shown) {
        // The cast comes first because a plain char may be signed, and bytes from 0x80 up would
        // then compare as negative.
        if (const auto byte = static_cast<unsigned char>(c); byte >= 0x80) {
            std::string code;
            // Both numbers are equal, as the reader maps U+0080 to U+00FF onto the bytes of the
            // same value: U+00E9 is stored as 0xE9.
            append_format(code, "U+%04X is stored as the byte 0x%02X", unsigned{byte},
                          unsigned{byte});
            record.warning(at, "the " + std::string(part) + " '" + printable(shown) +
                                   "' holds text outside ASCII: " + code +
                                   ", which a judge's editor shows as its code page has it");
            return;
        }
    }
}

} // namespace

PlayerImage read_player(RecordReader& record) {
    record.check_keys({"name", "tag"}, "in a [[player]]", "name and tag");
    PlayerImage player;
    if (auto name = record.text("name")) {
        const toml::node& at = *record.table().get("name");
        // A player name may hold no zero byte at all, whereas a song's name or extension may end
        // in zeros as padding.
        if (name->find('\0') != std::string::npos) {
            record.error(at, "a player name cannot hold a zero byte");
        } else if (name->size() > MAX_PLAYER_NAME) {
            record.error(at, "a name of " +
                                 beyond_capacity(name->size(), "character", MAX_PLAYER_NAME));
        }
        refuse_controls(record, at, "name", *name);
        warn_outside_ascii(record, at, "name", *name);
        // Stored even when an error was recorded above, so that songs naming this player still
        // find it and do not add errors of their own. The checks come first because this empties
        // `name`.
        player.name = std::move(*name);
    }
    if (const toml::node* tag = record.table().get("tag")) {
        // The range makes the cast lossless; a refused tag becomes 0, with its error already
        // recorded.
        player.tag = static_cast<std::uint8_t>(record.integer(*tag, "tag", 0, 255).value_or(0));
    }
    return player;
}

namespace {

void check_width(RecordReader& record, const toml::node& at, std::string_view part,
                 std::string& field, std::size_t width) {
    // Measured before the padding is dropped, so zeros count: for a width of 3, "MO" and one zero
    // fits and is cut to "MO", but "MOD" and one zero is refused.
    if (field.size() > width) {
        record.error(at, "the " + std::string(part) + " '" + printable(field) + "' has " +
                             plural(field.size(), "character") + "; at most " +
                             std::to_string(width) + " fit");
    }
    refuse_controls(record, at, part, field);
    warn_outside_ascii(record, at, part, field);
    // Zero bytes at the end are the field's padding, as the decoder keeps them.
    while (!field.empty() && field.back() == '\0') {
        field.pop_back();
    }
}

void read_song_name(RecordReader& record, SongImage& song) {
    const toml::table& t = record.table();
    const toml::node* file = t.get("file");
    // 'file' together with either of the others would name the song twice, so neither spelling is
    // taken and the name stays unset.
    if (file != nullptr && (t.contains("name") || t.contains("ext"))) {
        record.error(*file, "give either file or name and ext, not both");
        return;
    }
    if (file != nullptr) {
        if (auto name = record.text("file")) {
            std::tie(song.name, song.ext) = split_file_name(*name);
            check_width(record, *file, "name", song.name, SONG_NAME_SIZE);
            check_width(record, *file, "extension", song.ext, SONG_EXT_SIZE);
        }
        return;
    }
    // Also reached when only 'ext' is given, as an extension needs a name.
    if (!t.contains("name")) {
        record.error("'file' is missing (the song's NAME.EXT)");
        return;
    }
    if (auto name = record.text("name")) {
        song.name = std::move(*name);
        check_width(record, *t.get("name"), "name", song.name, SONG_NAME_SIZE);
    }
    // The extension may be left out, so its absence is no error.
    if (auto ext = record.text("ext", false)) {
        song.ext = std::move(*ext);
        check_width(record, *t.get("ext"), "extension", song.ext, SONG_EXT_SIZE);
    }
}

// A size given, or taken from the file of that name in the songs folder.
std::uint32_t read_size(RecordReader& record, std::string_view key,
                        const std::optional<SongFolder>& folder, const std::string& file_name,
                        std::string_view taken_as) {
    // A size written in the description wins, and the songs folder is then not consulted, even if
    // the file there has another size.
    if (const toml::node* node = record.table().get(key)) {
        return static_cast<std::uint32_t>(
            record.integer(*node, std::string(key), 0, MAX_SIZE).value_or(0));
    }
    const std::string missing = "no " + std::string(key);
    // From here on the size can only come from the folder. Each way this can fail has its own
    // message and returns 0 as the placeholder.
    if (!folder) {
        record.error(missing + "; give " + std::string(key) +
                     " = BYTES, or build with --songs DIR to take " + std::string(taken_as) +
                     " from " + file_name);
        return 0;
    }
    if (!folder->readable()) {
        record.error(missing + ", and the songs folder " + folder->dir().string() +
                     " cannot be read");
        return 0;
    }
    const auto found = folder->size_of(file_name);
    if (!found) {
        record.error(missing + ", and " + (folder->dir() / file_name).string() + " was not found");
        return 0;
    }
    // Compared at full width before the cast: a file of 4294967296 bytes would otherwise be
    // narrowed to a size of 0.
    if (*found > static_cast<std::uintmax_t>(MAX_SIZE)) {
        record.error((folder->dir() / file_name).string() +
                     " is larger than a 32-bit size can say");
        return 0;
    }
    return static_cast<std::uint32_t>(*found);
}

// Gives the player's number counted from 1, which leaves 0 free to stand for a reference that
// failed.
std::uint8_t read_song_player(RecordReader& record, const SongContext& context) {
    const toml::node* node = record.table().get("player");
    if (node == nullptr) {
        record.error("'player' is missing");
        return 0;
    }
    if (node->is_integer()) {
        const std::int64_t n = node->as_integer()->get();
        // The test for less than 1 comes first, so a negative number never reaches the unsigned
        // cast, where it would look huge.
        if (n < 1 || static_cast<std::uint64_t>(n) > context.players) {
            record.error(*node, "player number " + std::to_string(n) +
                                    " names no player; the description has " +
                                    plural(context.players, "player"));
            return 0;
        }
        return static_cast<std::uint8_t>(n);
    }
    if (!node->is_string()) {
        record.error(*node, "'player' must be a player's name or number");
        return 0;
    }
    // The index is keyed by stored bytes, so the name must be converted the same way before the
    // lookup; as UTF-8, a name with a character outside ASCII would not match.
    const auto name = record.bytes(*node, node->as_string()->get(), "'player'");
    if (!name) {
        return 0;
    }
    const auto found = only_one(context.players_by_name, *name, "players", "no player is named",
                                "player's number", record, *node);
    // only_one gives a position from 0, so the first player becomes 1.
    return found ? static_cast<std::uint8_t>(*found + 1) : 0;
}

} // namespace

SongImage read_song(RecordReader& record, const SongContext& context) {
    record.check_keys({"file", "name", "ext", "length", "packed", "player"}, "in a [[song]]",
                      "file (or name and ext), length, packed and player");
    SongImage song;
    read_song_name(record, song);
    // Needs the name read just above; both the label and the search for the file's size use it.
    const std::string file_name = song_file_name(song);
    // Messages up to here say "song 3"; those that follow say "song 3 (NEBULAE.MOD)".
    record.relabel(record.label() + " (" + printable(file_name) + ")");
    song.length = read_size(record, "length", context.folder, file_name, "its size");
    // The packed size is that of the archive, looked up under the song's name with the extension
    // ZIP in place of its own.
    song.packed_size = read_size(record, "packed", context.folder, song_file_name(song.name, "ZIP"),
                                 "its packed size");
    song.player = read_song_player(record, context);
    return song;
}

namespace {

char read_letter(RecordReader& record, std::string_view key, LetterTable table) {
    const auto word = record.text(key);
    if (!word) {
        // text() has already recorded why there is no word. The zero is a placeholder, as it is
        // after an unknown word.
        return '\0';
    }
    if (const auto found = letter_of(*word, table)) {
        return *found;
    }
    record.error(*record.table().get(key), "unknown " + std::string(key) + " '" + printable(*word) +
                                               "'; write " + word_list(table) +
                                               ", or a single letter");
    return '\0';
}

std::optional<std::uint8_t> read_song_reference(RecordReader& record, const toml::node& entry,
                                                const JudgeContext& context) {
    if (entry.is_integer()) {
        // Any number but 1 to the count of songs: say the count, not the byte's range.
        const std::int64_t n = entry.as_integer()->get();
        if (n < 1 || static_cast<std::uint64_t>(n) > context.songs) {
            record.error(entry, "song number " + std::to_string(n) +
                                    " names no song; the description has " +
                                    plural(context.songs, "song"));
            return std::nullopt;
        }
        // Stored from 0, unlike a song's player: song number 1 becomes 0 and number 140 becomes
        // 139.
        return static_cast<std::uint8_t>(n - 1);
    }
    if (!entry.is_string()) {
        record.error(entry, "a song is named by its file name or its number");
        return std::nullopt;
    }
    const auto name = record.bytes(entry, entry.as_string()->get(), "a song's name");
    if (!name) {
        return std::nullopt;
    }
    const auto found = only_one(context.songs_by_name, *name, "songs", "no song has the file name",
                                "song's number", record, entry);
    return found ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*found)) : std::nullopt;
}

void read_judge_songs(RecordReader& record, const JudgeContext& context, JudgeImage& judge) {
    const toml::node* node = record.table().get("songs");
    // An empty list must be written out, so that a forgotten key is not taken for a judge without
    // songs.
    if (node == nullptr) {
        record.error("'songs' is missing (write songs = [] for a judge with none)");
        return;
    }
    const toml::array* list = node->as_array();
    if (list == nullptr) {
        record.error(*node, "'songs' must be a list of song file names or numbers");
        return;
    }
    // Reported once for the whole list, whose entries are still read so that wrong names among
    // them show up in the same run.
    if (list->size() > MAX_JUDGE_SONGS) {
        record.error(*node,
                     beyond_capacity(list->size(), "song", MAX_JUDGE_SONGS) + " for a judge");
    }
    for (const toml::node& entry : *list) {
        if (const auto position = read_song_reference(record, entry, context)) {
            // Kept in the order written. An entry that names no song is left out, which moves the
            // later ones up, but its error keeps the list from being encoded.
            judge.songs.push_back(*position);
        }
    }
}

} // namespace

JudgeImage read_judge(RecordReader& record, const JudgeContext& context) {
    record.check_keys({"id", "division", "category", "songs", "email"}, "in a [[judge]]",
                      "id, division, category, songs and email");
    JudgeImage judge;
    if (auto id = record.text("id")) {
        // The length must match exactly, neither shorter nor longer. An ID of the wrong length is
        // still stored and used in the label, which helps to find the record.
        if (id->size() != JUDGE_ID_SIZE) {
            record.error(*record.table().get("id"), "the ID '" + printable(*id) + "' has " +
                                                        plural(id->size(), "character") +
                                                        "; a judge ID has exactly 5");
        }
        judge.id = std::move(*id);
        // Replaces the label built from the record's number, so it has to follow the storing of
        // the ID. Without an ID the number stays.
        record.relabel("judge " + printable(judge.id));
    }
    judge.division = read_letter(record, "division", DIVISIONS);
    judge.category = read_letter(record, "category", CATEGORIES);
    read_judge_songs(record, context, judge);
    return judge;
}

std::string read_judge_email(RecordReader& record) {
    const toml::node* node = record.table().get("email");
    if (node == nullptr) {
        // The address is optional: leaving it out gives an empty text and no error.
        return {};
    }
    const auto* value = node->as_string();
    if (value == nullptr) {
        record.error(*node, "'email' must be a string");
        return {};
    }
    // Kept as the parser's UTF-8, not turned into one-byte characters, because it is handed back
    // beside the image and not stored in it.
    const std::string& email = value->get();
    // A result here is the reason the address was refused, which goes into the message; no result
    // means it is accepted.
    if (const auto fault = address_fault(email)) {
        record.error(*node, "'email' '" + printable(email) + "' is no address: " + *fault +
                                "; write one local@domain, such as ana@example.org");
        return {};
    }
    return email;
}

void read_trailing(const toml::node& node, Diagnostics& diagnostics,
                   std::vector<std::uint8_t>& trailing) {
    const toml::array* list = node.as_array();
    if (list == nullptr) {
        diagnostics.error(node, "trailing_bytes must be a list of byte values");
        return;
    }
    // Adds one byte per entry, in order. An entry that is no whole number from 0 to 255 adds a 0
    // along with its error, so the rest are still checked.
    std::transform(list->begin(), list->end(), std::back_inserter(trailing),
                   [&diagnostics](const toml::node& entry) {
                       return static_cast<std::uint8_t>(
                           integer(entry, "a trailing byte", 0, 255, diagnostics).value_or(0));
                   });
}

} // namespace qh3::dat
