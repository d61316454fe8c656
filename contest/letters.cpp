/*
 * Looks letters and words up in a table the caller passes, and writes such a table out as text.
 * Both lookups scan from the front and take the first match, so a repeated letter or word would
 * hide the later entry.
 */
#include "contest/letters.h"

#include "common/text.h"

#include <algorithm>

namespace qh3 {
namespace {

// ", " between entries, " or " before the last.
std::string_view joint(std::size_t i, std::size_t n) {
    return i == 0 ? "" : i + 1 == n ? " or " : ", ";
}

} // namespace

// The pointer leads into the array behind `table`, so it must not outlive that array.
const LetterMeaning* meaning_of(LetterTable table, char letter) {
    const auto found = std::ranges::find(table, letter, &LetterMeaning::letter);
    return found != table.end() ? &*found : nullptr;
}

std::optional<char> letter_of_word(LetterTable table, std::string_view word) {
    // The tables spell their words in capitals, so the input is raised to match; a table word in
    // lower case would not be found.
    const std::string wanted = upper(word);
    const auto found = std::ranges::find(table, std::string_view(wanted), &LetterMeaning::word);
    return found != table.end() ? std::optional(found->letter) : std::nullopt;
}

std::string word_list(LetterTable table) {
    std::string out;
    for (std::size_t i = 0; i < table.size(); ++i) {
        out += std::string(joint(i, table.size())) + lower(table[i].word);
    }
    return out;
}

std::string letter_list(LetterTable table) {
    std::string letters;
    std::string words;
    for (std::size_t i = 0; i < table.size(); ++i) {
        letters += std::string(joint(i, table.size())) + table[i].letter;
        words += std::string(i == 0 ? "" : ", ") + lower(table[i].word);
    }
    return letters + " (" + words + ")";
}

} // namespace qh3
