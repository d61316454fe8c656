// The two jobs a judge can pick: each clears the screen, tells what it does,
// writes its form and leaves its closing prompt on screen. A form that cannot be
// written ends the program through the fatal exits.
#pragma once

namespace qh3 {

// <ID>.FRM for the signed-in judge.
void write_voting_form();
// SUPMENT.FRM with every song of the contest.
void write_supplemental_form();

} // namespace qh3
