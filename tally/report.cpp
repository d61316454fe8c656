/*
 * Builds one report from the ballots read: picks those that count, tallies their votes and gathers
 * what is told beside the ranking. leave_out_judges_twice marks ballots as not counted, so it has
 * to run before make_report to have an effect there. add_confidence and add_rules rank again from
 * the votes and options make_report stored, and songs_moved_by_rules reads what add_rules left.
 * Votes and divisions share the order of the counted ballots; comments, sums and rule ranks go by
 * song index, while the results are in output order.
 */
#include "tally/report.h"
#include "tally/shown.h"

#include "common/paths.h"
#include "common/text.h"
#include "contest/letters.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace qh3::tally {
namespace {

// Without a data file, a misspelt or look-alike name is a song of its own, named by
// the one form that misspells it.
std::vector<std::pair<std::size_t, std::string>>
songs_named_once(const std::vector<ReadBallot>& ballots, std::size_t songs) {
    std::vector<std::size_t> forms(songs);
    std::vector<const std::string*> naming(songs);
    for (const ReadBallot& read : ballots) {
        for (const std::size_t song : read.ballot.named) {
            // The first form to name a song is remembered and later ones only raise the count, so
            // the pointer is followed below just where the count stayed at 1. Ballots that are not
            // counted are looked at too.
            if (forms[song]++ == 0) {
                naming[song] = &read.form;
            }
        }
    }
    std::vector<std::pair<std::size_t, std::string>> once;
    for (std::size_t song = 0; song < songs; ++song) {
        if (forms[song] == 1) {
            once.emplace_back(song, *naming[song]);
        }
    }
    return once;
}

// Ordered by their text alone: the order the forms were named in, judge-ID order
// for *.FRM, would tell who wrote which; the same forms still give the same file.
std::vector<std::vector<std::string>>
comments_by_song(const std::vector<const ReadBallot*>& counted, std::size_t songs) {
    std::vector<std::vector<std::string>> comments(songs);
    for (const ReadBallot* read : counted) {
        for (const auto& [song, text] : read->ballot.comments) {
            comments[song].push_back(text);
        }
    }
    for (std::vector<std::string>& texts : comments) {
        std::ranges::sort(texts);
    }
    return comments;
}

std::vector<std::vector<std::int64_t>> sums_by_song(const std::vector<JudgeVotes>& votes,
                                                    std::size_t songs) {
    std::vector<std::vector<std::int64_t>> sums(songs);
    for (const JudgeVotes& judge : votes) {
        for (const Vote& vote : judge.votes) {
            // Five scores of 8.0 are held as 80 each and add up to 400, which is 8 points at 50 to
            // the point.
            sums[vote.song].push_back(sum_of(vote.scores));
        }
    }
    for (std::vector<std::int64_t>& song : sums) {
        std::ranges::sort(song);
    }
    return sums;
}

// The forms whose votes count, each judge's division and assigned and extra songs
// put in `report` beside them.
std::vector<const ReadBallot*> counted_ballots(const std::vector<ReadBallot>& ballots,
                                               const SongBook& book,
                                               const std::vector<char>& divisions, Report& report) {
    std::vector<const ReadBallot*> counted;
    for (const ReadBallot& read : ballots) {
        if (!read.ballot.counted) {
            continue;
        }
        std::string division;
        if (book.from_data()) {
            // With data, a ballot still counted must have a judge the book knows, as neither the
            // ID nor the entry found is tested here.
            const char letter = book.judge(*read.ballot.judge)->division;
            division = division_word(letter);
            // An empty list of divisions means no restriction. A judge of another division is
            // noted and skipped before the other lists grow, which keeps `assignment`, `divisions`
            // and `counted` in step.
            if (!divisions.empty() && std::ranges::find(divisions, letter) == divisions.end()) {
                report.judges_not_counted.emplace_back(*read.ballot.judge, division);
                continue;
            }
            report.assignment.emplace_back(read.ballot.assigned_votes, read.ballot.extra_votes);
        }
        counted.push_back(&read);
        // Pushed without data too, as an empty word, so that each counted ballot has its entry.
        report.divisions.push_back(division);
    }
    return counted;
}

} // namespace

