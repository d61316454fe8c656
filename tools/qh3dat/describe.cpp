/*
 * Writes a contest image as TOML text that the description builder can read back. It first counts
 * how many players and songs share each name, then writes the guide, any trailing bytes, the
 * players, the songs and the judges. Those counts decide how a record is referred to: by name when
 * the name is unique, by number otherwise. Text passes through one escaping helper, so that each
 * stored byte has a spelling in the output.
 */
#include "tools/qh3dat/describe.h"

#include "common/text.h"
#include "contest/format.h"
#include "contest/letters.h"

#include <toml++/toml.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>

namespace qh3::dat {
namespace {

// Stops in the middle of the division line: header_text adds the table's words there, then the
// category line, then HEADER_TAIL.
constexpr std::string_view HEADER =
    R"(# Contest description for qh3voter; `qh3dat build` turns it into QH3VOTER.DAT.
#
# Text is one byte a character: write any byte as \u00XX (\u0000 to \u00FF).
#
# [[player]]   a player program; players are numbered 1, 2, ... in this order.
#   name       the program's name, at most 45 characters.
#   tag        a byte (0 to 255) stored with the player and never read.
# [[song]]     a song; songs are numbered 1, 2, ... in this order, which is the
#              supplemental form's order.
#   file       NAME.EXT: a name of up to 7 characters and an extension of up to 3,
#              split at the last dot. (Or name = "..." and ext = "...", for names
#              that hold a dot or bytes behind a zero.)
#   length     the song's size in bytes, unpacked (the forms' Length column).
#   packed     the song's size in bytes as packed for download.
#   player     the player's name, or its number.
# [[judge]]    a judge; where several share an ID, the last one counts.
#   id         the judge's five digits.
#   division   )";
constexpr std::string_view HEADER_TAIL =
    R"(#   songs      the judge's songs in voting-form order, by file name, or by number
#              where two songs share a name.
)";

constexpr std::size_t LINE_WIDTH = 100;

// The guide at the top; the letters' words are the tables' own, which `build` reads.
std::string header_text() {
    constexpr std::string_view as_written = "; a single letter is stored as written.\n";
    return std::string(HEADER) + word_list(DIVISIONS) + std::string(as_written) +
           "#   category   " + word_list(CATEGORIES) + std::string(as_written) +
           std::string(HEADER_TAIL);
}

// Each byte is taken as the code point of the same number, the reverse of what the builder does on
// reading. Bytes from 0x80 up become two: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        // Without the cast, a char that is signed would make bytes from 0x80 up negative, and they
        // would pass the test below as ASCII.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// Plain double-quoted strings, with every byte outside ASCII escaped, so that the
// description reads alike in any terminal.
std::string toml_text(std::string_view bytes) {
    std::ostringstream out;
    out << toml::toml_formatter(toml::value<std::string>(latin1_to_utf8(bytes)),
                                toml::format_flags::none);
    return out.str();
}

std::string number(std::int64_t value) {
    return std::to_string(value);
}

// The flag on the value asks for hexadecimal and the formatter's flag permits it; both are needed
// to get 0x10 rather than 16.
std::string hex_byte(std::uint8_t value) {
    std::ostringstream out;
    toml::value<std::int64_t> node(value);
    node.flags(toml::value_flags::format_as_hexadecimal);
    out << toml::toml_formatter(node, toml::format_flags::allow_hexadecimal_integers);
    return out.str();
}

// The word where the letter has one, else the letter as stored.
std::string letter_text(char letter, LetterTable table) {
    const LetterMeaning* meaning = meaning_of(table, letter);
    return toml_text(meaning != nullptr ? lower(meaning->word) : std::string(1, letter));
}

// A list on one line while it fits, else one entry a line.
std::string list(std::string_view key, const std::vector<std::string>& items) {
    // An empty list comes out as "key = []", which matters for a judge without songs, as the
    // builder insists on the key. The long form ends each entry with a comma, the last one too,
    // which TOML allows in arrays.
    std::string line = std::string(key) + " = [";
    for (std::size_t i = 0; i < items.size(); ++i) {
        line += (i == 0 ? "" : ", ") + items[i];
    }
    line += "]";
    if (line.size() <= LINE_WIDTH) {
        return line + "\n";
    }
    std::string out = std::string(key) + " = [\n";
    for (const std::string& item : items) {
        out += "    " + item + ",\n";
    }
    return out + "]\n";
}

} // namespace

