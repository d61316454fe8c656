// The forms in the coordinator's mailbox: found in the mails' records, matched to
// their judges, and which of one judge's forms counts. The mail library reads the
// mailbox; this knows what a form is.
#pragma once

#include "contest/records.h"
#include "mail/message.h"
#include "tally/ballot.h"
#include "tally/form_reader.h"
#include "tally/shown.h"
#include "tools/qh3tally/spool.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qh3::tally {

// Of one judge's forms, the one that counts.
enum class KeepPolicy : std::uint8_t { latest, first };

enum class Fate : std::uint8_t {
    counted,    // FORMS_DIR/ID.FRM
    superseded, // another of the judge's forms counts: FORMS_DIR/superseded/ID.FRM.N
    late,       // its mail is dated after --due: FORMS_DIR/late/ID.FRM
    unread,     // no judge could be told for it: written nowhere
    stranger,   // its judge is not in the data file (another contest's form): written nowhere
};

struct InboxForm {
    const mail::Message* mail = nullptr; // into InboxRun::mails
    // The attachment's file name, or "text" for a form found in the mail's text.
    std::string name;
    // How messages name it: "SOURCE: mail N (Message-ID <ID>): NAME", unescaped
    // (shown_path escapes it where it is shown).
    std::string where;
    // The form's bytes, as they go into the folder, where the run has no spool (one
    // made by hand); a read run's are in its spool.
    std::string text;
    std::string judge; // the judge ID; empty when none could be told
    Ballot ballot;     // as check and results read it, against the data file
    Fate fate = Fate::counted;
    std::string why;  // unless counted, why not: a sentence
    std::string file; // where it went, under FORMS_DIR ("12345.FRM", "late/12345.FRM"); empty
                      // for none
};

// Something said of a mail rather than of a form in it: a zip, winmail.dat, an
// encrypted body, an HTML mail without a whole form, the mail read already.
struct InboxNote {
    const mail::Message* mail = nullptr;
    std::string where; // "SOURCE: mail N (Message-ID <ID>)", unescaped
    std::string what;
    bool unread = false; // a form may be in what it names, not read: the status is 1
};

struct InboxRun {
    InboxRun() = default;
    // The forms and notes point into `mails`: moved whole, never copied.
    InboxRun(const InboxRun&) = delete;
    InboxRun& operator=(const InboxRun&) = delete;
    InboxRun(InboxRun&&) = default;
    InboxRun& operator=(InboxRun&&) = default;
    ~InboxRun() = default;

    // Every mail read, in the order given, its parts left out.
    std::vector<mail::Message> mails;
    std::size_t duplicates = 0;   // mails left out as read already (a note says where)
    std::vector<InboxForm> forms; // in the order found
    std::vector<InboxNote> notes;
    // The data file's judges who sent no form that counts or came late, by ID.
    std::vector<std::string> missing_judges;
    KeepPolicy keep = KeepPolicy::latest;
    std::optional<std::int64_t> due; // seconds since 1970 UTC
    // The forms' bytes. Owned by the run alone: shared_ptr takes its deleter from
    // where the spool is made, so that what only reads a run links without it.
    std::shared_ptr<FormSpool> spool;
    std::vector<SpoolPlace> spooled; // per form, where its bytes are in the spool
};

// The bytes of run.forms[form], read back from the run's spool where it has one; nothing when
// they could not be (the spool's error says why).
std::optional<std::string> form_bytes(const InboxRun& run, std::size_t form);

// The text a mail program shows of an HTML part.
using HtmlText = std::string (*)(std::string_view html);

// The mails taken one at a time as a mailbox is read: each mail's forms found and
// read at once, the mail kept without its parts' contents.
class InboxReader {
  public:
    // The forms' bytes are spooled in `spool_in` (spool_folder gives one).
    InboxReader(const ContestImage& contest, HtmlText html_text,
                const std::filesystem::path& spool_in);
    void add(mail::Message mail);
    // Why a form's bytes could not be kept, naming the spool's folder; empty when
    // all were. A run with one is not to be written.
    const std::string& spool_error() const { return run_.spool->error(); }
    // Which of each judge's forms counts, which is superseded or late.
    InboxRun finish(KeepPolicy keep, std::optional<std::int64_t> due) &&;

  private:
    const ContestImage& contest_;
    HtmlText html_text_;
    InboxRun run_;
    std::vector<std::size_t> form_mails_; // per form of run_, its mail's place
    std::vector<std::size_t> note_mails_; // per note of run_
    // Of each mail read, its place in run_.mails: by its digest, and by its Message-ID
    // and its forms' digest.
    std::map<std::string, std::size_t> seen_digest_;
    std::map<std::string, std::size_t> seen_content_;
};

// The forms in `mails` (in the order the sources gave them) read against the
// contest and decided: which counts, which is superseded or late. An HTML-only
// mail is read through `html_text`; none, and it is not. Writes nothing but its
// spool, in the system's temporary folder.
InboxRun decide_inbox(std::vector<mail::Message> mails, const ContestImage& contest,
                      KeepPolicy keep, std::optional<std::int64_t> due,
                      HtmlText html_text = nullptr);

// "2027-03-01T18:00Z", "2027-03-01T18:00:30+01:00": seconds since 1970 UTC, or
// nothing for any other text (one without its zone too).
std::optional<std::int64_t> parse_due(std::string_view text);
// Seconds since 1970 as "2027-03-01T18:00:00Z".
std::string utc_text(std::int64_t seconds);

// Each form that went somewhere written under `forms_dir` (made where missing),
// an earlier file of that name kept by the forms' backup rules; false, with the
// reason on `err`, when one could not be.
bool write_inbox(const InboxRun& run, const std::string& forms_dir, std::ostream& err);

// What the run found, form by form (check's lines, and where each went), then the
// policy and the summary by stage.
std::string inbox_report(const InboxRun& run, const std::string& forms_dir, Terminal terminal);
// The same, onto `out` as it goes: a mailbox's report is as long as its forms.
void write_inbox_report(const InboxRun& run, const std::string& forms_dir, Terminal terminal,
                        std::ostream& out);

// qh3tally inbox's options: the mailboxes, the contest and the folder the forms go to.
struct InboxOptions {
    std::vector<std::string> sources;
    std::string data;
    std::string forms_dir;
    KeepPolicy keep = KeepPolicy::latest;
    std::optional<std::string> due; // as given; parse_due reads it
    Terminal terminal = Terminal::ascii;
    // The letters: the folder they go to, who they come from, the description that
    // gives the judges' addresses.
    std::optional<std::string> letters;
    std::optional<std::string> from;
    std::optional<std::string> contest;
};

// The mailboxes read, their forms decided, the folder written and the report said.
// Exit status as check's; EXIT_USAGE, with nothing read, for a --due of no time.
int run_inbox(const InboxOptions& options, std::ostream& out, std::ostream& err);

// Whether check's exit status for the run is 0: no form has an error, every form's
// judge is one of the data file's, and nothing that may hold a form went unread.
bool inbox_clean(const InboxRun& run);

} // namespace qh3::tally
