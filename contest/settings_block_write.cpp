// The writing half, for the build and qh3dat: the marker lives here alone.
#include "contest/settings_block.h"

#include <algorithm>

namespace qh3::settings_block {
namespace {

constexpr std::array<std::uint8_t, MARKER_SIZE> MARKER{0x7F, 'q', 'h', '3', 'v', 'o', 't', 'e',
                                                       'r',  '-', 'b', 'l', 'o', 'c', 'k', 0xA5};

// The counterpart of read_word(), low byte first: 63 is stored as 3F 00 00 00. It writes into
// bytes that exist already and never grows the block.
void put_word(std::vector<std::uint8_t>& block, std::size_t at, std::uint32_t word) {
    for (std::size_t i = 0; i < 4; ++i) {
        block[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

// Empty when it fits.
std::string put_text(std::vector<std::uint8_t>& block, std::size_t at, std::size_t capacity,
                     std::string_view key, std::string_view text) {
    // Checked before the size is narrowed to the length byte, so a text of 70 bytes for a slot of
    // 63 is refused whole and nothing of it is written.
    if (text.size() > capacity) {
        return std::string(key) + ": " + std::to_string(text.size()) + " bytes, more than the " +
               std::to_string(capacity) + " the judge program holds";
    }
    block[at] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), block.begin() + static_cast<std::ptrdiff_t>(at + 1));
    return {};
}

std::string put_rows(std::vector<std::uint8_t>& block, const std::vector<PlayerRow>& rows) {
    // decode() refuses a count outside the same range, and a row past MAX_PLAYERS would be written
    // behind the block's end.
    if (rows.empty() || rows.size() > MAX_PLAYERS) {
        return "player_row: " + std::to_string(rows.size()) +
               " rows, the judge program holds 1 to " + std::to_string(MAX_PLAYERS);
    }
    put_word(block, ROWS_AT, static_cast<std::uint32_t>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t at = row_at(i);
        const std::string key = "player_row " + std::to_string(i + 1);
        std::string refused =
            put_text(block, at + ROW_NAME_AT, ROW_NAME_CAPACITY, key + " name", rows[i].name);
        // The archive name is tried only when the name fitted, so the first refusal is the one
        // reported. Rows are counted from 1 in it.
        if (refused.empty()) {
            refused = put_text(block, at + ROW_BASE_AT, ROW_BASE_CAPACITY, key + " archive",
                               rows[i].archive_base);
        }
        if (!refused.empty()) {
            return refused;
        }
        put_word(block, at + ROW_KB_AT, rows[i].kb);
    }
    return {};
}

} // namespace

std::variant<std::vector<std::uint8_t>, std::string> encode(const ContestText& text) {
    // Slots are filled only as far as their texts go; the zeros here settle the rest, so equal
    // settings give equal blocks.
    std::vector<std::uint8_t> block(SIZE, 0);
    std::copy(MARKER.begin(), MARKER.end(), block.begin());
    put_word(block, VERSION_AT, VERSION);
    put_word(block, SIZE_AT, SIZE);
    for (std::size_t i = 0; i < TEXTS.size(); ++i) {
        std::string refused =
            put_text(block, text_at(i), TEXT_CAPACITY, TEXTS[i].key, text.*TEXTS[i].field);
        if (!refused.empty()) {
            return refused;
        }
    }
    if (std::string refused = put_rows(block, text.player_rows); !refused.empty()) {
        return refused;
    }
    // Has to be the last write: the checksum covers the row count, texts and rows, and decode()
    // refuses a block changed after it.
    put_word(block, CHECKSUM_AT, checksum(block));
    return block;
}

std::variant<std::size_t, std::string> find(std::span<const std::uint8_t> image) {
    std::vector<std::size_t> found;
    // Goes on one byte past each hit to the image's end, so that a second marker is noticed
    // instead of the first being taken.
    for (auto at = image.begin();
         (at = std::search(at, image.end(), MARKER.begin(), MARKER.end())) != image.end(); ++at) {
        found.push_back(static_cast<std::size_t>(at - image.begin()));
    }
    if (found.size() != 1) {
        return found.empty() ? std::string("it holds no settings block")
                             : "it holds " + std::to_string(found.size()) + " settings blocks";
    }
    // The hit lies within the image, so the subtraction cannot wrap.
    if (image.size() - found[0] < SIZE) {
        return std::string("its settings block is cut short");
    }
    // Only the marker and the room behind it have been checked; version and checksum are left to
    // decode().
    return found[0];
}

} // namespace qh3::settings_block
