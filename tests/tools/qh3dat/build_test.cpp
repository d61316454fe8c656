// build turns a description into exactly the bytes it describes, and refuses a faulty
// one line by line without writing anything.
#include "description/description.h"
#include "tests/support/cases.h"
#include "tests/support/contest_bytes.h"
#include "tests/support/description.h"
#include "tests/support/files.h"
#include "tools/qh3dat/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qh3::dat {
namespace {

using test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

namespace fs = std::filesystem;

using test::lines_of;
using test::write_text;

// The diagnostics as printed lines, in the order the build gave them. Comparing the whole list
// therefore checks line number, severity, wording and order at once, and a message too many fails
// as surely as one too few.
std::vector<std::string> diagnostics_of(const BuildResult& result) {
    std::vector<std::string> out;
    std::ranges::transform(result.diagnostics, std::back_inserter(out),
                           [](const Diagnostic& d) { return format_diagnostic("case.toml", d); });
    return out;
}

// What one run of the command leaves behind besides its files: the exit status and the full text
// of both streams.
struct BuildRun {
    int status;
    std::string out;
    std::string err;
};

// `qh3dat build case.toml -o OUT.DAT`, run in the folder as a user would.
BuildRun build_in(const test::ScratchDir& dir) {
    // The current folder belongs to the whole process, so it is saved first and put back after the
    // run. The bare name case.toml is used because it becomes the prefix of each message, which
    // lets the tests compare these lines with those of diagnostics_of.
    std::ostringstream out;
    std::ostringstream err;
    const fs::path current = fs::current_path();
    fs::current_path(dir.path());
    const int status = run_build("case.toml", "OUT.DAT", std::nullopt, out, err);
    fs::current_path(current);
    return {status, out.str(), err.str()};
}

// What each spelling of the description stores, against an encoder of its own.
TEST(BuildMeaning, EverySpellingStoresItsBytes) {
    const std::string description = R"(# Every field spelt its own way.
trailing_bytes = [0x1A, 0, 255]

[[player]]
name = "TrackPlay 2.1"
tag = 7

[[player]]
name = "Caf\u00e9 \u007e"

[[player]]
name = ""
tag = 255

[[song]]
file = "A.B.MOD"
length = 4294967295
packed = 0
player = 2

[[song]]
file = "README"
length = 1
packed = 2
player = "TrackPlay 2.1"

[[song]]
name = "AB\u0000XY"
ext = "\u0000\u00ff"
length = 3
packed = 4
player = ""

[[song]]
file = "PAD    .M  "
length = 5
packed = 6
player = 3

[[judge]]
id = "20002"
division = "Entrant"
category = "ROOKIE"
songs = ["README", 1, "AB", "PAD    .M  ", 2]

[[judge]]
id = "1234\u0000"
division = "c"
category = "\u0000"
songs = []
)";
    // A file name splits at its last dot, so A.B.MOD gives A.B and MOD, and README has an empty
    // extension. Songs are stored counted from zero, players from one: the judge's list README, 1,
    // AB, PAD, 2 becomes 1, 0, 2, 3, 1, with the repeated song kept twice. The name AB finds the
    // third song because its name and extension are read up to their first zero byte. Strings with
    // a zero byte are built with an explicit length, or they would end there.
    test::TestContest expected{
        {{"A.B", "MOD", 0xFFFFFFFFu, 0, 2},
         {"README", "", 1, 2, 1},
         {std::string("AB\0XY", 5), std::string("\0\xFF", 2), 3, 4, 3},
         {"PAD    ", "M  ", 5, 6, 3}},
        {{"20002", 'O', 'E', {1, 0, 2, 3, 1}}, {std::string("1234\0", 5), '\0', 'c', {}}},
        {{7, "TrackPlay 2.1"}, {0, "Caf\xE9 ~"}, {255, ""}}};
    // The expected bytes come from the test's own encoder, so a mistake in the build's writing
    // cannot hide by appearing on both sides of the comparison.
    std::vector<std::uint8_t> bytes = test::contest_bytes(expected);
    bytes.insert(bytes.end(), {0x1A, 0x00, 0xFF});

    // The first song's warning shows how the two shifts add up: a name of 3 characters pulls the
    // row 7 - 3 = 4 columns left, and a length of 10 digits pushes it 10 - 6 = 4 columns right, so
    // the cells after the length are in line again. Songs and judges are reported at their header
    // line, the player's name at its own line.
    const BuildResult result = build_data_file(description, "case.toml");
    // The file is held in an optional that is empty when the build refuses. This check must come
    // before the dereference below, and it prints the diagnostics that explain the refusal.
    ASSERT_TRUE(result.file.has_value()) << ::testing::PrintToString(diagnostics_of(result));
    EXPECT_EQ(*result.file, bytes);
    // The file loads; what the judge program turns away is reported at the judge's line.
    EXPECT_EQ(
        diagnostics_of(result),
        (std::vector<std::string>{
            "case.toml:2: warning: after the player section: 3 bytes that the judge "
            "program never reads",
            "case.toml:9: warning: player 2: the name 'Caf\\xE9 ~' holds text outside "
            "ASCII: U+00E9 is stored as the byte 0xE9, which a judge's editor shows as its "
            "code page has it",
            "case.toml:15: warning: song section, song 1 (A.B.MOD): the name has 3 "
            "characters, not 7, and the length 4294967295 has 10 digits, more than 6, so its "
            "row on the forms stands 4 columns left of the table's columns, and back in line "
            "after the length"
            "; qh3tally reads the row all the same, and a name of 7 characters would line up its "
            "cells before the length",
            "case.toml:21: warning: song section, song 2 (README): the name has 6 "
            "characters, not 7, so its row on the forms stands 1 column left of the table's "
            "columns"
            "; qh3tally reads the row all the same, and a name of 7 characters would line it up",
            "case.toml:27: warning: song section, song 3 (AB): the name has 2 characters, "
            "not 7, so its row on the forms stands 5 columns left of the table's columns"
            "; qh3tally reads the row all the same, and a name of 7 characters would line it up",
            "case.toml:46: warning: judge section, judge 1234\\x00 (record 2): the ID is not "
            "five digits, so no judge can sign in with it",
            "case.toml:46: warning: judge section, judge 1234\\x00 (record 2): category "
            "letter '\\x00' is not E or O (veteran, rookie); the summary screen rejects this "
            "judge",
            "case.toml:46: warning: judge section, judge 1234\\x00 (record 2): division "
            "letter 'c' is not C, E or O (core, entrant, observer); the summary screen "
            "rejects this judge",
        }));
}

