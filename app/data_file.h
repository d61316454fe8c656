// The data file's two passes as the judge program runs them, into the contest it
// holds: a file that cannot be opened or used ends the program on the spot,
// through the fatal exits.
#pragma once

#include "contest/contest.h"

namespace qh3 {

// The contest this program holds, filled by the two passes and only read
// afterwards.
const LoadedContest& loaded_contest();

// The song section into the song list. Draws nothing unless it fails.
void load_song_list();
// The judge whose ID equals typed_id (the last such record) and the players. True
// when a record matched.
bool find_judge(const char* typed_id);

} // namespace qh3
