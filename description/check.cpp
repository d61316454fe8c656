/*
 * Goes through a data file once and gathers its errors and warnings in the order of their byte
 * offsets. check_data_file() hands a Checker to walk_data_file(), whose calls judge each record as
 * it comes and keep songs, judges and player names for later. Judges' song positions are held
 * against the songs kept so far, so the songs have to come first. What depends on later records
 * waits for finish(): repeated judge IDs, songs' player numbers and the look of each song's row on
 * the forms.
 */
#include "description/check.h"

#include "common/text.h"
#include "contest/format.h"
#include "contest/letters.h"
#include "contest/rating_table.h"
#include "contest/records.h"
#include "contest/settings_lines.h"

#include <algorithm>
#include <array>
#include <map>

namespace qh3::dat {
namespace {

constexpr std::string_view CONTROL_BYTES =
    "the name holds control bytes, which the forms show as '?'";

// The name as the voting form's comment heading shows it, and qh3tally reads it back.
std::string heading_name(std::string_view name) {
    // Blanks at both ends are dropped and those inside stay, so names that differ only in outer
    // blanks share a heading. A name of blanks alone becomes empty.
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(name.substr(first, name.find_last_not_of(' ') - first + 1));
}

std::string quoted(char letter) {
    return "'" + printable(std::string(1, letter)) + "'";
}

// A judge kept until the section is read, for a later record with its ID.
struct JudgeSeen {
    std::string id;
    std::size_t index;
    std::size_t offset;
    std::string where;
};

// A song kept for the player section, which its row needs.
struct SongSeen {
    std::size_t offset;
    std::string where;
    SongEntry entry;
};

// The sign gives the side and the rest the count: -3 is three columns to the left.
std::string columns(std::ptrdiff_t shift) {
    return plural(static_cast<std::size_t>(shift < 0 ? -shift : shift), "column") +
           (shift < 0 ? " left" : " right");
}

// The song line as the forms write it, measured: where its bars stand against the
// table's, and how wide it is.
struct RowMeasure {
    std::ptrdiff_t song_shift = 0;   // the song cell's bar and all after it
    std::ptrdiff_t length_shift = 0; // the length cell's bar and all after it
    std::size_t width = 0;
    std::size_t player_first = 0;
};

// Takes the row by value, because the bars in its names are overwritten for measuring while the
// caller still quotes the row in its messages.
RowMeasure measure(SongRow row) {
    // A bar within a name is text, not a cell's edge; it takes the same column.
    std::ranges::replace(row.song, '|', ' ');
    std::ranges::replace(row.player, '|', ' ');
    const std::string line = song_line(row);
    const auto bar_shift = [&line](std::size_t cell, std::size_t from) {
        // With the names free of bars, the line's first bar closes the song cell and the next one
        // the length cell. A result of 0 means the bar stands where the table has it, a negative
        // one that it stands too far left.
        const std::size_t at = line.find('|', from);
        return static_cast<std::ptrdiff_t>(at) -
               static_cast<std::ptrdiff_t>(SONG_LINE_CELLS[cell].last);
    };
    RowMeasure m;
    m.song_shift = bar_shift(SONG_CELL, 0);
    // Measured against the table, not against the song's bar: a name two characters short gives -2
    // for both shifts, and a length one digit too long on top of that gives -2 and -1.
    m.length_shift = bar_shift(LENGTH_CELL, line.find('|') + 1);
    m.width = line.size();
    // Counted from 1, with the player's name as the end of the line: a name of 12 in a line of 83
    // starts in column 72.
    m.player_first = line.size() - row.player.size() + 1;
    return m;
}

class Checker : public DataFileVisitor {
  public:
    void section(Section s, std::size_t records, std::size_t offset) override {
        if (s == Section::players) {
            // The count the section states, which can be more than the names that arrive when the
            // file ends early.
            players_ = records;
        }
        if (auto over = section_over_capacity(s, records, offset)) {
            add(Severity::error, std::move(*over), {});
        }
    }

