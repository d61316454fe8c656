/*
 * Checks a data file against the limits of the judge program and its records against one another,
 * and returns the findings as Problems in file order. walk_data_file drives a Checker, whose
 * visitor methods report at once what a record shows by itself and keep what later checks compare
 * with. finish() then settles what needs the whole file: repeated judge IDs and the songs' player
 * numbers. The songs must be walked before the judges, whose song positions are held against the
 * songs seen so far.
 */
#include "tools/qh3dat/check.h"

#include "contest/format.h"
#include "tools/qh3dat/image.h"

#include <algorithm>
#include <map>

namespace qh3::dat {
namespace {

// Adds a plain s except for 1, so 0 gives "0 songs"; `thing` must be a word that forms its plural
// that way.
std::string count_of(std::size_t n, std::string_view thing) {
    return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

bool five_digits(std::span<const std::uint8_t> id) {
    return std::all_of(id.begin(), id.end(), [](std::uint8_t b) { return b >= '0' && b <= '9'; });
}

template <std::size_t N> bool in_table(char letter, const std::array<DivisionName, N>& table) {
    return std::any_of(table.begin(), table.end(),
                       [letter](const DivisionName& entry) { return entry.letter == letter; });
}

// Makes the message's list from the table itself, so that a changed table changes the text too.
// Letters A, B and C join as "A, B or C", followed by their words in brackets.
template <std::size_t N> std::string table_words(const std::array<DivisionName, N>& table) {
    std::string letters;
    std::string words;
    for (std::size_t i = 0; i < N; ++i) {
        const std::string_view joint = i == 0 ? "" : i + 1 == N ? " or " : ", ";
        letters += std::string(joint) + table[i].letter;
        std::string word(table[i].word);
        std::transform(word.begin(), word.end(), word.begin(),
                       [](char c) { return static_cast<char>(c - 'A' + 'a'); });
        words += std::string(i == 0 ? "" : ", ") + word;
    }
    return letters + " (" + words + ")";
}

// A record already walked whose last word waits for a later section.
struct Seen {
    std::size_t index;
    // The byte to report later: a song's player number, but a judge's first byte.
    std::size_t offset;
    std::string where;
};

class Checker : public DataFileVisitor {
  public:
    void section(Section s, std::size_t records, std::size_t offset) override {
        // Just past the count byte. This and the record visits leave in next_ the place where the
        // following record would start, which truncated() needs.
        next_ = offset + 1;
        if (s == Section::songs && records > MAX_SONGS) {
            add(Severity::error, offset, "song section", {},
                count_of(records, "song") + ", more than the " + std::to_string(MAX_SONGS) +
                    " the judge program holds");
        }
        if (s == Section::players) {
            players_ = records;
            if (records > MAX_PLAYERS) {
                add(Severity::error, offset, "player section", {},
                    count_of(records, "player") + ", more than the " + std::to_string(MAX_PLAYERS) +
                        " the judge program holds");
            }
        }
    }

    void song(std::size_t index, std::size_t offset, const SongEntry& entry) override {
        next_ = offset + SONG_RECORD_SIZE;
        const std::string name = song_file_name({entry.name.data(), entry.ext.data(), 0, 0, 0});
        const std::string where =
            "song section, song " + std::to_string(index + 1) + " (" + printable(name) + ")";
        // try_emplace keeps the first index, so a third song of the same name is also compared
        // with the first, not with the second.
        if (auto [it, fresh] = song_names_.try_emplace(name, index); !fresh) {
            add(Severity::warning, offset, where, {RecordKind::song, index},
                "the same file name as song " + std::to_string(it->second + 1) +
                    "; the forms list both alike");
        }
        // Pushed in step with song_players_; finish() finds a song's player by its index, so the
        // walk must number songs from 0 without gaps.
        songs_.push_back({index, offset + SONG_PLAYER_OFFSET, where});
        song_players_.push_back(entry.player);
    }

    void judge(std::size_t index, std::size_t offset, const JudgeView& record) override {
        next_ = offset + JUDGE_HEADER_SIZE + record.songs.size();
        const Record at{RecordKind::judge, index};
        const std::string id(record.id.begin(), record.id.end());
        const std::string where =
            "judge section, judge " + printable(id) + " (record " + std::to_string(index + 1) + ")";
        // Only an ID that passes here joins the search for repeats in finish().
        if (five_digits(record.id)) {
            judges_.emplace_back(id, Seen{index, offset, where});
        } else {
            add(Severity::warning, offset, where, at,
                "the ID is not five digits, so no judge can sign in with it");
        }
        if (!in_table(record.division, DIVISIONS)) {
            add(Severity::warning, offset + JUDGE_DIVISION_OFFSET, where, at,
                "division letter " + quoted(record.division) + " is not " + table_words(DIVISIONS) +
                    "; the summary screen rejects this judge");
        }
        if (!in_table(record.category, CATEGORIES)) {
            add(Severity::warning, offset + JUDGE_CATEGORY_OFFSET, where, at,
                "category letter " + quoted(record.category) + " is not " +
                    table_words(CATEGORIES) + "; the summary screen rejects this judge");
        }
        if (record.songs.size() > MAX_JUDGE_SONGS) {
            add(Severity::error, offset + JUDGE_COUNT_OFFSET, where, at,
                count_of(record.songs.size(), "song") + ", more than the " +
                    std::to_string(MAX_JUDGE_SONGS) + " the judge program holds for a judge");
        }
        for (std::size_t i = 0; i < record.songs.size(); ++i) {
            // Positions count from 0: with 12 songs, 11 is the last good one and 12 is reported,
            // at the byte that holds it.
            if (record.songs[i] >= songs_.size()) {
                add(Severity::error, offset + JUDGE_HEADER_SIZE + i, where, at,
                    "its song " + std::to_string(i + 1) + " is position " +
                        std::to_string(record.songs[i]) + ", past the song list of " +
                        count_of(songs_.size(), "song"));
            }
        }
    }

    void player(std::size_t index, std::size_t offset, std::uint8_t,
                std::span<const std::uint8_t> name) override {
        // One byte before the name and one after it: a record at offset 200 with a five-character
        // name puts the next at 207.
        next_ = offset + 1 + name.size() + 1;
        if (name.size() > MAX_PLAYER_NAME) {
            add(Severity::error, offset + 1, "player section, player " + std::to_string(index + 1),
                {RecordKind::player, index},
                "a name of " + count_of(name.size(), "character") + ", more than the " +
                    std::to_string(MAX_PLAYER_NAME) + " the judge program holds");
        }
    }

    void truncated(Section s, std::ptrdiff_t record, std::size_t offset) override {
        if (record < 0) {
            add(Severity::error, offset, std::string(section_name(s)), {},
                "the file ends where the section's count byte should stand");
            return;
        }
        // Reported at the start of the cut record, not at the end of the file, which the text
        // gives.
        add(Severity::error, next_,
            std::string(section_name(s)) + ", record " + std::to_string(record + 1), {},
            "the file ends at byte offset " + std::to_string(offset) + ", inside this record");
    }

    void trailing(std::size_t offset, std::size_t count) override {
        add(Severity::warning, offset, "after the player section", {RecordKind::trailing, 0},
            count_of(count, "byte") + " that the judge program never reads");
    }

    std::vector<Problem> finish() {
        // Later records overwrite earlier ones. If records 1, 4 and 7 share an ID, the map ends at
        // 7, and 1 and 4 each get a warning naming 7.
        std::map<std::string, std::size_t> last_with_id;
        for (const auto& [id, judge] : judges_) {
            last_with_id[id] = judge.index;
        }
        for (const auto& [id, judge] : judges_) {
            if (const std::size_t last = last_with_id[id]; last != judge.index) {
                add(Severity::warning, judge.offset, judge.where, {RecordKind::judge, judge.index},
                    "the same ID as record " + std::to_string(last + 1) + ", which counts instead");
            }
        }
        // Player numbers can only be judged once the player section is counted.
        if (players_ != 0) {
            for (const Seen& song : songs_) {
                const std::uint8_t player = song_players_[song.index];
                // Player numbers count from 1: with 8 players, 1 to 8 pass, while 0 and 9 are
                // errors.
                if (player == 0 || player > players_) {
                    add(Severity::error, song.offset, song.where, {RecordKind::song, song.index},
                        "player number " + std::to_string(player) +
                            " names no player; the player section has " +
                            count_of(players_, "player"));
                }
            }
        }
        // The checks above add problems for records met long before, so file order is restored
        // here; the sort is stable, so problems at one offset stay in the order found.
        std::stable_sort(problems_.begin(), problems_.end(),
                         [](const Problem& a, const Problem& b) { return a.offset < b.offset; });
        return std::move(problems_);
    }

  private:
    struct Record {
        // An empty {} passed as the record leaves this at none, for a problem tied to no record
        // the walk delivered.
        RecordKind kind = RecordKind::none;
        std::size_t index = 0;
    };

    static std::string quoted(char letter) { return "'" + printable(std::string(1, letter)) + "'"; }

    void add(Severity severity, std::size_t offset, std::string where, Record record,
             std::string what) {
        problems_.push_back(
            {severity, offset, std::move(where), std::move(what), record.kind, record.index});
    }

    std::vector<Problem> problems_;
    std::vector<Seen> songs_;
    std::vector<std::uint8_t> song_players_;
    std::map<std::string, std::size_t> song_names_;
    std::vector<std::pair<std::string, Seen>> judges_;
    // The count the walk gives for the player section, not the number of player() calls; 0 until
    // that section is reached.
    std::size_t players_ = 0;
    std::size_t next_ = 0;
};

} // namespace

std::vector<Problem> check_data_file(std::span<const std::uint8_t> file) {
    Checker checker;
    walk_data_file(file, checker);
    return checker.finish();
}

bool has_error(const std::vector<Problem>& problems) {
    return std::any_of(problems.begin(), problems.end(),
                       [](const Problem& p) { return p.severity == Severity::error; });
}

// For example "warning: after the player section, byte offset 900: 4 bytes that the judge program
// never reads".
std::string format_problem(const Problem& problem) {
    return std::string(problem.severity == Severity::error ? "error: " : "warning: ") +
           problem.where + ", byte offset " + std::to_string(problem.offset) + ": " + problem.what;
}

} // namespace qh3::dat