// The parser is given ASCII only: text outside ASCII in a string reaches it as an
// escape, and a literal string as the basic string that means the same.
TEST(BuildMeaning, TextOutsideAsciiAndLiteralStringsStoreTheirBytes) {
    // The first name is a literal string, in which backslashes and double quotes stand for
    // themselves. The second mixes a character written as UTF-8 with an escape: the bytes C3 BF
    // are U+00FF and the escape is U+00E9, so two bytes, FF and E9, are stored. The comment on the
    // name's line holds text outside ASCII as well, which must not disturb the parse.
    const std::string description =
        "[[player]]\n"
        "name = 'C:\\PLAY\\caf\xC3\xA9 \"x\"'  # caf\xC3\xA9 in a comment\n"
        "[[player]]\n"
        "name = \"\xC3\xBF\\u00e9\"\n"
        "[[song]]\nfile = 'A.MOD'\nlength = 1\npacked = 1\nplayer = 2\n"
        "[[judge]]\nid = \"10001\"\ndivision = \"C\"\ncategory = \"E\"\n"
        "songs = ['A.MOD']\n";
    // Only the stored bytes are compared in this test. The warnings that text outside ASCII draws
    // are pinned in the test above.
    const BuildResult result = build_data_file(description, "case.toml");
    ASSERT_TRUE(result.file.has_value()) << ::testing::PrintToString(diagnostics_of(result));
    EXPECT_EQ(*result.file,
              test::contest_bytes({{{"A", "MOD", 1, 1, 2}},
                                   {{"10001", 'E', 'C', {0}}},
                                   {{0, "C:\\PLAY\\caf\xE9 \"x\""}, {0, "\xFF\xE9"}}}));
}

// The description the faulty cases edit.
constexpr std::string_view BASE = test::MINIMAL_DESCRIPTION;

// Changes the first occurrence only and leaves later ones as they are. `from` has to be long
// enough to pick the right one: name = "TrackPlay 2.1" is the player's own line, while player =
// "TrackPlay 2.1" is the song's reference to it.
std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
    std::string out(text);
    const auto at = out.find(from);
    // If the base text changes and a case's edit no longer matches, the case would quietly test
    // the unedited description. Throwing makes that mistake plain.
    if (at == std::string::npos) {
        throw std::logic_error("no such text in the description to edit");
    }
    return out.replace(at, from.size(), to);
}

std::string edited(std::string_view from, std::string_view to) {
    return replaced(BASE, from, to);
}

// Builds the oversized inputs of the limit cases. A count of zero gives an empty string.
std::string repeat(std::string_view text, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

// `count` records, each a header line, its body with # replaced by its index, and a
// blank line.
std::string records(std::string_view header, std::size_t count, std::string_view body) {
    // The index starts at zero, so the 141st song is named S140. With the header, the body's own
    // lines and the blank line, a song takes 6 lines and a player 3, which is what the line
    // numbers of the limit cases are computed from.
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        std::string record(body);
        // The search starts again from the front after each replacement. It ends because the
        // digits put in hold no # of their own.
        for (auto at = record.find('#'); at != std::string::npos; at = record.find('#')) {
            record.replace(at, 1, std::to_string(i));
        }
        // The body brings its own final line break, so the one added here makes the blank line
        // between records.
        text += std::string(header) + "\n" + record + "\n";
    }
    return text;
}

// A valid [contest] table that the settings' cases edit; line numbers count from
// its first line, and the base description follows it.
constexpr std::string_view SETTINGS = R"([contest]
name = "Quaverholmsby 3"
form_title = "Quaverholmsby.]I["
due_date = "July 11th, 1995"
examples_file = "qh3vote.txt"
archive_dirs = { players = "/pub/q3/players", veteran = "/pub/q3/veteran", rookie = "/pub/q3/rookie" }
next_edition = "Quaverholmsby 4"
id_coordinator = { nick = "Marlpit", email = "m@example.org" }
voting_coordinator = { nick = "Fenwhistle", email = "f@example.org" }
archive_host = "ftp.quav.test"
lock_mark = "QH 3"
[[contest.player_row]]
name = "TrackPlay 2.1"
kb = 212
archive = "trkply21.zip"

)";

std::string settings_edited(std::string_view from, std::string_view to) {
    return replaced(SETTINGS, from, to) + std::string(BASE);
}

// A description that must be refused, with the complete list of what is said about it. The name
// becomes part of the test's name.
struct Fault {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string description;
    // The list is exact in number and order. One mistake can bring two messages: a song or player
    // refused for its name cannot be found by that name later, so the reference to it is reported
    // too.
    std::vector<std::string> messages; // each line as printed
    // Set where the rest of the line is the parser's own text, which may change with the library.
    // The file name and line number are still checked.
    bool message_start_only = false;   // for the TOML library's own wording
};

