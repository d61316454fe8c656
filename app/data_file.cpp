#include "app/data_file.h"

#include "app/fatal.h"

namespace qh3 {
namespace {

// The judge program's own state: one data file, one judge, for the whole run.
LoadedContest contest;

WholeFile data_file() {
    WholeFile file = read_data_file();
    switch (file.status) {
    case WholeFile::Status::read:
        break;
    case WholeFile::Status::cannot_open:
        fail_open(DATA_FILE_NAME);
    case WholeFile::Status::not_regular:
        // A FIFO would hang the lookup with Ctrl+C off; a device has no end.
        fail_data(DATA_FILE_NAME, "it is not a regular file");
    case WholeFile::Status::cannot_read:
        fail_data(DATA_FILE_NAME, "it could not be read to its end");
    }
    return file;
}

} // namespace

const LoadedContest& loaded_contest() {
    return contest;
}

void load_song_list() {
    const WholeFile file = data_file();
    if (const auto problem = load_songs_from(file.bytes, contest, file.size)) {
        fail_data(DATA_FILE_NAME, describe(*problem));
    }
}

bool find_judge(const char* typed_id) {
    const WholeFile file = data_file();
    const JudgeLookup lookup = find_judge_in(file.bytes, typed_id, contest, file.size);
    if (lookup.problem) {
        fail_data(DATA_FILE_NAME, describe(*lookup.problem));
    }
    return lookup.found;
}

} // namespace qh3
