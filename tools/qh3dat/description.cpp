/*
 * Turns a TOML description into the bytes of the data file, together with the contest settings and
 * a list of diagnostics by line. The text is prepared and parsed, then a Builder reads players,
 * songs and judges in that order, since each kind refers to the one before by name or number.
 * Reading goes on after an error with placeholder values, so that one run reports as much as it
 * can. Only a description without errors is encoded, and the encoded bytes are then checked once
 * more. A file is handed out only if that check finds no error either.
 */
#include "tools/qh3dat/description.h"

#include "common/text.h"
#include "contest/format.h"
#include "contest/letters.h"
#include "forms/settings_lines.h"
#include "forms/title_lines.h"
#include "tools/qh3dat/check.h"
#include "tools/qh3dat/description_limits.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

namespace qh3::dat {
namespace {

// The largest value of an unsigned 32-bit field, kept as a signed 64-bit number so that it can be
// compared with TOML's integers, negative ones included, without wrapping.
constexpr std::int64_t MAX_SIZE = 0xFFFFFFFF;

// The description keeps text one byte a character: U+0000 to U+00FF stand for the
// bytes 0 to 255, so every stored byte has a spelling. toml++ hands over valid
// UTF-8. Gives the first code point that has no byte, if any.
std::optional<char32_t> bytes_of_utf8(std::string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the sequence, and the mask drops its marker bits: 0x7F
        // >> 2 = 0x1F for two bytes, 0x0F for three, 0x07 for four. For 0xC3 0xA9 the lead leaves
        // 3, and (3 << 6) | 0x29 = 0xE9, a single stored byte.
        const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const unsigned lead_bits = size == 1 ? 0x7Fu : 0x7Fu >> size;
        char32_t code = lead & lead_bits;
        // The second condition keeps a sequence cut short at the end of the text from being read
        // past it.
        for (std::size_t k = 1; k < size && i + k < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        // `out` already holds the characters before this one, so a caller has to drop it when a
        // code point comes back.
        if (code > 0xFF) {
            return code;
        }
        out += static_cast<char>(static_cast<unsigned char>(code));
        i += size;
    }
    return std::nullopt;
}

// A single letter is stored as written, even outside the table.
std::optional<char> letter_of(std::string_view text, LetterTable table) {
    if (text.size() == 1) {
        return text[0];
    }
    return letter_of_word(table, text);
}

std::size_t line_of(const toml::node& node) {
    return node.source().begin.line == 0 ? 1 : node.source().begin.line;
}

// What the description gets wrong, or may have meant otherwise, by line.
class Diagnostics {
  public:
    void error(std::size_t line, std::string text) {
        list.push_back({line, true, std::move(text)});
    }
    void error(const toml::node& at, std::string text) { error(line_of(at), std::move(text)); }
    void warning(const toml::node& at, std::string text) {
        list.push_back({line_of(at), false, std::move(text)});
    }
    // Warnings do not count: a description that has only warnings is still encoded.
    bool failed() const {
        return std::any_of(list.begin(), list.end(), [](const Diagnostic& d) { return d.error; });
    }

    std::vector<Diagnostic> list;
};

// Reports each unknown key, such as a misspelt one, which would otherwise go unnoticed if the key
// it was meant for is optional. The message names the keys that are accepted, so `expected` must
// be kept in step with `known` by hand.
void check_keys(const toml::table& table, std::initializer_list<std::string_view> known,
                std::string_view in, std::string_view expected, Diagnostics& out) {
    for (const auto& [key, value] : table) {
        if (std::find(known.begin(), known.end(), key.str()) == known.end()) {
            // Points at the key itself, and falls back to its value when the key has no position.
            out.error(key.source().begin.line == 0 ? line_of(value) : key.source().begin.line,
                      "unknown key '" + std::string(key.str()) + "' " + std::string(in) +
                          "; the keys are " + std::string(expected));
        }
    }
}

// Both bounds are allowed values. Callers cast the result to a byte or a 32-bit number straight
// away, so this range check is what keeps such a cast from cutting a value. A float such as 3.0 is
// refused as well, since as_integer gives null for it.
std::optional<std::int64_t> integer(const toml::node& node, const std::string& what,
                                    std::int64_t low, std::int64_t high, Diagnostics& out) {
    const auto* value = node.as_integer();
    if (value == nullptr) {
        out.error(node, what + " must be a whole number");
        return std::nullopt;
    }
    if (value->get() < low || value->get() > high) {
        out.error(node, what + " " + std::to_string(value->get()) + " is out of range (" +
                            std::to_string(low) + " to " + std::to_string(high) + ")");
        return std::nullopt;
    }
    return value->get();
}

// One [[player]], [[song]] or [[judge]] table being read: its messages start with
// the record's label ("song 3 (NEBULAE.MOD)"), which grows as the record is read.
class RecordReader {
  public:
    // Keeps references to the table and the diagnostics, so both must outlive the reader. The
    // callers make one for each table and drop it once the record is read.
    RecordReader(const toml::table& table, std::string label, Diagnostics& out)
        : table_(table), label_(std::move(label)), out_(out) {}