std::vector<Fault> faults() {
    // Whole records for the cases that count songs or players, where editing the base would not
    // do.
    const std::string player = "[[player]]\nname = \"P\"\n";
    // This judge refers to its song by number, so it fits whatever names the generated songs
    // carry.
    const std::string judge = "[[judge]]\nid = \"10001\"\ndivision = \"C\"\ncategory = \"E\"\n"
                              "songs = [1]\n";
    return {
        {"toml_syntax", edited("length = 100", "length = "), {"case.toml:6: "}, true},
        {"unknown_key",
         edited("length = 100", "lenght = 100"),
         {"case.toml:4: song 1 (AURORAS.MOD): no length; give length = BYTES, or build with "
          "--songs DIR to take its size from AURORAS.MOD",
          "case.toml:6: unknown key 'lenght' in a [[song]]; the keys are file (or name and ext), "
          "length, packed and player"}},
        {"name_too_long",
         edited("file = \"AURORAS.MOD\"", "file = \"ALPHABET.MOD\""),
         {"case.toml:5: song 1: the name 'ALPHABET' has 8 characters; at most 7 fit",
          "case.toml:14: judge 10001: no song has the file name 'AURORAS.MOD'"}},
        {"extension_too_long",
         edited("file = \"AURORAS.MOD\"", "name = \"AURORAS\"\next = \"MODS\""),
         {"case.toml:6: song 1: the extension 'MODS' has 4 characters; at most 3 fit",
          "case.toml:15: judge 10001: no song has the file name 'AURORAS.MOD'"}},
        {"file_and_name",
         edited("file = \"AURORAS.MOD\"", "file = \"AURORAS.MOD\"\nname = \"AURORAS\""),
         {"case.toml:5: song 1: give either file or name and ext, not both",
          "case.toml:15: judge 10001: no song has the file name 'AURORAS.MOD'"}},
        {"unknown_player",
         edited("player = \"TrackPlay 2.1\"", "player = \"ModBox 1.07\""),
         {"case.toml:8: song 1 (AURORAS.MOD): no player is named 'ModBox 1.07'"}},
        {"player_number_past_list",
         edited("player = \"TrackPlay 2.1\"", "player = 2"),
         {"case.toml:8: song 1 (AURORAS.MOD): player number 2 names no player; the description "
          "has 1 player"}},
        {"unknown_song",
         edited(R"(songs = ["AURORAS.MOD"])", R"(songs = ["AURORAS.MOD", "auroras.mod"])"),
         {"case.toml:14: judge 10001: no song has the file name 'auroras.mod'"}},
        {"song_number_past_list",
         edited("songs = [\"AURORAS.MOD\"]", "songs = [\n    1,\n    2,\n]"),
         {"case.toml:16: judge 10001: song number 2 names no song; the description has 1 song"}},
        {"song_number_zero",
         edited("songs = [\"AURORAS.MOD\"]", "songs = [0]"),
         {"case.toml:14: judge 10001: song number 0 names no song; the description has 1 song"}},
        {"player_number_past_a_byte",
         edited("player = \"TrackPlay 2.1\"", "player = 300"),
         {"case.toml:8: song 1 (AURORAS.MOD): player number 300 names no player; the description "
          "has 1 player"}},
        {"shared_song_name",
         edited("[[judge]]", "[[song]]\nfile = \"AURORAS.MOD\"\nlength = 1\npacked = 1\nplayer = "
                             "1\n\n[[judge]]"),
         {"case.toml:20: judge 10001: songs 1 and 2 are both named 'AURORAS.MOD'; give the song's "
          "number"}},
        {"id_of_four",
         edited("id = \"10001\"", "id = \"1001\""),
         {"case.toml:11: judge 1: the ID '1001' has 4 characters; a judge ID has exactly 5"}},
        {"id_as_number",
         edited("id = \"10001\"", "id = 10001"),
         {"case.toml:11: judge 1: 'id' must be a string"}},
        {"unknown_division",
         edited("division = \"core\"", "division = \"corps\""),
         {"case.toml:12: judge 10001: unknown division 'corps'; write core, entrant or observer, "
          "or a single letter"}},
        {"missing_songs",
         edited("songs = [\"AURORAS.MOD\"]\n", ""),
         {"case.toml:10: judge 10001: 'songs' is missing (write songs = [] for a judge with "
          "none)"}},
        {"judge_songs_51",
         edited("songs = [\"AURORAS.MOD\"]", "songs = [" + repeat("1, ", 51) + "]"),
         {"case.toml:14: judge 10001: 51 songs, more than the 50 the judge program holds for a "
          "judge"}},
        // The 141st [[song]] header stands behind the player's 3 lines and 140 songs of 6.
        {"songs_141",
         player + "\n" +
             records("[[song]]", 141, "file = \"S#\"\nlength = 1\npacked = 1\nplayer = 1\n") +
             judge,
         {"case.toml:844: song 141: 141 songs, more than the 140 the judge program holds"}},
        {"players_21",
         records("[[player]]", 21, "name = \"P#\"\n") +
             "[[song]]\nfile = \"A\"\nlength = 1\npacked = 1\nplayer = 1\n\n" + judge,
         {"case.toml:61: player 21: 21 players, more than the 20 the judge program holds"}},
        {"player_name_46",
         edited("name = \"TrackPlay 2.1\"", "name = \"" + std::string(46, 'N') + "\""),
         {"case.toml:2: player 1: a name of 46 characters, more than the 45 the judge program "
          "holds",
          "case.toml:8: song 1 (AURORAS.MOD): no player is named 'TrackPlay 2.1'"}},
        {"player_name_with_zero",
         edited(R"(name = "TrackPlay 2.1")", R"(name = "Track\u0000")"),
         {"case.toml:2: player 1: a player name cannot hold a zero byte",
          "case.toml:8: song 1 (AURORAS.MOD): no player is named 'TrackPlay 2.1'"}},
        {"character_without_byte",
         edited("name = \"TrackPlay 2.1\"", "name = \"TrackPlay \u20ac\""),
         {"case.toml:2: player 1: 'name' holds U+20AC, which the data file cannot store: it "
          "holds one byte per character, U+0000 to U+00FF",
          "case.toml:8: song 1 (AURORAS.MOD): no player is named 'TrackPlay 2.1'"}},
        // Letters past U+00FF are for the [contest] settings; every name of the data
        // file is refused them, with the code point and why.
        {"song_file_name_beyond_a_byte",
         edited("file = \"AURORAS.MOD\"", "file = \"\u0141UNA.MOD\""),
         {"case.toml:5: song 1: 'file' holds U+0141, which the data file cannot store: it "
          "holds one byte per character, U+0000 to U+00FF",
          "case.toml:14: judge 10001: no song has the file name 'AURORAS.MOD'"}},
        {"song_player_beyond_a_byte",
         edited("player = \"TrackPlay 2.1\"", "player = \"\u6f14\u594f\""),
         {"case.toml:8: song 1 (AURORAS.MOD): 'player' holds U+6F14, which the data file "
          "cannot store: it holds one byte per character, U+0000 to U+00FF"}},
        {"judge_id_beyond_a_byte",
         edited("id = \"10001\"", "id = \"1000\U0001D7CF\""),
         {"case.toml:11: judge 1: 'id' holds U+1D7CF, which the data file cannot store: it "
          "holds one byte per character, U+0000 to U+00FF"}},
        {"judge_song_beyond_a_byte",
         edited("songs = [\"AURORAS.MOD\"]", "songs = [\"AURORAS.M\u00d6\u0110\"]"),
         {"case.toml:14: judge 10001: a song's name holds U+0110, which the data file cannot "
          "store: it holds one byte per character, U+0000 to U+00FF"}},
        // The letters' header takes the address as it stands: one plain address only.
        {"judge_email_with_a_header_after_it",
         edited("category = \"veteran\"",
                "category = \"veteran\"\nemail = \"ana@example.org\\r\\nBcc: all@example.org\""),
         {"case.toml:14: judge 10001: 'email' 'ana@example.org\\x0D\\x0ABcc: all@example.org' "
          "is no address: it holds a line break; write one local@domain, such as "
          "ana@example.org"}},
        {"judge_email_of_two_addresses",
         edited("category = \"veteran\"",
                "category = \"veteran\"\nemail = \"ana@example.org, bo@example.org\""),
         {"case.toml:14: judge 10001: 'email' 'ana@example.org, bo@example.org' is no address: "
          "it holds ','"
          ", which no plain address holds; write one local@domain, such as ana@example.org"}},
        {"judge_email_without_at",
         edited("category = \"veteran\"", "category = \"veteran\"\nemail = \"ana\""),
         {"case.toml:14: judge 10001: 'email' 'ana' is no address: it has no '@'; write one "
          "local@domain, such as ana@example.org"}},
        {"judge_email_not_a_string",
         edited("category = \"veteran\"", "category = \"veteran\"\nemail = 7"),
         {"case.toml:14: judge 10001: 'email' must be a string"}},
        {"length_negative",
         edited("length = 100", "length = -1"),
         {"case.toml:6: song 1 (AURORAS.MOD): length -1 is out of range (0 to 4294967295)"}},
        {"packed_too_large",
         edited("packed = 50", "packed = 4294967296"),
         {"case.toml:7: song 1 (AURORAS.MOD): packed 4294967296 is out of range (0 to "
          "4294967295)"}},
        {"tag_too_large",
         edited("name = \"TrackPlay 2.1\"", "name = \"TrackPlay 2.1\"\ntag = 256"),
         {"case.toml:3: player 1: tag 256 is out of range (0 to 255)"}},
        {"no_judges",
         std::string(BASE.substr(0, BASE.find("[[judge]]"))),
         {"case.toml:1: no [[judge]]: the file needs at least one judge"}},
        // The forms would carry these bytes to the judge's terminal or editor.
        {"control_byte_in_song_name",
         edited(R"(file = "AURORAS.MOD")", R"(file = "AU\u001bORAS.MOD")"),
         {"case.toml:5: song 1: the name 'AU\\x1BORAS' holds control bytes; the forms cannot show "
          "them",
          "case.toml:14: judge 10001: no song has the file name 'AURORAS.MOD'"}},
        {"control_byte_in_player_name",
         edited(R"(name = "TrackPlay 2.1")", R"(name = "Track\u0007")"),
         {"case.toml:2: player 1: the name 'Track\\x07' holds control bytes; the forms cannot "
          "show them",
          "case.toml:8: song 1 (AURORAS.MOD): no player is named 'TrackPlay 2.1'"}},
        // Kept from the TOML parser, which would recurse once for each part or level,
        // or misread the bytes.
        {"dotted_key_of_50000_parts",
         "a" + repeat(".a", 50000) + " = 1\n" + std::string(BASE),
         {"case.toml:1: more than 64 dots outside strings on one line; no key of a description "
          "has more than one part"}},
        {"table_header_of_30000_parts",
         std::string(BASE) + "[" + repeat("a.", 30000) + "a]\n",
         {"case.toml:15: more than 64 dots outside strings on one line; no key of a "
          "description has more than one part"}},
        {"lists_nested_50000_deep",
         std::string(BASE) + "x = " + repeat("[", 50000) + "\n",
         {"case.toml:15: lists or tables nested more than 32 deep"}},
        {"non_ascii_in_a_header",
         std::string(BASE) + "[\xC3\xA9\xFF]\n",
         {"case.toml:15: byte 0xC3 stands outside a string or comment; write text outside ASCII "
          "in a string, as the character or as \\u00XX"}},
        {"control_byte_after_an_unclosed_string",
         std::string(BASE) + "x = \"abc\n\x13\n",
         {"case.toml:16: control byte 0x13 stands outside a string or comment"}},
        {"multiline_string_never_closed",
         edited("name = \"TrackPlay 2.1\"", "name = \"\"\"TrackPlay 2.1"),
         {"case.toml:2: the string that starts here with \"\"\" is never closed"}},
        {"string_not_utf8",
         edited("name = \"TrackPlay 2.1\"", "name = \"Track\xC3(\""),
         {"case.toml:2: the bytes of a string here are not UTF-8"}},
        {"larger_than_a_contest_needs",
         std::string(BASE) + repeat("# padding, far more than any contest needs\n", 30000),
         {"case.toml:1: the description has more than 1048576 bytes, more than any contest "
          "needs"}},
        // Settings the forms could not carry as laid out.
        {"address_past_78_columns",
         settings_edited("email = \"f@example.org\"",
                         "email = \"" + std::string(40, 'v') + "@example.org\""),
         {"case.toml:9: contest: the voting coordinator makes the line ' [ ] I will send this "
          "form to " +
          std::string(40, 'v') +
          "@example.org so that Fenwhistle can put' 109 columns wide; the form has 78"}},
        {"player_row_too_wide",
         settings_edited("TrackPlay 2.1", "Hornbeam Tracker Deluxe 4"),
         {"case.toml:13: contest: player row 1: the name and its size take 32 columns; 28 fit "
          "before the size's ')' in column 32"}},
        {"archive_not_zip",
         settings_edited("trkply21.zip", "trkply21.arj"),
         {"case.toml:15: contest: player row 1: the archive 'trkply21.arj' must be NAME.zip with "
          "a NAME of 1 to 8 characters"}},
        {"no_player_rows",
         settings_edited("[[contest.player_row]]\nname = \"TrackPlay 2.1\"\nkb = 212\n"
                         "archive = \"trkply21.zip\"\n",
                         ""),
         {"case.toml:1: contest: the form lists 1 to 20 player programs: write a "
          "[[contest.player_row]] for each"}},
        {"lock_mark_missing",
         settings_edited("lock_mark = \"QH 3\"\n", ""),
         {"case.toml:1: contest: 'lock_mark' is missing: it fills the lock picture's field above "
          "\"Security\" ('=|  <mark>  '); for example lock_mark = \"QH 3\""}},
        {"lock_mark_too_long",
         settings_edited("lock_mark = \"QH 3\"", "lock_mark = \"QH 3 2027\""),
         {"case.toml:11: contest: 'lock_mark' is 9 characters; the lock picture's field holds "
          "8"}},
        {"lock_mark_empty",
         settings_edited("lock_mark = \"QH 3\"", "lock_mark = \"\""),
         {"case.toml:11: contest: 'lock_mark' must be printable ASCII, and not empty"}},
        {"lock_mark_of_letters",
         settings_edited("lock_mark = \"QH 3\"", "lock_mark = \"K\u00C5\""),
         {"case.toml:11: contest: 'lock_mark' must be printable ASCII, and not empty"}},
        {"due_date_missing",
         settings_edited("due_date = \"July 11th, 1995\"\n", ""),
         {"case.toml:1: contest: 'due_date' is missing: it fills the voting form's reminders and "
          "checklist (' -all voting forms are due by <due_date>'); for example due_date = \"July "
          "11th, 1995\""}},
        {"form_title_missing",
         settings_edited("form_title = \"Quaverholmsby.]I[\"\n", ""),
         {"case.toml:1: contest: 'form_title' is missing: it fills both forms' first and last "
          "lines ('<form_title>.Voting.Form" +
          std::string(78 - 24, '.') + "'); for example form_title = \"Quaverholmsby.]I[\""}},
        {"archive_dirs_missing",
         settings_edited("archive_dirs = { players = \"/pub/q3/players\", veteran = "
                         "\"/pub/q3/veteran\", rookie = \"/pub/q3/rookie\" }\n",
                         ""),
         {"case.toml:1: contest: 'archive_dirs' is missing: its players, veteran and rookie "
          "folders fill the voting form's checklist ('       ftp.quav.test <veteran> and' ...); "
          "for example archive_dirs = { players = \"/pub/demos/gorvel/qh3/players\", veteran = "
          "\"/pub/demos/gorvel/qh3/veteran\", rookie = \"/pub/demos/gorvel/qh3/rookie\" }"}},
        {"rookie_missing",
         settings_edited(", rookie = \"/pub/q3/rookie\"", ""),
         {"case.toml:6: contest: archive_dirs: 'rookie' is missing: it fills the voting form's "
          "checklist ('                     <rookie>'); for example rookie = "
          "\"/pub/demos/gorvel/qh3/rookie\""}},
        {"due_date_past_78_columns",
         settings_edited("July 11th, 1995", "the eleventh of July, nineteen ninety-five, noon"),
         {"case.toml:4: contest: due_date makes the line ' [ ] I will finish this form before "
          "the eleventh of July, nineteen ninety-five, noon.' 85 columns wide; the form has 78"}},
        {"name_past_the_lock_screen",
         settings_edited("name = \"Quaverholmsby 3\"", "name = \"" + std::string(52, 'Q') + "\""),
         {"case.toml:2: contest: name makes the line 'Welcome to the " + std::string(52, 'Q') +
          " Voter Program' 81 columns wide; the lock screen has 80"}},
        {"next_edition_past_78_columns",
         settings_edited("Quaverholmsby 4", "Quaverholmsby Four"),
         {"case.toml:7: contest: next_edition makes the line ' make Quaverholmsby Four even "
          "better.  The 'Other comments :' part is the place' 79 columns wide; the form has 78"}},
        {"form_title_leaving_two_dots",
         settings_edited("Quaverholmsby.]I[", std::string(51, 'T')),
         {"case.toml:3: contest: form_title makes the line '" + std::string(51, 'T') +
          ".Supplemental.Voting.Form', which leaves 2 dots of the 78 columns; a title line needs "
          "at least 3"}},
        {"form_title_with_a_bar",
         settings_edited("Quaverholmsby.]I[", "Quaver|holmsby"),
         {"case.toml:3: contest: form_title 'Quaver|holmsby' holds a '|': the forms' tables are "
          "ruled with it, so a title line with one would be read as a table's line"}},
        {"examples_file_with_a_folder",
         settings_edited("qh3vote.txt", "../ex.txt"),
         {"case.toml:5: contest: examples_file '../ex.txt' must be a file name "
          "without a folder: the file beside the description that the kit carries"}},
        // The contest's words refuse a control by its code point (words_test.cpp).
        {"control_byte_in_a_setting",
         settings_edited("ftp.quav.test", "ftp.quav\\u001b[2J"),
         {"case.toml:10: contest: 'archive_host' must be printable ASCII, and not empty"}},
        {"veteran_path_past_78_columns",
         settings_edited("ftp.quav.test", std::string(40, 'h') + ".example.org"),
         {"case.toml:6: contest: archive_dirs: veteran with the archive host makes the line '"
          "       " +
          std::string(40, 'h') +
          ".example.org /pub/q3/veteran and' 79 columns wide; the form "
          "has 78"}},
        {"single_song_table",
         edited("[[song]]", "[song]"),
         {"case.toml:4: 'song' must be a list of tables: write [[song]] before each song",
          "case.toml:14: judge 10001: no song has the file name 'AURORAS.MOD'"}},
    };
}

