/*
 * Turns one judge's form, already split into rows, into a Ballot: votes, comments tied to songs,
 * counts and a list of problems. SongBook tells which songs a row's name can mean, from the
 * contest's data or, without it, from the names met so far, so forms sharing a book share song
 * indexes. BallotMaker gives each row one of those songs, checks it against the data and records
 * its scores. Then it settles the open comments, drops songs rated twice and counts up; these
 * steps read what the rows left behind and must follow them.
 */
#include "tally/ballot.h"
#include "tally/shown.h"

#include "common/text.h"
#include "contest/format.h"
#include "contest/rating_table.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace qh3::tally {
namespace {

// Strips spaces alone, not tabs. The early return matters: for a blank or empty text, substr would
// be given npos and throw.
std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The zero character keeps name and extension apart: without it, AB with C and A with BC would
// make the same key.
std::string key_of(std::string_view name, std::string_view ext) {
    std::string key = upper(name);
    key += '\0';
    key += upper(ext);
    return key;
}

// A song's first row with numbers in it, and whether a second one came.
struct Seen {
    // The line of the first row; each later row for the song is reported against it.
    std::size_t line = 0;
    std::optional<std::size_t> vote; // its place in the votes, when complete
    bool twice = false;
};

// True for incomplete rows as well as complete ones: such a row gives no vote but still takes up
// its song.
bool has_numbers(const SongLine& row) {
    return row.state != RowState::not_scored;
}

// "8 Loop, 2" for the player Loop, 2: one score typed before the name, its bar
// deleted. The score, or empty when the cell is no such thing.
std::string_view score_before(std::string_view cell, std::string_view player) {
    const std::size_t blank = cell.find_first_of(" \t");
    if (blank == std::string_view::npos || leading_scores(cell) == 0) {
        return {};
    }
    // The whole run of blanks is skipped; min covers a cell with nothing after it, where
    // find_first_not_of gives npos. What remains must equal the player's name exactly, so "8 Loop,
    // 2" gives "8" for Loop, 2 and nothing for another player.
    std::string_view rest = cell.substr(blank);
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    return rest == player ? cell.substr(0, blank) : std::string_view();
}

} // namespace

// One entry is added per song of the data, in its order, so an index into songs_ is also an index
// into contest.songs; fits_the_data and the judges' song lists rely on this. The contest is kept
// by pointer and must outlive the book. Player numbers count from 1, and one out of range gets a
// substitute text instead of an array access.
SongBook::SongBook(const ContestImage& contest) : contest_(&contest) {
    for (std::size_t i = 0; i < contest.songs.size(); ++i) {
        const SongImage& song = contest.songs[i];
        const std::string name = trimmed(controls_shown(song.name));
        const std::string ext = trimmed(controls_shown(song.ext));
        const std::string player = song.player >= 1 && song.player <= contest.players.size()
                                       ? controls_shown(contest.players[song.player - 1u].name)
                                       : missing_player_text(song.player);
        songs_.push_back({shown_song(name, ext), trimmed(player), name});
        by_name_[key_of(name, ext)].push_back(i);
    }
}

// An empty result means the name is not in the contest's data. Without data the result is never
// empty: an unknown name becomes a new song, with the spelling and player of the row that brought
// it, and later rows of that name get its index.
std::vector<std::size_t> SongBook::lookup(const SongLine& row) {
    const std::string key = key_of(row.name, row.ext);
    const auto found = by_name_.find(key);
    if (found != by_name_.end()) {
        return found->second;
    }
    if (from_data()) {
        return {};
    }
    songs_.push_back({row.song(), row.player, row.name});
    by_name_[key] = {songs_.size() - 1};
    return by_name_[key];
}

// Searched from the back, so of several judges with one ID the last in the data is taken. Null
// without data or without a match.
const JudgeImage* SongBook::judge(const std::string& id) const {
    if (contest_ == nullptr) {
        return nullptr;
    }
    const auto& judges = contest_->judges;
    const auto last = std::find_if(judges.rbegin(), judges.rend(),
                                   [&](const JudgeImage& j) { return j.id == id; });
    return last == judges.rend() ? nullptr : &*last;
}

namespace {

// A form's rows taken one by one: which song each stands for, and whether its
// scores count.
class BallotMaker {
  public:
    BallotMaker(const Form& form, SongBook& book);
    Ballot make(const Form& form) &&;

