// The division and category letters of a judge record and the words they stand
// for: the summary screen, the voting form and the contest description all name
// them from these tables.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qh3 {

struct LetterMeaning {
    char letter;
    std::string_view word;    // as the screens and forms write it
    std::string_view article; // before the word in the judge summary; empty for none
};
using LetterTable = std::span<const LetterMeaning>;

inline constexpr std::array<LetterMeaning, 3> DIVISIONS{{
    {'C', "CORE", "a"},
    {'E', "ENTRANT", "an"},
    {'O', "OBSERVER", "an"},
}};
// 'E' and 'O' here too, not 'V' and 'R'.
inline constexpr std::array<LetterMeaning, 2> CATEGORIES{{
    {'E', "VETERAN", ""},
    {'O', "ROOKIE", ""},
}};

// The entry of `letter`, compared exactly (lower case is not accepted); null for none.
const LetterMeaning* meaning_of(LetterTable table, char letter);
// The letter whose word `word` is, in any letter case.
std::optional<char> letter_of_word(LetterTable table, std::string_view word);
// "core, entrant or observer".
std::string word_list(LetterTable table);
// "C, E or O (core, entrant, observer)".
std::string letter_list(LetterTable table);

} // namespace qh3
