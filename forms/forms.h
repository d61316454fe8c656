// The two forms a judge can have written: their voting form and the supplemental
// list of every song.
#pragma once

namespace qh3 {

// Writes <ID>.FRM for the signed-in judge and leaves its closing prompt on screen.
void write_voting_form();
// Writes SUPMENT.FRM with every song of the contest and leaves its closing prompt on screen.
void write_supplemental_form();

} // namespace qh3
