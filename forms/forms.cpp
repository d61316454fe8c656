#include "forms/forms.h"

#include "app/console.h"

namespace qh3 {

// Placeholder until the form writers land: says so instead of pretending.
void write_voting_form() {
    console_clear();
    console_print("The voting form cannot be written yet.\n");
}

void write_supplemental_form() {
    console_clear();
    console_print("The supplemental form cannot be written yet.\n");
}

} // namespace qh3