  private:
    void take(const SongLine& row, std::size_t at);
    void settle_open_comments(const Form& form);
    void settle(const std::vector<const OpenComment*>& blocks, const Form& form);
    void comment(std::size_t index, const std::string& text);
    void not_in_the_contest(const SongLine& row);
    std::size_t place(const SongLine& row, std::vector<std::size_t> candidates);
    bool fits_the_data(const SongLine& row, std::size_t index, const std::string& song);
    void rate(const SongLine& row, std::size_t index, const std::string& song);
    void drop_rated_twice();
    void sum_up();

    SongBook& book_;
    Ballot ballot_;
    // Stays empty without a data file or when the judge is not in it; every vote then counts as
    // extra.
    std::set<std::size_t> assigned_;
    std::vector<std::size_t> assigned_in_order_;        // as the judge program wrote the blocks
    std::vector<std::optional<std::size_t>> row_songs_; // per row of the form, once placed
    // Holds songs whose row had numbers and passed the check against the data; a row refused there
    // leaves its song free for another.
    std::map<std::size_t, Seen> rated_;
    std::set<std::size_t> on_form_;
    std::set<std::string> unknown_on_form_;
    std::set<std::size_t> commented_;
    // Each song of the form once, as first met: its index, or none for a name not in
    // the contest, and its NAME.EXT.
    std::vector<std::pair<std::optional<std::size_t>, std::string>> met_;
};

BallotMaker::BallotMaker(const Form& form, SongBook& book) : book_(book) {
    ballot_.problems = form.problems;
    ballot_.judge = form.id;
    ballot_.counted = form.id.has_value() && !form.id_conflict;
    if (form.id) {
        ballot_.votes.id = *form.id;
    }
    if (!form.id || !book.from_data()) {
        return;
    }
    const JudgeImage* judge = book.judge(*form.id);
    if (judge == nullptr) {
        ballot_.counted = false;
        ballot_.problems.push_back(
            {form.id_line, Severity::error,
             "judge " + for_terminal(*form.id) + " is not in the data file"});
        return;
    }
    // Positions beyond the song list are skipped and repeats taken once, so the ordered list holds
    // each song a single time, as settle needs when it matches blocks by position.
    for (const std::uint8_t position : judge->songs) {
        if (position < book.songs().size() && assigned_.insert(position).second) {
            assigned_in_order_.push_back(position);
        }
    }
}

// Works on an expiring maker because it moves the ballot out; a maker serves one form. The open
// comments need row_songs_ filled for all rows, and the counts in sum_up must come after the
// doubly rated votes are gone.
Ballot BallotMaker::make(const Form& form) && {
    row_songs_.assign(form.rows.size(), std::nullopt);
    for (std::size_t at = 0; at < form.rows.size(); ++at) {
        take(form.rows[at], at);
    }
    settle_open_comments(form);
    drop_rated_twice();
    sum_up();
    return std::move(ballot_);
}

void BallotMaker::take(const SongLine& row, std::size_t at) {
    std::vector<std::size_t> candidates = book_.lookup(row);
    if (candidates.empty()) {
        not_in_the_contest(row);
        return;
    }
    const std::size_t index = place(row, std::move(candidates));
    // Noted before the row is checked, so that a row whose scores are refused still shows which
    // song stands there when the open comments are settled.
    row_songs_[at] = index;
    const std::string song = for_terminal(row.song());
    if (book_.from_data() && !fits_the_data(row, index, song)) {
        return;
    }
    rate(row, index, song);
}

// Reached only with a data file, since lookup otherwise adds the name. Each such row is reported,
// but a name repeated on the form counts as one song. It is an error when scores or comments are
// lost, else a note.
void BallotMaker::not_in_the_contest(const SongLine& row) {
    if (unknown_on_form_.insert(upper(row.song())).second) {
        met_.emplace_back(std::nullopt, row.song());
    }
    const bool loses = has_numbers(row) || !row.comments.empty();
    ballot_.problems.push_back({row.line, loses ? Severity::error : Severity::note,
                                for_terminal(row.song()) + " is not a song of the contest" +
                                    (loses ? "; its row is not counted" : "")});
}

// Two songs of one name: the judge's own first, then the first not rated yet.
std::size_t BallotMaker::place(const SongLine& row, std::vector<std::size_t> candidates) {
    // Say the name fits songs 3 and 7 and the judge was assigned 7: the order becomes 7, 3. The
    // first row rated gets 7, the second 3, and a third finds none free and falls back to 7, where
    // rate reports it as rated twice. A row without numbers looks instead for a song not yet on
    // the form.
    std::stable_partition(candidates.begin(), candidates.end(),
                          [&](std::size_t s) { return assigned_.contains(s); });
    const auto free = std::ranges::find_if(candidates, [&](std::size_t s) {
        return !has_numbers(row) ? !on_form_.contains(s) : !rated_.contains(s);
    });
    const std::size_t index = free == candidates.end() ? candidates.front() : *free;
    if (on_form_.insert(index).second) {
        met_.emplace_back(index, book_.songs()[index].shown);
    }
    ballot_.named.push_back(index);
    for (const std::string& text : row.comments) {
        comment(index, text);
    }
    return index;
}

void BallotMaker::comment(std::size_t index, const std::string& text) {
    ballot_.comments.emplace_back(index, text);
    commented_.insert(index);
}

void BallotMaker::settle_open_comments(const Form& form) {
    // The keys are views into the form's own names, and blocks of one name keep the form's order,
    // which settle depends on.
    std::map<std::string_view, std::vector<const OpenComment*>> by_name;
    for (const OpenComment& open : form.open_comments) {
        by_name[open.name].push_back(&open);
    }
    for (const auto& [name, blocks] : by_name) {
        settle(blocks, form);
    }
}

// The judge program wrote a block for each of the judge's songs, in the judge's
// order, and for no other. So where a name's blocks are as many as the judge's songs
// of that name, and each of those songs has a row, the k-th block is the k-th
// song's. Anything else (a block added for a pasted row, one deleted, no data file)
// no one can tell, and the comments go to no song.
void BallotMaker::settle(const std::vector<const OpenComment*>& blocks, const Form& form) {
    const std::string name = upper(blocks.front()->name);
    std::set<std::size_t> on_rows;
    for (const std::size_t row : blocks.front()->rows) {
        if (row_songs_[row]) {
            on_rows.insert(*row_songs_[row]);
        }
    }
    std::vector<std::size_t> judges_own;
    std::ranges::copy_if(assigned_in_order_, std::back_inserter(judges_own),
                         [&](std::size_t s) { return upper(book_.songs()[s].name) == name; });
    // Suppose the judge's songs of this name are 9 and 4, in that order, with two blocks: the
    // first goes to 9, the second to 4. Without a data file judges_own is empty while there is at
    // least one block, so the test fails.
    const bool told =
        blocks.size() == judges_own.size() &&
        std::ranges::all_of(judges_own, [&](std::size_t s) { return on_rows.contains(s); });
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const OpenComment& block = *blocks[k];
        // An empty block is passed over here rather than removed earlier, so the blocks after it
        // keep their place k.
        if (block.text.empty()) {
            continue;
        }
        if (told) {
            comment(judges_own[k], block.text);
            continue;
        }
        std::string songs;
        for (std::size_t i = 0; i < block.rows.size(); ++i) {
            const SongLine& row = form.rows[block.rows[i]];
            songs += (i == 0                       ? ""
                      : i + 1 == block.rows.size() ? " or "
                                                   : ", ") +
                     for_terminal(row.song()) + " (line " + std::to_string(row.line) + ")";
        }
        ballot_.problems.push_back(
            {block.line, Severity::note,
             "comments about " + for_terminal(block.name) + " could be about " + songs +
                 ", and are given to no song; write the song's NAME.EXT after 'Comments "
                 "About' to say which"});
    }
}

