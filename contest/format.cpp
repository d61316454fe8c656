/*
 * Turns the bytes of a data file into records and hands them to a visitor in file order: songs,
 * judges, players. walk_data_file moves one Cursor through the three sections, and each section's
 * walker reads the count byte, checks that a record is wholly in memory, reports it and steps over
 * it. Judge and player records vary in length, so a section's start is known only once the one
 * before it has been walked. A walker returns false when the bytes run out or the visitor stops,
 * and that ends the whole walk. JudgeView and the player name point into the caller's bytes,
 * whereas a SongEntry is a decoded copy.
 */
#include "contest/format.h"

#include <algorithm>
#include <optional>

namespace qh3 {

// Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 would not
// fit a signed int. The bytes 10 27 00 00 (hex) give 0x2710, which is 10000.
std::uint32_t read_le32(std::span<const std::uint8_t, 4> bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void write_le32(std::span<std::uint8_t, 4> bytes, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

bool is_judge_id(std::string_view text) {
    return text.size() == JUDGE_ID_SIZE &&
           std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

template <std::size_t N>
void copy_field(std::span<const std::uint8_t> field, std::array<char, N>& out) {
    out.fill('\0');
    // The i + 1 < N bound keeps the last character zero. The arrays are one longer than their
    // fields, so a name that fills all 7 bytes is kept whole.
    for (std::size_t i = 0; i < field.size() && i + 1 < N && field[i] != 0; ++i) {
        out[i] = static_cast<char>(field[i]);
    }
}

} // namespace

SongEntry decode_song_record(std::span<const std::uint8_t, SONG_RECORD_SIZE> record) {
    SongEntry song{};
    copy_field(record.subspan(0, SONG_NAME_SIZE), song.name);
    copy_field(record.subspan(SONG_NAME_SIZE, SONG_EXT_SIZE), song.ext);
    song.length = read_le32(record.subspan<SONG_LENGTH_OFFSET, 4>());
    song.packed_size = read_le32(record.subspan<SONG_PACKED_OFFSET, 4>());
    song.player = record[SONG_PLAYER_OFFSET];
    return song;
}

std::string_view section_name(Section section) {
    switch (section) {
    case Section::songs:
        return "song section";
    case Section::judges:
        return "judge section";
    case Section::players:
        return "player section";
    }
    return "section";
}

namespace {

// Where the walk stands in the file.
class Cursor {
  public:
    // Taking the larger size makes a file_size of 0 mean that all of the file is in memory, and it
    // keeps left_in_file() from wrapping below zero.
    Cursor(std::span<const std::uint8_t> file, std::uint64_t file_size)
        : file_(file), file_size_(std::max<std::uint64_t>(file_size, file.size())) {}
    std::size_t at() const { return at_; }
    std::size_t left() const { return file_.size() - at_; }
    std::uint64_t left_in_file() const { return file_size_ - at_; }
    std::span<const std::uint8_t> rest() const { return file_.subspan(at_); }
    // Nothing is checked here: callers first make sure that n bytes are left, or left() would wrap
    // round.
    void skip(std::size_t n) { at_ += n; }

    // The record at the cursor goes on past what is in memory.
    void report_short(Section section, std::ptrdiff_t record, DataFileVisitor& visitor) const {
        // Tells a file that really ends here from one that was read in part: with 1000 of 5000
        // bytes in memory it is past_read, with all 5000 it is truncated.
        if (file_size_ > file_.size()) {
            visitor.past_read(section, record, at_, file_.size());
        } else {
            visitor.truncated(section, record, at_, file_.size());
        }
    }

  private:
    std::span<const std::uint8_t> file_;
    std::uint64_t file_size_;
    std::size_t at_ = 0;
};

// A section's count byte as a record count; nothing when the file ends first or
// the visitor stops.
std::optional<std::size_t> walk_count(Cursor& cursor, Section section, DataFileVisitor& visitor) {
    if (cursor.left() == 0) {
        cursor.report_short(section, -1, visitor);
        return std::nullopt;
    }
    // The byte holds one less than the count, so 0 means 1 record and 255 means 256; a section
    // cannot be empty.
    const std::size_t records = std::size_t{cursor.rest()[0]} + 1;
    visitor.section(section, records, cursor.at());
    cursor.skip(1);
    return visitor.stopped() ? std::nullopt : std::optional(records);
}

bool walk_songs(Cursor& cursor, DataFileVisitor& visitor) {
    const auto records = walk_count(cursor, Section::songs, visitor);
    // Without a count the loop is skipped and the function returns false, the shortage having been
    // reported already by walk_count.
    for (std::size_t k = 0; records && k < *records; ++k) {
        if (cursor.left() < SONG_RECORD_SIZE) {
            cursor.report_short(Section::songs, static_cast<std::ptrdiff_t>(k), visitor);
            return false;
        }
        visitor.song(k, cursor.at(), decode_song_record(cursor.rest().first<SONG_RECORD_SIZE>()));
        if (visitor.stopped()) {
            return false;
        }
        cursor.skip(SONG_RECORD_SIZE);
    }
    return records.has_value();
}

bool walk_judges(Cursor& cursor, DataFileVisitor& visitor) {
    const auto records = walk_count(cursor, Section::judges, visitor);
    for (std::size_t k = 0; records && k < *records; ++k) {
        const auto record = cursor.rest();
        // The header's size is tested first so that the count byte is there to be read. A judge
        // with 3 songs needs 8 + 3 = 11 bytes.
        if (record.size() < JUDGE_HEADER_SIZE ||
            record.size() < JUDGE_HEADER_SIZE + record[JUDGE_COUNT_OFFSET]) {
            cursor.report_short(Section::judges, static_cast<std::ptrdiff_t>(k), visitor);
            return false;
        }
        const JudgeView view{record.first<JUDGE_ID_SIZE>(),
                             static_cast<char>(record[JUDGE_CATEGORY_OFFSET]),
                             static_cast<char>(record[JUDGE_DIVISION_OFFSET]),
                             record.subspan(JUDGE_HEADER_SIZE, record[JUDGE_COUNT_OFFSET])};
        visitor.judge(k, cursor.at(), view);
        if (visitor.stopped()) {
            return false;
        }
        cursor.skip(JUDGE_HEADER_SIZE + view.songs.size());
    }
    return records.has_value();
}

bool walk_players(Cursor& cursor, DataFileVisitor& visitor) {
    const auto records = walk_count(cursor, Section::players, visitor);
    for (std::size_t k = 0; records && k < *records; ++k) {
        // A tag byte, then the name up to and with its zero.
        const auto record = cursor.rest();
        // The search starts behind the tag, which may itself be zero. An empty rest is caught
        // first, as begin() + 1 would lie past its end.
        const auto zero =
            record.empty() ? record.end() : std::find(record.begin() + 1, record.end(), 0);
        if (zero == record.end()) {
            cursor.report_short(Section::players, static_cast<std::ptrdiff_t>(k), visitor);
            return false;
        }
        // For a tag, the letters Ann and a zero, the zero is at index 4, the name size is 3 and
        // the cursor moves on by 5.
        const auto name_size = static_cast<std::size_t>(zero - record.begin()) - 1;
        visitor.player(k, cursor.at(), record[0], record.subspan(1, name_size));
        if (visitor.stopped()) {
            return false;
        }
        cursor.skip(1 + name_size + 1);
    }
    return records.has_value();
}

} // namespace

void walk_data_file(std::span<const std::uint8_t> file, DataFileVisitor& visitor, Section last,
                    std::uint64_t file_size) {
    Cursor cursor(file, file_size);
    if (!walk_songs(cursor, visitor) || last == Section::songs) {
        return;
    }
    if (!walk_judges(cursor, visitor) || last == Section::judges) {
        return;
    }
    if (!walk_players(cursor, visitor)) {
        return;
    }
    // Reached only after a complete walk through the players. The count includes bytes of the file
    // that were not read into memory.
    if (cursor.left_in_file() > 0) {
        visitor.trailing(cursor.at(), cursor.left_in_file());
    }
}

} // namespace qh3