std::string describe(const ContestImage& contest) {
    // Counted before anything is written, because a song or judge may be written by name only if
    // no other record has the same one.
    std::map<std::string, std::size_t> players_named;
    for (const PlayerImage& player : contest.players) {
        ++players_named[player.name];
    }
    std::map<std::string, std::size_t> songs_named;
    for (const SongImage& song : contest.songs) {
        ++songs_named[song_file_name(song)];
    }

    std::string out = header_text();
    // This must come before the first [[player]]: in TOML, a key after a table header belongs to
    // that table, so further down it would no longer be a top-level key.
    if (!contest.trailing.empty()) {
        std::vector<std::string> bytes;
        std::ranges::transform(contest.trailing, std::back_inserter(bytes), hex_byte);
        out += "\n# Bytes behind the last player record; the judge program never reads them.\n";
        out += list("trailing_bytes", bytes);
    }

    for (std::size_t i = 0; i < contest.players.size(); ++i) {
        const PlayerImage& player = contest.players[i];
        out += "\n[[player]] # " + std::to_string(i + 1) + "\n";
        out += "name = " + toml_text(player.name) + "\n";
        out += "tag = " + number(player.tag) + "\n";
    }

    for (std::size_t i = 0; i < contest.songs.size(); ++i) {
        const SongImage& song = contest.songs[i];
        out += "\n[[song]] # " + std::to_string(i + 1) + "\n";
        const std::string file = song_file_name(song);
        // The single `file` key is used only if splitting it gives back exactly the two stored
        // fields. An extension of "B.C", for instance, can't come out of a split at the last dot,
        // so that song gets separate `name` and `ext` keys.
        if (split_file_name(file) == std::pair{song.name, song.ext}) {
            out += "file = " + toml_text(file) + "\n";
        } else {
            out += "name = " + toml_text(song.name) + "\n";
            out += "ext = " + toml_text(song.ext) + "\n";
        }
        out += "length = " + number(song.length) + "\n";
        out += "packed = " + number(song.packed_size) + "\n";
        // The stored player number counts from 1. Testing p >= 1 first keeps p - 1 from wrapping
        // around at 0, and a number past the list is written as it stands instead of being looked
        // up.
        const std::size_t p = song.player;
        const bool by_name = p >= 1 && p <= contest.players.size() &&
                             players_named[contest.players[p - 1].name] == 1;
        out +=
            "player = " + (by_name ? toml_text(contest.players[p - 1].name) : number(song.player)) +
            "\n";
    }

    for (const JudgeImage& judge : contest.judges) {
        out += "\n[[judge]]\n";
        out += "id = " + toml_text(judge.id) + "\n";
        out += "division = " + letter_text(judge.division, DIVISIONS) + "\n";
        out += "category = " + letter_text(judge.category, CATEGORIES) + "\n";
        std::vector<std::string> songs;
        // Positions are stored from 0 while the description counts songs from 1, so position 0 is
        // written as 1. The sum is an int, so position 255 becomes 256 and doesn't wrap to 0.
        for (const std::uint8_t position : judge.songs) {
            const bool by_name = position < contest.songs.size() &&
                                 songs_named[song_file_name(contest.songs[position])] == 1;
            songs.push_back(by_name ? toml_text(song_file_name(contest.songs[position]))
                                    : number(position + 1));
        }
        out += list("songs", songs);
    }
    return out;
}

} // namespace qh3::dat
