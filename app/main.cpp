#include "app/flow.h"
#include "console/console.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char USAGE[] =
    "Usage: qh3voter\n"
    "Run it in the folder that holds the contest's QH3VOTER.DAT: it asks for your\n"
    "five-digit judge ID, shows your assignment and writes your voting form\n"
    "(<ID>.FRM) or the supplemental form (SUPMENT.FRM) into that folder.\n"
    "Exit status: 0 when a form was written, 1 when not, 2 for wrong usage.\n";

} // namespace

// The environment is not read: the contest file in the current folder is all the
// program goes by.
int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("qh3voter " QH3_VERSION);
        return 0;
    }
    if (argc > 1) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    qh3::console_open(); // the terminal is ours from here; it is given back at exit
    qh3::run_judge_program();
}
