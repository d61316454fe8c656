/*
 * Turns the loaded contest into a form file and the line the program closes with. Both public
 * functions take the same path: explain on screen, build the whole text in memory, hand it to
 * write_or_fail, and report success only once that returns. The name of a kept earlier form
 * travels as a string, empty when there was none, from the write to both the screen and the
 * returned line. No key is read here: the caller waits for it after the prompt, then exits with
 * that line.
 */
#include "app/form_writers.h"

#include "app/fatal.h"
#include "console/console.h"
#include "forms/form_file.h"
#include "forms/supplemental_form.h"
#include "forms/voting_form.h"

#include <string>

namespace qh3 {
namespace {

// Where an earlier form was kept, if one was; the fatal exits on failure.
std::string write_or_fail(const char* name, const std::string& text) {
    FormWrite written = write_form_file(name, text);
    switch (written.outcome) {
    case Replaced::done:
        break;
    case Replaced::cannot_create:
        // The fatal exits are [[noreturn]], so neither failure case needs a break and neither
        // reaches the return below.
        fail_open(name, written.why);
    case Replaced::write_failed:
        fail_write(name, written.why);
    }
    // A member of a local is not moved implicitly on return; without std::move the string would be
    // copied.
    return std::move(written.kept_as);
}

// One line below the writer's messages; in lines, before the prompt, so that the
// prompt is the last thing said before the key.
void prompt_and_say_kept(std::string_view prompt, const char* name, const std::string& kept_as) {
    const bool lines = console_mode() == ConsoleMode::plain;
    if (!lines) {
        console_print(prompt);
    }
    if (!kept_as.empty()) {
        // The leading newline ends the prompt's line on a full screen, where the prompt is already
        // printed.
        console_printf("\nThe %s that was here before is kept as %s.", name, kept_as.c_str());
    }
    if (lines) {
        console_print("\n");
        console_print(prompt);
    }
}

// With form "your voting form", name "12345.FRM" and kept_as empty, this gives "qh3voter: wrote
// your voting form, 12345.FRM."
std::string closing_line(std::string_view form, const char* name, const std::string& kept_as) {
    std::string line = "qh3voter: wrote " + std::string(form) + ", " + name + ".";
    if (!kept_as.empty()) {
        line += " The earlier one is now " + kept_as + ".";
    }
    return line;
}

} // namespace

std::string write_voting_form(const LoadedContest& contest) {
    console_clear();
    console_print("Now its time to create a voting form.\n");
    const std::string name = voting_form_name(contest.judge);
    console_printf("We will call the form %s\n\n", name.c_str());
    const std::string kept_as =
        write_or_fail(name.c_str(), voting_form_text(contest.judge, contest.view()));
    console_print("OK, your voting form has been created.\n");
    console_print("Everything you need to know should be in there.\n");
    prompt_and_say_kept("Hit a key to get out of here and start having FUN!  :)", name.c_str(),
                        kept_as);
    return closing_line("your voting form", name.c_str(), kept_as);
}

std::string write_supplemental_form(const LoadedContest& contest) {
    console_clear();
    console_print("Now its time to create a supplemental voting form.\n\n");
    console_print("We would have just asked you to add extra songs yourself,\n");
    console_print("but then you wouldn't know which players to use.\n\n");
    console_printf("We are going to create a file called %s.\n", SUPPLEMENTAL_FORM_NAME);
    console_print("It will contain a list of ALL songs entered in the contest\n");
    console_print("formatted in the same style as those on your own voting\n");
    console_print("form.  Take this form, cut out the extra songs you want to\n");
    console_print("vote on, and paste them in your own voting form.\n\n");
    // The name is a constant, not made from the judge record, so every judge's list goes to the
    // same file name.
    const std::string kept_as =
        write_or_fail(SUPPLEMENTAL_FORM_NAME, supplemental_form_text(contest.view()));
    console_print("The supplemental file was sucessfully created.\n\n");
    prompt_and_say_kept("Hit any key to exit...", SUPPLEMENTAL_FORM_NAME, kept_as);
    return closing_line("the song list", SUPPLEMENTAL_FORM_NAME, kept_as);
}

} // namespace qh3