// The row against the data file's song: false when its scores cannot count.
bool BallotMaker::fits_the_data(const SongLine& row, std::size_t index, const std::string& song) {
    // Needs a book made from data, as it reads the contest directly. A differing length is just
    // noted, and the scores still count.
    const BookSong& known = book_.songs()[index];
    const std::string length = std::to_string(book_.contest()->songs[index].length);
    if (!row.length.empty() && row.length != length) {
        ballot_.problems.push_back(
            {row.line, Severity::note,
             song + ": the Length cell says " + row.length + ", the data file " + length});
    }
    // The row holds a score in the wrong cell; returning false keeps rate from also reporting it
    // as not scored.
    if (const std::string_view typed = score_before(row.player, known.player);
        !has_numbers(row) && !typed.empty()) {
        ballot_.problems.push_back(
            {row.line, Severity::error, typed_scores_message(song, "player", typed)});
        return false;
    }
    if (row.player != known.player) {
        ballot_.problems.push_back({row.line, has_numbers(row) ? Severity::error : Severity::note,
                                    song + " is played with " + for_terminal(known.player) +
                                        ", not '" + for_terminal(row.player) + "'" +
                                        (has_numbers(row) ? "; its row is not counted" : "")});
        // A row without numbers has nothing to lose, so it goes on to rate and gets its "not
        // scored" note as well.
        return !has_numbers(row);
    }
    return true;
}

