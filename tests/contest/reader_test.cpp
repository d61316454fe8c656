/*
 * Checks the reading of the contest data file: songs, then judges, then players, each section
 * opened by a count byte. The tests build a TestContest, turn it into bytes with contest_bytes,
 * and pass these through load, which runs the song pass and, if that succeeds, the judge pass that
 * also fills the player table. The results are compared with the tables or with the text of the
 * refusal. Most expected offsets follow from small_contest, so a change to its songs, judges or
 * song lists moves the numbers in the messages.
 */
#include "contest/contest.h"

#include "tests/support/cases.h"
#include "tests/support/contest_bytes.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace qh3 {
namespace {

using test::contest_bytes;
using test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL
using test::TestContest;

// The base that the other contests are varied from. Its judges list two songs, one song and none,
// and the song lists hold indexes from 0. Its sections start at offsets 0, 58 and 86: three song
// records of 19 bytes follow the first count byte, and three judge records of 8 bytes plus 3 song
// bytes follow the second.
TestContest small_contest() {
    return {
        {{"ALPHA", "MOD", 1000, 500, 1}, {"BETA", "S3M", 2000, 900, 2}, {"GAMMA", "XM", 3, 2, 1}},
        {{"11111", 'E', 'C', {0, 1}}, {"22222", 'O', 'E', {2}}, {"33333", 'E', 'O', {}}},
        {{7, "TrackPlay 2.1"}, {200, "ModBox 1.07"}},
    };
}

// What the refusal screen says of a problem.
std::optional<std::string> said(const std::optional<Finding>& problem) {
    return problem ? std::optional(describe(*problem)) : std::nullopt;
}

// What both passes gave. A problem without a value means that the pass succeeded or, for
// judge_problem, that it was not run because the songs were refused.
struct Loaded {
    std::optional<std::string> song_problem;
    bool found = false;
    std::optional<std::string> judge_problem;
    LoadedContest tables;
};

// Both passes, as the program runs them, into fresh tables.
Loaded load(const std::vector<std::uint8_t>& bytes, const char* id) {
    Loaded loaded;
    loaded.song_problem = said(load_songs_from(bytes, loaded.tables));
    // The judge pass goes on with the tables the song pass filled, so it runs only after a song
    // pass without a problem.
    if (!loaded.song_problem) {
        const JudgeLookup lookup = find_judge_in(bytes, id, loaded.tables);
        loaded.found = lookup.found;
        loaded.judge_problem = said(lookup.problem);
    }
    return loaded;
}

// Reads up to the first zero byte, so the field must hold one. The template takes fields of
// different sizes.
std::string text(const auto& field) {
    return std::string(field.data());
}

TEST(Reader, FillsTheTablesFromEachSection) {
    const Loaded r = load(contest_bytes(small_contest()), "22222");
    ASSERT_FALSE(r.song_problem);
    ASSERT_FALSE(r.judge_problem);
    EXPECT_TRUE(r.found);
    const LoadedContest& t = r.tables;
    EXPECT_EQ(t.song_count, 3);
    EXPECT_EQ(text(t.songs[1].name), "BETA");
    EXPECT_EQ(text(t.songs[1].ext), "S3M");
    EXPECT_EQ(t.songs[1].length, 2000u);
    EXPECT_EQ(t.songs[1].packed_size, 900u);
    EXPECT_EQ(t.songs[1].player, 2);
    EXPECT_EQ(text(t.songs[2].ext), "XM");
    EXPECT_EQ(text(t.judge.id), "22222");
    EXPECT_EQ(t.judge.category, 'O'); // stored before the division in the file
    EXPECT_EQ(text(t.judge.division), "E");
    EXPECT_EQ(t.judge.song_count, 1);
    EXPECT_EQ(t.judge.songs[0], 2);
    EXPECT_EQ(t.player_count, 2);
    EXPECT_EQ(t.players[1].tag, 200);
    EXPECT_EQ(text(t.players[1].name), "ModBox 1.07");
    // Players are numbered from 1, as a song's player field is, so 0 and 3 lie outside a table of
    // two. Songs are counted from 0: 2 is the last of three and 3 is outside.
    EXPECT_EQ(t.view().player_numbered(1), t.players.data());
    EXPECT_EQ(t.view().player_numbered(0), nullptr);
    EXPECT_EQ(t.view().player_numbered(3), nullptr);
    EXPECT_EQ(t.view().song_at(2), &t.songs[2]);
    EXPECT_EQ(t.view().song_at(3), nullptr);
}

// Each case: a contest, the typed ID, and what the tables must then hold.
struct ReadCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    const char* name;
    TestContest contest;
    const char* id;
    bool found;
    std::vector<std::uint8_t> songs; // of the judge, when found
    // Bytes added behind the finished file; none unless the case gives some.
    std::vector<std::uint8_t> trailing = {};
};