    const toml::table& table() const { return table_; }
    const std::string& label() const { return label_; }
    // Affects only later messages, as the label is put into a message at the moment it is made.
    void relabel(std::string label) { label_ = std::move(label); }

    void error(const toml::node& at, const std::string& text) { out_.error(at, said(text)); }
    void warning(const toml::node& at, const std::string& text) { out_.warning(at, said(text)); }
    // For what is missing: there is no node to point at, so the table's own line is given.
    void error(const std::string& text) { out_.error(table_, said(text)); }
    std::string said(const std::string& text) const { return label_ + ": " + text; }

    void check_keys(std::initializer_list<std::string_view> known, std::string_view in,
                    std::string_view expected) {
        qh3::dat::check_keys(table_, known, in, expected, out_);
    }

    // Gives nothing both for a key that is absent and for one that is wrong. Only an absent key
    // that is not required passes without an error, so a caller may skip the field on an empty
    // result without saying anything more. A result means that the key exists, which is why
    // callers then dereference table().get(key) unchecked.
    std::optional<std::string> text(std::string_view key, bool required = true) {
        const toml::node* node = table_.get(key);
        if (node == nullptr) {
            if (required) {
                error("'" + std::string(key) + "' is missing");
            }
            return std::nullopt;
        }
        const auto* value = node->as_string();
        if (value == nullptr) {
            error(*node, "'" + std::string(key) + "' must be a string");
            return std::nullopt;
        }
        return bytes(*node, value->get());
    }

    // The part converted before a bad character is thrown away, so no half text gets into a
    // record. A euro sign, for example, is reported as U+20AC.
    std::optional<std::string> bytes(const toml::node& at, std::string_view utf8) {
        std::string out;
        if (const auto bad = bytes_of_utf8(utf8, out)) {
            std::ostringstream code;
            code << std::hex << std::uppercase << static_cast<std::uint32_t>(*bad);
            error(at, "character U+" + code.str() +
                          " has no byte; text is one byte a character, U+0000 to U+00FF");
            return std::nullopt;
        }
        return out;
    }

    std::optional<std::int64_t> integer(const toml::node& node, const std::string& what,
                                        std::int64_t low, std::int64_t high) {
        // The qualified name is needed: inside the class, the member of the same name hides the
        // free function.
        return qh3::dat::integer(node, said(what), low, high, out_);
    }

    // Past the capacity of a section: said once, at the first record too many.
    void refuse_past(std::size_t index, std::size_t limit, std::string_view things,
                     std::string_view holder) {
        // The test is for equality so that only one record triggers it: with a limit of 20, the
        // 21st record has index 20 and is reported, and the 22nd is passed over in silence. The
        // records past the limit are still read, and their own mistakes reported.
        if (index == limit) {
            error("more than " + std::to_string(limit) + " " + std::string(things) + "; " +
                  std::string(holder) + " holds at most " + std::to_string(limit));
        }
    }

  private:
    const toml::table& table_;
    std::string label_;
    Diagnostics& out_;
};

// Names mapped to the 0-based records that carry them.
using NameIndex = std::map<std::string, std::vector<std::size_t>>;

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
    // Without a zero, find gives npos and substr takes the whole field.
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
        // The cast comes first because a signed char would never reach 0x80. For the byte 0xE9 the
        // message says "U+00E9 is stored as the byte 0xE9".
        if (const auto byte = static_cast<unsigned char>(c); byte >= 0x80) {
            std::string code;
            append_format(code, "U+%04X is stored as the byte 0x%02X", unsigned{byte},
                          unsigned{byte});
            record.warning(at, "the " + std::string(part) + " '" + printable(shown) +
                                   "' holds text outside ASCII: " + code +
                                   ", which a judge's editor shows as its code page has it");
            return;
        }
    }
}

// ---- [[player]] ------------------------------------------------------------------

PlayerImage read_player(RecordReader& record, std::size_t index) {
    record.refuse_past(index, MAX_PLAYERS, "players", "the judge program");
    record.check_keys({"name", "tag"}, "in a [[player]]", "name and tag");
    PlayerImage player;
    if (auto name = record.text("name")) {
        const toml::node& at = *record.table().get("name");
        if (name->find('\0') != std::string::npos) {
            record.error(at, "a player name cannot hold a zero byte");
        } else if (name->size() > MAX_PLAYER_NAME) {
            record.error(at, "a name of " + plural(name->size(), "character") +
                                 "; the judge program holds at most " +
                                 std::to_string(MAX_PLAYER_NAME));
        }
        refuse_controls(record, at, "name", *name);
        warn_outside_ascii(record, at, "name", *name);
        // Moved last, because the checks above still need the name.
        player.name = std::move(*name);
    }
    // The tag may be left out, which leaves the value PlayerImage starts with. The 0 for a bad tag
    // is only a placeholder beside its error.
    if (const toml::node* tag = record.table().get("tag")) {
        player.tag = static_cast<std::uint8_t>(record.integer(*tag, "tag", 0, 255).value_or(0));
    }
    return player;
}

