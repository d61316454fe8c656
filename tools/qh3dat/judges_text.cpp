/*
 * Composes the instructions that go to a judge with the voting kit, and loads the example comments
 * the kit holds. judges_text strings fixed passages together with ones its helpers build from the
 * contest's settings and the platform, whose `windows` flag picks the wording for each system.
 * Everything is composed with bare line feeds, and the finished text is turned to CRLF once, for
 * Windows only. read_examples stands apart: it finds the file beside the description and says on
 * `err` why it returns nothing.
 */
#include "tools/qh3dat/judges_text.h"

#include "description/contest_settings.h"
#include "tools/qh3dat/command_io.h"

namespace qh3::dat {
namespace {

// Example comments are a page or two of text.
constexpr std::size_t MAX_EXAMPLES_BYTES = std::size_t{1} << 20;

// What a filled-in form must hold to be read back as the judge meant it.
constexpr std::string_view JUDGES_SCORING =
    "Scoring\n"
    "  Each song's line in the rating table takes five scores, in the order of the\n"
    "  header's columns: SAM TEC FRM ORI PER. A score is a number from 0 to 10\n"
    "  with at most one digit after the point: 7, 7.5, 10 and 10.0 are scores;\n"
    "  7,5 (with a comma), 7.25 and 10.5 are not. Leave the line of a song you do\n"
    "  not rate without any score; a line with scores needs all five.\n"
    "  A song's line has fewer bars than the header: SAM and TEC share one cell,\n"
    "  and so do ORI and PER. Type two scores into each shared cell, the first\n"
    "  for SAM (or ORI), the second for TEC (or PER), with a blank between them:\n"
    "      SONGNAM.MOD | 123456 | 7.5   8   |  6  | 9   10.0  | Player 1.0\n"
    "  A bar of your own between the two (7.5 | 8) is fine too: the scores are\n"
    "  read in order from the bar after the Length to the last bar of the line,\n"
    "  wherever the bars between them stand. Keep those two bars, and type no\n"
    "  score into the Length cell or after the last bar, where the player is.\n"
    "\n"
    "Whose form it is\n"
    "  The form's \"Judge ID :\" line tells whose form it is; without one, its\n"
    "  file name <ID>.FRM does. Keep both as the program made them: a form whose\n"
    "  line and file name disagree, or that has neither, cannot be counted.\n";

// What qh3tally reads a form as (see tally/form_encoding.h): UTF-8, Windows-1252 and
// UTF-16 with a byte order mark; any other bytes above 127 as Windows-1252.
constexpr std::string_view JUDGES_LANGUAGE =
    "  Write your comments in any language. Where your editor asks how to save\n"
    "  the form, choose UTF-8 (in Notepad's Save As: Encoding, UTF-8). A form\n"
    "  saved as Windows-1252 (Notepad's \"ANSI\") or as UTF-16 with a byte order\n"
    "  mark (Notepad's \"Unicode\") is read as well, and qh3tally check says so\n"
    "  in a note. In any other encoding the letters beyond ASCII are read as\n"
    "  Windows-1252's, which may be other letters than yours, and UTF-16 without\n"
    "  a byte order mark cannot be read at all.\n";

// The command itself comes between the two.
constexpr std::string_view JUDGES_PROBLEMS =
    "  Each problem is one line, with the line of the form it is on (none for\n"
    "  the form as a whole):\n"
    "      12345.FRM:LINE: error: WHAT        or        12345.FRM:LINE: note: WHAT\n"
    "  and a last line sums the form up, as \"12345.FRM: 7 of 7 songs fully\n"
    "  scored, 5 commented (no comment on SONGNAM.MOD, OTHERSN.XM), 0 errors,\n"
    "  0 notes\"; it names the first five songs you left without a comment. An\n"
    "  error keeps a score or the whole form from counting (a score such as 7,5,\n"
    "  a line with four scores, a song not in the contest or a player not the\n"
    "  song's, a Judge ID line at odds with the file name): mend the form and\n"
    "  check it again. A note (a song left without scores, say) is for you to\n"
    "  know. The exit status is 0 when the form can be counted as it stands, 1\n"
    "  when it has an error or cannot be read, 2 when the command was mistyped;\n"
    "  to see it, type\n";

// The same on both platforms. It quotes what qh3voter says and which keys end it, so a change to
// either there has to be made here too.
constexpr std::string_view JUDGES_LEAVING =
    "Leaving\n"
    "  The program ends by itself once it has written a form. To leave before\n"
    "  that, close the terminal window, or type five digits that are not your ID:\n"
    "  it says \"Invalid ID.\" and ends at the next key. Either way nothing is\n"
    "  written and your terminal is left as it was. The line the program leaves\n"
    "  in the terminal when it ends says which form it wrote, or why it ended.\n";

// Windows 11's Open in Terminal starts PowerShell, which runs no program of the
// folder it is in without .\ before its name; the command prompt needs none.
std::string windows_command(std::string_view command) {
    return "  In PowerShell type\n"
           "      .\\" +
           std::string(command) +
           "\n"
           "  and in the command prompt\n"
           "      " +
           std::string(command) + "\n";
}

// What a judge sees of a program from a mailed zip, which is not signed, and how
// to be spared it.
constexpr std::string_view WINDOWS_FIRST_RUN =
    "  The programs are not signed, so the first time one runs Windows may show\n"
    "  \"Windows protected your PC\": choose More info, then Run anyway. To be\n"
    "  spared that screen, before you unzip the kit right-click it, choose\n"
    "  Properties, tick Unblock at the bottom of the General tab and choose OK.\n";

// The same steps said as lines of text, for a screen reader or a braille display;
// on Windows also for a console too old to show the screens.
std::string judges_in_lines(const KitPlatform& platform) {
    // The Windows commands are written out here, not made by windows_command, as each has its
    // shell named beside it on the same line. A change to the --plain option has to be made in
    // both arms.
    return platform.windows
               ? "  With a screen reader or a braille display, or in a console that cannot\n"
                 "  show the screens (before Windows 10), start it with --plain instead:\n"
                 "      .\\qh3voter --plain      in PowerShell\n"
                 "      qh3voter --plain        in the command prompt\n"
                 "  The screens then come as lines of text, one after the other, with no\n"
                 "  picture or animation; the keys and the forms are the same.\n"
               : "  With a screen reader or a braille display, type instead\n"
                 "      ./qh3voter --plain\n"
                 "  (or set ACCESSIBLE=1 in the environment): the screens then come as lines\n"
                 "  of text, one after the other, with no picture or animation; the keys and\n"
                 "  the forms are the same.\n";
}

// Where the judge types the commands: a Linux terminal in the kit's folder, or a
// Windows console in the folder the zip unpacks to.
std::string judges_running(const KitPlatform& platform) {
    // In the Windows arm + binds tighter than ?:, so all its pieces belong to that arm. The note
    // on unsigned programs comes right after the command, since that is when a judge meets the
    // warning.
    const std::string opening =
        platform.windows
            ? "  Unzip the kit (in File Explorer: right-click it, Extract All), then open\n"
              "  the folder it made in a terminal: right-click inside the folder in File\n"
              "  Explorer and choose Open in Terminal, which opens PowerShell, or type cmd\n"
              "  into the folder's address bar and press Enter, which opens the command\n"
              "  prompt. Make the window at least 80 columns wide and 24 rows high.\n" +
                  windows_command("qh3voter") + std::string(WINDOWS_FIRST_RUN)
            : "  Open a terminal of at least 80 columns and 24 rows in this folder and type\n"
              "      ./qh3voter\n";
    // From the judge ID on, the steps are the same for both systems. `opening` ends with a line
    // break, so the next sentence starts a line of its own. The lines are broken by hand and
    // nothing here wraps them again: new wording must be fitted to the width by whoever writes it.
    return "Running it\n" + opening +
           "  Type your five-digit judge ID: Backspace takes back the last digit, and the\n"
           "  fifth digit ends the entry. Press any key at each prompt. At the menu, 1\n"
           "  writes your voting form, <ID>.FRM, and 2 writes SUPMENT.FRM: every song of\n"
           "  the contest, from which you may cut rows for extra songs into your form.\n" +
           judges_in_lines(platform);
}

// Three things in a fixed order: the command, what its output means, and how to see the exit
// status. JUDGES_PROBLEMS ends in "to see it, type", so the echo lines must follow it directly.
std::string judges_checking(const KitPlatform& platform) {
    // The sample ID is the one in the messages JUDGES_PROBLEMS shows; change them together. Both
    // files are named without a folder, which works only because the text tells the judge to run
    // this in the kit's folder.
    const std::string command = "qh3tally check 12345.FRM --data QH3VOTER.DAT";
    // The parentheses around each choice are needed: without them the text before it would be
    // added to the flag and become part of the condition. Each shell has its own way to show the
    // status; PowerShell's $? says only true or false, so $LASTEXITCODE is given there.
    return "Checking it\n"
           "  Before you mail your form, check it in this folder (with your own ID).\n" +
           (platform.windows ? windows_command(command) : "      ./" + command + "\n") +
           std::string(JUDGES_PROBLEMS) +
           (platform.windows ? "      echo %errorlevel%       in the command prompt\n"
                               "      echo $LASTEXITCODE      in PowerShell\n"
                             : "      echo $?\n");
}

std::string judges_kit(const ContestSettings& settings, const KitPlatform& platform) {
    // The line under the title is measured in columns, not bytes: a name such as "Été" is 5 bytes
    // of UTF-8 but 3 columns wide, and size() would draw the line too long.
    const std::string title = settings.name + ": the judge's kit";
    // Underlined under every column the title takes, in any letters.
    return title + "\n" + std::string(columns(title), '=') +
           "\n"
           "\n"
           "This kit holds qh3voter, the judge's program; QH3VOTER.DAT, the contest's\n"
           "data file; qh3tally, which checks a filled-in form; and " +
           settings.examples_file +
           ",\n"
           "examples of comments. Keep them together in one folder. The programs run on\n" +
           std::string(platform.runs_on) + " and need nothing else.\n";
}

} // namespace

// The sections come in the order a judge needs them: what the kit holds, running, filling in,
// checking, sending back, leaving. Each passage ends with its own line break, so the single "\n"
// put between two of them makes the blank line. JUDGES_LANGUAGE has no heading because it carries
// on "Filling it in". Names, dates and addresses go in just as the settings hold them, so a long
// one makes its line longer.
std::string judges_text(const ContestSettings& settings, const KitPlatform& platform) {
    // Two roles that must not be swapped below: filled-in forms are mailed to the voting
    // coordinator, questions about IDs go to the other. Both are references into `settings`, not
    // copies.
    const ContestSettings::Coordinator& voting = settings.voting_coordinator;
    const ContestSettings::Coordinator& ids = settings.id_coordinator;
    std::string text =
        judges_kit(settings, platform) + "\n" + judges_running(platform) +
        "\n"
        "Filling it in\n"
        "  Open your form in any text editor and fill in the scores and comments.\n"
        "  " +
        settings.examples_file +
        " in this kit shows what helpful comments look like. If\n"
        "  you run the program again, a form you filled in is never lost: it is kept\n"
        "  as <ID>.BAK (or <ID>.B01, <ID>.B02, ...) before the new one is written.\n"
        "  There are 100 such names, up to <ID>.B99: with all of them taken the\n"
        "  program writes no form until you move some of the copies away.\n"
        "  For a row you cut from SUPMENT.FRM, add a comment heading of its own with\n"
        "  the whole file name, as \"Comments About NIGHTFJ.MOD -\": the form heads a\n"
        "  song's comments with its name alone, and a song of yours may have the same\n"
        "  name (NIGHTFJ.XM).\n" +
        std::string(JUDGES_LANGUAGE) + "\n" + std::string(JUDGES_SCORING) + "\n" +
        judges_checking(platform) +
        "\n"
        "Sending it back\n"
        "  Your form is due by " +
        settings.due_date +
        ".\n"
        "  Mail your filled-in <ID>.FRM to " +
        voting.email + " (" + voting.nick +
        ").\n"
        "  Questions about your judge ID go to " +
        ids.email + " (" + ids.nick + ").\n" + "\n" + std::string(JUDGES_LEAVING);
    // Done last and over the whole text, so that the fixed passages and the values from the
    // settings end their lines alike. The helpers can go on writing plain "\n".
    return platform.windows ? with_crlf(text) : text;
}

// Puts a CR before each LF that has none: "a\nb\r\nc" becomes "a\r\nb\r\nc". Text already in CRLF
// comes back unchanged, so a second pass does no harm, and a CR on its own is kept as it is.
std::string with_crlf(std::string_view text) {
    std::string crlf;
    // Room for one added CR in every 32 bytes: 6400 bytes reserve 6600. This is only a guess to
    // save copying; with shorter lines the string simply grows.
    crlf.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The test for i == 0 must come first: text[i - 1] would otherwise wrap around and read
        // far outside the text when it begins with a line break.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            crlf += '\r';
        }
        crlf += text[i];
    }
    return crlf;
}

