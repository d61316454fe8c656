#include "tests/support/fixture.h"

namespace qh3::test {

TestContest fixture_contest() {
    TestContest c;
    c.songs = {
        {"MOONLIT", "MOD", 123456, 54321, 1},
        {"DUSK   ", "S3M", 1000000, 400000, 2}, // padded name, seven-digit length
        {"HARBOUR", "XM", 999999, 301234, 3},   // two-letter extension
        {"ECHOES1", "", 0, 0, 4},               // empty extension
        {"TIDEPOL", "IT", 48213, 20111, 5},
        {"LASTONE", "MOD", 77777, 33333, 1}, // not one of 12345's songs
    };
    // Category letter first, then division, as the file stores them.
    c.judges = {
        {"12345", 'E', 'C', {0, 1, 2, 1, 3, 4}}, // song 1 twice
        {"54321", 'O', 'O', {}},
        {"77777", 'E', 'E', {5}},
        {"40404", 'E', 'C', {0}}, // repeated below: the last record counts
        {"10101", 'E', 'C', {0, 1, 2}},
        {"10102", 'O', 'C', {3, 4}},
        {"10201", 'E', 'E', {0, 2, 4, 5}},
        {"13456", 'O', 'E', {1, 3}},
        {"10301", 'E', 'O', {0, 1, 2, 3, 4}},
        {"10302", 'O', 'O', {5}},
        {"20101", 'E', 'c', {0, 1}},
        {"20102", 'X', 'C', {2, 3}},
        {"20103", 'X', 'c', {4}},
        {"20104", 'o', 'O', {5}},
        {"30000", 'E', 'C', {}},
        {"00000", 'O', 'C', {2}},
        {"40404", 'O', 'O', {1, 2}},
    };
    c.players = {
        {7, "TrackPlay 2.1"}, {0, "ModBox 1.07"},  {255, "Quaver Player 3.0"},
        {1, "Spindle 0.95"},  {2, "Looptone 1.2"},
    };
    return c;
}

} // namespace qh3::test