// A judge's address is for the coordinator's letters alone: the data file stays the
// same bytes, and the judges without one have none.
TEST(BuildJudgeEmail, IsKeptBesideTheDataFileAndNotInIt) {
    // The two descriptions differ in the one email line and nothing else, so a difference between
    // the two files could come only from the address. The second judge has no address in either.
    const std::string with =
        edited("category = \"veteran\"", "category = \"veteran\"\nemail = \"ana@example.org\"") +
        "\n[[judge]]\nid = \"10002\"\ndivision = \"core\"\n"
        "category = \"rookie\"\nsongs = []\n";
    const std::string without = std::string(BASE) +
                                "\n[[judge]]\nid = \"10002\"\ndivision = \"core\"\n"
                                "category = \"rookie\"\nsongs = []\n";
    const BuildResult given = build_data_file(with, "case.toml");
    const BuildResult plain = build_data_file(without, "case.toml");
    // Both files are checked before they are dereferenced. The first has the diagnostics printed
    // because the address is the likelier cause of a refusal.
    ASSERT_TRUE(given.file.has_value()) << ::testing::PrintToString(diagnostics_of(given));
    ASSERT_TRUE(plain.file.has_value());
    EXPECT_EQ(*given.file, *plain.file);
    // The addresses run parallel to the judges: one entry for each, in the order of the
    // description, with an empty string where none is given. Dropping the empty entries would give
    // an address to the wrong judge.
    EXPECT_EQ(given.judge_emails, (std::vector<std::string>{"ana@example.org", ""}));
    EXPECT_EQ(plain.judge_emails, (std::vector<std::string>{"", ""}));
}

