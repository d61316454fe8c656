#include "tools/qh3dat/description.h"

#include "contest/format.h"
#include "tools/qh3dat/check.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <sstream>
#include <system_error>

namespace qh3::dat {
namespace {

constexpr std::int64_t MAX_SIZE = 0xFFFFFFFF;

// The description keeps text one byte a character: U+0000 to U+00FF stand for the
// bytes 0 to 255, so every stored byte has a spelling. toml++ hands over valid
// UTF-8. Gives the first code point that has no byte, if any.
std::optional<char32_t> bytes_of_utf8(std::string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const unsigned lead_bits = size == 1 ? 0x7Fu : 0x7Fu >> size;
        char32_t code = lead & lead_bits;
        for (std::size_t k = 1; k < size && i + k < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        if (code > 0xFF) {
            return code;
        }
        out += static_cast<char>(static_cast<unsigned char>(code));
        i += size;
    }
    return std::nullopt;
}

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    return out;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    return out;
}

std::string plural(std::size_t n, std::string_view thing) {
    return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

template <std::size_t N>
std::optional<char> letter_of(std::string_view text, const std::array<DivisionName, N>& table) {
    if (text.size() == 1) {
        return text[0]; // a single letter is stored as written, even outside the table
    }
    for (const DivisionName& entry : table) {
        if (upper(text) == entry.word) {
            return entry.letter;
        }
    }
    return std::nullopt;
}

template <std::size_t N> std::string word_list(const std::array<DivisionName, N>& table) {
    std::string out;
    for (std::size_t i = 0; i < N; ++i) {
        out += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + lower(table[i].word);
    }
    return out;
}

// Case-insensitive look-up of song and archive files, for contests copied from DOS media.
class SongFolder {
  public:
    explicit SongFolder(std::filesystem::path dir) : dir_(std::move(dir)) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
            by_upper_name_.emplace(upper(entry.path().filename().string()), entry.path());
        }
        readable_ = !ec;
    }
    bool readable() const { return readable_; }
    const std::filesystem::path& dir() const { return dir_; }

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

std::size_t line_of(const toml::node& node) {
    return node.source().begin.line == 0 ? 1 : node.source().begin.line;
}

class Builder {
  public:
    explicit Builder(const BuildOptions& options) : options_(options) {}

