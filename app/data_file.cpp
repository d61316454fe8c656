#include "app/data_file.h"

#include "app/fatal.h"
#include "contest/contest.h"

#include <vector>

namespace qh3 {
namespace {

std::vector<std::uint8_t> data_file_bytes() {
    WholeFile file = read_data_file();
    if (file.status == WholeFile::Status::cannot_open) {
        fail_open(DATA_FILE_NAME);
    }
    if (file.status == WholeFile::Status::cannot_read) {
        fail_data(DATA_FILE_NAME, "it could not be read to its end");
    }
    return std::move(file.bytes);
}

} // namespace

void load_song_list() {
    if (const auto problem = load_songs_from(data_file_bytes())) {
        fail_data(DATA_FILE_NAME, describe(*problem));
    }
}

bool find_judge(const char* typed_id) {
    const JudgeLookup lookup = find_judge_in(data_file_bytes(), typed_id);
    if (lookup.problem) {
        fail_data(DATA_FILE_NAME, describe(*lookup.problem));
    }
    return lookup.found;
}

} // namespace qh3
