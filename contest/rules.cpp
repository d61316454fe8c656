/*
 * Puts capacity limits and broken-off files into words. The over-capacity checks return a Finding
 * when a count exceeds its limit and nothing when it fits, the limit itself included; the place
 * functions supply its `where`, and describe joins its parts into one line. Indexes come in
 * counted from 0 and are shown counted from 1.
 */
#include "contest/rules.h"

#include "common/text.h"
#include "contest/records.h"

namespace qh3 {

std::string beyond_capacity(std::size_t found, std::string_view thing, std::size_t limit,
                            std::string_view holder) {
    return plural(found, thing) + ", more than the " + std::to_string(limit) + " " +
           std::string(holder) + " holds";
}

std::string describe(const Finding& finding) {
    return finding.where + ", byte offset " + std::to_string(finding.offset) + ": " + finding.what;
}

// Passing data() makes each view run to the first zero byte, so both fields of the entry must hold
// one.
std::string song_place(std::size_t index, const SongEntry& song) {
    return "song section, song " + std::to_string(index + 1) + " (" +
           printable(song_file_name(song.name.data(), song.ext.data())) + ")";
}

// The ID has a fixed length and no terminator, so all of its bytes are taken.
std::string judge_place(std::size_t index, std::span<const std::uint8_t, JUDGE_ID_SIZE> id) {
    return "judge section, judge " + printable(std::string(id.begin(), id.end())) + " (record " +
           std::to_string(index + 1) + ")";
}

std::string player_place(std::size_t index) {
    return "player section, player " + std::to_string(index + 1);
}

// The judge section falls through to no finding: the number of judges is not limited here, just
// the songs of each, in judge_over_capacity.
std::optional<Finding> section_over_capacity(Section section, std::size_t records,
                                             std::size_t offset) {
    if (section == Section::songs && records > MAX_SONGS) {
        return Finding{offset, std::string(section_name(section)),
                       beyond_capacity(records, "song", MAX_SONGS)};
    }
    if (section == Section::players && records > MAX_PLAYERS) {
        return Finding{offset, std::string(section_name(section)),
                       beyond_capacity(records, "player", MAX_PLAYERS)};
    }
    return std::nullopt;
}

std::optional<Finding> judge_over_capacity(std::size_t index, std::size_t offset,
                                           const JudgeView& judge) {
    if (judge.songs.size() <= MAX_JUDGE_SONGS) {
        return std::nullopt;
    }
    // Points at the judge's song count byte rather than the start of the record, since that count
    // is what is too high.
    return Finding{offset + JUDGE_COUNT_OFFSET, judge_place(index, judge.id),
                   beyond_capacity(judge.songs.size(), "song", MAX_JUDGE_SONGS) + " for a judge"};
}

std::optional<Finding> player_over_capacity(std::size_t index, std::size_t offset,
                                            std::span<const std::uint8_t> name) {
    if (name.size() <= MAX_PLAYER_NAME) {
        return std::nullopt;
    }
    // The name starts one byte into the record, behind the tag.
    return Finding{offset + 1, player_place(index),
                   "a name of " + beyond_capacity(name.size(), "character", MAX_PLAYER_NAME)};
}

namespace {

// A negative `record` stands for the count byte, before any record, so just the section is named;
// record 2 reads ", record 3".
std::string record_of(Section section, std::ptrdiff_t record) {
    return std::string(section_name(section)) +
           (record < 0 ? "" : ", record " + std::to_string(record + 1));
}

} // namespace

Finding ended_early(Section section, std::ptrdiff_t record, std::size_t offset,
                    std::size_t file_end) {
    if (record < 0) {
        return {offset, record_of(section, record),
                "the file ends where the section's count byte should stand"};
    }
    return {offset, record_of(section, record),
            "the file ends at byte offset " + std::to_string(file_end) + ", inside this record"};
}

// For a file that was read in part: `read` is the number of bytes taken in, not the file's size,
// so the wording does not say that the file ends there.
Finding past_read_limit(Section section, std::ptrdiff_t record, std::size_t offset,
                        std::size_t read) {
    return {offset, record_of(section, record),
            "this runs on past the first " + plural(read, "byte") +
                ", more than any data file the judge program can use"};
}

} // namespace qh3
