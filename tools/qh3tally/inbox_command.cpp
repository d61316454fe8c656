// qh3tally inbox: the judges' forms read straight from the coordinator's mailboxes
// into a folder of forms, one per judge, ready for results.
#include "common/paths.h"
#include "common/text.h"
#include "mail/reader.h"
#include "tools/cli/options.h"
#include "tools/qh3tally/commands.h"
#include "tools/qh3tally/inbox.h"
#include "tools/qh3tally/inputs.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>

namespace qh3::tally {

int run_inbox(const InboxOptions& options, std::ostream& out, std::ostream& err) {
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
    InboxReader reader(*contest, mail::text_of_html);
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
    const InboxRun run = std::move(reader).finish(options.keep, due);
    const bool written = write_inbox(run, options.forms_dir, err);
    out << inbox_report(run, options.forms_dir, options.terminal);
    return after_output(out, err, written && inbox_clean(run) ? EXIT_SOUND : EXIT_FAULT);
}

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
    inbox
        ->add_option("--keep", *keep,
                     "which of a judge's forms counts, by the mail's Date: (default: latest)")
        ->check(CLI::IsMember({"first", "latest"}));
    inbox->add_option("--due", *due,
                      "a form in a mail dated after this (2027-03-01T18:00Z) is late");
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
        "Exit status: 0 when every form can be counted as it stands, 1 when any has an\n"
        "error, no judge could be told for one or a file could not be written, 2 for\n"
        "wrong usage.");
    inbox->callback([options, keep, due, &status] {
        options->keep = *keep == "first" ? KeepPolicy::first : KeepPolicy::latest;
        options->due = cli::given(*due);
        options->terminal = terminal_of_environment();
        status = run_inbox(*options, std::cout, std::cerr);
    });
}

} // namespace qh3::tally
