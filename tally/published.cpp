// The forms' digest and the judges' letters of the page to publish.
#include "tally/published.h"

#include "common/sha256.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <utility>

namespace qh3::tally {
namespace {

constexpr std::size_t LETTERS = 26;

// An ID without a place gives "a judge" instead of the ID, so no ID passes through; place 0 gives
// "Judge A".
std::string letter_name(const std::map<std::string, std::size_t>& places, const std::string& id) {
    const auto place = places.find(id);
    return place == places.end() ? std::string("a judge") : "Judge " + judge_letters(place->second);
}

} // namespace

FormsDigest digest_forms(std::vector<FormBytes> forms) {
    // A form without an ID sorts after every one with an ID.
    std::ranges::sort(forms, [](const FormBytes& a, const FormBytes& b) {
        // false sorts before true, so !judge puts the forms with an ID first. The name decides
        // between forms of the same ID or of none, which keeps the digest independent of the order
        // the forms came in.
        return std::make_tuple(!a.judge, a.judge.value_or(""), a.name) <
               std::make_tuple(!b.judge, b.judge.value_or(""), b.name);
    });
    std::string all;
    for (const FormBytes& form : forms) {
        all += form.bytes;
    }
    // The key hashes the same bytes behind a prefix, so it differs from the digest shown, yet the
    // same forms give the same key and the same letters.
    return {forms.size(), sha256_hex(all), sha256_hex("judge letters\n" + all)};
}

std::string judge_letters(std::size_t index) {
    // Bijective base 26: after Z comes AA, as spreadsheet columns go.
    std::string letters;
    // The - 1 makes Z a digit of its own instead of a carry. Index 25 has n = 26: 25 % 26 is Z,
    // then 25 / 26 ends the loop. Index 27 has n = 28: B, then n = 1 gives A, so "AB".
    for (std::size_t n = index + 1; n > 0; n = (n - 1) / LETTERS) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % LETTERS));
    }
    return letters;
}

std::map<std::string, std::size_t> judge_places(std::vector<std::string> ids,
                                                std::string_view key) {
    std::ranges::sort(ids);
    // unique drops only neighbours, so the sort must come first. Without duplicates the places run
    // from 0 with no gaps.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::pair<std::string, std::string>> keyed(ids.size());
    std::ranges::transform(ids, keyed.begin(), [key](const std::string& id) {
        // The hash stands first in the pair, so the sort goes by it and not by the ID.
        return std::pair(sha256_hex(std::string(key) + "\n" + id), id);
    });
    std::ranges::sort(keyed);
    std::map<std::string, std::size_t> places;
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        places.emplace(keyed[i].second, i);
    }
    return places;
}

Report with_judges_lettered(Report report, const std::map<std::string, std::size_t>& places,
                            const std::vector<ReadBallot>& ballots) {
    const std::size_t count = report.results.judges.size();
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto place = [&](std::size_t j) {
        const auto found = places.find(report.results.judges[j].id);
        // A judge without a place goes after all who have one; the stable sort keeps such judges
        // in their old order.
        return found == places.end() ? places.size() : found->second;
    };
    std::ranges::stable_sort(order,
                             [&](std::size_t a, std::size_t b) { return place(a) < place(b); });
    // Reads come from `report` and writes go to this copy: reordering in place would overwrite
    // judges not yet moved.
    Report lettered = report;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t j = order[i];
        lettered.results.judges[i] = report.results.judges[j];
        lettered.results.judges[i].id = letter_name(places, report.results.judges[j].id);
        // Divisions and assignments are matched to judges by index, so they move with them; an
        // empty list stays empty.
        if (j < report.divisions.size()) {
            lettered.divisions[i] = report.divisions[j];
        }
        if (j < report.assignment.size()) {
            lettered.assignment[i] = report.assignment[j];
        }
    }
    const auto place_of = [&](const std::pair<std::string, std::string>& judge) {
        const auto found = places.find(judge.first);
        return found == places.end() ? places.size() : found->second;
    };
    // Sorted while the entries still hold IDs, since place_of looks them up; once lettered, none
    // would be found.
    std::ranges::stable_sort(lettered.judges_not_counted, {}, place_of);
    for (auto& [judge, division] : lettered.judges_not_counted) {
        judge = letter_name(places, judge);
    }
    for (auto& [song, form] : lettered.named_once) {
        // The form's name leads to its ballot, and the ballot to the judge's ID; without either
        // the name becomes "a form".
        const auto read = std::ranges::find(ballots, form, &ReadBallot::form);
        form = read != ballots.end() && read->ballot.judge
                   ? letter_name(places, *read->ballot.judge)
                   : std::string("a form");
    }
    return lettered;
}

} // namespace qh3::tally