    void song(std::size_t index, std::size_t offset, const SongEntry& entry) override {
        const std::string name(song_file_name(entry.name.data(), entry.ext.data()));
        const std::string where = song_place(index, entry);
        // The first song keeps its place in the map, so a third song of the same name is also
        // reported against the first.
        const auto [same_file, fresh] = song_names_.try_emplace(name, index);
        if (!fresh) {
            add(Severity::warning,
                {offset, where,
                 "the same file name as song " + std::to_string(same_file->second + 1) +
                     "; the forms list both alike"},
                {RecordKind::song, index});
        }
        // A voting form heads a song's comments with its name alone.
        const std::string stem = heading_name(text_of(entry.name));
        // `fresh` keeps a song whose full name is already taken from being reported twice. What is
        // left is the same name under another extension, such as NEBULAE.MOD and NEBULAE.S3M. The
        // song found here is an earlier one, so it is already in `songs_`.
        if (const auto [other, first] = song_stems_.try_emplace(stem, index); !first && fresh) {
            add(Severity::warning,
                {offset, where,
                 "the same name as song " + std::to_string(other->second + 1) + " (" +
                     printable(song_file_name(songs_[other->second].entry.name.data(),
                                              songs_[other->second].entry.ext.data())) +
                     "), which heads both songs' comments on a voting form; qh3tally tells "
                     "them apart by the judge's songs in the data file, or by a NAME.EXT a "
                     "judge writes in the heading"},
                {RecordKind::song, index});
        }
        if (has_control(text_of(entry.name)) || has_control(text_of(entry.ext))) {
            add(Severity::warning, {offset, where, std::string(CONTROL_BYTES)},
                {RecordKind::song, index});
        }
        // Every song is kept, whatever was found wrong with it, because `songs_` is indexed by
        // song position here, in judge() and in finish().
        songs_.push_back({offset, where, entry});
    }

    void judge(std::size_t index, std::size_t offset, const JudgeView& record) override {
        const Record at{RecordKind::judge, index};
        const std::string where = judge_place(index, record.id);
        std::string id(record.id.begin(), record.id.end());
        // Only IDs that can sign in are compared for repeats in finish(); a malformed one gets
        // this warning alone.
        if (is_judge_id(id)) {
            judges_.push_back({std::move(id), index, offset, where});
        } else {
            add(Severity::warning,
                {offset, where, "the ID is not five digits, so no judge can sign in with it"}, at);
        }
        struct LetterField {
            std::string_view name;
            char letter;
            std::size_t offset;
            LetterTable table;
        };
        const std::array<LetterField, 2> letters{{
            {"division", record.division, JUDGE_DIVISION_OFFSET, DIVISIONS},
            {"category", record.category, JUDGE_CATEGORY_OFFSET, CATEGORIES},
        }};
        for (const LetterField& field : letters) {
            // No meaning in the table makes the letter unknown. The finding points at the letter's
            // own byte, not at the start of the record.
            if (meaning_of(field.table, field.letter) == nullptr) {
                add(Severity::warning,
                    {offset + field.offset, where,
                     std::string(field.name) + " letter " + quoted(field.letter) + " is not " +
                         letter_list(field.table) + "; the summary screen rejects this judge"},
                    at);
            }
        }
        if (auto over = judge_over_capacity(index, offset, record)) {
            add(Severity::error, std::move(*over), at);
        }
        for (std::size_t i = 0; i < record.songs.size(); ++i) {
            // Positions count from 0: with 12 songs, 11 is the last good one and 12 is an error.
            // The message counts the judge's own list from 1 but gives the position as stored.
            if (record.songs[i] >= songs_.size()) {
                add(Severity::error,
                    {offset + JUDGE_HEADER_SIZE + i, where,
                     "its song " + std::to_string(i + 1) + " is position " +
                         std::to_string(record.songs[i]) + ", past the song list of " +
                         plural(songs_.size(), "song")},
                    at);
            }
        }
    }