// Runs each refusal twice, first through build_data_file for the diagnostics and then through the
// command for what it prints and leaves on disk.
class BuildFaultTest : public ::testing::TestWithParam<Fault> {};

TEST_P(BuildFaultTest, RefusesWithLineNumbersAndWritesNothing) {
    const Fault& fault = GetParam();
    const BuildResult result = build_data_file(fault.description, "case.toml");
    EXPECT_FALSE(result.file.has_value());
    const std::vector<std::string> found = diagnostics_of(result);
    // The loop below indexes both lists with one counter, so the test has to stop here when their
    // lengths differ. The printed list then shows what was found instead.
    ASSERT_EQ(found.size(), fault.messages.size()) << ::testing::PrintToString(found);
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (fault.message_start_only) {
            // Searching backwards from position 0 can match only at the very start, so a result of
            // 0 means the line begins with the expected text.
            EXPECT_EQ(found[i].rfind(fault.messages[i], 0), 0u) << found[i];
        } else {
            EXPECT_EQ(found[i], fault.messages[i]);
        }
    }

    // Through the command: an earlier output file stays as it was, and no
    // temporary file is left behind.
    test::ScratchDir dir;
    write_text(dir.path() / "case.toml", fault.description);
    // The settings name this file and the command refuses a description without it. With the file
    // in place, the settings cases report their own mistake and nothing more. The cases without
    // settings do not need it, but the count of files below relies on it.
    write_text(dir.path() / "qh3vote.txt", "Example comments.\n");
    const std::vector<std::uint8_t> earlier{1, 2, 3};
    // A short file with known content stands where the output would go. If the command opened or
    // cleared its output before finding the mistake, these three bytes would be gone.
    test::write_bytes(dir.path() / "OUT.DAT", earlier);
    const BuildRun run = build_in(dir);
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> printed = lines_of(run.err);
    // The checks below look at the last element twice and remove it twice, so at least two must be
    // there.
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed.back(), "") << "the last line is ended too";
    printed.pop_back();
    // The command adds this one line after the diagnostics. It is taken off so that the rest can
    // be compared with the library's list.
    EXPECT_EQ(printed.back(), "case.toml: nothing written");
    printed.pop_back();
    // Compared with what build_data_file returned, not with the expected messages of the case. In
    // this way the full line is checked even where only its start is known beforehand.
    EXPECT_EQ(printed, found);
    EXPECT_EQ(test::read_bytes(dir.path() / "OUT.DAT"), earlier);
    // The three entries are the description, the examples file and the earlier output. A fourth
    // would be a temporary file the command failed to remove.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