    void run(const toml::table& root) {
        check_keys(root, {"player", "song", "judge", "trailing_bytes"}, "at the top",
                   "[[player]], [[song]], [[judge]] and trailing_bytes");
        const toml::array* players = records(root, "player", "player");
        const toml::array* songs = records(root, "song", "song");
        const toml::array* judges = records(root, "judge", "judge");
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
            trailing_lines_.push_back(line_of(*trailing));
            read_trailing(*trailing);
        }
        if (!failed()) {
            review();
        }
        std::stable_sort(diagnostics.begin(), diagnostics.end(),
                         [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    }

    bool failed() const {
        return std::any_of(diagnostics.begin(), diagnostics.end(),
                           [](const Diagnostic& d) { return d.error; });
    }

    ContestImage image;
    std::vector<std::uint8_t> encoded;
    std::vector<Diagnostic> diagnostics;

  private:
    void error(std::size_t line, std::string text) {
        diagnostics.push_back({line, true, std::move(text)});
    }
    void error(const toml::node& at, std::string text) { error(line_of(at), std::move(text)); }

    void check_keys(const toml::table& table, std::initializer_list<std::string_view> known,
                    std::string_view in, std::string_view expected) {
        for (const auto& [key, value] : table) {
            if (std::find(known.begin(), known.end(), key.str()) == known.end()) {
                error(key.source().begin.line == 0 ? line_of(value) : key.source().begin.line,
                      "unknown key '" + std::string(key.str()) + "' " + std::string(in) +
                          "; the keys are " + std::string(expected));
            }
        }
    }

    const toml::array* records(const toml::table& root, std::string_view key,
                               std::string_view what) {
        const toml::node* node = root.get(key);
        const std::string header = "[[" + std::string(key) + "]]";
        if (node == nullptr) {
            error(1, "no " + header + ": the file needs at least one " + std::string(what));
            return nullptr;
        }
        const toml::array* array = node->as_array();
        if (array == nullptr || !array->is_array_of_tables()) {
            error(*node, "'" + std::string(key) + "' must be a list of tables: write " + header +
                             " before each " + std::string(what));
            return nullptr;
        }
        return array;
    }

    std::optional<std::string> text(const toml::table& table, std::string_view key,
                                    std::string_view what, bool required = true) {
        const toml::node* node = table.get(key);
        if (node == nullptr) {
            if (required) {
                error(table, std::string(what) + ": '" + std::string(key) + "' is missing");
            }
            return std::nullopt;
        }
        const auto* value = node->as_string();
        if (value == nullptr) {
            error(*node, std::string(what) + ": '" + std::string(key) + "' must be a string");
            return std::nullopt;
        }
        return bytes(*node, value->get(), what);
    }

    std::optional<std::string> bytes(const toml::node& at, std::string_view utf8,
                                     std::string_view what) {
        std::string out;
        if (const auto bad = bytes_of_utf8(utf8, out)) {
            std::ostringstream code;
            code << std::hex << std::uppercase << static_cast<std::uint32_t>(*bad);
            error(at, std::string(what) + ": character U+" + code.str() +
                          " has no byte; text is one byte a character, U+0000 to U+00FF");
            return std::nullopt;
        }
        return out;
    }

    std::optional<std::int64_t> integer(const toml::node& node, std::string_view what,
                                        std::int64_t low, std::int64_t high) {
        const auto* value = node.as_integer();
        if (value == nullptr) {
            error(node, std::string(what) + " must be a whole number");
            return std::nullopt;
        }
        if (value->get() < low || value->get() > high) {
            error(node, std::string(what) + " " + std::to_string(value->get()) +
                            " is out of range (" + std::to_string(low) + " to " +
                            std::to_string(high) + ")");
            return std::nullopt;
        }
        return value->get();
    }

    void read_players(const toml::array& players) {
        for (std::size_t i = 0; i < players.size(); ++i) {
            const toml::table& t = *players[i].as_table();
            const std::string what = "player " + std::to_string(i + 1);
            player_lines_.push_back(line_of(t));
            if (i == MAX_PLAYERS) {
                error(t, what + ": more than " + std::to_string(MAX_PLAYERS) +
                             " players; the judge program holds at most " +
                             std::to_string(MAX_PLAYERS));
            }
            check_keys(t, {"name", "tag"}, "in a [[player]]", "name and tag");
            PlayerImage player;
            if (auto name = text(t, "name", what)) {
                if (name->find('\0') != std::string::npos) {
                    error(*t.get("name"), what + ": a player name cannot hold a zero byte");
                } else if (name->size() > MAX_PLAYER_NAME) {
                    error(*t.get("name"), what + ": a name of " +
                                              plural(name->size(), "character") +
                                              "; the judge program holds at most " +
                                              std::to_string(MAX_PLAYER_NAME));
                }
                player.name = std::move(*name);
            }
            if (const toml::node* tag = t.get("tag")) {
                player.tag =
                    static_cast<std::uint8_t>(integer(*tag, what + ": tag", 0, 255).value_or(0));
            }
            players_by_name_[player.name].push_back(i);
            image.players.push_back(std::move(player));
        }
    }

    void read_songs(const toml::array& songs) {
        std::optional<SongFolder> folder;
        if (options_.songs_dir) {
            folder.emplace(*options_.songs_dir);
        }
        for (std::size_t i = 0; i < songs.size(); ++i) {
            const toml::table& t = *songs[i].as_table();
            std::string what = "song " + std::to_string(i + 1);
            song_lines_.push_back(line_of(t));
            if (i == MAX_SONGS) {
                error(t, what + ": more than " + std::to_string(MAX_SONGS) +
                             " songs; the judge program holds at most " +
                             std::to_string(MAX_SONGS));
            }
            check_keys(t, {"file", "name", "ext", "length", "packed", "player"}, "in a [[song]]",
                       "file (or name and ext), length, packed and player");
            SongImage song;
            read_song_name(t, what, song);
            const std::string file_name = song_file_name(song);
            what += " (" + printable(file_name) + ")";
            song.length = size(t, "length", what, folder, file_name, "its size");
            song.packed_size = size(t, "packed", what, folder,
                                    song_file_name({song.name, "ZIP", 0, 0, 0}), "its packed size");
            song.player = player_number(t, what);
            songs_by_name_[file_name].push_back(i);
            image.songs.push_back(std::move(song));
        }
    }

    void read_song_name(const toml::table& t, const std::string& what, SongImage& song) {
        const toml::node* file = t.get("file");
        if (file != nullptr && (t.contains("name") || t.contains("ext"))) {
            error(*file, what + ": give either file or name and ext, not both");
            return;
        }
        if (file != nullptr) {
            if (auto name = text(t, "file", what)) {
                std::tie(song.name, song.ext) = split_file_name(*name);
                check_width(*file, what, "name", song.name, SONG_NAME_SIZE);
                check_width(*file, what, "extension", song.ext, SONG_EXT_SIZE);
            }
            return;
        }
        if (!t.contains("name")) {
            error(t, what + ": 'file' is missing (the song's NAME.EXT)");
            return;
        }
        if (auto name = text(t, "name", what)) {
            song.name = std::move(*name);
            check_width(*t.get("name"), what, "name", song.name, SONG_NAME_SIZE);
        }
        if (auto ext = text(t, "ext", what, false)) {
            song.ext = std::move(*ext);
            check_width(*t.get("ext"), what, "extension", song.ext, SONG_EXT_SIZE);
        }
    }

    void check_width(const toml::node& at, const std::string& what, std::string_view part,
                     std::string& field, std::size_t width) {
        if (field.size() > width) {
            error(at, what + ": the " + std::string(part) + " '" + printable(field) + "' has " +
                          plural(field.size(), "character") + "; at most " + std::to_string(width) +
                          " fit");
        }
        // Zero bytes at the end are the field's padding, as the decoder keeps them.
        while (!field.empty() && field.back() == '\0') {
            field.pop_back();
        }
    }

    std::uint32_t size(const toml::table& t, std::string_view key, const std::string& what,
                       const std::optional<SongFolder>& folder, const std::string& file_name,
                       std::string_view taken_as) {
        if (const toml::node* node = t.get(key)) {
            return static_cast<std::uint32_t>(
                integer(*node, what + ": " + std::string(key), 0, MAX_SIZE).value_or(0));
        }
        const std::string missing = what + ": no " + std::string(key);
        if (!folder) {
            error(t, missing + "; give " + std::string(key) +
                         " = BYTES, or build with --songs DIR to take " + std::string(taken_as) +
                         " from " + file_name);
            return 0;
        }
        if (!folder->readable()) {
            error(t,
                  missing + ", and the songs folder " + folder->dir().string() + " cannot be read");
            return 0;
        }
        const auto found = folder->size_of(file_name);
        if (!found) {
            error(t, missing + ", and " + (folder->dir() / file_name).string() + " was not found");
            return 0;
        }
        if (*found > static_cast<std::uintmax_t>(MAX_SIZE)) {
            error(t, what + ": " + (folder->dir() / file_name).string() +
                         " is larger than a 32-bit size can say");
            return 0;
        }
        return static_cast<std::uint32_t>(*found);
    }

    std::uint8_t player_number(const toml::table& t, const std::string& what) {
        const toml::node* node = t.get("player");
        if (node == nullptr) {
            error(t, what + ": 'player' is missing");
            return 0;
        }
        if (node->is_integer()) {
            const auto n = integer(*node, what + ": player number", 0, 255);
            if (n && (*n < 1 || static_cast<std::size_t>(*n) > image.players.size())) {
                error(*node, what + ": player number " + std::to_string(*n) +
                                 " names no player; the description has " +
                                 plural(image.players.size(), "player"));
            }
            return static_cast<std::uint8_t>(n.value_or(0));
        }
        if (!node->is_string()) {
            error(*node, what + ": 'player' must be a player's name or number");
            return 0;
        }
        const auto name = bytes(*node, node->as_string()->get(), what);
        if (!name) {
            return 0;
        }
        const auto it = players_by_name_.find(*name);
        if (it == players_by_name_.end()) {
            error(*node, what + ": no player is named '" + printable(*name) + "'");
            return 0;
        }
        if (it->second.size() > 1) {
            error(*node, what + ": players " + std::to_string(it->second[0] + 1) + " and " +
                             std::to_string(it->second[1] + 1) + " are both named '" +
                             printable(*name) + "'; give the player's number");
            return 0;
        }
        return static_cast<std::uint8_t>(it->second[0] + 1);
    }

    void read_judges(const toml::array& judges) {
        for (std::size_t i = 0; i < judges.size(); ++i) {
            const toml::table& t = *judges[i].as_table();
            judge_lines_.push_back(line_of(t));
            std::string what = "judge " + std::to_string(i + 1);
            if (i == MAX_RECORDS) {
                error(t, what + ": more than " + std::to_string(MAX_RECORDS) +
                             " judges; the judge section holds at most " +
                             std::to_string(MAX_RECORDS));
            }
            check_keys(t, {"id", "division", "category", "songs"}, "in a [[judge]]",
                       "id, division, category and songs");
            JudgeImage judge;
            if (auto id = text(t, "id", what)) {
                if (id->size() != JUDGE_ID_SIZE) {
                    error(*t.get("id"), what + ": the ID '" + printable(*id) + "' has " +
                                            plural(id->size(), "character") +
                                            "; a judge ID has exactly 5");
                }
                judge.id = std::move(*id);
                what = "judge " + printable(judge.id);
            }
            judge.division = letter(t, "division", what, DIVISIONS);
            judge.category = letter(t, "category", what, CATEGORIES);
            read_judge_songs(t, what, judge);
            image.judges.push_back(std::move(judge));
        }
    }

    template <std::size_t N>
    char letter(const toml::table& t, std::string_view key, const std::string& what,
                const std::array<DivisionName, N>& table) {
        const auto word = text(t, key, what);
        if (!word) {
            return '\0';
        }
        if (const auto found = letter_of(*word, table)) {
            return *found;
        }
        error(*t.get(key), what + ": unknown " + std::string(key) + " '" + printable(*word) +
                               "'; write " + word_list(table) + ", or a single letter");
        return '\0';
    }

    void read_judge_songs(const toml::table& t, const std::string& what, JudgeImage& judge) {
        const toml::node* node = t.get("songs");
        if (node == nullptr) {
            error(t, what + ": 'songs' is missing (write songs = [] for a judge with none)");
            return;
        }
        const toml::array* list = node->as_array();
        if (list == nullptr) {
            error(*node, what + ": 'songs' must be a list of song file names or numbers");
            return;
        }
        if (list->size() > MAX_JUDGE_SONGS) {
            error(*node, what + ": " + plural(list->size(), "song") +
                             "; the judge program holds at most " +
                             std::to_string(MAX_JUDGE_SONGS) + " for a judge");
        }
        for (const toml::node& entry : *list) {
            if (const auto position = song_position(entry, what)) {
                judge.songs.push_back(*position);
            }
        }
    }

    std::optional<std::uint8_t> song_position(const toml::node& entry, const std::string& what) {
        if (entry.is_integer()) {
            const auto n = integer(entry, what + ": song number", 1, 256);
            if (n && static_cast<std::size_t>(*n) > image.songs.size()) {
                error(entry, what + ": song number " + std::to_string(*n) +
                                 " names no song; the description has " +
                                 plural(image.songs.size(), "song"));
                return std::nullopt;
            }
            return n ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*n - 1))
                     : std::nullopt;
        }
        if (!entry.is_string()) {
            error(entry, what + ": a song is named by its file name or its number");
            return std::nullopt;
        }
        const auto name = bytes(entry, entry.as_string()->get(), what);
        if (!name) {
            return std::nullopt;
        }
        const auto it = songs_by_name_.find(*name);
        if (it == songs_by_name_.end()) {
            error(entry, what + ": no song has the file name '" + printable(*name) + "'");
            return std::nullopt;
        }
        if (it->second.size() > 1) {
            error(entry, what + ": songs " + std::to_string(it->second[0] + 1) + " and " +
                             std::to_string(it->second[1] + 1) + " are both named '" +
                             printable(*name) + "'; give the song's number");
            return std::nullopt;
        }
        return static_cast<std::uint8_t>(it->second[0]);
    }

