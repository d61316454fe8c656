// The two jobs a judge can pick: each clears the screen, tells what it does,
// writes its form and leaves its closing prompt on screen. A form that cannot be
// written ends the program through the fatal exits.
#pragma once

#include "contest/contest.h"

#include <string>

namespace qh3 {

// Each gives the line the program closes with: the form written, and where an
// earlier one was kept.
// <ID>.FRM for the signed-in judge.
std::string write_voting_form(const LoadedContest& contest);
// SUPMENT.FRM with every song of the contest.
std::string write_supplemental_form(const LoadedContest& contest);

} // namespace qh3
