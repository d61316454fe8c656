#include "tally/ballot.h"

#include "common/text.h"
#include "forms/rating_table.h"

#include <algorithm>
#include <set>

namespace qh3::tally {
namespace {

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string key_of(std::string_view name, std::string_view ext) {
    std::string key = upper(name);
    key += '\0';
    key += upper(ext);
    return key;
}

// A song's first row with numbers in it, and whether a second one came.
struct Seen {
    std::size_t line = 0;
    std::optional<std::size_t> vote; // its place in the votes, when complete
    bool twice = false;
};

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
    std::string_view rest = cell.substr(blank);
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    return rest == player ? cell.substr(0, blank) : std::string_view();
}

} // namespace

SongBook::SongBook(const ContestImage& contest) : contest_(&contest) {
    for (std::size_t i = 0; i < contest.songs.size(); ++i) {
        const SongImage& song = contest.songs[i];
        const std::string name = trimmed(controls_shown(song.name));
        const std::string ext = trimmed(controls_shown(song.ext));
        const std::string player = song.player >= 1 && song.player <= contest.players.size()
                                       ? controls_shown(contest.players[song.player - 1u].name)
                                       : missing_player_text(song.player);
        songs_.push_back({shown_song(name, ext), trimmed(player)});
        by_name_[key_of(name, ext)].push_back(i);
    }
}

std::vector<std::size_t> SongBook::lookup(const SongLine& row) {
    const std::string key = key_of(row.name, row.ext);
    const auto found = by_name_.find(key);
    if (found != by_name_.end()) {
        return found->second;
    }
    if (from_data()) {
        return {};
    }
    songs_.push_back({row.song(), row.player});
    by_name_[key] = {songs_.size() - 1};
    return by_name_[key];
}

const JudgeImage* SongBook::judge(const std::string& id) const {
    if (contest_ == nullptr) {
        return nullptr;
    }
    const auto& judges = contest_->judges;
    const auto last = std::find_if(judges.rbegin(), judges.rend(),
                                   [&](const JudgeImage& j) { return j.id == id; });
    return last == judges.rend() ? nullptr : &*last;
}

Ballot make_ballot(const Form& form, SongBook& book) {
    Ballot ballot;
    ballot.problems = form.problems;
    ballot.judge = form.id;
    ballot.counted = form.id.has_value() && !form.id_conflict;
    const JudgeImage* judge = nullptr;
    if (form.id && book.from_data()) {
        judge = book.judge(*form.id);
        if (judge == nullptr) {
            ballot.counted = false;
            ballot.problems.push_back(
                {form.id_line, Severity::error,
                 "judge " + printable(*form.id) + " is not in the data file"});
        }
    }
    if (form.id) {
        ballot.votes.id = *form.id;
    }

    std::set<std::size_t> assigned;
    if (judge != nullptr) {
        for (const std::uint8_t position : judge->songs) {
            if (position < book.songs().size()) {
                assigned.insert(position);
            }
        }
    }
    std::map<std::size_t, Seen> rated;
    std::set<std::size_t> on_form;
    std::set<std::string> unknown_on_form;
    std::set<std::size_t> commented;
    for (const SongLine& row : form.rows) {
        const std::string song = printable(row.song());
        std::vector<std::size_t> candidates = book.lookup(row);
        if (candidates.empty()) {
            unknown_on_form.insert(upper(row.song()));
            const bool loses = has_numbers(row) || !row.comments.empty();
            ballot.problems.push_back({row.line, loses ? Severity::error : Severity::note,
                                       song + " is not a song of the contest" +
                                           (loses ? "; its row is not counted" : "")});
            continue;
        }
        // Two songs of one name: the judge's own first, then the first not rated yet.
        std::stable_partition(candidates.begin(), candidates.end(),
                              [&](std::size_t s) { return assigned.contains(s); });
        const auto free = std::ranges::find_if(candidates, [&](std::size_t s) {
            return !has_numbers(row) ? !on_form.contains(s) : !rated.contains(s);
        });
        const std::size_t index = free == candidates.end() ? candidates.front() : *free;
        on_form.insert(index);
        ballot.named.push_back(index);
        for (const std::string& text : row.comments) {
            ballot.comments.emplace_back(index, text);
            commented.insert(index);
        }
        const BookSong& known = book.songs()[index];
        if (book.from_data() && !row.length.empty() &&
            row.length != std::to_string(book.contest()->songs[index].length)) {
            ballot.problems.push_back({row.line, Severity::note,
                                       song + ": the Length cell says " + row.length +
                                           ", the data file " +
                                           std::to_string(book.contest()->songs[index].length)});
        }
        if (const std::string_view typed = score_before(row.player, known.player);
            book.from_data() && !has_numbers(row) && !typed.empty()) {
            ballot.problems.push_back(
                {row.line, Severity::error, typed_scores_message(song, "player", typed)});
            continue;
        }
        if (book.from_data() && row.player != known.player) {
            ballot.problems.push_back({row.line,
                                       has_numbers(row) ? Severity::error : Severity::note,
                                       song + " is played with " + printable(known.player) +
                                           ", not '" + printable(row.player) + "'" +
                                           (has_numbers(row) ? "; its row is not counted" : "")});
            if (has_numbers(row)) {
                continue;
            }
        }
        if (row.state == RowState::not_scored) {
            ballot.problems.push_back({row.line, Severity::note, song + " is not scored"});
            continue;
        }
        const auto earlier = rated.find(index);
        if (earlier != rated.end()) {
            ballot.problems.push_back({row.line, Severity::error,
                                       song + " is rated twice, on lines " +
                                           std::to_string(earlier->second.line) + " and " +
                                           std::to_string(row.line) + "; neither row is counted"});
            earlier->second.twice = true;
            continue;
        }
        Seen seen{row.line, std::nullopt};
        if (row.state == RowState::scored) {
            seen.vote = ballot.votes.votes.size();
            ballot.votes.votes.push_back({index, row.scores});
        }
        rated.emplace(index, seen);
    }
    // Rows rated twice leave the votes, last first so the indexes hold.
    std::vector<std::size_t> dropped;
    for (const auto& [song, seen] : rated) {
        if (seen.twice && seen.vote) {
            dropped.push_back(*seen.vote);
        }
    }
    std::ranges::sort(dropped, std::greater<>());
    for (const std::size_t at : dropped) {
        ballot.votes.votes.erase(ballot.votes.votes.begin() + static_cast<std::ptrdiff_t>(at));
    }

    for (const std::size_t song : assigned) {
        if (!on_form.contains(song)) {
            ballot.problems.push_back({0, Severity::note,
                                       printable(book.songs()[song].shown) +
                                           " is assigned to this judge but has no row"});
            on_form.insert(song);
        }
    }
    for (const Vote& vote : ballot.votes.votes) {
        ++(assigned.contains(vote.song) ? ballot.assigned_votes : ballot.extra_votes);
    }
    std::ranges::sort(ballot.named);
    ballot.named.erase(std::unique(ballot.named.begin(), ballot.named.end()), ballot.named.end());
    ballot.songs = on_form.size() + unknown_on_form.size();
    ballot.scored = ballot.votes.votes.size();
    ballot.commented = commented.size();
    std::ranges::stable_sort(ballot.problems, {}, &Problem::line);
    return ballot;
}

} // namespace qh3::tally
