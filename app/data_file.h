// The data file's two passes as the judge program runs them: a file that cannot be
// opened or used ends the program on the spot, through the fatal exits.
#pragma once

namespace qh3 {

// The song section into song_table and song_count. Draws nothing unless it fails.
void load_song_list();
// The judge whose ID equals typed_id (the last such record) into judge, and the
// players into player_table. True when a record matched.
bool find_judge(const char* typed_id);

} // namespace qh3
