/*
 * Builds a judge's voting form as one string in memory, section by section. Each part appends to
 * the same string, so the order of the calls is the order of the sections in the form. Fixed
 * wording comes from the constants, lines that vary with the contest are made from
 * contest_settings(), and songs are looked up in the contest by the positions in the judge's
 * record. The totals are worked out first because both the rating table and the statistics print
 * them.
 */
#include "forms/voting_form.h"

#include "common/text.h"
#include "contest/letters.h"
#include "contest/settings_lines.h"
#include "contest/title_lines.h"
#include "forms/settings.h"
#include "forms/table_rows.h"

#include <cinttypes>
#include <span>

namespace qh3 {
namespace {

// ---- Fixed text, as it stands in the form ------------------------------------------

constexpr std::string_view SECTION_DIRECTORY =
    " This form is divided into logical sections:\n"
    "\n"
    " General Information - You're reading it now.  :)\n"
    " Voting Key          - Descriptions on _how_ songs should be judged.\n"
    " Rating - Main       - Where you enter in the scores for songs.\n"
    " Rating - Comments   - Where you enter in comments for each song.\n"
    " Checklist           - Here you mark off stuff as you do it.\n"
    " Final Stuff         - A little questionaire and wrapup.\n"
    "\n"
    " Here are some general things to remember:\n"
    "\n";

// Ends by announcing the players, so the player rows have to follow it directly.
constexpr std::string_view LAST_REMINDERS = " -report any problems with songs immediately to us\n"
                                            " -use ONLY the player listed for each song\n"
                                            " -don't discuss your scores with other people\n"
                                            " -you can always write us with questions or comments\n"
                                            " -you are special and important :)\n"
                                            "\n"
                                            " Here is the information on the players:\n"
                                            "\n";

// Leaves out the line about the examples file, whose name is a setting; write_rating_main adds
// that line right after this text.
constexpr std::string_view VOTING_KEY =
    " Every song is rated on a 10 point scale: 0.0 is the lowest score there is\n"
    " and 10.0 the best possible.  Scores go in steps of 0.1, so 7.3 is fine but\n"
    " 7.35 is not.  Each song is rated in the 5 areas listed below.\n"
    "\n"
    " Samples     - Are the samples right for the song?  Are they ripped?  (Ripped\n"
    "               samples aren't necessarily bad -- use your own judgement.)  Too\n"
    "               loud, too quiet, sampled too low?  Loops go under Technical.\n"
    "\n"
    " Technical   - Are samples looped wrong?  Too much bass or treble?  Are the\n"
    "               chords faded out completely, or are there hanging notes?  Are\n"
    "               pitch bends, vibratos and retriggers right?  Too fast or slow?\n"
    "\n"
    " Form        - Does the song have a good structure?  Does it start and end\n"
    "               well?  Too short or long, too intense or weak?  Good chords?\n"
    "\n"
    " Personal    - How much did you like the song?\n"
    "\n"
    " Originality - This isn't necessarily a measure of innovation.  Does the song\n"
    "               sound fresh and new, or is it a theme re-used from lots of\n"
    "               other songs?  Is it creative or clever?\n"
    "\n"
    " Besides the scores in the 5 categories, please give comments for each song.\n";

// The dashes promised after every 3 songs are drawn by write_rating_rows, so this wording and the
// grouping there have to change together.
constexpr std::string_view RATING_MAIN_HEAD =
    " Here is where you enter the scores for each song.  Each column in upper case\n"
    " stands for one of the categories above.  There is a line of dashes after\n"
    " every 3 songs, so you won't get confused when you enter the numbers.\n"
    "\n";

constexpr std::string_view COMMENTS_HEAD =
    " Here is where you comment on the songs and their authors.  Your comments\n"
    " will be included when the final results are released -- your ID number\n"
    " won't.  Please try to be objective; a comment may be deleted if it is\n"
    " offensive.  Be tough on the Veterans and compassionate with the Rookies,\n"
    " who are just getting started.  If you need more room for a song, add as\n"
    " many extra lines as you like.\n"
    "\n";

// Stops at the item about downloading the entries, because the veteran and rookie paths that
// belong under it come from the settings.
constexpr std::string_view CHECKLIST_HEAD =
    " This is an easy reference list of things to do.  Tick each one off as you\n"
    " go along by putting an X between its brackets.\n"
    "\n"
    " [ ] Made sure my ID number is correct at the top of this form.\n"
    " [ ] If I entered a song, and it is on this list, delete it immediately.\n"
    "       We didn't have time to check for all such cases, and judging your\n"
    "       own song means being disqualified.\n"
    " [ ] Looked over the entire form so I know what's here.\n"
    " [ ] Downloaded the entries I'm supposed to vote on.\n";

constexpr std::string_view CHECKLIST_MIDDLE =
    " [ ] Printed out this form so I can use it when voting (not required).\n"
    " [ ] Listened to each song in the correct player and wrote down scores and\n"
    "       comments for each one.  I know that a judge who uses the wrong\n"
    "       player can be disqualified.\n"
    " [ ] Added other songs to my list and voted on them (not required).\n"
    " [ ] Checked over the scores to make sure there were no errors.\n"
    " [ ] Deleted the [GENERAL INFORMATION] section from this form.\n"
    " [ ] Deleted the [STATISTICS] section from this form.\n";

// Begins in the middle of a sentence, so it reads right only straight after the line from
// send_to_line.
constexpr std::string_view CHECKLIST_TAIL = "       the final results together.\n"
                                            " [ ] Deleted this section of the form ([CHECKLIST])\n"
                                            "\n"
                                            "\n";

// Breaks off in mid-sentence: the line from next_edition_line comes between this and
// QUESTIONNAIRE, which carries the sentence on. Rewording one of the three means reading them
// together.
constexpr std::string_view FINAL_STUFF =
    " Please take a moment to fill out this little questionnaire; it helps us\n";

constexpr std::string_view QUESTIONNAIRE =
    " for anything else on your mind, such as how high you thought the quality\n"
    " of the entries was this year.  These comments might be included in the\n"
    " final results.\n"
    "\n"
    " What I liked most about this voting system was :\n"
    "\n"
    "\n"
    "\n"
    "\n"
    " What I liked least about this voting system was :\n"
    "\n"
    "\n"
    "\n"
    "\n"
    " Other comments :\n"
    "\n"
    "\n"
    "\n"
    "\n"
    " [ ] I promise that all the information on this form is correct to the best\n"
    "     of my knowledge.\n"
    "\n";

// ---- The parts that vary -------------------------------------------------------------

// A section's heading and the blank line under it.
void open_section(std::string& form, std::string_view heading) {
    form += heading;
    form += "\n\n";
}

// The judge summary has already ended the program for a letter outside the table.
std::string word_for(LetterTable table, char letter) {
    // A letter without an entry gives a null pointer, which prints as a question mark.
    const LetterMeaning* meaning = meaning_of(table, letter);
    return meaning != nullptr ? std::string(meaning->word) : "?";
}

// A view of the first song_count entries, not a copy: the judge's record has to outlive it. The
// span takes the count as given, so song_count must not exceed the length of the array.
std::span<const std::uint8_t> assigned_songs(const JudgeRecord& judge) {
    return {judge.songs.data(), judge.song_count};
}

void write_general_information(std::string& form, const JudgeRecord& judge) {
    const ContestText& s = contest_settings();
    form += title_line(s.form_title, VOTING_FORM_WORDS);
    form += "\n\n";
    open_section(form, GENERAL_SECTION);
    // The label is a view that need not end in a zero, so it is printed by length, and the
    // precision of %.*s has to be an int. The ID becomes a std::string first because a field
    // filled to its last character has no zero for %s to stop at.
    append_format(form, " %.*s : %s\n", static_cast<int>(JUDGE_ID_LABEL.size()),
                  JUDGE_ID_LABEL.data(), std::string(text_of(judge.id)).c_str());
    // Only the first character of the division field picks the word.
    append_format(form, " Division : %s\n", word_for(DIVISIONS, judge.division[0]).c_str());
    append_format(form, " Category : %s\n", word_for(CATEGORIES, judge.category).c_str());
    // The braces widen the count to the unsigned that %u expects, and would refuse to compile if
    // the conversion could lose bits.
    append_format(form, " Songs    : %u\n\n", unsigned{judge.song_count});
    form += SECTION_DIRECTORY;
    form += due_line(s.due_date) + "\n";
    // Two pairs in a fixed order: whom to ask about IDs with the address, then whom to ask about
    // voting with the address.
    for (const std::string& line :
         {id_questions_line(s.id_nick), address_line(s.id_email),
          voting_questions_line(s.voting_nick), address_line(s.voting_email)}) {
        form += line + "\n";
    }
    form += LAST_REMINDERS;
    for (const PlayerRow& row : s.player_rows) {
        form += player_row(row.name, row.kb, row.archive_base) + "\n";
    }
    // The leading line end sets the directory line apart from the player rows above it.
    form += "\n" + players_dir_line(s.players_dir) + "\n";
    form += host_line(s.archive_host) + "\n\n\n";
}

void write_rating_main(std::string& form, const JudgeRecord& judge, const ContestView& contest,
                       const VotingTotals& totals) {
    open_section(form, VOTING_KEY_SECTION);
    form += VOTING_KEY;
    form += examples_line(contest_settings().examples_file) + "\n";
    form += "\n\n";
    open_section(form, RATING_SECTION);
    form += RATING_MAIN_HEAD;
    form += RATING_HEADER;
    form += RATING_RULE;
    // The body goes between two equal rules, under the header; its columns line up only while the
    // header and the rows share one layout.
    write_rating_rows(form, contest, assigned_songs(judge));
    form += RATING_RULE;
    // The numbers are padded on the left, never cut: 7 songs print as " 7", and 1234567 bytes get
    // one space in front. The count takes in every assigned position, while the bytes come from
    // voting_totals, which adds only songs found in the contest.
    append_format(form, "   %2u songs %8" PRIu64 " bytes\n\n\n", unsigned{judge.song_count},
                  totals.length);
}

// Writes one block per assigned position, in the order of the judge's list, which is also the
// order handed to the rating table.
void write_comment_blocks(std::string& form, const JudgeRecord& judge, const ContestView& contest) {
    open_section(form, COMMENTS_SECTION);
    form += COMMENTS_HEAD;
    for (const std::uint8_t position : assigned_songs(judge)) {
        if (const SongEntry* song = contest.song_at(position)) {
            // Held in a local because append_format reads the characters through a pointer, which
            // must stay valid during the call.
            const std::string name = controls_shown(text_of(song->name));
            append_format(form, " %.*s%.*s - \n", static_cast<int>(COMMENT_HEADING.size()),
                          COMMENT_HEADING.data(), static_cast<int>(name.size()), name.data());
        } else {
            // A position without a song still gets a block, labelled with its number, so the
            // number of blocks equals song_count.
            append_format(form, " %.*s(no song at position %u) - \n",
                          static_cast<int>(COMMENT_HEADING.size()), COMMENT_HEADING.data(),
                          unsigned{position});
        }
        // The heading has already ended its own line, so these five line ends are five empty lines
        // for the judge to write on.
        form += "\n\n\n\n\n";
    }
}

void write_statistics(std::string& form, const VotingTotals& totals) {
    open_section(form, STATISTICS_SECTION);
    append_format(form, " Total Uncompressed Size of Songs  : %8" PRIu64 " bytes\n", totals.length);
    append_format(form, " Total Compressed   Size of Songs  : %8" PRIu64 " bytes\n",
                  totals.packed_size);
    // Both estimates start from the compressed size, the bytes that are downloaded, and not from
    // the uncompressed length.
    append_format(form, " Estimated Download time for 14.4k : %8" PRIu64 " minutes\n",
                  download_minutes_14k4(totals.packed_size));
    append_format(form, " Estimated Download time for 28.8k : %8" PRIu64 " minutes\n\n\n",
                  download_minutes_28k8(totals.packed_size));
}

void write_checklist_and_final_stuff(std::string& form) {
    const ContestText& s = contest_settings();
    open_section(form, CHECKLIST_SECTION);
    form += CHECKLIST_HEAD;
    // These two paths complete the last item of CHECKLIST_HEAD, and the players' path below
    // completes the item written just before it.
    form += veteran_path_line(s.archive_host, s.veteran_dir) + "\n";
    form += rookie_path_line(s.archive_host, s.rookie_dir) + "\n";
    form += " [ ] Downloaded the players I'm supposed to vote with.\n";
    form += players_path_line(s.archive_host, s.players_dir) + "\n";
    form += CHECKLIST_MIDDLE;
    // The date and the address are settings, so both lines stand between the fixed pieces, and
    // CHECKLIST_TAIL has to come right after the second.
    form += finish_by_line(s.due_date) + "\n";
    form += send_to_line(s.voting_email, s.voting_nick) + "\n";
    form += CHECKLIST_TAIL;
    open_section(form, FINAL_SECTION);
    form += FINAL_STUFF;
    form += next_edition_line(s.next_edition) + "\n";
    form += QUESTIONNAIRE;
    // Takes the same title and words as title_line at the top, so the first and last lines of the
    // form name it alike.
    form += closing_line(s.form_title, VOTING_FORM_WORDS);
}

} // namespace

// Adds up the lengths and packed sizes of the judge's songs. With songs of 1000 and 2500 bytes the
// length comes to 3500. A position with no song in the contest adds nothing, and one listed twice
// counts twice, just as it gets two comment blocks.
VotingTotals voting_totals(const JudgeRecord& judge, const ContestView& contest) {
    VotingTotals totals;
    for (const std::uint8_t position : assigned_songs(judge)) {
        if (const SongEntry* song = contest.song_at(position)) {
            totals.length += song->length;
            totals.packed_size += song->packed_size;
        }
    }
    return totals;
}

// Lays the ID over five spaces that stand before the extension. As many characters are replaced as
// are put in, at most five, so the extension always starts at offset 5. An ID of "AB" gives "AB",
// three spaces and the extension; a longer ID keeps its first five characters, and an empty one
// leaves all five spaces.
std::string voting_form_name(const JudgeRecord& judge) {
    std::string name = std::string(5, ' ') + std::string(FORM_EXTENSION);
    const std::string_view id = text_of(judge.id);
    name.replace(0, id.size() < 5 ? id.size() : 5, id.substr(0, 5));
    return name;
}

std::string voting_form_text(const JudgeRecord& judge, const ContestView& contest) {
    const VotingTotals totals = voting_totals(judge, contest);
    std::string form;
    write_general_information(form, judge);
    write_rating_main(form, judge, contest, totals);
    write_comment_blocks(form, judge, contest);
    write_statistics(form, totals);
    write_checklist_and_final_stuff(form);
    return form;
}

} // namespace qh3