class ReaderCases : public testing::TestWithParam<ReadCase> {};

TEST_P(ReaderCases, MatchAsTheJudgeProgramDoes) {
    const ReadCase& c = GetParam();
    std::vector<std::uint8_t> bytes = contest_bytes(c.contest);
    bytes.insert(bytes.end(), c.trailing.begin(), c.trailing.end());
    const Loaded r = load(bytes, c.id);
    ASSERT_FALSE(r.song_problem) << *r.song_problem;
    ASSERT_FALSE(r.judge_problem) << *r.judge_problem;
    EXPECT_EQ(r.found, c.found);
    const LoadedContest& t = r.tables;
    // Without a match only the player section is checked, not what the judge table holds.
    if (c.found) {
        EXPECT_EQ(std::vector<std::uint8_t>(t.judge.songs.begin(),
                                            t.judge.songs.begin() + t.judge.song_count),
                  c.songs);
    }
    // The player section is read from its true start, found or not.
    EXPECT_EQ(t.player_count, c.contest.players.size());
    // Reads the first player, so each case's contest needs at least one.
    EXPECT_EQ(text(t.players[0].name), c.contest.players[0].name);
}

// Keeps the songs and players of small_contest, so only the judge section and the place of the
// players change.
TestContest with_judges(std::vector<test::TestJudge> judges) {
    TestContest c = small_contest();
    c.judges = std::move(judges);
    return c;
}

// 256 records are the most a count byte can express, stored as 255. The last has the ID 50255 and,
// as 255 % 3 is 0, lists song 0.
TestContest many_judges() {
    TestContest c = small_contest();
    c.judges.clear();
    for (int i = 0; i < 256; ++i) {
        c.judges.push_back(
            {std::to_string(50000 + i), 'E', 'C', {static_cast<std::uint8_t>(i % 3)}});
    }
    return c;
}

// The cases pin down how the scan moves from record to record: over a judge without songs, over
// one with 255, and on past a match, since a later record with the same ID replaces the earlier
// one. The limit of 50 songs binds only the judge asked for. The ID with a zero byte is built with
// its length, as the constructor would otherwise stop at four characters.
const std::vector<ReadCase> READ_CASES{
    {"the first judge", small_contest(), "11111", true, {0, 1}},
    {"a judge with no songs; the next record follows its count byte",
     with_judges({{"44444", 'E', 'C', {}}, {"55555", 'O', 'O', {2, 1}}}),
     "55555",
     true,
     {2, 1}},
    {"a judge with no songs is found", small_contest(), "33333", true, {}},
    {"an ID not in the file", small_contest(), "99999", false, {}},
    {"the last of two records with the ID wins",
     with_judges(
         {{"12345", 'E', 'C', {0, 1, 2}}, {"12345", 'O', 'O', {1}}, {"00001", 'E', 'E', {}}}),
     "12345",
     true,
     {1}},
    {"a stored ID ended early by a zero byte matches no typed ID",
     with_judges({{std::string("1234\0", 5), 'E', 'C', {0}}}),
     "12340",
     false,
     {}},
    {"256 judges are all scanned", many_judges(), "50255", true, {0}},
    {"bytes behind the player section have no effect",
     small_contest(),
     "11111",
     true,
     {0, 1},
     {0xFF, 0x00, 0x41}},
    {"another judge may list any number of songs",
     with_judges(
         {{"77777", 'E', 'C', std::vector<std::uint8_t>(255, 1)}, {"88888", 'E', 'C', {2}}}),
     "88888",
     true,
     {2}},
};

