// The pieces of the voting form that can be checked without writing a file.
#pragma once

#include "contest/contest.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qh3 {

// The voting form's section headings, in the form's order: what a reader of
// filled-in forms knows the form's own parts by.
inline constexpr std::array<std::string_view, 7> VOTING_FORM_SECTIONS{
    "[GENERAL INFORMATION]", "[VOTING KEY]", "[RATING - MAIN]", "[RATING - COMMENTS]",
    "[STATISTICS]",          "[CHECKLIST]",  "[FINAL STUFF]"};
inline constexpr std::string_view GENERAL_SECTION = VOTING_FORM_SECTIONS[0];
inline constexpr std::string_view VOTING_KEY_SECTION = VOTING_FORM_SECTIONS[1];
inline constexpr std::string_view RATING_SECTION = VOTING_FORM_SECTIONS[2];
inline constexpr std::string_view COMMENTS_SECTION = VOTING_FORM_SECTIONS[3];
inline constexpr std::string_view STATISTICS_SECTION = VOTING_FORM_SECTIONS[4];
inline constexpr std::string_view CHECKLIST_SECTION = VOTING_FORM_SECTIONS[5];
inline constexpr std::string_view FINAL_SECTION = VOTING_FORM_SECTIONS[6];

// The words a reader finds the judge's ID and each song's comments by: " Judge ID : "
// in the general information, " Comments About NAME - " over each song's comments.
inline constexpr std::string_view JUDGE_ID_LABEL = "Judge ID";
inline constexpr std::string_view COMMENT_HEADING = "Comments About ";

// Summed over the judge's assigned songs in 64 bits: a 32-bit total would wrap.
struct VotingTotals {
    std::uint64_t length = 0;
    std::uint64_t packed_size = 0;
};
VotingTotals voting_totals(const JudgeRecord& judge, const ContestView& contest);

// Whole minutes to download `packed_size` bytes: 1420 bytes a second at 14.4k,
// 2840 at 28.8k.
inline constexpr std::uint64_t download_minutes_14k4(std::uint64_t packed_size) {
    return packed_size / 1420 / 60;
}
inline constexpr std::uint64_t download_minutes_28k8(std::uint64_t packed_size) {
    return packed_size / 2840 / 60;
}

// Every form's file name ends so; the tally knows a form by it.
inline constexpr std::string_view FORM_EXTENSION = ".FRM";

// "<ID>.FRM": the judge's five digits over the spaces of "     .FRM".
std::string voting_form_name(const JudgeRecord& judge);
// The whole form for the judge, whose songs are positions in the contest's song
// list: "\n" line ends, no final line end.
std::string voting_form_text(const JudgeRecord& judge, const ContestView& contest);

} // namespace qh3
