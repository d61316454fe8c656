/*
 * Finds the data file in the current folder and fills a LoadedContest from its bytes by walking
 * them twice. Both walks report to a Loader, which keeps the first problem and, through stopped(),
 * tells walk_data_file to go no further. SongLoader stores the songs, while JudgeFinder picks out
 * one judge by ID and then stores the players. JudgeFinder stores no songs, so the tables are
 * complete only after both passes have run on the same LoadedContest. A refused pass may leave
 * part of its records behind, so callers must look at the returned problem before they use the
 * tables.
 */
#include "contest/contest.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>

namespace qh3 {

namespace {

// Contest files copied from DOS media often arrive with lower-case names.
std::optional<std::string> name_in_other_case() {
    DIR* dir = opendir(".");
    if (dir == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    // cppcheck-suppress readdirCalled ; one thread, and glibc deprecates readdir_r
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, DATA_FILE_NAME) == 0) {
            // Copied into a string because the entry's storage belongs to the directory stream
            // closed below.
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Shared by both passes: the first problem found ends the walk.
class Loader : public DataFileVisitor {
  public:
    void section(Section s, std::size_t records, std::size_t offset) override {
        refuse(section_over_capacity(s, records, offset));
    }
    void truncated(Section s, std::ptrdiff_t record, std::size_t offset,
                   std::size_t file_end) override {
        refuse(ended_early(s, record, offset, file_end));
    }
    void past_read(Section s, std::ptrdiff_t record, std::size_t offset,
                   std::size_t read) override {
        refuse(past_read_limit(s, record, offset, read));
    }
    bool stopped() const override { return problem.has_value(); }

    std::optional<Finding> problem;

  protected:
    // Takes a check's result as it is: an empty finding leaves the problem empty, and the walk
    // goes on.
    void refuse(std::optional<Finding> finding) {
        if (!problem) {
            problem = std::move(finding);
        }
    }
};

class SongLoader : public Loader {
  public:
    explicit SongLoader(LoadedContest& tables) : tables_(tables) {}

    void song(std::size_t index, std::size_t, const SongEntry& entry) override {
        // Nothing checks the index here: the write relies on section() having refused a count
        // above MAX_SONGS before the first record is reported.
        tables_.songs[index] = entry;
        tables_.song_count = static_cast<std::uint8_t>(index + 1);
    }

  private:
    LoadedContest& tables_;
};

class JudgeFinder : public Loader {
  public:
    JudgeFinder(const char* typed_id, LoadedContest& tables)
        : typed_id_(typed_id), tables_(tables) {}

    // A match does not end the walk, since the players come after the judges; a later record with
    // the same ID therefore overwrites an earlier one.
    void judge(std::size_t index, std::size_t offset, const JudgeView& record) override {
        // The stored ID is text: a zero byte ends it early, and then it matches no
        // five-digit ID.
        std::array<char, JUDGE_ID_SIZE + 1> id{};
        std::memcpy(id.data(), record.id.data(), JUDGE_ID_SIZE);
        if (std::strcmp(id.data(), typed_id_) != 0) {
            return;
        }
        // Other judges' lists are only stepped over, so only this one must fit.
        if (auto over = judge_over_capacity(index, offset, record)) {
            refuse(std::move(over));
            return;
        }
        // The ID too, so that the tables name the judge they hold.
        JudgeRecord& held = tables_.judge;
        held.id = id;
        held.category = record.category;
        held.division = {record.division, '\0'};
        held.song_count = static_cast<std::uint8_t>(record.songs.size());
        // The record's count byte can reach 255 while the table holds MAX_JUDGE_SONGS, so this
        // copy must stay behind the capacity check. Entries past song_count may still hold an
        // earlier match's songs.
        std::copy(record.songs.begin(), record.songs.end(), held.songs.begin());
        found = true;
    }

    void player(std::size_t index, std::size_t offset, std::uint8_t tag,
                std::span<const std::uint8_t> name) override {
        if (auto over = player_over_capacity(index, offset, name)) {
            refuse(std::move(over));
            return;
        }
        PlayerEntry& entry = tables_.players[index];
        entry.tag = tag;
        // The zero fill also ends the name: 45 characters at most go into 46.
        entry.name.fill('\0');
        std::copy(name.begin(), name.end(), entry.name.begin());
        tables_.player_count = static_cast<std::uint8_t>(index + 1);
    }

    bool found = false;

  private:
    const char* typed_id_;
    LoadedContest& tables_;
};

} // namespace

WholeFile read_data_file() {
    constexpr ReadLimits limits{DATA_FILE_READ_LIMIT, true};
    WholeFile file = read_whole_file(DATA_FILE_NAME, limits);
    if (file.status == WholeFile::Status::cannot_open && is_missing(file.error)) {
        if (const auto other = name_in_other_case()) {
            return read_whole_file(*other, limits);
        }
    }
    return file;
}

const SongEntry* ContestView::song_at(std::uint8_t position) const {
    return position < songs.size() ? &songs[position] : nullptr;
}

const PlayerEntry* ContestView::player_numbered(std::uint8_t number) const {
    // Number 1 gives players[0]. Testing for 0 first matters because 0 - 1u would wrap round to a
    // huge index.
    return number >= 1 && number <= players.size() ? &players[number - 1u] : nullptr;
}

// The spans point into this object's tables, so the view must not outlive it, and counts changed
// later do not show in it.
ContestView LoadedContest::view() const {
    return {{songs.data(), song_count}, {players.data(), player_count}};
}

std::optional<Finding> load_songs_from(std::span<const std::uint8_t> file, LoadedContest& tables,
                                       std::uint64_t file_size) {
    SongLoader loader(tables);
    // Ending at the songs means that damage in a later section comes to light only in the second
    // pass.
    walk_data_file(file, loader, Section::songs, file_size);
    return loader.problem;
}

JudgeLookup find_judge_in(std::span<const std::uint8_t> file, const char* typed_id,
                          LoadedContest& tables, std::uint64_t file_size) {
    JudgeFinder finder(typed_id, tables);
    walk_data_file(file, finder, Section::players, file_size);
    // A refused file names no judge, whatever matched before the refusal.
    return {finder.found && !finder.problem, finder.problem};
}

} // namespace qh3