INSTANTIATE_TEST_SUITE_P(Files, ReaderCases, testing::ValuesIn(READ_CASES));

// Trailing blanks are part of a name and must survive, while a short name ends at its own length.
// The longest names check that nothing is cut at the end of a field.
TEST(Reader, KeepsNamesAsStored) {
    TestContest c = small_contest();
    c.songs = {{"AB", "", 0, 0, 1}, {"PAD    ", "S ", 0, 0, 1}, {"SEVENCH", "ABC", 0, 0, 1}};
    c.players = {{0, ""}, {255, std::string(MAX_PLAYER_NAME, 'p')}};
    const Loaded r = load(contest_bytes(c), "11111");
    ASSERT_FALSE(r.judge_problem);
    const LoadedContest& t = r.tables;
    EXPECT_EQ(text(t.songs[0].name), "AB");
    EXPECT_EQ(text(t.songs[0].ext), "");
    EXPECT_EQ(text(t.songs[1].name), "PAD    ");
    EXPECT_EQ(text(t.songs[1].ext), "S ");
    EXPECT_EQ(text(t.songs[2].name), "SEVENCH");
    EXPECT_EQ(text(t.players[0].name), "");
    EXPECT_EQ(text(t.players[1].name), std::string(MAX_PLAYER_NAME, 'p'));
}

TEST(Reader, TakesTheCountByteAsRecordsMinusOne) {
    TestContest one = small_contest();
    // One song is stored as a count byte of 0, which must not be taken for an empty section.
    one.songs.resize(1);
    const Loaded r = load(contest_bytes(one), "11111");
    EXPECT_FALSE(r.song_problem);
    EXPECT_EQ(r.tables.song_count, 1);

    // Three songs put the judge section's count byte at offset 58.
    std::vector<std::uint8_t> bytes = contest_bytes(small_contest());
    // Leaves offsets 0 to 57, which is 1 + 3 * 19 bytes: the song section is whole, and the first
    // byte missing is the judge count.
    bytes.resize(58);
    LoadedContest tables;
    EXPECT_FALSE(load_songs_from(bytes, tables));
    EXPECT_EQ(said(find_judge_in(bytes, "11111", tables).problem),
              "judge section, byte offset 58: the file ends where the section's count byte should "
              "stand");
}

// Each case: a file the judge program cannot hold, and the start of what it says.
struct RefusedCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    const char* name;
    TestContest contest;
    const char* id;
    // The whole message, compared for equality, offset included.
    std::string problem;
};

class RefusedFiles : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFiles, SayWhatIsWrongAndWhere) {
    const RefusedCase& c = GetParam();
    const Loaded r = load(contest_bytes(c.contest), c.id);
    // At most one of the two is set, as a song problem keeps the judge pass from running.
    const std::optional<std::string> problem = r.song_problem ? r.song_problem : r.judge_problem;
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(*problem, c.problem);
}

TestContest with_songs(std::size_t n) {
    TestContest c = small_contest();
    c.songs.assign(n, {"SONG", "MOD", 1, 1, 1});
    return c;
}

// All players are alike, so the first is the one a message about the name's length must give.
TestContest with_players(std::size_t n, std::size_t name_length) {
    TestContest c = small_contest();
    c.players.assign(n, {0, std::string(name_length, 'n')});
    return c;
}

// Each offset is that of the count or length byte at fault. For judge 12345 that is 74: the
// section's count is at 58, record 1 takes 59 to 66, and record 2 has its ID at 67, category at
// 72, division at 73 and song count at 74. For the player name, 86 is the count, 87 the tag and 88
// the length.
const std::vector<RefusedCase> REFUSED_CASES{
    {"141 songs", with_songs(141), "11111",
     "song section, byte offset 0: 141 songs, more than the 140 the judge program holds"},
    {"the matching judge with 51 songs",
     with_judges({{"11111", 'E', 'C', {}}, {"12345", 'E', 'C', std::vector<std::uint8_t>(51, 0)}}),
     "12345",
     "judge section, judge 12345 (record 2), byte offset 74: 51 songs, more than the 50 the judge "
     "program holds for a judge"},
    {"21 players", with_players(21, 3), "11111",
     "player section, byte offset 86: 21 players, more than the 20 the judge program holds"},
    {"a player name of 46 characters", with_players(2, 46), "11111",
     "player section, player 1, byte offset 88: a name of 46 characters, more than the 45 the "
     "judge program holds"},
};