    void player(std::size_t index, std::size_t offset, std::uint8_t,
                std::span<const std::uint8_t> name) override {
        // Kept even when too long or holding control bytes, since player number n is looked up at
        // n - 1 and a gap would shift all later names.
        player_names_.emplace_back(reinterpret_cast<const char*>(name.data()), name.size());
        if (has_control(
                std::string_view(reinterpret_cast<const char*>(name.data()), name.size()))) {
            add(Severity::warning, {offset + 1, player_place(index), std::string(CONTROL_BYTES)},
                {RecordKind::player, index});
        }
        if (auto over = player_over_capacity(index, offset, name)) {
            add(Severity::error, std::move(*over), {RecordKind::player, index});
        }
    }

    void truncated(Section s, std::ptrdiff_t record, std::size_t offset,
                   std::size_t file_end) override {
        add(Severity::error, ended_early(s, record, offset, file_end), {});
    }

    void past_read(Section s, std::ptrdiff_t record, std::size_t offset,
                   std::size_t read) override {
        add(Severity::error, past_read_limit(s, record, offset, read), {});
    }

    void trailing(std::size_t offset, std::uint64_t count) override {
        add(Severity::warning,
            {offset, "after the player section",
             plural(static_cast<std::size_t>(count), "byte") +
                 " that the judge program never reads"},
            {RecordKind::trailing, 0});
    }

    // To be called once, after the walk: it adds the findings that had to wait and moves the list
    // out of the checker.
    std::vector<Problem> finish() {
        std::map<std::string, std::size_t> last_with_id;
        for (const JudgeSeen& seen : judges_) {
            // Later records overwrite earlier ones, which leaves the last index for each ID. If
            // records 2, 5 and 9 share an ID, 2 and 5 are warned about and 9 is not.
            last_with_id[seen.id] = seen.index;
        }
        for (const JudgeSeen& seen : judges_) {
            if (const std::size_t last = last_with_id[seen.id]; last != seen.index) {
                add(Severity::warning,
                    {seen.offset, seen.where,
                     "the same ID as record " + std::to_string(last + 1) +
                         ", which counts instead"},
                    {RecordKind::judge, seen.index});
            }
        }
        // Player numbers can only be judged once the player section is counted.
        if (players_ != 0) {
            for (std::size_t index = 0; index < songs_.size(); ++index) {
                const SongSeen& seen = songs_[index];
                const std::uint8_t number = seen.entry.player;
                // Player numbers count from 1, so 0 names nobody, and with 9 players 10 is the
                // first number too high. With a count of 0 the whole check is passed over.
                if (number == 0 || number > players_) {
                    add(Severity::error,
                        {seen.offset + SONG_PLAYER_OFFSET, seen.where,
                         "player number " + std::to_string(number) +
                             " names no player; the player section has " +
                             plural(players_, "player")},
                        {RecordKind::song, index});
                }
            }
        }
        // Needs the player names, so it cannot be done as the songs come in.
        for (std::size_t index = 0; index < songs_.size(); ++index) {
            review_row(index);
        }
        // The findings added above belong to earlier offsets than many already in the list. Being
        // stable, the sort leaves several findings at one offset in the order they were added.
        std::stable_sort(
            problems_.begin(), problems_.end(),
            [](const Problem& a, const Problem& b) { return a.finding.offset < b.finding.offset; });
        return std::move(problems_);
    }

  private:
    // What will look wrong in the song's row on the forms.
    void review_row(std::size_t index) {
        const SongSeen& seen = songs_[index];
        const std::uint8_t number = seen.entry.player;
        // A name the judge program cannot hold is an error of its own.
        const bool named = number != 0 && number <= player_names_.size() &&
                           player_names_[number - 1].size() <= MAX_PLAYER_NAME;
        // Without a usable name the player's cell is left empty: the bars before it can still be
        // measured, and only the width check below is skipped. SongRow owns its strings, so the
        // temporary name may end with this statement.
        const SongRow row = song_row(seen.entry, named ? player_names_[number - 1] : "");
        const RowMeasure m = measure(row);
        review_columns(index, row, m);
        // The player's name comes last in the row, so the message gives the columns it takes, such
        // as 72 to 83 for a name of 12 in a row of 83.
        if (named && m.width > FORM_WIDTH) {
            add(Severity::warning,
                {seen.offset + SONG_PLAYER_OFFSET, seen.where,
                 "its row on the forms is " + std::to_string(m.width) +
                     " columns wide, more than the form's " + std::to_string(FORM_WIDTH) +
                     ": player " + std::to_string(number) + "'s name of " +
                     plural(row.player.size(), "character") + " takes columns " +
                     std::to_string(m.player_first) + " to " + std::to_string(m.width)},
                {RecordKind::song, index});
        }
    }