// GoogleTest takes the generated names as parts of test names, so each case needs its own, made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(FaultyDescriptions, BuildFaultTest, ::testing::ValuesIn(faults()),
                         test::CaseName{});

// The kit carries the examples file, so a description whose file is not beside it
// is refused by the command, whatever else is right.
TEST(BuildCommand, RefusesADescriptionWithoutItsExamplesFile) {
    // Two ways to have no such file: nothing of that name at all, and a folder that bears it. A
    // check that merely asked whether the name exists would let the second pass.
    for (const bool as_folder : {false, true}) {
        test::ScratchDir dir;
        write_text(dir.path() / "case.toml", std::string(SETTINGS) + std::string(BASE));
        if (as_folder) {
            fs::create_directory(dir.path() / "qh3vote.txt");
        }
        const BuildRun run = build_in(dir);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "case.toml:5: contest: examples_file 'qh3vote.txt' names no file "
                           "beside the description: the kit carries it to the judges, so put "
                           "your example comments there under that name\n"
                           "case.toml: nothing written\n");
        // No earlier output was put here, so a refused build must not create one, not even an
        // empty file.
        EXPECT_FALSE(fs::exists(dir.path() / "OUT.DAT"));

        // The counter-check: the same description builds once the file is there, which shows that
        // nothing else in it caused the refusal. It is left out for the folder, which already
        // occupies the name.
        if (!as_folder) {
            write_text(dir.path() / "qh3vote.txt", "Example comments.\n");
            EXPECT_EQ(build_in(dir).status, 0);
        }
    }
}