INSTANTIATE_TEST_SUITE_P(Capacities, RefusedFiles, testing::ValuesIn(REFUSED_CASES));

// The counterpart of the refused files: each table is filled to its last entry and must still
// load. The judge's songs are all 139, the highest index among 140 songs.
TEST(Reader, HoldsEveryCapacityExactly) {
    TestContest c = with_songs(MAX_SONGS);
    c.players = with_players(MAX_PLAYERS, MAX_PLAYER_NAME).players;
    c.judges = {{"12345", 'E', 'C', std::vector<std::uint8_t>(MAX_JUDGE_SONGS, 139)}};
    const Loaded r = load(contest_bytes(c), "12345");
    ASSERT_FALSE(r.song_problem);
    ASSERT_FALSE(r.judge_problem);
    const LoadedContest& t = r.tables;
    EXPECT_EQ(t.song_count, MAX_SONGS);
    EXPECT_EQ(t.judge.song_count, MAX_JUDGE_SONGS);
    EXPECT_EQ(t.player_count, MAX_PLAYERS);
}

// Every cut of a small file is refused with its place named, and never read past.
TEST(Reader, RefusesAFileCutAtAnyByte) {
    const std::vector<std::uint8_t> whole = contest_bytes(small_contest());
    for (std::size_t size = 0; size < whole.size(); ++size) {
        // Each cut is a vector of its own, so the bytes after the cut do not lie behind it in
        // memory.
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(size));
        const Loaded r = load(cut, "33333");
        const std::optional<std::string> problem =
            r.song_problem ? r.song_problem : r.judge_problem;
        ASSERT_TRUE(problem.has_value()) << "cut at " << size;
        // The first missing byte has the offset size, whichever section or record the cut falls
        // in.
        EXPECT_NE(problem->find("byte offset " + std::to_string(size)), std::string::npos)
            << *problem;
        EXPECT_NE(problem->find(": the file ends "), std::string::npos) << *problem;
    }
    // With all its bytes the same file loads, so the refusals above come from the cut alone.
    EXPECT_EQ(load(whole, "33333").judge_problem, std::nullopt);
}

// Only the first DATA_FILE_READ_LIMIT bytes of a file are read: a record that
// runs on past them is refused for that, not as a file that ends early.
TEST(Reader, ARecordRunningPastTheReadLimitIsRefusedAsSuch) {
    TestContest c = small_contest();
    c.players[0].name = std::string(DATA_FILE_READ_LIMIT, 'n');
    const std::vector<std::uint8_t> whole = contest_bytes(c);
    // The name alone is as long as the limit, so the file is longer than the part handed over. The
    // full size goes in as a separate argument, which lets the reader tell this from a file that
    // ends early.
    const std::span<const std::uint8_t> read(whole.data(), DATA_FILE_READ_LIMIT);
    LoadedContest tables;
    ASSERT_FALSE(load_songs_from(read, tables, whole.size()));
    EXPECT_EQ(said(find_judge_in(read, "11111", tables, whole.size()).problem),
              "player section, record 1, byte offset 87: this runs on past the first 1048576 "
              "bytes, more than any data file the judge program can use");
}

TEST(Reader, OpensTheDataFileInAnyLetterCase) {
    test::ScratchDir dir;
    test::write_bytes(dir.path() / "qh3voter.dat", contest_bytes(small_contest()));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const WholeFile file = read_data_file();
    // Restored before the first ASSERT, which returns at once on failure and would leave later
    // tests in the scratch directory.
    std::filesystem::current_path(before);
    ASSERT_EQ(file.status, WholeFile::Status::read);
    EXPECT_EQ(file.bytes, contest_bytes(small_contest()));
}

} // namespace
} // namespace qh3