// ---- [[song]] --------------------------------------------------------------------

// Case-insensitive look-up of song and archive files, for contests copied from DOS media.
class SongFolder {
  public:
    // A folder that cannot be opened doesn't throw here; it is remembered in readable_, and
    // read_size reports it at a song that needs the folder. emplace keeps the first entry for a
    // name, so of two files that differ only in case, the one the directory lists first is found.
    explicit SongFolder(std::filesystem::path dir) : dir_(std::move(dir)) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
            by_upper_name_.emplace(upper(entry.path().filename().string()), entry.path());
        }
        readable_ = !ec;
    }
    bool readable() const { return readable_; }
    const std::filesystem::path& dir() const { return dir_; }

    // The name as written is tried first, so an exact match wins over one that differs in case.
    // Only then is the upper-case index asked, where NEBULAE.MOD also finds nebulae.mod. The
    // errors of the file system end in an empty result, which read_size reports as not found.
    std::optional<std::uintmax_t> size_of(const std::string& name) const {
        std::error_code ec;
        std::filesystem::path path = dir_ / name;
        if (!std::filesystem::is_regular_file(path, ec)) {
            const auto it = by_upper_name_.find(upper(name));
            if (it == by_upper_name_.end()) {
                return std::nullopt;
            }
            path = it->second;
        }
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        if (ec) {
            return std::nullopt;
        }
        return size;
    }

  private:
    std::filesystem::path dir_;
    std::map<std::string, std::filesystem::path> by_upper_name_;
    bool readable_ = false;
};

// What a song is read against: the players read before it and the songs folder.
struct SongContext {
    const NameIndex& players_by_name;
    std::size_t players;
    const std::optional<SongFolder>& folder;
};

void check_width(RecordReader& record, const toml::node& at, std::string_view part,
                 std::string& field, std::size_t width) {
    // Measured before the padding is cut, so zero bytes at the end count towards the width as
    // well.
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

// Fills name and ext from either spelling, and each part is checked for width after the split. On
// an error the fields may stay empty, and read_song goes on with them. `ext` is the one key that
// may be left out without an error.
void read_song_name(RecordReader& record, SongImage& song) {
    const toml::table& t = record.table();
    const toml::node* file = t.get("file");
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
    // Also reached when only `ext` is given, as an extension alone names no song.
    if (!t.contains("name")) {
        record.error("'file' is missing (the song's NAME.EXT)");
        return;
    }
    if (auto name = record.text("name")) {
        song.name = std::move(*name);
        check_width(record, *t.get("name"), "name", song.name, SONG_NAME_SIZE);
    }
    if (auto ext = record.text("ext", false)) {
        song.ext = std::move(*ext);
        check_width(record, *t.get("ext"), "extension", song.ext, SONG_EXT_SIZE);
    }
}

// A size given, or taken from the file of that name in the songs folder.
std::uint32_t read_size(RecordReader& record, std::string_view key,
                        const std::optional<SongFolder>& folder, const std::string& file_name,
                        std::string_view taken_as) {
    if (const toml::node* node = record.table().get(key)) {
        return static_cast<std::uint32_t>(
            record.integer(*node, std::string(key), 0, MAX_SIZE).value_or(0));
    }
    const std::string missing = "no " + std::string(key);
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
    // Without this test the cast below would cut the size: a file of 4294967296 bytes would be
    // stored as 0.
    if (*found > static_cast<std::uintmax_t>(MAX_SIZE)) {
        record.error((folder->dir() / file_name).string() +
                     " is larger than a 32-bit size can say");
        return 0;
    }
    return static_cast<std::uint32_t>(*found);
}

// The result counts players from 1. 0 stands for "none" and is returned only after an error has
// been reported, so a description that is encoded has a real player for each song.
std::uint8_t read_song_player(RecordReader& record, const SongContext& context) {
    const toml::node* node = record.table().get("player");
    if (node == nullptr) {
        record.error("'player' is missing");
        return 0;
    }
    if (node->is_integer()) {
        const std::int64_t n = node->as_integer()->get();
        // n < 1 is tested first, so that a negative number never reaches the cast, which would
        // make it a huge unsigned one.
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
    const auto name = record.bytes(*node, node->as_string()->get());
    if (!name) {
        return 0;
    }
    const auto found = only_one(context.players_by_name, *name, "players", "no player is named",
                                "player's number", record, *node);
    // The index counts from 0 and the stored number from 1: the third player, at 2, is stored as
    // 3.
    return found ? static_cast<std::uint8_t>(*found + 1) : 0;
}

// The name is read first because the rest builds on it: it goes into the label of all later
// messages and gives the file whose size is looked up. If the sizes were read before the name, the
// folder would be searched for an empty one.
SongImage read_song(RecordReader& record, std::size_t index, const SongContext& context) {
    record.refuse_past(index, MAX_SONGS, "songs", "the judge program");
    record.check_keys({"file", "name", "ext", "length", "packed", "player"}, "in a [[song]]",
                      "file (or name and ext), length, packed and player");
    SongImage song;
    read_song_name(record, song);
    const std::string file_name = song_file_name(song);
    record.relabel(record.label() + " (" + printable(file_name) + ")");
    song.length = read_size(record, "length", context.folder, file_name, "its size");
    // The packed size is that of the archive with the song's own name and the extension ZIP, not
    // of the song file.
    song.packed_size = read_size(record, "packed", context.folder, song_file_name(song.name, "ZIP"),
                                 "its packed size");
    song.player = read_song_player(record, context);
    return song;
}

// ---- [[judge]] -------------------------------------------------------------------

// What a judge is read against: the songs read before.
struct JudgeContext {
    const NameIndex& songs_by_name;
    std::size_t songs;
};

// Gives a zero letter after an error, whether the key is missing, is no string or holds an unknown
// word. The key is known to exist at the last message, as text() has found it.
char read_letter(RecordReader& record, std::string_view key, LetterTable table) {
    const auto word = record.text(key);
    if (!word) {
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

// Unlike read_song_player, this gives a position that counts from 0: song number 1 becomes 0, and
// an index from only_one is used as it is. It returns an optional because 0 is a real position
// here and could not also mean "no song".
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
        return static_cast<std::uint8_t>(n - 1);
    }
    if (!entry.is_string()) {
        record.error(entry, "a song is named by its file name or its number");
        return std::nullopt;
    }
    const auto name = record.bytes(entry, entry.as_string()->get());
    if (!name) {
        return std::nullopt;
    }
    const auto found = only_one(context.songs_by_name, *name, "songs", "no song has the file name",
                                "song's number", record, entry);
    return found ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*found)) : std::nullopt;
}

