// The bundled sample contest: its description and the data file the build makes of
// it agree byte for byte, and it holds what its judges are meant to show.
#include "contest/format.h"
#include "contest/records.h"
#include "description/check.h"
#include "description/description.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tools/qh3dat/describe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <set>
#include <string>

namespace qh3::dat {
namespace {

// Holds one data file, whose path the build passes in, against literals from four sides: a dump of
// it builds the same bytes again, the checker gives exactly four warnings, the decoded players,
// songs and judges match written-out tables, and the judge program shows a given text for each
// judge. The tests share nothing but this path, and each reads or copies the file anew, so they
// may run in any order. The tables depend on one another: judge 10001's seven songs are also the 7
// in its summary, and judges 90001 and 90002 stand in the warnings, the judge table and the
// sign-in cases. A change to the sample contest has to be carried into all of them.
const std::filesystem::path SAMPLE_DATA = QH3_SAMPLE_DATA;

// What the description says, read back from the data file the build made of it;
// and a dump of that file builds it again byte for byte.
TEST(SampleContest, BuiltFileIsItsDescription) {
    const std::vector<std::uint8_t> built = test::read_bytes(SAMPLE_DATA);
    // The only link between the two files is the text that describe writes, so a field missing
    // from the description shows up as differing bytes.
    const BuildResult again = build_data_file(describe(decode_image(built).image), "dump.toml");
    ASSERT_TRUE(again.file.has_value());
    EXPECT_EQ(*again.file, built);
}

// The two short names are there to show rows out of line on the forms.
TEST(SampleContest, SoundButForTheTwoRejectedJudgesAndTwoShortNames) {
    std::vector<std::string> found;
    std::ranges::transform(check_data_file(test::read_bytes(SAMPLE_DATA)),
                           std::back_inserter(found), format_problem);
    // The lines below index found[0] to found[3], so a wrong count stops the test here and prints
    // the whole list.
    ASSERT_EQ(found.size(), 4u) << ::testing::PrintToString(found);
    // The song number counts from 1: TIDE.XM is number 7 and stands at index 6 in the song list.
    // Its 4 letters against 7 give the 3 columns of the text. The two offsets fit records of 19
    // bytes behind one leading byte: 1 + 6 * 19 = 115 for song 7 and 1 + 9 * 19 = 172 for song 10.
    EXPECT_EQ(found[0],
              "warning: song section, song 7 (TIDE.XM), byte offset 115: the name has 4 "
              "characters, not 7, so its row on the forms stands 3 columns left of the "
              "table's columns"
              "; qh3tally reads the row all the same, and a name of 7 characters would line it up");
    EXPECT_EQ(found[1],
              "warning: song section, song 10 (KEEL.S3M), byte offset 172: the name has 4 "
              "characters, not 7, so its row on the forms stands 3 columns left of the "
              "table's columns"
              "; qh3tally reads the row all the same, and a name of 7 characters would line it up");
    // rfind with position 0 matches at the start alone, so this is a prefix test that leaves the
    // byte offset open.
    EXPECT_EQ(found[2].rfind("warning: judge section, judge 90001 (record 8), byte offset ", 0),
              0u);
    // Case matters: judge 10001's 'C' passes and this 'c' does not. Judge 90002 has a good
    // division and a bad category, so the two warnings cover one letter each.
    EXPECT_NE(found[2].find("division letter 'c'"), std::string::npos) << found[2];
    EXPECT_EQ(found[3].rfind("warning: judge section, judge 90002 (record 9), byte offset ", 0),
              0u);
    EXPECT_NE(found[3].find("category letter 'X'"), std::string::npos) << found[3];
}

// Compares with literals, so a change that the dump and the build agree on, which the byte
// comparison above cannot see, still fails here.
TEST(SampleContest, HoldsTheIntendedContest) {
    const ContestImage contest = decode_image(test::read_bytes(SAMPLE_DATA)).image;
    std::vector<std::string> players;
    // std::ranges::transform calls its function through std::invoke, which is why a pointer to a
    // data member serves to pick out the names.
    std::ranges::transform(contest.players, std::back_inserter(players), &PlayerImage::name);
    EXPECT_EQ(players,
              (std::vector<std::string>{"TrackPlay 2.1", "ModBox 1.07", "Quaver Player 3.0",
                                        "Spindle 0.95", "Looptone 1.2", "Hornbeam Tracker 4",
                                        "Pitchfork 2.60", "Orrery Mod 1.1"}));
    // examples/contest.toml's songs, in its order, with their players' positions.
    std::vector<std::string> songs;
    std::ranges::transform(contest.songs, std::back_inserter(songs), [](const SongImage& song) {
        // Players' positions count from 1, so "NIGHTFJ.MOD 1" belongs to TrackPlay 2.1, the first
        // name above.
        return song.name + "." + song.ext + " " + std::to_string(song.player);
    });
    EXPECT_EQ(songs, (std::vector<std::string>{"NIGHTFJ.MOD 1", "SALTWND.S3M 2", "EMBERLY.XM 3",
                                               "COPPERS.IT 4", "HOLLOWS.MOD 1", "GLIMMER.S3M 2",
                                               "TIDE.XM 3", "DRIFTWD.MTM 5", "OWLSONG.MOD 1",
                                               "KEEL.S3M 2", "LANTERN.IT 4", "MOSSRUN.XM 5"}));

    struct Judge {
        std::string id;
        char division;
        char category;
        std::vector<std::uint8_t> songs;
    };
    // Song numbers count from 0 here, unlike players' positions: the 12 songs are 0 to 11, and
    // 20001 begins with 11, MOSSRUN.XM. The order within a list is compared too.
    const std::vector<Judge> expected{{"10001", 'C', 'E', {0, 1, 2, 3, 4, 5, 6}},
                                      {"10002", 'C', 'O', {7, 8, 9, 10}},
                                      {"20001", 'E', 'E', {11, 0, 5, 9, 3}},
                                      {"20002", 'E', 'O', {6, 1, 10}},
                                      {"30001", 'O', 'E', {2, 7, 4, 8, 11, 1}},
                                      {"30002", 'O', 'O', {9, 6, 0}},
                                      {"40000", 'C', 'E', {}},
                                      {"90001", 'c', 'E', {3, 10, 5}},
                                      {"90002", 'C', 'X', {8, 7, 2}}};
    // The loop indexes both vectors with one i, so unequal sizes must end the test before it.
    ASSERT_EQ(contest.judges.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const JudgeImage& judge = contest.judges[i];
        SCOPED_TRACE(judge.id);
        EXPECT_EQ(judge.id, expected[i].id);
        EXPECT_EQ(judge.division, expected[i].division);
        EXPECT_EQ(judge.category, expected[i].category);
        EXPECT_EQ(judge.songs, expected[i].songs);
    }
}

// Signed in on the judge program, each sample judge reaches the summary it is meant
// to show.
struct SignIn {
    std::string id;
    std::string summary;
    // Names the case in test listings instead of dumping its bytes.
    friend void PrintTo(const SignIn& c, std::ostream* os) { *os << c.id; }
};

class SampleSignInTest : public ::testing::TestWithParam<SignIn> {};

TEST_P(SampleSignInTest, SummaryScreen) {
    test::ScratchDir dir;
    // The program runs in the scratch folder, so the sample has to lie there under DATA_FILE_NAME,
    // whatever the build calls it.
    std::filesystem::copy_file(SAMPLE_DATA, dir.path() / DATA_FILE_NAME);
    const test::ProgramRun run = test::run_program(
        {.program = QH3VOTER_PROGRAM, .folder = dir.path(), .input = GetParam().id + "  1 "});
    // The screen holds more than the summary, so the text is looked for anywhere in the output.
    EXPECT_NE(run.out.find(GetParam().summary), std::string::npos) << run.out << run.err;
}

// Division C, E or O reads CORE, ENTRANT or OBSERVER, and category E or O reads VETERAN or ROOKIE,
// so the same letter differs by its place. The counts are the lengths of the song lists in the
// judge table, 0 for 40000.
INSTANTIATE_TEST_SUITE_P(
    Judges, SampleSignInTest,
    ::testing::Values(SignIn{"10001", "a CORE judge on 7 VETERAN songs."},
                      SignIn{"10002", "a CORE judge on 4 ROOKIE songs."},
                      SignIn{"20001", "an ENTRANT judge on 5 VETERAN songs."},
                      SignIn{"20002", "an ENTRANT judge on 3 ROOKIE songs."},
                      SignIn{"30001", "an OBSERVER judge on 6 VETERAN songs."},
                      SignIn{"30002", "an OBSERVER judge on 3 ROOKIE songs."},
                      SignIn{"40000", "a CORE judge on 0 VETERAN songs."},
                      SignIn{"90001", "Invalid judge type c (CORE, etc.)..exiting!"},
                      SignIn{"90002", "Invalid judge category X (VETERAN, etc.)..exiting!"}),
    [](const auto& run) { return "judge_" + run.param.id; });

} // namespace
} // namespace qh3::dat