// `text` with every `from` replaced, so that a song or player keeps the name it is
// referred to by.
std::string renamed(std::string_view from, std::string_view to,
                    std::string text = std::string(BASE)) {
    // The search goes on behind the text just put in. "TrackPlay 2.1 Professional" contains the
    // "TrackPlay 2.1" it replaces, so starting again at the same place would find it over and over
    // and never end.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A description the judge program takes, and what build warns of in it.
struct Warned {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // The complete text to build, already edited. It must be valid, since the test expects a file
    // from it.
    std::string description;
    // An empty list is a case too: it demands that the build says nothing, which pins the last
    // value before a warning begins.
    std::vector<std::string> messages; // each line as printed
};

// Most cases stand in pairs around a limit. A length of 6 digits is silent and one of 7 warns; a
// row of 78 columns is silent and one of 79 warns. Names are changed with renamed, because
// changing only the definition would leave the song or the judge referring to a name that no
// longer exists, and the description would be refused.
std::vector<Warned> warned() {
    // The player's name starts in column 54, so 26 characters reach column 54 + 26 - 1 = 79, one
    // too many, while 25 end exactly at 78.
    const std::string row_79 = "its row on the forms is 79 columns wide, more than the form's 78: "
                               "player 1's name of ";
    return {
        {"name_of_6",
         renamed("AURORAS.MOD", "AURORA.MOD"),
         {"case.toml:4: warning: song section, song 1 (AURORA.MOD): the name has 6 characters, "
          "not 7, so its row on the forms stands 1 column left of the table's columns"
          "; qh3tally reads the row all the same, and a name of 7 characters would line it up"}},
        {"name_of_1",
         renamed("AURORAS.MOD", "A.MOD"),
         {"case.toml:4: warning: song section, song 1 (A.MOD): the name has 1 character, not 7, "
          "so its row on the forms stands 6 columns left of the table's columns"
          "; qh3tally reads the row all the same, and a name of 7 characters would line it up"}},
        {"length_of_6_digits", edited("length = 100", "length = 999999"), {}},
        {"length_of_7_digits",
         edited("length = 100", "length = 1000000"),
         {"case.toml:4: warning: song section, song 1 (AURORAS.MOD): the length 1000000 has 7 "
          "digits, more than 6, so its row on the forms stands 1 column right of the table's "
          "columns after the length"
          "; qh3tally reads the row all the same"}},
        {"short_name_and_long_length",
         renamed("AURORAS.MOD", "AB.MOD", edited("length = 100", "length = 12345678")),
         {"case.toml:4: warning: song section, song 1 (AB.MOD): the name has 2 characters, not 7, "
          "and the length 12345678 has 8 digits, more than 6, so its row on the forms stands 5 "
          "columns left of the table's columns, and 3 columns left after the length"
          "; qh3tally reads the row all the same, and a name of 7 characters would line up its "
          "cells before the length"}},
        {"row_of_79_columns",
         renamed("TrackPlay 2.1", "TrackPlay 2.1 Professional"),
         {"case.toml:4: warning: song section, song 1 (AURORAS.MOD): " + row_79 +
          "26 characters takes columns 54 to 79"}},
        {"row_of_78_columns", renamed("TrackPlay 2.1", "TrackPlay 2.1 Professiona"), {}},
        // At the second song's line: its comments and the first's share a heading.
        {"two_songs_of_one_name",
         edited("[[judge]]", "[[song]]\nfile = \"AURORAS.XM\"\nlength = 100\npacked = 50\n"
                             "player = 1\n\n[[judge]]"),
         {"case.toml:10: warning: song section, song 2 (AURORAS.XM): the same name as song 1 "
          "(AURORAS.MOD), which heads both songs' comments on a voting form; qh3tally tells "
          "them apart by the judge's songs in the data file, or by a NAME.EXT a judge writes "
          "in the heading"}},
    };
}

// The counterpart of BuildFaultTest: it also goes through the library and the command, but here a
// file must come out and diagnostics do not stop it.
class BuildWarningTest : public ::testing::TestWithParam<Warned> {};

// Warnings go to standard error with the line of the song; the file is written all
// the same and the status is success.
TEST_P(BuildWarningTest, WarnsAtTheLineAndWritesTheFile) {
    const Warned& c = GetParam();
    const BuildResult result = build_data_file(c.description, "case.toml");
    EXPECT_TRUE(result.file.has_value());
    // Warnings travel in the same list as errors, so the list alone does not tell whether the
    // build succeeded; the presence of the file does.
    EXPECT_EQ(diagnostics_of(result), c.messages);

    // No examples file is needed here, as these descriptions carry no [contest] settings that
    // would name one.
    test::ScratchDir dir;
    write_text(dir.path() / "case.toml", c.description);
    const BuildRun run = build_in(dir);
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> printed = lines_of(run.err);
    // Even a silent run leaves one empty piece after splitting, so an empty list would mean that
    // the splitting went wrong, and the last element could not be read.
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.back(), "") << "the last line is ended too";
    printed.pop_back();
    // Nothing but the warnings may remain. The closing line of a refusal, "nothing written", would
    // make this comparison fail.
    EXPECT_EQ(printed, c.messages);
    // Checked again, this time as a condition for going on, because the lines below dereference
    // the file.
    ASSERT_TRUE(result.file.has_value());
    // The command must write just the bytes that the library returned for the same text.
    EXPECT_EQ(test::read_bytes(dir.path() / "OUT.DAT"), *result.file);
    EXPECT_EQ(run.out, "wrote OUT.DAT (" + std::to_string(result.file->size()) + " bytes)\n");
}

// The names of these cases come from the same helper as those of the refusals, so a failing one is
// listed by its name, not by a number.
INSTANTIATE_TEST_SUITE_P(WarnedDescriptions, BuildWarningTest, ::testing::ValuesIn(warned()),
                         test::CaseName{});

// The sample's [contest] table without its player rows: settings that the judge
// program takes, for the cases below to add rows of their own to.
std::string sample_settings() {
    // The path is supplied by the build as a macro, so the test reads the sample wherever it is
    // run from.
    const std::string sample = test::read_text(QH3_SAMPLE_SOURCE);
    // The closing bracket in the search text keeps it from matching a [[contest.player_row]]
    // header. If the table were absent, substr would throw on the position it is given instead of
    // returning some other part.
    const std::size_t begin = sample.find("[contest]");
    // The second argument of substr is a length, hence the subtraction. The cut falls at the start
    // of a header line, so the text ends with a line break and the caller can append its rows
    // directly.
    return sample.substr(begin, sample.find("[[contest.player_row]]") - begin);
}

// The voting form's list of player programs against the players the songs' rows name.
struct RowsAndPlayers {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // May hold several names or a name that no player has; the order gives the row numbers used in
    // the warnings.
    std::vector<std::string> rows; // a [[contest.player_row]] of each name
    // Further records, such as a second player, that come last so that they do not move the lines
    // above them.
    std::string more;              // after the base description
    // Each warning's line, counted from the last line of the sample's settings: the
    // k-th row's name stands on line 4k - 2, the base description's player's on
    // line 4n + 3, and `more` starts on line 4n + 16.
    std::vector<std::pair<std::size_t, std::string>> warnings;
};

// Checks the comparison in both directions: rows that no player matches and players that no row
// matches.
class BuildPlayerRowsTest : public ::testing::TestWithParam<RowsAndPlayers> {};

TEST_P(BuildPlayerRowsTest, WarnsOfANameTheOtherSideLacks) {
    const RowsAndPlayers& c = GetParam();
    std::string description = sample_settings();
    // Counted from the sample as it is now, so adding a setting to it does not break the expected
    // line numbers. The count equals the number of lines because the settings end with a line
    // break.
    const auto settings_lines = static_cast<std::size_t>(std::ranges::count(description, '\n'));
    for (const std::string& name : c.rows) {
        description +=
            "[[contest.player_row]]\nname = \"" + name + "\"\nkb = 9\narchive = \"p.zip\"\n";
    }
    description += "\n" + std::string(BASE) + c.more;
    std::vector<std::string> expected;
    for (const auto& [line, text] : c.warnings) {
        expected.push_back("case.toml:" + std::to_string(settings_lines + line) +
                           ": warning: " + text);
    }
    // The text goes straight to build_data_file, with no folder set up and no examples file
    // written, since the command's own checks are not the subject here.
    const BuildResult result = build_data_file(description, "case.toml");
    // A mismatch between rows and players is a warning and must not keep the file from being
    // built.
    EXPECT_TRUE(result.file.has_value());
    EXPECT_EQ(diagnostics_of(result), expected);
}