    void read_trailing(const toml::node& node) {
        const toml::array* list = node.as_array();
        if (list == nullptr) {
            error(node, "trailing_bytes must be a list of byte values");
            return;
        }
        for (const toml::node& entry : *list) {
            image.trailing.push_back(
                static_cast<std::uint8_t>(integer(entry, "a trailing byte", 0, 255).value_or(0)));
        }
    }

    // The encoded file is checked as the judge program will read it; what the
    // checker finds is reported at the record's line.
    void review() {
        encoded = encode_image(image);
        for (const Problem& problem : check_data_file(encoded)) {
            const std::vector<std::size_t>* lines = lines_of(problem.kind);
            const std::size_t line =
                lines != nullptr && problem.index < lines->size() ? (*lines)[problem.index] : 1;
            diagnostics.push_back(
                {line, problem.severity == Severity::error, problem.where + ": " + problem.what});
        }
    }

    const std::vector<std::size_t>* lines_of(RecordKind kind) const {
        switch (kind) {
        case RecordKind::song:
            return &song_lines_;
        case RecordKind::judge:
            return &judge_lines_;
        case RecordKind::player:
            return &player_lines_;
        case RecordKind::trailing:
            return &trailing_lines_;
        case RecordKind::none:
            break;
        }
        return nullptr;
    }

