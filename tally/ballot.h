// A read form matched to the contest: which rows count for which song, and every
// problem that keeps a row or the whole form from counting.
#pragma once

#include "contest/records.h"
#include "tally/form_reader.h"
#include "tally/tally.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qh3::tally {

struct BookSong {
    std::string shown;  // NAME.EXT as the forms show it
    std::string player; // as the forms show it
    std::string name;   // NAME alone, as a comment heading gives it
};

// The songs the forms are counted against: the data file's, or, without one, every
// song the forms name, in the order they are first met.
class SongBook {
  public:
    SongBook() = default;
    explicit SongBook(const ContestImage& contest);

    bool from_data() const { return contest_ != nullptr; }
    const ContestImage* contest() const { return contest_; }
    const std::vector<BookSong>& songs() const { return songs_; }
    // The songs a row's NAME.EXT may stand for; without a data file, the song is
    // added when new.
    std::vector<std::size_t> lookup(const SongLine& row);
    // The last record of the judge, as the judge program finds it; null for none.
    const JudgeImage* judge(const std::string& id) const;

  private:
    const ContestImage* contest_ = nullptr;
    std::vector<BookSong> songs_;
    std::map<std::string, std::vector<std::size_t>> by_name_;
};

struct Ballot {
    std::optional<std::string> judge;
    bool counted = true; // false: the whole form is left out
    JudgeVotes votes;
    std::vector<std::pair<std::size_t, std::string>> comments; // song, text
    std::vector<std::size_t> named; // the songs its rows name, each once, by index
    std::vector<Problem> problems;  // in line order
    // For the judge's summary.
    std::size_t songs = 0;
    std::size_t scored = 0;
    std::size_t commented = 0;
    // NAME.EXT of each of its songs that has no comment, in the order of the form's
    // rows, then the assigned songs it has no row for.
    std::vector<std::string> uncommented;
    // Of the songs counted, with a data file: those assigned to the judge and the
    // others, rated from the supplemental form.
    std::size_t assigned_votes = 0;
    std::size_t extra_votes = 0;
};

Ballot make_ballot(const Form& form, SongBook& book);
bool has_error(const Ballot& ballot);

// Without a data file every name a row gives is a song; past what a contest can
// hold, the forms are not of one contest, or full of misspellings. How many, said.
std::optional<std::string> too_many_songs(const SongBook& book);

} // namespace qh3::tally