    // A short name or a long length moves the row's bars off the table's.
    void review_columns(std::size_t index, const SongRow& row, const RowMeasure& m) {
        const SongSeen& seen = songs_[index];
        const Record at{RecordKind::song, index};
        const std::string name = "the name has " +
                                 plural(text_of(seen.entry.name).size(), "character") + ", not " +
                                 std::to_string(SONG_NAME_SIZE);
        const std::string length = "the length " + row.length + " has " +
                                   plural(row.length.size(), "digit") + ", more than " +
                                   std::to_string(LENGTH_CELL_DIGITS);
        const std::string stands = "so its row on the forms stands ";
        // Only the look suffers: qh3tally finds the cells by their bars.
        const std::string read = "; qh3tally reads the row all the same";
        const std::string renamed =
            ", and a name of " + std::to_string(SONG_NAME_SIZE) + " characters would line ";
        // Equal shifts mean the length cell added nothing, so the name alone is to blame. With
        // both at 0 none of the branches applies and nothing is reported.
        if (m.song_shift != 0 && m.length_shift == m.song_shift) {
            add(Severity::warning,
                {seen.offset, seen.where,
                 name + ", " + stands + columns(m.song_shift) + " of the table's columns" + read +
                     renamed + "it up"},
                at);
        } else if (m.song_shift == 0 && m.length_shift != 0) {
            // The song's bar is in place, so the finding points at the length field instead of the
            // name.
            add(Severity::warning,
                {seen.offset + SONG_LENGTH_OFFSET, seen.where,
                 length + ", " + stands + columns(m.length_shift) +
                     " of the table's columns after the length" + read},
                at);
        } else if (m.song_shift != 0) {
            // Both cells are off, and they may cancel out: a name one character short and a length
            // one digit too long give -1 and 0, which the message calls back in line after the
            // length.
            add(Severity::warning,
                {seen.offset, seen.where,
                 name + ", and " + length + ", " + stands + columns(m.song_shift) +
                     " of the table's columns, and " +
                     (m.length_shift == 0 ? "back in line" : columns(m.length_shift)) +
                     " after the length" + read + renamed + "up its cells before the length"},
                at);
        }
    }

    // Which record a problem belongs to. Left at its defaults it names none, as for a section over
    // its capacity or a file that ends early.
    struct Record {
        RecordKind kind = RecordKind::none;
        std::size_t index = 0;
    };

    void add(Severity severity, Finding finding, Record record) {
        problems_.push_back({severity, std::move(finding), record.kind, record.index});
    }

    std::vector<Problem> problems_;
    std::vector<SongSeen> songs_;
    // By player number less one.
    std::vector<std::string> player_names_;
    // Full file name to the first song that has it; `song_stems_` does the same for the name as a
    // comment heading shows it.
    std::map<std::string, std::size_t> song_names_;
    std::map<std::string, std::size_t> song_stems_;
    std::vector<JudgeSeen> judges_;
    // Stays 0 until the player section's count is seen, which finish() takes as no count to judge
    // by.
    std::size_t players_ = 0;
};

} // namespace

std::vector<Problem> check_data_file(std::span<const std::uint8_t> file, std::uint64_t file_size) {
    Checker checker;
    // finish() relies on the walk being over, since it works on what the calls have kept.
    walk_data_file(file, checker, Section::players, file_size);
    return checker.finish();
}

// Puts the severity before the place, offset and fault that describe() words, as in "error: song
// section, song 3 (NEBULAE.MOD), byte offset 39: ...".
std::string format_problem(const Problem& problem) {
    return std::string(problem.severity == Severity::error ? "error: " : "warning: ") +
           describe(problem.finding);
}

} // namespace qh3::dat