void BallotMaker::rate(const SongLine& row, std::size_t index, const std::string& song) {
    if (row.state == RowState::not_scored) {
        ballot_.problems.push_back({row.line, Severity::note, song + " is not scored"});
        return;
    }
    const auto earlier = rated_.find(index);
    if (earlier != rated_.end()) {
        ballot_.problems.push_back({row.line, Severity::error,
                                    song + " is rated twice, on lines " +
                                        std::to_string(earlier->second.line) + " and " +
                                        std::to_string(row.line) + "; neither row is counted"});
        earlier->second.twice = true;
        return;
    }
    // An incomplete row is entered without a vote, so a second row with numbers for the same song
    // still counts as a repeat.
    Seen seen{row.line, std::nullopt};
    if (row.state == RowState::scored) {
        seen.vote = ballot_.votes.votes.size();
        ballot_.votes.votes.push_back({index, row.scores});
    }
    rated_.emplace(index, seen);
}

// Rows rated twice leave the votes, last first so the indexes hold.
void BallotMaker::drop_rated_twice() {
    std::vector<std::size_t> dropped;
    for (const auto& [song, seen] : rated_) {
        if (seen.twice && seen.vote) {
            dropped.push_back(*seen.vote);
        }
    }
    // To drop places 1 and 3, 3 goes first and 1 has not moved; the other way round, the vote from
    // place 3 would have slid to 2. The places kept in rated_ are out of date afterwards and must
    // not be used again.
    std::ranges::sort(dropped, std::greater<>());
    std::vector<Vote>& votes = ballot_.votes.votes;
    for (const std::size_t at : dropped) {
        votes.erase(votes.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

void BallotMaker::sum_up() {
    for (const std::size_t song : assigned_) {
        if (!on_form_.contains(song)) {
            ballot_.problems.push_back({0, Severity::note,
                                        for_terminal(book_.songs()[song].shown) +
                                            " is assigned to this judge but has no row"});
            on_form_.insert(song);
            met_.emplace_back(song, book_.songs()[song].shown);
        }
    }
    for (const Vote& vote : ballot_.votes.votes) {
        ++(assigned_.contains(vote.song) ? ballot_.assigned_votes : ballot_.extra_votes);
    }
    std::vector<std::size_t>& named = ballot_.named;
    std::ranges::sort(named);
    named.erase(std::unique(named.begin(), named.end()), named.end());
    ballot_.songs = on_form_.size() + unknown_on_form_.size();
    ballot_.scored = ballot_.votes.votes.size();
    ballot_.commented = commented_.size();
    // A name outside the contest has no index and is listed as uncommented even if its row had
    // comments, since those went to no song.
    for (const auto& [song, shown] : met_) {
        if (!song || !commented_.contains(*song)) {
            ballot_.uncommented.push_back(shown);
        }
    }
    // Stable, so problems of one line stay in the order they were found.
    std::ranges::stable_sort(ballot_.problems, {}, &Problem::line);
}

} // namespace

Ballot make_ballot(const Form& form, SongBook& book) {
    return BallotMaker(form, book).make(form);
}

bool has_error(const Ballot& ballot) {
    return std::ranges::any_of(ballot.problems,
                               [](const Problem& p) { return p.severity == Severity::error; });
}

// Without data the book grows with each new name, so the limit is tested here; exactly MAX_SONGS
// still passes. A book made from data is exempt.
std::optional<std::string> too_many_songs(const SongBook& book) {
    if (book.from_data() || book.songs().size() <= MAX_SONGS) {
        return std::nullopt;
    }
    return std::to_string(book.songs().size()) +
           " different songs, more than a contest can hold (" + std::to_string(MAX_SONGS) + ")";
}

} // namespace qh3::tally
