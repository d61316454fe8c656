// The contest's own settings that the voting form carries and the data file does
// not: who answers which questions, where the entries are kept, and the players.
#pragma once

#include <array>
#include <string_view>

namespace qh3 {

inline constexpr std::string_view ID_COORDINATOR_NICK = "Marlpit";
inline constexpr std::string_view ID_COORDINATOR_EMAIL = "marlpit@example.org";
inline constexpr std::string_view VOTING_COORDINATOR_NICK = "Fenwhistle";
inline constexpr std::string_view VOTING_COORDINATOR_EMAIL = "fenw@example.org";

// Thirteen characters, so the rookie path of the checklist stands under the veteran path.
inline constexpr std::string_view ARCHIVE_HOST = "ftp.quav.test";

// Name and version from column 5, the download size with its ")" in column 32, the
// archive's base name in columns 34-41.
inline constexpr std::array<std::string_view, 8> PLAYER_INFO_ROWS{
    "    TrackPlay 2.1         (212k) trkply21.zip",
    "    ModBox 1.07            (97k) modbx107.zip",
    "    Quaver Player 3.0     (385k) qvrply30.zip",
    "    Spindle 0.95           (64k) spndl095.zip",
    "    Looptone 1.2          (143k) looptn12.zip",
    "    Hornbeam Tracker 4   (1024k) hrnbmtr4.zip",
    "    Pitchfork 2.60        (256k) pitchf26.zip",
    "    Orrery Mod 1.1        (118k) orrery11.zip",
};

} // namespace qh3
