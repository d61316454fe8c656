#include "contest/format.h"

#include <algorithm>

namespace qh3 {

std::uint32_t read_le32(std::span<const std::uint8_t, 4> bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void write_le32(std::span<std::uint8_t, 4> bytes, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

namespace {

template <std::size_t N>
void copy_field(std::span<const std::uint8_t> field, std::array<char, N>& out) {
    out.fill('\0');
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

std::optional<std::vector<std::uint8_t>> read_all_and_close(std::FILE* file) {
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 4096> chunk{};
    std::size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return std::nullopt;
    }
    return bytes;
}

std::string field_text(std::span<const std::uint8_t> field) {
    auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return {field.begin(), end};
}

void walk_data_file(std::span<const std::uint8_t> file, DataFileVisitor& visitor, Section last) {
    std::size_t at = 0;
    auto have = [&](std::size_t n) { return file.size() - at >= n; };

    auto count_byte = [&](Section section, std::size_t& records) {
        if (!have(1)) {
            visitor.truncated(section, -1, at);
            return false;
        }
        records = std::size_t{file[at]} + 1;
        visitor.section(section, records, at);
        ++at;
        return !visitor.stopped();
    };

    std::size_t records = 0;
    if (!count_byte(Section::songs, records)) {
        return;
    }
    for (std::size_t k = 0; k < records; ++k) {
        if (!have(SONG_RECORD_SIZE)) {
            visitor.truncated(Section::songs, static_cast<std::ptrdiff_t>(k), file.size());
            return;
        }
        visitor.song(k, at, decode_song_record(file.subspan(at).first<SONG_RECORD_SIZE>()));
        if (visitor.stopped()) {
            return;
        }
        at += SONG_RECORD_SIZE;
    }
    if (last == Section::songs) {
        return;
    }

    if (!count_byte(Section::judges, records)) {
        return;
    }
    for (std::size_t k = 0; k < records; ++k) {
        if (!have(JUDGE_HEADER_SIZE) || !have(JUDGE_HEADER_SIZE + file[at + JUDGE_COUNT_OFFSET])) {
            visitor.truncated(Section::judges, static_cast<std::ptrdiff_t>(k), file.size());
            return;
        }
        const auto record = file.subspan(at);
        const JudgeView view{record.first<JUDGE_ID_SIZE>(),
                             static_cast<char>(record[JUDGE_CATEGORY_OFFSET]),
                             static_cast<char>(record[JUDGE_DIVISION_OFFSET]),
                             record.subspan(JUDGE_HEADER_SIZE, record[JUDGE_COUNT_OFFSET])};
        visitor.judge(k, at, view);
        if (visitor.stopped()) {
            return;
        }
        at += JUDGE_HEADER_SIZE + view.songs.size();
    }
    if (last == Section::judges) {
        return;
    }

    if (!count_byte(Section::players, records)) {
        return;
    }
    for (std::size_t k = 0; k < records; ++k) {
        const auto rest = file.subspan(at);
        const auto zero = std::find(rest.begin() + (rest.empty() ? 0 : 1), rest.end(), 0);
        if (rest.empty() || zero == rest.end()) {
            visitor.truncated(Section::players, static_cast<std::ptrdiff_t>(k), file.size());
            return;
        }
        const auto name_size = static_cast<std::size_t>(zero - rest.begin()) - 1;
        visitor.player(k, at, rest[0], rest.subspan(1, name_size));
        if (visitor.stopped()) {
            return;
        }
        at += 1 + name_size + 1;
    }
    if (at < file.size()) {
        visitor.trailing(at, file.size() - at);
    }
}

} // namespace qh3