void leave_out_judges_twice(std::vector<ReadBallot>& ballots) {
    // Grouped first and changed afterwards, so that the error can name all of the judge's forms. A
    // ballot left out earlier is neither named nor counted among them.
    std::map<std::string, std::vector<std::size_t>> by_judge;
    for (std::size_t i = 0; i < ballots.size(); ++i) {
        if (ballots[i].ballot.counted) {
            by_judge[*ballots[i].ballot.judge].push_back(i);
        }
    }
    for (const auto& [judge, forms] : by_judge) {
        if (forms.size() < 2) {
            continue;
        }
        std::string names;
        for (const std::size_t i : forms) {
            names += (names.empty() ? "" : ", ") + shown_path(ballots[i].form);
        }
        const std::string what = "judge " + for_terminal(judge) + " has " +
                                 std::to_string(forms.size()) + " forms (" + names + ")";
        for (const std::size_t i : forms) {
            Ballot& ballot = ballots[i].ballot;
            ballot.counted = false;
            ballot.problems.insert(ballot.problems.begin(), {0, Severity::error, what});
        }
    }
}

Report make_report(const std::vector<ReadBallot>& ballots, const SongBook& book,
                   const TallyOptions& options, const std::vector<char>& divisions) {
    Report report;
    const std::vector<const ReadBallot*> counted =
        counted_ballots(ballots, book, divisions, report);
    std::vector<JudgeVotes> votes;
    votes.reserve(counted.size());
    // The votes are copied in the order of `counted`, which ties votes[j] to divisions[j]; the
    // ballots stay as they were.
    std::ranges::transform(counted, std::back_inserter(votes),
                           [](const ReadBallot* read) { return read->ballot.votes; });
    report.songs = book.songs();
    report.results = tally(report.songs.size(), votes, options);
    report.options = options;
    report.forms = counted.size();
    report.comments = comments_by_song(counted, report.songs.size());
    report.sums = sums_by_song(votes, report.songs.size());
    if (!book.from_data()) {
        report.songs_from_forms = true;
        report.named_once = songs_named_once(ballots, report.songs.size());
    }
    std::ranges::transform(divisions, std::back_inserter(report.divisions_counted), division_word);
    // Moved last, since the tally and the sums read `votes` up to here.
    report.votes = std::move(votes);
    return report;
}

void add_confidence(Report& report, const ConfidenceOptions& options) {
    if (report.votes.size() >= 2) {
        const Ranking ranking(report.songs.size(), report.votes, report.options);
        report.confidence = rank_intervals(ranking, report.results.songs, options);
    } else {
        // With fewer than two judges each song gets an empty interval, so that the list still has
        // an entry per song.
        report.confidence =
            Confidence{options, std::vector<std::optional<RankInterval>>(report.songs.size()), {}};
    }
    report.agreement =
        judges_agreement(report.votes, report.divisions, report.songs.size(), options);
}

void add_rules(Report& report, const std::vector<Rule>& rules) {
    for (const Rule rule : rules) {
        const Ranking ranking(report.songs.size(), report.votes, ranked_by(report.options, rule));
        std::vector<std::optional<std::size_t>> ranks(report.songs.size());
        // ranked() gives output order, so the ranks are put back by song index; a song the rule
        // leaves unranked keeps an empty one.
        for (const SongResult& song : ranking.ranked(ranking.once())) {
            ranks[song.song] = song.rank;
        }
        report.rule_ranks.emplace_back(rule, std::move(ranks));
    }
}

std::vector<std::size_t> songs_moved_by_rules(const Report& report) {
    std::vector<std::size_t> moved;
    for (const SongResult& song : report.results.songs) {
        std::optional<std::size_t> lowest;
        std::optional<std::size_t> highest;
        bool unranked_somewhere = false;
        for (const auto& [rule, ranks] : report.rule_ranks) {
            const std::optional<std::size_t> rank = ranks[song.song];
            if (!rank) {
                unranked_somewhere = true;
                continue;
            }
            // The first rank found stands in for both ends. Ranks 3 and 4 differ by 1 and leave
            // the song out; 3 and 5 differ by 2 and list it. A song ranked under no rule leaves
            // both ends empty and is not listed.
            lowest = std::min(lowest.value_or(*rank), *rank);
            highest = std::max(highest.value_or(*rank), *rank);
        }
        // Ranked under one rule and not under another moves it too.
        if ((lowest && *highest - *lowest > 1) || (lowest && unranked_somewhere)) {
            moved.push_back(song.song);
        }
    }
    return moved;
}

std::string most_songs(const std::vector<ReadBallot>& ballots) {
    // Needs at least one ballot, as the iterator is followed without a test for the end. Of
    // several forms naming equally many songs, the first is taken.
    const auto most = std::ranges::max_element(
        ballots, {}, [](const ReadBallot& read) { return read.ballot.named.size(); });
    return shown_path(most->form) + " alone names " + std::to_string(most->ballot.named.size());
}

std::string division_word(char letter) {
    const LetterMeaning* meaning = meaning_of(DIVISIONS, letter);
    return meaning != nullptr ? lower(meaning->word) : for_terminal(std::string(1, letter));
}

} // namespace qh3::tally