// The comparison heeds the letter case: "Trackplay 2.1" and "TrackPlay 2.1" count as two names, so
// the row and the player are each reported as without a partner. The player with text outside
// ASCII gets two warnings at one line, the one about its stored byte first.
INSTANTIATE_TEST_SUITE_P(
    PlayerRows, BuildPlayerRowsTest,
    ::testing::Values(
        RowsAndPlayers{"each_row_names_a_player", {"TrackPlay 2.1"}, "", {}},
        RowsAndPlayers{"row_without_player",
                       {"TrackPlay 2.1", "ModBox 1.07"},
                       "",
                       {{6, "contest: player row 2: no [[player]] is named 'ModBox 1.07', so the "
                            "voting form lists a player program that no song's row names"}}},
        RowsAndPlayers{
            "player_without_row",
            {"TrackPlay 2.1"},
            "\n[[player]]\nname = \"Caf\\u00e9 1.0\"\n",
            {{22, "player 2: the name 'Caf\\xE9 1.0' holds text outside ASCII: U+00E9 is stored "
                  "as the byte 0xE9, which a judge's editor shows as its code page has it"},
             {22, "player 2: no [[contest.player_row]] is named 'Caf\\xE9 1.0', so the voting "
                  "form does not list where to get it"}}},
        RowsAndPlayers{
            "row_and_player_spelt_apart",
            {"Trackplay 2.1"},
            "",
            {{2, "contest: player row 1: no [[player]] is named 'Trackplay 2.1', so the voting "
                 "form lists a player program that no song's row names"},
             {7, "player 1: no [[contest.player_row]] is named 'TrackPlay 2.1', so the voting "
                 "form does not list where to get it"}}}),
    test::CaseName{});

// Sizes left out are taken from the song folder, whatever the letter case of its files.
TEST(BuildSongsFolder, TakesSizesFromSongAndArchiveFiles) {
    // The three files have different sizes, so a length taken from the archive or from the other
    // song would show. Their content plays no part in the expected result.
    test::ScratchDir dir;
    const fs::path songs = dir.path() / "songs";
    fs::create_directory(songs);
    test::write_bytes(songs / "AURORAS.MOD", std::vector<std::uint8_t>(1000, 7));
    // The archive is in lower case while the song is in upper case, and it must be found even on a
    // file system that tells the two apart.
    test::write_bytes(songs / "auroras.zip", std::vector<std::uint8_t>(420, 7));
    test::write_bytes(songs / "BETA.S3M", std::vector<std::uint8_t>(77, 7));
    const std::string description = edited("length = 100\npacked = 50\n", "") +
                                    "\n[[song]]\nfile = \"BETA.S3M\"\npacked = 9\nplayer = 1\n";

    // The folder of songs is passed along with the description; without it, a length that is not
    // given is an error that suggests --songs.
    BuildResult result = build_data_file(description, "case.toml", {songs, {}});
    ASSERT_TRUE(result.file.has_value()) << ::testing::PrintToString(diagnostics_of(result));
    // The first song gets 1000 from its own file and 420 from the archive. The second gets 77 from
    // its file and keeps the 9 it was given, so a size in the description is not overwritten.
    EXPECT_EQ(*result.file,
              test::contest_bytes({{{"AURORAS", "MOD", 1000, 420, 1}, {"BETA", "S3M", 77, 9, 1}},
                                   {{"10001", 'E', 'C', {0}}},
                                   {{0, "TrackPlay 2.1"}}}));

    // What cannot be found is named, each at its song.
    fs::remove(songs / "auroras.zip");
    // One file is removed for each song, so the two messages differ in kind: the first song lacks
    // its packed size and the second its length.
    fs::remove(songs / "BETA.S3M");
    result = build_data_file(description, "case.toml", {songs, {}});
    EXPECT_FALSE(result.file.has_value());
    // Both songs are reported in one run; the build does not stop at the first. The message names
    // the archive in the song's upper case, not as the removed file was spelt.
    EXPECT_EQ(diagnostics_of(result),
              (std::vector<std::string>{"case.toml:4: song 1 (AURORAS.MOD): no packed, and " +
                                            (songs / "AURORAS.ZIP").string() + " was not found",
                                        "case.toml:14: song 2 (BETA.S3M): no length, and " +
                                            (songs / "BETA.S3M").string() + " was not found"}));

    // A folder that cannot be read has a message of its own, so the user is not sent looking for a
    // single song when the path is wrong.
    result = build_data_file(description, "case.toml", {dir.path() / "absent", {}});
    // Only the first diagnostic is compared. Using at() makes an empty list throw instead of
    // reading past its end.
    EXPECT_EQ(diagnostics_of(result).at(0),
              "case.toml:4: song 1 (AURORAS.MOD): no length, and the songs folder " +
                  (dir.path() / "absent").string() + " cannot be read");
}

TEST(BuildOutput, ReplacesAnEarlierFileWhole) {
    test::ScratchDir dir;
    write_text(dir.path() / "case.toml", std::string(BASE));
    // The earlier file is 500 bytes, much longer than the new one. Written over in place without
    // being cut, it would keep a tail of 0xEE bytes, which the comparison below would catch.
    test::write_bytes(dir.path() / "OUT.DAT", std::vector<std::uint8_t>(500, 0xEE));
    std::ostringstream out;
    std::ostringstream err;
    // Full paths are given, unlike in build_in, so the current folder stays as it is.
    EXPECT_EQ(run_build(dir.path() / "case.toml", dir.path() / "OUT.DAT", std::nullopt, out, err),
              0);
    // The base description draws no warning, which the warning cases depend on: what they report
    // comes from their edit alone.
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(test::read_bytes(dir.path() / "OUT.DAT"),
              test::contest_bytes({{{"AURORAS", "MOD", 100, 50, 1}},
                                   {{"10001", 'E', 'C', {0}}},
                                   {{0, "TrackPlay 2.1"}}}));
    // Only the description and the output remain, so a successful build also leaves no temporary
    // file beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

} // namespace
} // namespace qh3::dat