// The key is required even for a judge without songs, so that a forgotten list is not taken for an
// empty one. The order of the entries is kept, since it is the order of the judge's form.
void read_judge_songs(RecordReader& record, const JudgeContext& context, JudgeImage& judge) {
    const toml::node* node = record.table().get("songs");
    if (node == nullptr) {
        record.error("'songs' is missing (write songs = [] for a judge with none)");
        return;
    }
    const toml::array* list = node->as_array();
    if (list == nullptr) {
        record.error(*node, "'songs' must be a list of song file names or numbers");
        return;
    }
    // Reading goes on after this error, so that mistakes in single entries are reported in the
    // same run.
    if (list->size() > MAX_JUDGE_SONGS) {
        record.error(*node, plural(list->size(), "song") + "; the judge program holds at most " +
                                std::to_string(MAX_JUDGE_SONGS) + " for a judge");
    }
    for (const toml::node& entry : *list) {
        // An entry that can't be resolved is skipped and moves the later ones up by one. That
        // doesn't reach a file, as each skipped entry has left an error.
        if (const auto position = read_song_reference(record, entry, context)) {
            judge.songs.push_back(*position);
        }
    }
}

// The label starts as the record's number and changes to the ID once it is read, which is what the
// author can search for. A wrong length is reported before the change, so that message still
// carries the number.
JudgeImage read_judge(RecordReader& record, std::size_t index, const JudgeContext& context) {
    record.refuse_past(index, MAX_RECORDS, "judges", "the judge section");
    record.check_keys({"id", "division", "category", "songs"}, "in a [[judge]]",
                      "id, division, category and songs");
    JudgeImage judge;
    if (auto id = record.text("id")) {
        if (id->size() != JUDGE_ID_SIZE) {
            record.error(*record.table().get("id"), "the ID '" + printable(*id) + "' has " +
                                                        plural(id->size(), "character") +
                                                        "; a judge ID has exactly 5");
        }
        judge.id = std::move(*id);
        record.relabel("judge " + printable(judge.id));
    }
    judge.division = read_letter(record, "division", DIVISIONS);
    judge.category = read_letter(record, "category", CATEGORIES);
    read_judge_songs(record, context, judge);
    return judge;
}

// ---- [contest] ------------------------------------------------------------------

