#include "app/flow.h"
#include "common/text.h"
#include "console/console.h"
#include "forms/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* USAGE =
    "Usage: qh3voter [--plain]\n"
    "Run it in the folder that holds the contest's QH3VOTER.DAT: it asks for your\n"
    "five-digit judge ID, shows your assignment and writes your voting form\n"
    "(<ID>.FRM) or the supplemental form (SUPMENT.FRM) into that folder.\n"
    "--plain writes the screens as lines of text, for a screen reader or a braille\n"
    "display; so does ACCESSIBLE=1 or TERM=dumb in the environment.\n"
    "Exit status: 0 when a form was written, 1 when not, 2 for wrong usage.\n";

} // namespace

// Of the environment only the locale (for the letters the terminal takes) and what
// chooses the console's mode are read: the contest file in the current folder is
// all the program goes by.
int main(int argc, char** argv) {
    // What was asked for, or status 1 when it could not be shown.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        return std::fputs(USAGE, stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
    }
    // A copy damaged on its way to the judge says so before it shows anything.
    if (const std::string_view fault = qh3::settings_fault(); !fault.empty()) {
        const std::string said = "qh3voter: " + std::string(fault) + "; get the judge kit again\n";
        static_cast<void>(std::fputs(said.c_str(), stderr));
        return 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        const qh3::ContestText& settings = qh3::contest_settings();
        const bool utf8 = qh3::locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                              std::getenv("LANG"));
        const std::string version = "qh3voter " QH3_VERSION " (" +
                                    std::string(utf8 ? settings.name : settings.name_shown) + ")";
        return std::puts(version.c_str()) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
    }
    const bool plain_asked = argc == 2 && std::strcmp(argv[1], "--plain") == 0;
    if (argc > 1 && !plain_asked) {
        static_cast<void>(std::fputs(USAGE, stderr)); // wrong usage, said or not
        return 2;
    }
    const qh3::ConsoleMode mode =
        qh3::console_mode_for(plain_asked, std::getenv("ACCESSIBLE"), std::getenv("TERM"));
    qh3::console_open("qh3voter", mode); // the terminal is ours from here; it is given back at exit
    qh3::run_judge_program();
}
