// What the Windows key source needs of the Windows terminal.
#pragma once

namespace qh3 {

// The console's window changed its size: the console draws it all again.
void note_window_resized();

} // namespace qh3