// Settings go into the forms as they stand: printable ASCII only.
bool plain_text(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// The line a setting lands in must fit the form's 78 columns (the lock screen's 80).
void check_line(RecordReader& record, const toml::node& at, std::string_view setting,
                const std::string& line, std::size_t width = FORM_WIDTH) {
    if (line.size() > width) {
        record.error(at, std::string(setting) + " makes the line '" + line + "' " +
                             std::to_string(line.size()) + " columns wide; " +
                             (width == FORM_WIDTH ? "the form has " : "the lock screen has ") +
                             std::to_string(width));
    }
}

// Each empty result has an error behind it, because the key is required here; callers need not
// report it again.
std::optional<std::string> setting_text(RecordReader& record, std::string_view key) {
    auto text = record.text(key);
    if (text && (text->empty() || !plain_text(*text))) {
        record.error(*record.table().get(key),
                     "'" + std::string(key) + "' must be printable ASCII, and not empty");
        return std::nullopt;
    }
    return text;
}

// The hint in the message shows nick and email, so this suits only the coordinator tables.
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

// `questions` is the function that makes the line the nick appears in, as the two coordinators
// stand in different ones. Messages about the table itself come from `contest`, those about its
// keys from a reader of their own with the label "contest: " and the key. A field that fails stays
// empty, which read_coordinators tests for.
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
    if (auto nick = setting_text(record, "nick")) {
        check_line(record, *table->get("nick"), "the nick", questions(*nick));
        coordinator.nick = std::move(*nick);
    }
    if (auto email = setting_text(record, "email")) {
        check_line(record, *table->get("email"), "the address", address_line(*email));
        coordinator.email = std::move(*email);
    }
    return coordinator;
}

ContestSettings::PlayerRow read_player_row(RecordReader& record) {
    record.check_keys({"name", "kb", "archive"}, "in a [[contest.player_row]]",
                      "name, kb and archive");
    ContestSettings::PlayerRow row;
    if (auto name = setting_text(record, "name")) {
        row.name = std::move(*name);
    }
    if (const toml::node* kb = record.table().get("kb")) {
        row.kb = static_cast<std::uint32_t>(record.integer(*kb, "kb", 0, 99999).value_or(0));
    } else {
        record.error("'kb' is missing (the download size in KB)");
    }
    // The name, a blank and the size share one column: a name of 10 characters with 250 KB takes
    // 10 + 1 + 6 for "(250k)" = 17. Without a name it is at most 9, as "(99999k)" has 8
    // characters. The upper limit on kb above bounds that part.
    const std::string size = "(" + std::to_string(row.kb) + "k)";
    if (row.name.size() + 1 + size.size() > PLAYER_NAME_AND_SIZE) {
        record.error(*record.table().get("name"),
                     "the name and its size take " +
                         std::to_string(row.name.size() + 1 + size.size()) + " columns; " +
                         std::to_string(PLAYER_NAME_AND_SIZE) +
                         " fit before the size's ')' in column 32");
    }
    if (auto archive = setting_text(record, "archive")) {
        // base is the length of the name before ".zip": 3 for "abc.zip". The test for 4 keeps the
        // subtraction from wrapping on a short text, and asking for at least 5 refuses a bare
        // ".zip". The extension has to be in lower case, and only the part before it is kept.
        const std::size_t base = archive->size() >= 4 ? archive->size() - 4 : 0;
        if (archive->size() < 5 || archive->substr(base) != ".zip" || base > ARCHIVE_BASE_NAME) {
            record.error(*record.table().get("archive"),
                         "the archive '" + *archive + "' must be NAME.zip with a NAME of 1 to " +
                             std::to_string(ARCHIVE_BASE_NAME) + " characters");
        } else {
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
    std::array<LineOf, 2> lines;
    std::size_t width = FORM_WIDTH;
    std::string ContestSettings::*field;
};

// A further setting of this kind needs a row here and its key in the list of known keys in
// read_settings; without the latter it would be reported as unknown.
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
     &ContestSettings::examples_file},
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
    record.error("'" + std::string(key) + "' is missing: it fills " + std::string(where) + " ('" +
                 line + "'); for example " + std::string(key) + " = \"" + std::string(example) +
                 "\"");
}

