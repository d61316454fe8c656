#include "app/data_file.h"

#include "app/fatal.h"

#include <algorithm>

namespace qh3 {
namespace {

// The judge program's own state: one data file, one judge, for the whole run.
LoadedContest contest;
// The bytes the song pass read: the judge pass walks these same bytes, so that the
// form's songs and its judge come from one and the same file.
WholeFile first_read;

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
    first_read = data_file();
    if (const auto problem = load_songs_from(first_read.bytes, contest, first_read.size)) {
        fail_data(DATA_FILE_NAME, describe(*problem));
    }
}

bool find_judge(const char* typed_id) {
    // Read again only to see that it is still there and still the file the songs came
    // from: a file replaced meanwhile would give a form of one file's songs numbered
    // by another's judge.
    const WholeFile now = data_file();
    if (now.size != first_read.size || !std::ranges::equal(now.bytes, first_read.bytes)) {
        fail_data(DATA_FILE_NAME, "it changed while the program ran");
    }
    const JudgeLookup lookup = find_judge_in(first_read.bytes, typed_id, contest, first_read.size);
    if (lookup.problem) {
        fail_data(DATA_FILE_NAME, describe(*lookup.problem));
    }
    return lookup.found;
}

} // namespace qh3
