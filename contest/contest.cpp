#include "contest/contest.h"

#include "app/fatal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <vector>

namespace qh3 {

std::array<SongEntry, MAX_SONGS> song_table{};
std::uint8_t song_count = 0;
JudgeRecord judge{};
std::array<PlayerEntry, MAX_PLAYERS> player_table{};
std::uint8_t player_count = 0;

namespace {

// Contest files copied from DOS media often arrive with lower-case names.
std::FILE* open_data_file() {
    if (std::FILE* f = std::fopen(DATA_FILE_NAME, "rb")) {
        return f;
    }
    if (errno != ENOENT) {
        return nullptr;
    }
    DIR* dir = opendir(".");
    if (dir == nullptr) {
        return nullptr;
    }
    std::FILE* found = nullptr;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, DATA_FILE_NAME) == 0) {
            found = std::fopen(entry->d_name, "rb");
            break;
        }
    }
    closedir(dir);
    return found;
}

std::vector<std::uint8_t> read_data_file() {
    std::FILE* f = open_data_file();
    if (f == nullptr) {
        fail_open(DATA_FILE_NAME);
    }
    auto bytes = read_all_and_close(f);
    if (!bytes) {
        fail_data(DATA_FILE_NAME, "it could not be read to its end");
    }
    return *std::move(bytes);
}

std::string where(Section section, std::size_t record, std::size_t offset) {
    return std::string(section_name(section)) + ", record " + std::to_string(record + 1) +
           ", byte offset " + std::to_string(offset);
}

// Shared by both passes: the first problem found ends the walk.
class Loader : public DataFileVisitor {
  public:
    void section(Section s, std::size_t records, std::size_t offset) override {
        if (s == Section::songs && records > MAX_SONGS) {
            refuse("it lists " + std::to_string(records) + " songs, more than " +
                   std::to_string(MAX_SONGS) + " (song section, byte offset " +
                   std::to_string(offset) + ")");
        }
        if (s == Section::players && records > MAX_PLAYERS) {
            refuse("it lists " + std::to_string(records) + " players, more than " +
                   std::to_string(MAX_PLAYERS) + " (player section, byte offset " +
                   std::to_string(offset) + ")");
        }
    }
    void truncated(Section s, std::ptrdiff_t record, std::size_t offset) override {
        if (record < 0) {
            refuse("it ends before the " + std::string(section_name(s)) + " (byte offset " +
                   std::to_string(offset) + ")");
        } else {
            refuse("it ends early, at byte offset " + std::to_string(offset) + ", inside record " +
                   std::to_string(record + 1) + " of the " + std::string(section_name(s)));
        }
    }

    bool stopped() const override { return problem.has_value(); }

    std::optional<std::string> problem;

  protected:
    void refuse(const std::string& detail) {
        if (!problem) {
            problem = detail;
        }
    }
};

class SongLoader : public Loader {
  public:
    void song(std::size_t index, std::size_t, const SongEntry& entry) override {
        song_table[index] = entry;
        song_count = static_cast<std::uint8_t>(index + 1);
    }
};

class JudgeFinder : public Loader {
  public:
    explicit JudgeFinder(const char* typed_id) : typed_id_(typed_id) {}

    void judge(std::size_t index, std::size_t offset, const JudgeView& record) override {
        // The stored ID is text: a zero byte ends it early, and then it matches no
        // five-digit ID.
        std::array<char, JUDGE_ID_SIZE + 1> id{};
        std::memcpy(id.data(), record.id.data(), JUDGE_ID_SIZE);
        if (std::strcmp(id.data(), typed_id_) != 0) {
            return;
        }
        if (record.songs.size() > MAX_JUDGE_SONGS) {
            refuse("judge " + std::string(id.data()) + " has " +
                   std::to_string(record.songs.size()) + " songs, more than " +
                   std::to_string(MAX_JUDGE_SONGS) + " (" + where(Section::judges, index, offset) +
                   ")");
            return;
        }
        qh3::judge.category = record.category;
        qh3::judge.division = {record.division, '\0'};
        qh3::judge.song_count = static_cast<std::uint8_t>(record.songs.size());
        std::copy(record.songs.begin(), record.songs.end(), qh3::judge.songs.begin());
        found = true;
    }

    void player(std::size_t index, std::size_t offset, std::uint8_t tag,
                std::span<const std::uint8_t> name) override {
        if (name.size() > MAX_PLAYER_NAME) {
            refuse("the name of player " + std::to_string(index + 1) + " has " +
                   std::to_string(name.size()) + " characters, more than " +
                   std::to_string(MAX_PLAYER_NAME) + " (" + where(Section::players, index, offset) +
                   ")");
            return;
        }
        PlayerEntry& entry = player_table[index];
        entry.tag = tag;
        entry.name.fill('\0');
        std::copy(name.begin(), name.end(), entry.name.begin());
        player_count = static_cast<std::uint8_t>(index + 1);
    }

    bool found = false;

  private:
    const char* typed_id_;
};

} // namespace

std::optional<std::string> load_songs_from(std::span<const std::uint8_t> file) {
    SongLoader loader;
    walk_data_file(file, loader, Section::songs);
    return loader.problem;
}

JudgeLookup find_judge_in(std::span<const std::uint8_t> file, const char* typed_id) {
    JudgeFinder finder(typed_id);
    walk_data_file(file, finder, Section::players);
    return {finder.found, finder.problem};
}

void load_song_list() {
    if (const auto problem = load_songs_from(read_data_file())) {
        fail_data(DATA_FILE_NAME, *problem);
    }
}

bool find_judge(const char* typed_id) {
    const JudgeLookup lookup = find_judge_in(read_data_file(), typed_id);
    if (lookup.problem) {
        fail_data(DATA_FILE_NAME, *lookup.problem);
    }
    return lookup.found;
}

const SongEntry* song_at(std::uint8_t position) {
    return position < song_count ? &song_table[position] : nullptr;
}

const PlayerEntry* player_numbered(std::uint8_t number) {
    return number >= 1 && number <= player_count ? &player_table[number - 1u] : nullptr;
}

void reset_contest() {
    song_table = {};
    song_count = 0;
    judge = {};
    player_table = {};
    player_count = 0;
}

} // namespace qh3
