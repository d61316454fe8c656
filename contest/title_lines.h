// The first and last lines of both forms: the contest's form title and the form's
// words, filled with dots to the form's width. The tally reader knows a form's
// ends by this shape alone, whatever the contest's title.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qh3 {

inline constexpr std::size_t TITLE_WIDTH = 78;
inline constexpr std::string_view VOTING_FORM_WORDS = ".Voting.Form";
inline constexpr std::string_view SUPPLEMENTAL_FORM_WORDS = ".Supplemental.Voting.Form";
// Fewer dots than this and a title line no longer reads as one.
inline constexpr std::size_t MIN_TITLE_DOTS = 3;

// "<title><words>" then dots to TITLE_WIDTH; longer than that when the title is
// too long, which the description's reader refuses.
inline std::string title_line(std::string_view title, std::string_view words) {
    std::string line = std::string(title) + std::string(words);
    if (line.size() < TITLE_WIDTH) {
        line.append(TITLE_WIDTH - line.size(), '.');
    }
    return line;
}

// Dots, then "<title><words>" ending in column TITLE_WIDTH.
inline std::string closing_line(std::string_view title, std::string_view words) {
    const std::string text = std::string(title) + std::string(words);
    return std::string(text.size() < TITLE_WIDTH ? TITLE_WIDTH - text.size() : 0, '.') + text;
}

} // namespace qh3