// The file is looked for beside the description, not in the current folder: "spring/contest.toml"
// with "EXAMPLES.TXT" gives "spring/EXAMPLES.TXT". A description named without a folder has an
// empty parent path, for which "." stands in.
std::optional<std::string> read_examples(const std::filesystem::path& source,
                                         const ContestSettings& settings, std::ostream& err) {
    // The reader made sure the file is there and its name is a name.
    const std::filesystem::path examples =
        (source.has_parent_path() ? source.parent_path() : ".") / settings.examples_file;
    // One byte more than is allowed, so that the test below can tell a file of exactly the limit,
    // 1048576 bytes, which is accepted, from a longer one, without reading all of a huge file.
    const auto text = read_input(examples, err, MAX_EXAMPLES_BYTES + 1);
    // No message here: read_input was given `err` to say the reason itself.
    if (!text) {
        return std::nullopt;
    }
    // Since the reading stops just past the limit, the length held here need not be the file's;
    // the message therefore names the limit and not a size.
    if (text->bytes.size() > MAX_EXAMPLES_BYTES) {
        err << examples.string() << ": more than " << MAX_EXAMPLES_BYTES
            << " bytes, more than example comments need\n";
        return std::nullopt;
    }
    // Byte for byte, with no check of the encoding and no change of line ends; a caller that wants
    // CRLF has with_crlf for it.
    return std::string(text->bytes.begin(), text->bytes.end());
}

} // namespace qh3::dat
