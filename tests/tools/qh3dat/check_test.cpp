// check reads a damaged file as the judge program would and names each problem.
#include "description/check.h"
#include "tests/support/cases.h"
#include "tests/support/contest_bytes.h"
#include "tests/support/files.h"
#include "tools/qh3dat/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace qh3::dat {
namespace {

using test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

using test::TestContest;

// Songs at offsets 1, 20, 39; judge count byte at 58, judges at 59 and 70; player
// count byte at 79, players at 80 and 95; 108 bytes in all.
TestContest base() {
    // Every case starts from this contest, which yields no problem itself, so what a case reports
    // comes from its own change. Names have 7 characters and lengths at most 6 digits, which keeps
    // the form rows in line. A song's last value is a player number counted from 1, while a
    // judge's songs are positions counted from 0. A judge takes 8 bytes plus one per song (59 + 8
    // + 3 = 70), and a player 2 bytes plus the name (80 + 2 + 13 = 95), so a change to either
    // moves the offsets after it.
    return {{{"AURORAS", "MOD", 1000, 500, 1},
             {"BEACONS", "S3M", 2000, 900, 2},
             {"GALLEON", "XM", 3000, 1200, 1}},
            {{"10001", 'E', 'C', {0, 1, 2}}, {"10002", 'O', 'E', {1}}},
            {{0, "TrackPlay 2.1"}, {0, "ModBox 1.07"}}};
}

// Applies one change to a fresh base contest and only then turns it into bytes, so cases cannot
// affect one another and the section counts and offsets follow from the changed contest.
std::vector<std::uint8_t> bytes_of(const std::function<void(TestContest&)>& change) {
    TestContest c = base();
    change(c);
    return test::contest_bytes(c);
}

// Keeps the first size bytes of the sound file. Sizes must stay below 108, because resize would
// pad a longer file with zero bytes instead of cutting it.
std::vector<std::uint8_t> cut(std::size_t size) {
    std::vector<std::uint8_t> file = test::contest_bytes(base());
    file.resize(size);
    return file;
}

// One row of the table: the bytes of a file and what both check_data_file and run_check must make
// of them.
struct Damage {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // The whole file as bytes, so that a case can also hold what no TestContest describes, such as
    // a cut end or trailing bytes.
    std::vector<std::uint8_t> file;
    // The complete formatted lines in the order expected, without the path that run_check puts
    // before each. Empty means that nothing may be reported.
    std::vector<std::string> problems;
    // What run_check returns: 1 as soon as one problem is an error, 0 when there are only warnings
    // or none.
    int status;
};

// Shared by the warnings for songs 2 and 3 in same_name_another_extension; each puts its own song
// and offset in front.
const std::string SAME_NAME_AS_1 =
    "the same name as song 1 (AURORAS.MOD), which heads both songs' comments on a voting "
    "form; qh3tally tells them apart by the judge's songs in the data file, or by a NAME.EXT "
    "a judge writes in the heading";

// Builds the table. The expected lists are exhaustive, since the test compares whole vectors: a
// case that set off a second problem by accident would fail. Offsets in the texts are those of the
// changed file, so they need working out again if base() or a case's change is altered.
std::vector<Damage> damages() {
    // The same wording serves whichever section's count byte is missing; each case adds the
    // section and the offset, which is 0, 58 or 79.
    const std::string ends = "the file ends where the section's count byte should stand";
    return {
        {"sound", test::contest_bytes(base()), {}, 0},
        {"empty", {}, {"error: song section, byte offset 0: " + ends}, 1},
        {"ends_in_song",
         cut(30),
         {"error: song section, record 2, byte offset 20: the file ends at byte offset 30, inside "
          "this record"},
         1},
        {"ends_before_judges", cut(58), {"error: judge section, byte offset 58: " + ends}, 1},
        {"ends_in_judge_songs",
         cut(68),
         {"error: judge section, record 1, byte offset 59: the file ends at byte offset 68, inside "
          "this record"},
         1},
        {"ends_before_players", cut(79), {"error: player section, byte offset 79: " + ends}, 1},
        {"ends_in_player_name",
         cut(100),
         {"error: player section, record 2, byte offset 95: the file ends at byte offset 100, "
          "inside this record"},
         1},
        {"songs_141",
         bytes_of([](TestContest& c) {
             // The three base songs stay and only the added ones are copies of this filler. It
             // uses player 1, who exists, so no bad player number is reported as well.
             c.songs.resize(141, {"X", "MOD", 1, 1, 1});
             // Names of 7, so that only the count is wrong.
             for (std::size_t i = 3; i < 141; ++i) {
                 // Adding 1000 and dropping the first digit pads the number to three places: 3
                 // becomes 1003, then SONG003, and the last is SONG140. The names also differ from
                 // one another, as equal ones would count as duplicates.
                 c.songs[i].name = "SONG" + std::to_string(1000 + i).substr(1);
             }
         }),
         {"error: song section, byte offset 0: 141 songs, more than the 140 the judge program "
          "holds"},
         1},
        {"players_21",
         bytes_of([](TestContest& c) {
             // The two base players keep their places, so the songs' player numbers 1 and 2 still
             // hold and the count alone is wrong.
             c.players.resize(21, {0, "Spare"});
         }),
         {"error: player section, byte offset 79: 21 players, more than the 20 the judge program "
          "holds"},
         1},
        {"judge_songs_51",
         bytes_of([](TestContest& c) {
             // The three base songs must go first, or the loop would end at 54 songs instead of
             // 51.
             c.judges[0].songs.clear();
             for (std::uint8_t i = 0; i < 51; ++i) {
                 // The remainder keeps each position within 0 to 2, inside the list of 3 songs, so
                 // only the number of songs is at fault.
                 c.judges[0].songs.push_back(i % 3);
             }
         }),
         {"error: judge section, judge 10001 (record 1), byte offset 66: 51 songs, more than the "
          "50 the judge program holds for a judge"},
         1},
        {"player_name_46",
         bytes_of([](TestContest& c) { c.players[0].name = std::string(46, 'N'); }),
         {"error: player section, player 1, byte offset 81: a name of 46 characters, more than "
          "the 45 the judge program holds"},
         1},
        {"song_position_past_list",
         bytes_of([](TestContest& c) {
             // Positions run from 0 to 2 for three songs, so 3 is the first one past the end. The
             // judge still has three songs, which leaves the bad byte at offset 69, the last of
             // the record.
             c.judges[0].songs = {0, 1, 3};
         }),
         {"error: judge section, judge 10001 (record 1), byte offset 69: its song 3 is position "
          "3, past the song list of 3 songs"},
         1},
        {"player_number_past_list",
         bytes_of([](TestContest& c) { c.songs[1].player = 3; }),
         {"error: song section, song 2 (BEACONS.S3M), byte offset 38: player number 3 names no "
          "player; the player section has 2 players"},
         1},
        {"player_number_zero",
         bytes_of([](TestContest& c) { c.songs[2].player = 0; }),
         {"error: song section, song 3 (GALLEON.XM), byte offset 57: player number 0 names no "
          "player; the player section has 2 players"},
         1},
        {"id_not_five_digits",
         bytes_of([](TestContest& c) { c.judges[1].id = std::string("1234\0", 5); }),
         {"warning: judge section, judge 1234\\x00 (record 2), byte offset 70: the ID is not five "
          "digits, so no judge can sign in with it"},
         0},
        {"letters_outside_tables",
         bytes_of([](TestContest& c) {
             // A lower-case c is refused although C is a division letter. Each judge gets one bad
             // letter, so the two offsets come from different records: 59 + 6 = 65 for this
             // division and 70 + 5 = 75 for the other judge's category.
             c.judges[0].division = 'c';
             c.judges[1].category = 'X';
         }),
         {"warning: judge section, judge 10001 (record 1), byte offset 65: division letter 'c' is "
          "not C, E or O (core, entrant, observer); the summary screen rejects this judge",
          "warning: judge section, judge 10002 (record 2), byte offset 75: category letter 'X' is "
          "not E or O (veteran, rookie); the summary screen rejects this judge"},
         0},
        {"duplicate_judge_id",
         bytes_of([](TestContest& c) { c.judges[1].id = "10001"; }),
         {"warning: judge section, judge 10001 (record 1), byte offset 59: the same ID as record "
          "2, which counts instead"},
         0},
        {"duplicate_song_name",
         bytes_of([](TestContest& c) { c.songs[2] = c.songs[0]; }),
         {"warning: song section, song 3 (AURORAS.MOD), byte offset 39: the same file name as song "
          "1; the forms list both alike"},
         0},
        // The comment headings of a voting form show the name alone.
        {"same_name_another_extension",
         bytes_of([](TestContest& c) {
             c.songs[1].name = "AURORAS";
             // Song 3 now shares its name with song 2 as well, yet its warning is expected to
             // point to song 1, the first to bear the name.
             c.songs[2].name = "AURORAS";
         }),
         {"warning: song section, song 2 (AURORAS.S3M), byte offset 20: " + SAME_NAME_AS_1,
          "warning: song section, song 3 (AURORAS.XM), byte offset 39: " + SAME_NAME_AS_1},
         0},
        {"bytes_after_players",
         [] {
             std::vector<std::uint8_t> file = test::contest_bytes(base());
             // These bytes belong to no section, so they are added to the finished bytes rather
             // than through bytes_of. They start at offset 108, the sound file's size.
             file.insert(file.end(), {0x1A, 0x00});
             return file;
         }(),
         {"warning: after the player section, byte offset 108: 2 bytes that the judge program "
          "never reads"},
         0},
        // Counted from the file's size: check reads only the first bytes of a file.
        {"bytes_far_after_players",
         [] {
             std::vector<std::uint8_t> file = test::contest_bytes(base());
             // 3u << 20 is 3145728, the number the warning must give in full.
             file.resize(file.size() + (3u << 20), 0x1A);
             return file;
         }(),
         {"warning: after the player section, byte offset 108: 3145728 bytes that the judge "
          "program never reads"},
         0},
        {"control_bytes_in_names",
         bytes_of([](TestContest& c) {
             // The escape counts as one character, so the name still has 7 and draws no warning
             // about its row.
             c.songs[0].name = "AU\x1BORAS";
             // The literal is split because B is a hexadecimal digit: written in one piece, the
             // escape would run on as \x07B and take the B with it.
             c.players[1].name = "Mod\x07"
                                 "Box";
         }),
         {"warning: song section, song 1 (AU\\x1BORAS.MOD), byte offset 1: the name holds control "
          "bytes, which the forms show as '?'",
          "warning: player section, player 2, byte offset 96: the name holds control bytes, which "
          "the forms show as '?'"},
         0},
        // What would stand out of line on the forms, measured on the row they write.
        {"name_of_6",
         bytes_of([](TestContest& c) { c.songs[1].name = "BEACON"; }),
         {"warning: song section, song 2 (BEACON.S3M), byte offset 20: the name has 6 characters, "
          "not 7, so its row on the forms stands 1 column left of the table's columns"
          "; qh3tally reads the row all the same, and a name of 7 characters would line it up"},
         0},
        {"name_of_1",
         bytes_of([](TestContest& c) { c.songs[2].name = "G"; }),
         {"warning: song section, song 3 (G.XM), byte offset 39: the name has 1 character, not 7, "
          "so its row on the forms stands 6 columns left of the table's columns"
          "; qh3tally reads the row all the same, and a name of 7 characters would line it up"},
         0},
        {"length_of_6_digits", bytes_of([](TestContest& c) { c.songs[0].length = 999999; }), {}, 0},
        {"length_of_7_digits",
         bytes_of([](TestContest& c) { c.songs[0].length = 1000000; }),
         {"warning: song section, song 1 (AURORAS.MOD), byte offset 11: the length 1000000 has 7 "
          "digits, more than 6, so its row on the forms stands 1 column right of the table's "
          "columns after the length"
          "; qh3tally reads the row all the same"},
         0},
        {"short_name_and_long_length",
         bytes_of([](TestContest& c) {
             // Two shifts add up here. A name of 2 characters pulls the row 5 columns left, and 8
             // digits, 2 more than 6, push what follows the length 2 right, which leaves it 3
             // left.
             c.songs[1] = {"AB", "S3M", 12345678, 900, 2};
             // The opposite outcome: one missing character gives 1 column left, and 10 digits push
             // 4 right, so the cells after the length end 3 right. The length is the largest
             // 32-bit unsigned value.
             c.songs[2] = {"GALLEO", "XM", 4294967295, 1200, 1};
         }),
         {"warning: song section, song 2 (AB.S3M), byte offset 20: the name has 2 characters, not "
          "7, and the length 12345678 has 8 digits, more than 6, so its row on the forms stands 5 "
          "columns left of the table's columns, and 3 columns left after the length"
          "; qh3tally reads the row all the same, and a name of 7 characters would line up its "
          "cells before the length",
          "warning: song section, song 3 (GALLEO.XM), byte offset 39: the name has 6 characters, "
          "not 7, and the length 4294967295 has 10 digits, more than 6, so its row on the forms "
          "stands 1 column left of the table's columns, and 3 columns right after the length"
          "; qh3tally reads the row all the same, and a name of 7 characters would line up its "
          "cells before the length"},
         0},
        // Songs 1 and 3 are played with player 1.
        {"row_of_79_columns",
         bytes_of([](TestContest& c) { c.players[0].name = std::string(26, 'P'); }),
         {"warning: song section, song 1 (AURORAS.MOD), byte offset 19: its row on the forms is "
          "79 columns wide, more than the form's 78: player 1's name of 26 characters takes "
          "columns 54 to 79",
          "warning: song section, song 3 (GALLEON.XM), byte offset 57: its row on the forms is 79 "
          "columns wide, more than the form's 78: player 1's name of 26 characters takes columns "
          "54 to 79"},
         0},
        {"row_of_78_columns",
         bytes_of([](TestContest& c) { c.players[0].name = std::string(25, 'P'); }),
         {},
         0},
        {"row_pushed_past_78_by_its_length",
         bytes_of([](TestContest& c) {
             // With 25 characters the player's name fills columns 54 to 78 and just fits, so song
             // 3, which has the same player, draws no warning.
             c.players[0].name = std::string(25, 'P');
             // The seventh digit moves the name to columns 55 to 79. Song 1 therefore gets two
             // warnings, ordered by offset: 11 for the length, then 19 for the player number.
             c.songs[0].length = 1000000;
         }),
         {"warning: song section, song 1 (AURORAS.MOD), byte offset 11: the length 1000000 has 7 "
          "digits, more than 6, so its row on the forms stands 1 column right of the table's "
          "columns after the length"
          "; qh3tally reads the row all the same",
          "warning: song section, song 1 (AURORAS.MOD), byte offset 19: its row on the forms is "
          "79 columns wide, more than the form's 78: player 1's name of 25 characters takes "
          "columns 55 to 79"},
         0},
        // A bar in a name is text; the row's own bars stand where they should.
        {"bars_in_names",
         bytes_of([](TestContest& c) {
             c.songs[0].name = "|URORA|";
             // 11 characters and 14 bars make 25, the widest name that fits in 78 columns, so a
             // bar miscounted as a column edge would show up as a warning.
             c.players[0].name = "Track|Play " + std::string(14, '|');
         }),
         {},
         0},
        // Problems are listed in file order, every one of them.
        {"several",
         bytes_of([](TestContest& c) {
             c.songs[0].player = 9;
             // Going from three songs to one shortens the file by 2 bytes. Judge 2 then starts at
             // 68 instead of 70, which puts the division letter at 74.
             c.judges[0].songs = {7};
             c.judges[1].division = 'Q';
         }),
         {"error: song section, song 1 (AURORAS.MOD), byte offset 19: player number 9 names no "
          "player; the player section has 2 players",
          "error: judge section, judge 10001 (record 1), byte offset 67: its song 1 is position "
          "7, past the song list of 3 songs",
          "warning: judge section, judge 10002 (record 2), byte offset 74: division letter 'Q' is "
          "not C, E or O (core, entrant, observer); the summary screen rejects this judge"},
         1},
    };
}

// Adds nothing to the fixture; it only gives the tests their Damage parameter.
class CheckTest : public ::testing::TestWithParam<Damage> {};

// Runs each case twice, first on the bytes in memory and then through the command on a file with
// the same bytes, and expects the same problems from both.
TEST_P(CheckTest, NamesEachProblemWithItsOffset) {
    const Damage& damage = GetParam();
    std::vector<std::string> found;
    // Formatting before comparing lets one comparison cover severity, place, offset, wording and
    // order.
    std::ranges::transform(check_data_file(damage.file), std::back_inserter(found), format_problem);
    EXPECT_EQ(found, damage.problems);

    test::ScratchDir dir;
    test::write_bytes(dir.path() / "QH3VOTER.DAT", damage.file);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run_check(dir.path() / "QH3VOTER.DAT", out, err), damage.status);
    std::vector<std::string> printed = test::lines_of(out.str());
    // Stops here when the output is too short: the summary and the empty piece after the final
    // newline are both taken off the back below, and doing that to an empty vector is undefined.
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed.back(), "") << "the last line is ended too";
    printed.pop_back();
    const std::string prefix = (dir.path() / "QH3VOTER.DAT").string() + ": ";
    for (std::string& line : printed) {
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // leading prefix. It has to be an assertion that stops the test, as the erase below would
        // otherwise cut away other text.
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        line.erase(0, prefix.size());
    }
    // A copy, because pop_back destroys the element that a reference would point to.
    const std::string summary = printed.back();
    printed.pop_back();
    EXPECT_EQ(printed, damage.problems);
    // A file with warnings alone still counts as sound. The test at position 0 tells the two
    // openings apart, since "not sound, " contains "sound, " further on.
    EXPECT_EQ(summary.rfind(damage.status == 0 ? "sound, " : "not sound, ", 0), 0u) << summary;
    // Problems in the data are the command's normal output, so even a badly damaged file leaves
    // the error stream empty.
    EXPECT_EQ(err.str(), "");
}

// CaseName makes each test's name from the case's name, which GoogleTest requires to be unique and
// to hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(DamagedFiles, CheckTest, ::testing::ValuesIn(damages()), test::CaseName{});

// The scratch directory is left without the file. The status is 1, as for a damaged file, so the
// message on the error stream is what tells the two apart.
TEST(CheckFile, MissingFileIsAnError) {
    test::ScratchDir dir;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run_check(dir.path() / "QH3VOTER.DAT", out, err), 1);
    EXPECT_NE(err.str().find("cannot be opened"), std::string::npos) << err.str();
}

} // namespace
} // namespace qh3::dat
