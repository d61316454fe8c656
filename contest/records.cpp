/*
 * Converts between the bytes of a data file and plain records. Encoding writes songs, judges,
 * players and trailing bytes in that order and throws on what the format cannot carry. Decoding
 * lets walk_data_file find the records while an ImageReader copies each into the result; a file
 * that stops early is reported in ended_early beside the records gathered so far. The file name
 * helpers at the end cut fields at their first zero byte, which the records themselves do not.
 */
#include "contest/records.h"

#include "common/text.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace qh3 {
namespace {

// The byte holds the count less one, so 1 is stored as 0 and 256 as 255. An empty section has no
// encoding, hence the lower bound.
void put_count(std::vector<std::uint8_t>& out, std::size_t records, std::string_view what) {
    if (records < 1 || records > MAX_RECORDS) {
        throw std::invalid_argument(std::string(what) + " needs 1 to 256 records");
    }
    out.push_back(static_cast<std::uint8_t>(records - 1));
}

// Fills the rest of the field with zeros: "AB" in a 7-byte field is followed by five. A text of
// full width gets no zero after it.
void put_fixed(std::vector<std::uint8_t>& out, std::string_view text, std::size_t width,
               std::string_view what) {
    if (text.size() > width) {
        throw std::invalid_argument(std::string(what) + " is wider than its field");
    }
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), width - text.size(), std::uint8_t{0});
}

// Trailing zeros are the field's padding; the encoder puts them back.
std::string unpadded(std::span<const std::uint8_t> field) {
    // Working from the back keeps a zero inside the field: A, 0, B, 0 becomes A, 0, B, and
    // encoding gives the same bytes again. A field of zeros becomes empty.
    auto end = field.end();
    while (end != field.begin() && *(end - 1) == 0) {
        --end;
    }
    return {field.begin(), end};
}

// Without a zero byte find returns npos, and substr then takes the whole field.
std::string visible(std::string_view field) {
    return std::string(field.substr(0, field.find('\0')));
}

// Gathers the walker's callbacks into `result`. It borrows the bytes being walked, since the
// offsets it is given are resolved against them, so `file` must be the same span the walker gets.
class ImageReader : public DataFileVisitor {
  public:
    explicit ImageReader(std::span<const std::uint8_t> file) : file_(file) {}

    void song(std::size_t, std::size_t offset, const SongEntry& entry) override {
        // The text fields are cut from the stored bytes, the extension right behind the name, so
        // that bytes after an inner zero are kept; the numbers come from `entry`.
        const auto record = file_.subspan(offset, SONG_RECORD_SIZE);
        result.image.songs.push_back({unpadded(record.first(SONG_NAME_SIZE)),
                                      unpadded(record.subspan(SONG_NAME_SIZE, SONG_EXT_SIZE)),
                                      entry.length, entry.packed_size, entry.player});
    }
    void judge(std::size_t, std::size_t, const JudgeView& record) override {
        result.image.judges.push_back(
            {std::string(record.id.begin(), record.id.end()), record.category, record.division,
             std::vector<std::uint8_t>(record.songs.begin(), record.songs.end())});
    }
    void player(std::size_t, std::size_t, std::uint8_t tag,
                std::span<const std::uint8_t> name) override {
        result.image.players.push_back({tag, std::string(name.begin(), name.end())});
    }
    void truncated(Section section, std::ptrdiff_t record, std::size_t offset,
                   std::size_t file_end) override {
        result.ended_early = ended_early(section, record, offset, file_end);
    }
    void past_read(Section section, std::ptrdiff_t record, std::size_t offset,
                   std::size_t read) override {
        result.ended_early = past_read_limit(section, record, offset, read);
    }
    void trailing(std::size_t offset, std::uint64_t count) override {
        // `count` can exceed what was read when only the first part of a file is at hand. The
        // bytes present are still kept, and the finding tells how many there should have been.
        const auto bytes = file_.subspan(offset);
        result.image.trailing.assign(bytes.begin(), bytes.end());
        if (count > bytes.size()) {
            result.ended_early = Finding{offset, "after the player section",
                                         plural(static_cast<std::size_t>(count), "byte") +
                                             ", of which only the first " +
                                             plural(bytes.size(), "byte") + " are read"};
        }
    }

    DecodedImage result;

  private:
    std::span<const std::uint8_t> file_;
};

} // namespace

std::vector<std::uint8_t> encode_image(const ContestImage& contest) {
    std::vector<std::uint8_t> out;
    put_count(out, contest.songs.size(), "the song section");
    for (const SongImage& song : contest.songs) {
        // The order of these writes is the record layout: 7 + 3 + 4 + 4 + 1 = 19 bytes a song.
        put_fixed(out, song.name, SONG_NAME_SIZE, "a song name");
        put_fixed(out, song.ext, SONG_EXT_SIZE, "a song extension");
        std::array<std::uint8_t, 4> number{};
        write_le32(number, song.length);
        out.insert(out.end(), number.begin(), number.end());
        write_le32(number, song.packed_size);
        out.insert(out.end(), number.begin(), number.end());
        out.push_back(song.player);
    }
    put_count(out, contest.judges.size(), "the judge section");
    for (const JudgeImage& judge : contest.judges) {
        if (judge.id.size() != JUDGE_ID_SIZE) {
            throw std::invalid_argument("a judge ID takes exactly 5 bytes");
        }
        // Unlike the section counts this one is stored as it is, so a judge may have no songs and
        // 255 is the most; 256 would wrap to 0.
        if (judge.songs.size() >= MAX_RECORDS) {
            throw std::invalid_argument("a judge's song count takes one byte");
        }
        out.insert(out.end(), judge.id.begin(), judge.id.end());
        out.push_back(static_cast<std::uint8_t>(judge.category));
        out.push_back(static_cast<std::uint8_t>(judge.division));
        out.push_back(static_cast<std::uint8_t>(judge.songs.size()));
        out.insert(out.end(), judge.songs.begin(), judge.songs.end());
    }
    put_count(out, contest.players.size(), "the player section");
    for (const PlayerImage& player : contest.players) {
        // On reading back, the name would stop at the inner zero and its remainder would be taken
        // for the next record.
        if (player.name.find('\0') != std::string::npos) {
            throw std::invalid_argument("a player name ends at its first zero byte");
        }
        out.push_back(player.tag);
        out.insert(out.end(), player.name.begin(), player.name.end());
        out.push_back(0);
    }
    out.insert(out.end(), contest.trailing.begin(), contest.trailing.end());
    return out;
}

DecodedImage decode_image(std::span<const std::uint8_t> file, std::uint64_t file_size) {
    ImageReader reader(file);
    walk_data_file(file, reader, Section::players, file_size);
    // A member of a local is not moved implicitly; without std::move the whole image would be
    // copied.
    return std::move(reader.result);
}

std::string song_file_name(std::string_view name, std::string_view ext) {
    std::string file = visible(name);
    if (const std::string shown = visible(ext); !shown.empty()) {
        file += '.';
        file += shown;
    }
    return file;
}

std::string song_file_name(const SongImage& song) {
    return song_file_name(song.name, song.ext);
}

std::pair<std::string, std::string> split_file_name(std::string_view file) {
    // Splitting at the last dot keeps earlier ones in the name: "A.B.MOD" gives "A.B" and "MOD".
    // "NAME." gives an empty extension, so song_file_name would not restore its dot.
    const auto dot = file.rfind('.');
    if (dot == std::string_view::npos) {
        return {std::string(file), {}};
    }
    return {std::string(file.substr(0, dot)), std::string(file.substr(dot + 1))};
}

} // namespace qh3