// A missing key is caught here first, so that the fuller message with the sample line is given
// instead of the plain one from setting_text. The sample has the key in angle brackets, such as
// <due_date>, where the text would go.
std::optional<std::string> line_setting(RecordReader& contest, const LineSetting& setting) {
    const std::string placeholder = "<" + std::string(setting.key) + ">";
    if (contest.table().get(setting.key) == nullptr) {
        say_missing(contest, setting.key, setting.where, setting.lines[0](placeholder),
                    setting.example);
        return std::nullopt;
    }
    auto text = setting_text(contest, setting.key);
    if (!text) {
        return std::nullopt;
    }
    // Each line is measured by itself, as the same text can fit one and be too long for the other.
    // The text is returned even if a line is too wide; the error is enough to stop the build.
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
    if (title.find('|') != std::string::npos) {
        contest.error(*contest.table().get("form_title"),
                      "form_title '" + title +
                          "' holds a '|': the forms' tables are ruled with it, so a title line "
                          "with one would be read as a table's line");
        return;
    }
    // The same title must fit with the words of both forms. The loop ends at the first that fails,
    // so one title gives one message. With 78 columns, a title of 17 characters and words of 20
    // would leave 41 for the dots.
    for (const std::string_view words : {VOTING_FORM_WORDS, SUPPLEMENTAL_FORM_WORDS}) {
        const std::size_t used = title.size() + words.size();
        if (used + MIN_TITLE_DOTS > TITLE_WIDTH) {
            contest.error(
                *contest.table().get("form_title"),
                "form_title makes the line '" + title + std::string(words) + "', which leaves " +
                    plural(used < TITLE_WIDTH ? TITLE_WIDTH - used : 0, "dot") + " of the " +
                    std::to_string(TITLE_WIDTH) + " columns; a title line needs at least " +
                    std::to_string(MIN_TITLE_DOTS));
            return;
        }
    }
}

// The examples file goes into the kit under its own name: a name, not a path.
void check_examples_file(RecordReader& contest, const std::string& name,
                         const std::optional<std::filesystem::path>& description_dir) {
    const toml::node& at = *contest.table().get("examples_file");
    // Both kinds of slash are refused on every platform, so a description is accepted or not alike
    // wherever it is built.
    if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
        contest.error(at, "examples_file '" + name +
                              "' must be a file name without a folder: the file beside the "
                              "description that the kit carries");
        return;
    }
    std::error_code error;
    // Without a known folder for the description, the look at the disk is left out and only the
    // form of the name is checked. With the error code, a failed look-up gives false and is
    // reported as a missing file rather than thrown.
    if (description_dir && !std::filesystem::is_regular_file(*description_dir / name, error)) {
        contest.error(at, "examples_file '" + name +
                              "' names no file beside the description: the kit carries it to "
                              "the judges, so put your example comments there under that name");
    }
}

