// The reading half, which the judge program links: it holds no marker, so that
// the program's image has the marker in its block alone.
#include "contest/settings_block.h"

#include "common/utf8.h"

#include <numeric>

namespace qh3::settings_block {
namespace {

// Reads a length byte at `at` and gives the bytes behind it as a view into `block`, which must
// outlive the view. A length over `capacity` gives an empty view and clears `sound`. Nothing here
// sets `sound` again, so one flag can gather the result of many slots.
std::string_view slot_text(std::span<const std::uint8_t> block, std::size_t at,
                           std::size_t capacity, bool& sound) {
    const std::size_t length = block[at];
    if (length > capacity) {
        sound = false;
        return {};
    }
    return {reinterpret_cast<const char*>(block.data() + at + 1), length};
}

// One width, of 0 to 2 columns, for each code point of sound UTF-8.
bool widths_fit(std::string_view name, std::string_view widths) {
    std::size_t count = 0;
    // Steps by whole characters, while `count` goes up by one each time: a four-byte name of three
    // code points needs exactly three widths. A width is the number 0, 1 or 2 itself, not a digit.
    for (std::size_t at = 0; at < name.size(); ++count) {
        const std::optional<Utf8Char> read = utf8_at(name.substr(at));
        if (!read || count >= widths.size() || static_cast<unsigned char>(widths[count]) > 2) {
            return false;
        }
        at += read->size;
    }
    // Widths left over are refused too.
    return count == widths.size();
}

} // namespace

// The low byte comes first: 04 00 00 00 reads as 4. The caller sees to it that four bytes stand at
// `at`.
std::uint32_t read_word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8U |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16U |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24U;
}

// FNV-1a: a changed byte changes it, which is all a damaged copy needs.
std::uint32_t checksum(std::span<const std::uint8_t> block) {
    // The marker, version, size and the checksum word itself stay outside, so storing the checksum
    // does not change it.
    const std::span<const std::uint8_t> covered = block.subspan(ROWS_AT);
    return std::accumulate(
        covered.begin(), covered.end(), 2166136261U,
        [](std::uint32_t hash, std::uint8_t byte) { return (hash ^ byte) * 16777619U; });
}

std::variant<ContestText, Refusal> decode(std::span<const std::uint8_t> block) {
    const auto damaged = [](std::string what) {
        return Refusal{Refusal::Kind::damaged, 0, std::move(what)};
    };
    const std::string other = "its settings are of another version than " + std::to_string(VERSION);
    // The version and size words must both be there before either is read.
    if (block.size() < SIZE_AT + 4) {
        return damaged(other);
    }
    // Looked at before the size, since a block of another version may also differ in size and
    // would then pass for damaged.
    if (const std::uint32_t version = read_word(block, VERSION_AT); version != VERSION) {
        return Refusal{Refusal::Kind::other_version, version, other};
    }
    if (read_word(block, SIZE_AT) != SIZE || block.size() < SIZE) {
        return damaged(other);
    }
    // The span may run on into the rest of the image; the checksum must cover the block alone.
    block = block.first(SIZE);
    if (read_word(block, CHECKSUM_AT) != checksum(block)) {
        return damaged("its settings' checksum does not match: they are damaged");
    }
    const std::uint32_t rows = read_word(block, ROWS_AT);
    bool sound = rows >= 1 && rows <= MAX_PLAYERS;
    ContestText text;
    for (std::size_t i = 0; i < TEXTS.size(); ++i) {
        text.*TEXTS[i].field = slot_text(block, text_at(i), TEXT_CAPACITY, sound);
    }
    // A row count out of range has already cleared `sound`, so no row is read past the block's
    // end.
    for (std::uint32_t i = 0; sound && i < rows; ++i) {
        const std::size_t at = row_at(i);
        const std::string_view name = slot_text(block, at + ROW_NAME_AT, ROW_NAME_CAPACITY, sound);
        const std::string_view base = slot_text(block, at + ROW_BASE_AT, ROW_BASE_CAPACITY, sound);
        text.player_rows.push_back({name, read_word(block, at + ROW_KB_AT), base});
    }
    if (!sound) {
        return damaged("its settings hold a length past its slot: they are damaged");
    }
    // Comes after the slot check, because an overlong slot reads as empty and would be blamed on
    // the widths.
    if (!widths_fit(text.name, text.name_widths)) {
        return damaged("its settings' name and the name's widths do not match: they are "
                       "damaged");
    }
    return text;
}

} // namespace qh3::settings_block
