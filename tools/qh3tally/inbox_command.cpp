// qh3tally inbox: the judges' forms read straight from the coordinator's mailboxes
// into a folder of forms, one per judge, ready for results.
#include "common/paths.h"
#include "common/text.h"
#include "contest/records.h"
#include "description/description.h"
#include "mail/reader.h"
#include "tools/cli/options.h"
#include "tools/qh3tally/commands.h"
#include "tools/qh3tally/inbox.h"
#include "tools/qh3tally/inputs.h"
#include "tools/qh3tally/outbox_letters.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <variant>

namespace qh3::tally {

namespace {

// What the description gives the letters: the contest's words and the judges'
// addresses.
struct LetterSource {
    // The sender is always filled in; the contest's name and due date stay empty unless a
    // description with settings was built.
    LetterRun run;
    // Judge ID to email address. A judge whose email is empty is not entered, so a missing key
    // means no address is known.
    std::map<std::string, std::string> addresses;
};

// Gives nothing, with the reason on `err`, when a description was named but could not be built
// into a file. `options.from` is dereferenced unchecked, so it must hold a value by now: run_inbox
// calls letters_usage_fault before it comes here.
std::optional<LetterSource> letter_source(const InboxOptions& options, std::ostream& err) {
    LetterSource source{{*options.from, 0, "", ""}, {}};
    // Letters can be written without --contest: they then have a sender, but no contest name, no
    // due date and no addresses for reminders.
    if (!options.contest) {
        return source;
    }
    auto built = dat::build_description_file(*options.contest, {});
    // The build gives either a string, the reason it got no further, or a BuildResult, which may
    // itself still lack a file.
    if (const auto* why = std::get_if<std::string>(&built)) {
        err << *why << "\n";
        return std::nullopt;
    }
    const dat::BuildResult& result = std::get<dat::BuildResult>(built);
    // Only errors are shown; other diagnostics are dropped. An error here does not end the
    // function by itself: the missing file below does.
    for (const dat::Diagnostic& diagnostic : result.diagnostics) {
        if (diagnostic.error) {
            err << dat::format_diagnostic(*options.contest, diagnostic) << "\n";
        }
    }
    if (!result.file) {
        err << shown_path(*options.contest) << ": no letters written\n";
        return std::nullopt;
    }
    if (result.settings) {
        source.run.contest = result.settings->name;
        source.run.due = result.settings->due_date;
    }
    // The judges' IDs are taken from the built file and paired with the emails by position, so
    // both lists must keep the same order. The loop ends with the shorter one: with three judges
    // and two emails, the third judge gets no address. Should an ID occur twice, emplace keeps its
    // first address.
    const DecodedImage decoded = decode_image(*result.file);
    for (std::size_t i = 0; i < decoded.image.judges.size() && i < result.judge_emails.size();
         ++i) {
        if (!result.judge_emails[i].empty()) {
            source.addresses.emplace(decoded.image.judges[i].id, result.judge_emails[i]);
        }
    }
    return source;
}

// The letters written, and what the coordinator must do by hand said.
bool write_letters(const InboxRun& run, const ContestImage& contest, const LetterSource& source,
                   const std::string& folder, std::ostream& out, std::ostream& err) {
    // All letters are composed before the first is written, so the counts and lists reported below
    // come from the same result as the files.
    const OutboxLetters letters = outbox_letters(run, contest, source.addresses, source.run);
    if (!write_outbox(folder, letters.files, err)) {
        err << shown_path(folder) << ": no letters written\n";
        return false;
    }
    out << "Letters: " << letters.replies << (letters.replies == 1 ? " reply" : " replies")
        << " and " << plural(letters.reminders, "reminder") << " in " << shown_path(folder)
        << ", none sent\n";
    // What follows is only told to the coordinator. A judge without an address or a mail that
    // can't be answered leaves the result true, and so doesn't change the exit status.
    if (!letters.unaddressed.empty()) {
        out << "No address for judges";
        for (std::size_t i = 0; i < letters.unaddressed.size(); ++i) {
            // The first ID follows a space and later ones a comma: judges 12 and 15 give "No
            // address for judges 12, 15: no reminder written".
            out << (i == 0 ? " " : ", ") << printable(letters.unaddressed[i]);
        }
        out << ": no reminder written (an email key in a judge's [[judge]] of the "
               "description, given with --contest, gives one)\n";
    }
    for (const std::string& where : letters.unanswered) {
        out << shown_path(where) << ": its mail gives no address to answer\n";
    }
    return true;
}

} // namespace

// Goes from the cheapest check to the first write: usage faults, the data file, the description,
// then the mailboxes, and only after all of them were read whole are forms filed. Each early
// return therefore leaves the filed forms as they were. Keep a new check that can fail above
// write_inbox.
int run_inbox(const InboxOptions& options, std::ostream& out, std::ostream& err) {
    if (const auto fault = letters_usage_fault(options.letters, options.from)) {
        err << *fault << "\n";
        return EXIT_USAGE;
    }
    // Stays empty without --due, and finish is then given no deadline.
    std::optional<std::int64_t> due;
    if (options.due) {
        due = parse_due(*options.due);
        if (!due) {
            err << "--due " << printable(*options.due)
                << ": no date and time with its zone; give one as 2027-03-01T18:00Z or "
                   "2027-03-01T19:00+01:00\n";
            return EXIT_USAGE;
        }
    }
    // The forms' folder is compared with each source before anything is read, since filing forms
    // there would change a mailbox. The first match is the one named in the message.
    const auto read_here = std::ranges::find_if(options.sources, [&](const std::string& source) {
        return same_file(source, options.forms_dir);
    });
    if (read_here != options.sources.end()) {
        err << "-o " << shown_path(options.forms_dir) << " is the mailbox "
            << shown_path(*read_here) << ", which is only ever read\n";
        return EXIT_USAGE;
    }
    const std::optional<ContestImage> contest = read_contest(options.data, err);
    if (!contest) {
        return EXIT_FAULT;
    }
    // Built before the mailboxes are read, so that a faulty description stops the run before any
    // form is filed.
    std::optional<LetterSource> letter_words;
    if (options.letters) {
        letter_words = letter_source(options, err);
        if (!letter_words) {
            return EXIT_FAULT;
        }
    }
    // The reader holds the contest by reference, so `contest` must outlive it.
    InboxReader reader(*contest, mail::text_of_html, spool_folder(options.forms_dir));
    // The search does the reading: its predicate hands each mail of a source to the reader and is
    // true when the source could not be read. Sources are thus read in the order given, which is
    // the order of the run's mails, and the first failure stops the rest.
    const auto unread = std::ranges::find_if(options.sources, [&](const std::string& source) {
        return !mail::read_source(
            source, [&](mail::Message&& mail) { reader.add(std::move(mail)); }, err);
    });
    if (unread != options.sources.end()) {
        // Deciding on part of the mail could let an earlier form count.
        err << shown_path(*unread) << ": nothing written to " << shown_path(options.forms_dir)
            << "\n";
        return EXIT_FAULT;
    }
    // Has to be asked before finish, which moves the run and its spool out of the reader. One
    // check after the last source covers the forms of every mail.
    if (!reader.spool_error().empty()) {
        err << reader.spool_error() << "\n"
            << "nothing written to " << shown_path(options.forms_dir) << "\n";
        return EXIT_FAULT;
    }
    // finish may only be called on an rvalue, hence the move; `reader` must not be used after
    // this.
    const InboxRun run = std::move(reader).finish(options.keep, due);
    bool written = write_inbox(run, options.forms_dir, err);
    // Reported even when writing failed, so the coordinator still sees what was found.
    write_inbox_report(run, options.forms_dir, options.terminal, out);
    if (options.letters) {
        // A letter saying a form counts is only true once the form is in the folder.
        if (!written) {
            err << shown_path(*options.letters) << ": no letters written\n";
        } else {
            // `letter_words` holds a value here, as it was filled under the same condition above.
            // The result replaces `written`, so letters that could not be written also make the
            // exit status a fault.
            written = write_letters(run, *contest, *letter_words, *options.letters, out, err);
        }
    }
    // Both must hold for EXIT_SOUND: with every file written but one form that no judge could be
    // told for, the status is still EXIT_FAULT.
    return after_output(out, err, written && inbox_clean(run) ? EXIT_SOUND : EXIT_FAULT);
}

// The options are bound by reference and filled when the command line is parsed, after this
// function has returned. Shared pointers, copied into the callback, keep them alive until then.
// `status` is captured by reference and must outlive the parsing as well.
void add_inbox_command(CLI::App& app, int& status) {
    const auto options = std::make_shared<InboxOptions>();
    const auto keep = std::make_shared<std::string>("latest");
    const auto due = std::make_shared<std::string>();
    CLI::App* inbox = app.add_subcommand(
        "inbox", "read the judges' forms from mailboxes into a folder, one form per judge");
    inbox
        ->add_option("SOURCE", options->sources,
                     "an mbox file, a Maildir, a folder of .eml files or an .eml file")
        ->required();
    inbox->add_option("--data", options->data, "the contest's QH3VOTER.DAT, to know its judges by")
        ->required()
        ->check(cli::a_name());
    inbox
        ->add_option("-o", options->forms_dir,
                     "the folder the forms go to, as ID.FRM, with superseded/ and late/")
        ->required()
        ->check(cli::a_name("folder"));
    // Any other word is refused during parsing, so the callback need only test for "first".
    inbox
        ->add_option("--keep", *keep,
                     "which of a judge's forms counts, by the mail's Date: (default: latest)")
        ->check(CLI::IsMember({"first", "latest"}));
    // Taken as plain text here; run_inbox parses it and answers a time it can't read with
    // EXIT_USAGE.
    inbox->add_option("--due", *due,
                      "a form in a mail dated after this (2027-03-01T18:00Z) is late");
    const auto letters = std::make_shared<std::string>();
    const auto from = std::make_shared<std::string>();
    const auto contest = std::make_shared<std::string>();
    inbox
        ->add_option("--letters", *letters,
                     "a new or empty folder for a letter to each judge, as mail files to send")
        ->check(cli::a_name("folder"));
    // That --from and --letters go together is not enforced here but by letters_usage_fault in
    // run_inbox.
    inbox->add_option("--from", *from, "the address the letters come from (with --letters)");
    inbox
        ->add_option("--contest", *contest,
                     "the contest's description, for its name, due date and judges' email")
        ->check(cli::a_name());
    // This restates rules kept elsewhere, such as which form counts, the folder's file names and
    // the exit status. Change it together with them.
    inbox->footer(
        "A form is an attachment whose name ends in .FRM (in any case), or a form's text\n"
        "from its title line through its closing line in the mail's text, quoted in a\n"
        "reply or forwarded too; an HTML-only mail's text if it holds a whole form. Whose\n"
        "form it is comes from its Judge ID line, else from the attachment's name\n"
        "(<ID>.FRM or a copy's name); never from the Subject. The same mail in two\n"
        "mailboxes is read once.\n"
        "Of one judge's forms the latest by the mail's Date: counts, then by the order in\n"
        "its mailbox (--keep first: the first); the others go to superseded/ as\n"
        "ID.FRM.1, ID.FRM.2 ... in the order they came. With --due, a form in a mail\n"
        "dated after it goes to late/ and does not count. A form already in the folder\n"
        "that differs is kept as ID.BAK (or ID.B01 ...). The mailboxes are only read.\n"
        "Then check's lines for each form, named SOURCE: mail N (Message-ID <ID>): NAME,\n"
        "where each form went, and a summary by stage: mails read, mails with a form,\n"
        "forms read, forms check passes, forms with errors, superseded, late, and the\n"
        "judges of the data file who sent no form.\n"
        "With --letters OUTBOX --from ADDRESS: a reply to each form's mail (what was\n"
        "read, each problem at its line, whether it counts and why not), and a reminder\n"
        "to each judge with no form whose email the description (--contest) gives, one\n"
        "file each in OUTBOX (new or empty), written all or none; nothing is sent.\n"
        "Exit status: 0 when every form can be counted as it stands, 1 when any has an\n"
        "error, no judge could be told for one or a file could not be written, 2 for\n"
        "wrong usage.");
    // Runs only when the inbox subcommand was given, so `status` is left alone for other commands.
    inbox->callback([options, keep, due, letters, from, contest, &status] {
        options->keep = *keep == "first" ? KeepPolicy::first : KeepPolicy::latest;
        options->due = cli::given(*due);
        options->letters = cli::given(*letters);
        options->from = cli::given(*from);
        options->contest = cli::given(*contest);
        options->terminal = terminal_of_environment();
        status = run_inbox(*options, std::cout, std::cerr);
    });
}

} // namespace qh3::tally