// The host is needed as well because a path and the host share a line, and their widths add up. A
// missing host is reported by read_settings; here it only shows as a placeholder in the sample
// lines.
ContestSettings::ArchiveDirs read_archive_dirs(RecordReader& contest, const std::string& host,
                                               Diagnostics& out) {
    ContestSettings::ArchiveDirs dirs;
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
    // Reads one folder and measures its line through the function given for it. It returns an
    // empty string after an error. Both returns must have the type std::string, as the lambda's
    // return type is deduced from them.
    const auto dir = [&](std::string_view key, std::string_view example,
                         std::string (*line)(std::string_view, std::string_view)) {
        if (record.table().get(key) == nullptr) {
            say_missing(record, key, "the voting form's checklist",
                        line(shown_host, "<" + std::string(key) + ">"), example);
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
    // The players folder also fills a second line, made by players_dir_line without the host,
    // which has to fit by itself. The test skips a folder that has already failed, whose key may
    // not exist.
    if (!dirs.players.empty()) {
        check_line(record, *record.table().get("players"), "players",
                   players_dir_line(dirs.players));
    }
    return dirs;
}

void read_player_rows(RecordReader& contest, ContestSettings& settings, Diagnostics& out) {
    const toml::node* rows = contest.table().get("player_row");
    const toml::array* list = rows != nullptr ? rows->as_array() : nullptr;
    // The list is refused as a whole before any row is read. Knowing that each element is a table
    // is what allows the loop to dereference as_table() without a test.
    if (list == nullptr || !list->is_array_of_tables() || list->empty() ||
        list->size() > MAX_PLAYERS) {
        contest.error(rows != nullptr ? *rows : contest.table(),
                      "the form lists 1 to " + std::to_string(MAX_PLAYERS) +
                          " player programs: write a [[contest.player_row]] for each");
        return;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        RecordReader record(*(*list)[i].as_table(), "contest: player row " + std::to_string(i + 1),
                            out);
        settings.player_rows.push_back(read_player_row(record));
    }
}

void read_coordinators(RecordReader& contest, ContestSettings& settings, Diagnostics& out) {
    settings.id_coordinator = read_coordinator(contest, "id_coordinator", id_questions_line, out);
    settings.voting_coordinator =
        read_coordinator(contest, "voting_coordinator", voting_questions_line, out);
    // The address and the nick may each fit their own lines and still be too long together. Both
    // must be there: if one is missing, the line would be measured without it, and the cause has
    // been reported already.
    if (!settings.voting_coordinator.nick.empty() && !settings.voting_coordinator.email.empty()) {
        check_line(
            contest, *contest.table().get("voting_coordinator"), "the voting coordinator",
            send_to_line(settings.voting_coordinator.email, settings.voting_coordinator.nick));
    }
}

// Gives nothing only if `contest` is no table. Otherwise the settings come back even with errors
// in them, the failed fields empty, so a caller has to look at the diagnostics before using them.
std::optional<ContestSettings> read_settings(const toml::node& node,
                                             const std::optional<std::filesystem::path>& dir,
                                             Diagnostics& out) {
    if (!node.is_table()) {
        out.error(node, "'contest' must be a table: write [contest]");
        return std::nullopt;
    }
    RecordReader contest(*node.as_table(), "contest", out);
    contest.check_keys({"name", "form_title", "due_date", "examples_file", "archive_dirs",
                        "next_edition", "id_coordinator", "voting_coordinator", "archive_host",
                        "player_row"},
                       "in [contest]",
                       "name, form_title, due_date, examples_file, archive_dirs, next_edition, "
                       "id_coordinator, voting_coordinator, archive_host and "
                       "[[contest.player_row]]");
    ContestSettings settings;
    for (const LineSetting& setting : LINE_SETTINGS) {
        settings.*setting.field = line_setting(contest, setting).value_or("");
    }
    if (!settings.examples_file.empty()) {
        check_examples_file(contest, settings.examples_file, dir);
    }
    if (contest.table().get("form_title") == nullptr) {
        say_missing(contest, "form_title", "both forms' first and last lines",
                    title_line("<form_title>", VOTING_FORM_WORDS), "Quaverholmsby.]I[");
    } else if (auto title = setting_text(contest, "form_title")) {
        check_form_title(contest, *title);
        settings.form_title = std::move(*title);
    }
    read_coordinators(contest, settings, out);
    // The host must be read before the folders, which are measured together with it on the next
    // step.
    if (auto host = setting_text(contest, "archive_host")) {
        check_line(contest, *contest.table().get("archive_host"), "archive_host", host_line(*host));
        settings.archive_host = std::move(*host);
    }
    settings.archive_dirs = read_archive_dirs(contest, settings.archive_host, out);
    read_player_rows(contest, settings, out);
    return settings;
}

// ---- The whole description -------------------------------------------------------

// The [[key]] tables of the top level, or nothing with the reason said.
const toml::array* records(const toml::table& root, std::string_view key, Diagnostics& out) {
    const toml::node* node = root.get(key);
    const std::string header = "[[" + std::string(key) + "]]";
    if (node == nullptr) {
        out.error(1, "no " + header + ": the file needs at least one " + std::string(key));
        return nullptr;
    }
    const toml::array* array = node->as_array();
    // Passing this test means that each element is a table, which the readers in Builder rely on
    // when they dereference as_table().
    if (array == nullptr || !array->is_array_of_tables()) {
        out.error(*node, "'" + std::string(key) + "' must be a list of tables: write " + header +
                             " before each " + std::string(key));
        return nullptr;
    }
    return array;
}

// The description's lines of each record, so that what the checker finds in the
// encoded file can be reported where the coordinator wrote it.
struct SourceLines {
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

// Holds what the parts of the reading share: the image being filled, the name indexes and the
// lines of the records. One object serves one run, as nothing is cleared between runs.
class Builder {
  public:
    explicit Builder(const BuildOptions& options) : options_(options) {}

    // The order of the steps matters. Players fill the index and the count that songs are read
    // against, and songs do the same for judges. A missing section doesn't stop the others, but
    // references to it then fail with errors of their own.
    void run(const toml::table& root) {
        check_keys(root, {"contest", "player", "song", "judge", "trailing_bytes"}, "at the top",
                   "[contest], [[player]], [[song]], [[judge]] and trailing_bytes", diagnostics);
        if (const toml::node* contest = root.get("contest")) {
            settings = read_settings(*contest, options_.description_dir, diagnostics);
        }
        const toml::array* players = records(root, "player", diagnostics);
        const toml::array* songs = records(root, "song", diagnostics);
        const toml::array* judges = records(root, "judge", diagnostics);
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
            read_trailing(*trailing);
        }
        // The steps below rely on complete records: compare_player_rows dereferences the name
        // keys, and encoding needs values that passed their range checks. Warnings don't hold them
        // back.
        if (!diagnostics.failed()) {
            compare_player_rows(root);
            review();
        }
        // Messages are found section by section, and the sort puts them in the order of the file.
        // It is stable, so that several on one line stay in the order they were found.
        std::stable_sort(diagnostics.list.begin(), diagnostics.list.end(),
                         [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    }

    ContestImage image;
    // Stays empty unless review() runs, that is, unless the reading found no error.
    std::vector<std::uint8_t> encoded;
    std::optional<ContestSettings> settings;
    Diagnostics diagnostics;

  private:
    void read_players(const toml::array& players) {
        for (std::size_t i = 0; i < players.size(); ++i) {
            RecordReader record(*players[i].as_table(), "player " + std::to_string(i + 1),
                                diagnostics);
            lines_.players.push_back(line_of(record.table()));
            // The name is indexed before the record is moved away. Each table adds one record,
            // even a faulty one, so the index, the image and the list of lines agree on every
            // position.
            PlayerImage player = read_player(record, i);
            players_by_name_[player.name].push_back(i);
            image.players.push_back(std::move(player));
        }
    }

    void read_songs(const toml::array& songs) {
        std::optional<SongFolder> folder;
        if (options_.songs_dir) {
            folder.emplace(*options_.songs_dir);
        }
        // Made after the folder is opened and the players are read, since it refers to the one and
        // takes the count of the other. The folder is opened once for all songs.
        const SongContext context{players_by_name_, image.players.size(), folder};
        for (std::size_t i = 0; i < songs.size(); ++i) {
            RecordReader record(*songs[i].as_table(), "song " + std::to_string(i + 1), diagnostics);
            lines_.songs.push_back(line_of(record.table()));
            SongImage song = read_song(record, i, context);
            // The key is the full file name, the same text a judge's list gives. Two songs with
            // one file name end up under one key, and only_one then asks for a number.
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
            image.judges.push_back(read_judge(record, i, context));
        }
    }

    void read_trailing(const toml::node& node) {
        const toml::array* list = node.as_array();
        if (list == nullptr) {
            diagnostics.error(node, "trailing_bytes must be a list of byte values");
            return;
        }
        // A bad entry adds a 0 in its place and an error, so the loop can go on to the next and
        // report that as well.
        for (const toml::node& entry : *list) {
            image.trailing.push_back(static_cast<std::uint8_t>(
                integer(entry, "a trailing byte", 0, 255, diagnostics).value_or(0)));
        }
    }

    // The voting form lists the player programs under [[contest.player_row]], and the
    // songs' rows name theirs as [[player]] has it: the same text, typed twice.
    void compare_player_rows(const toml::table& root) {
        const toml::array* rows = root.at_path("contest.player_row").as_array();
        const toml::array* players = root["player"].as_array();
        if (!settings || rows == nullptr || rows->size() != settings->player_rows.size() ||
            players == nullptr) {
            return;
        }
        // The set holds views into the names in `settings`, which must not change while it is in
        // use.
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
        // The other direction: a player that songs can refer to but that has no row. Names are
        // compared byte for byte, so a difference in case or blanks is reported from both sides.
        for (std::size_t i = 0; i < image.players.size(); ++i) {
            if (!listed.contains(image.players[i].name)) {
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
        for (const Problem& problem : check_data_file(encoded)) {
            diagnostics.list.push_back({lines_.of(problem.kind, problem.index),
                                        problem.severity == Severity::error,
                                        problem.finding.where + ": " + problem.finding.what});
        }
    }

    // A reference, so the options must live as long as the Builder. In build_data_file both end
    // with the call.
    const BuildOptions& options_;
    NameIndex players_by_name_;
    NameIndex songs_by_name_;
    SourceLines lines_;
};

} // namespace

// Gives lines such as "contest.toml:12: warning: ..."; an error has no word before its text.
std::string format_diagnostic(std::string_view source, const Diagnostic& diagnostic) {
    return std::string(source) + ":" + std::to_string(diagnostic.line) + ": " +
           (diagnostic.error ? "" : "warning: ") + diagnostic.text;
}

BuildResult build_data_file(std::string_view description, std::string_view source,
                            const BuildOptions& options) {
    BuildResult result;
    auto prepared = prepare_for_parser(description, description.size());
    // The preparation gives either the text to parse or one diagnostic, and the latter ends the
    // build before the parser sees anything.
    if (auto* beyond = std::get_if<Diagnostic>(&prepared)) {
        result.diagnostics.push_back(std::move(*beyond));
        return result;
    }
    toml::table root;
    try {
        root = toml::parse(std::get<std::string>(prepared), source);
    } catch (const toml::parse_error& e) {
        const std::size_t line = e.source().begin.line == 0 ? 1 : e.source().begin.line;
        result.diagnostics.push_back({line, true, std::string(e.description())});
        return result;
    }
    Builder builder(options);
    builder.run(root);
    // Moved out of the builder, which is not used for them again; the test below therefore looks
    // at the list in `result`.
    result.diagnostics = std::move(builder.diagnostics.list);
    result.settings = std::move(builder.settings);
    // Tested here and not only in run(), because review() can add errors after the encoding. With
    // warnings alone the file is set. The settings are handed over in either case, so `file` is
    // what tells a caller that the build succeeded.
    if (std::none_of(result.diagnostics.begin(), result.diagnostics.end(),
                     [](const Diagnostic& d) { return d.error; })) {
        result.file = std::move(builder.encoded);
    }
    return result;
}

} // namespace qh3::dat