    const BuildOptions& options_;
    std::map<std::string, std::vector<std::size_t>> players_by_name_;
    std::map<std::string, std::vector<std::size_t>> songs_by_name_;
    std::vector<std::size_t> song_lines_;
    std::vector<std::size_t> judge_lines_;
    std::vector<std::size_t> player_lines_;
    std::vector<std::size_t> trailing_lines_;
};

} // namespace

std::string format_diagnostic(std::string_view source, const Diagnostic& diagnostic) {
    return std::string(source) + ":" + std::to_string(diagnostic.line) + ": " +
           (diagnostic.error ? "" : "warning: ") + diagnostic.text;
}

BuildResult build_data_file(std::string_view description, std::string_view source,
                            const BuildOptions& options) {
    BuildResult result;
    toml::table root;
    try {
        root = toml::parse(description, source);
    } catch (const toml::parse_error& e) {
        const std::size_t line = e.source().begin.line == 0 ? 1 : e.source().begin.line;
        result.diagnostics.push_back({line, true, std::string(e.description())});
        return result;
    }
    Builder builder(options);
    builder.run(root);
    result.diagnostics = std::move(builder.diagnostics);
    if (std::none_of(result.diagnostics.begin(), result.diagnostics.end(),
                     [](const Diagnostic& d) { return d.error; })) {
        result.file = std::move(builder.encoded);
    }
    return result;
}

} // namespace qh3::dat
