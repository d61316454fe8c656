// qh3tally check and results: forms read, matched to the contest, then either
// listed for the judge or tallied for the coordinator.
#include "tools/qh3tally/commands.h"

#include "common/files.h"
#include "common/text.h"
#include "contest/format.h"
#include "contest/letters.h"
#include "contest/records.h"
#include "forms/rating_layout.h"
#include "tally/ballot.h"
#include "tally/render.h"
#include "tally/report.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace qh3::tally {
namespace {

// Far more than any form with 140 songs and long comments; what lies past it is
// no form.
constexpr std::size_t FORM_READ_LIMIT = std::size_t{1} << 20;

// Serves forms and the binary data file alike. A file that cannot be opened, cannot be read or is
// over the limit gives nothing, after one line on the stream the caller chose.
std::optional<std::string> read_text(const std::string& path, std::size_t most, std::ostream& err) {
    // One byte more than the limit is asked for, so that a file of just the limit can be told from
    // a larger one. With a limit of 1048576, a result of 1048577 bytes means too large, and the
    // message says 1024 KiB.
    const WholeFile read = read_whole_file(path, {most + 1, false});
    if (read.status != WholeFile::Status::read) {
        err << printable(path) << ": error: cannot be "
            << (read.status == WholeFile::Status::cannot_open ? "opened: " : "read: ")
            << std::strerror(read.error) << "\n";
        return std::nullopt;
    }
    if (read.bytes.size() > most) {
        err << printable(path) << ": error: larger than " << most / 1024 << " KiB; not read\n";
        return std::nullopt;
    }
    // The length is passed along, so a zero byte in the file does not end the string early.
    return std::string(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
}

// The data file decoded whole, or nothing with the reason said.
std::optional<ContestImage> read_contest(const std::string& path, std::ostream& err) {
    const std::optional<std::string> bytes = read_text(path, DATA_FILE_READ_LIMIT, err);
    if (!bytes) {
        return std::nullopt;
    }
    // The span is a view of the string above and copies nothing, so the string has to stay alive
    // while the image is decoded.
    const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                             bytes->size());
    DecodedImage decoded = decode_image(file);
    // What was decoded before the early end is dropped. Checked against part of a contest, a form
    // would be faulted for songs that are merely absent from that part.
    if (decoded.ended_early) {
        err << printable(path)
            << ": error: not a whole data file: " << describe(*decoded.ended_early) << "\n";
        return std::nullopt;
    }
    return std::move(decoded.image);
}

// Buffered output may fail only when it is flushed, so the flush is tested before the exit status
// is settled. Without it a full disk could still end in success. When the flush succeeds, the
// caller's status is passed through unchanged.
int after_output(std::ostream& out, std::ostream& err, int status) {
    if (out.flush()) {
        return status;
    }
    err << "qh3tally: the output could not be written\n";
    return EXIT_FAULT;
}

// An output file that would replace an input, or another output, loses it.
std::optional<std::string> clobbered(const ResultsOptions& options) {
    // Each option name is paired with a pointer to its optional path, so that one loop can test
    // the three outputs and name the option at fault.
    const std::array<std::pair<const char*, const std::optional<std::string>*>, 3> outputs{{
        {"--csv", &options.csv},
        {"--judges-csv", &options.judges_csv},
        {"--comments", &options.comments},
    }};
    std::vector<std::string> inputs = options.forms;
    if (options.data) {
        inputs.push_back(*options.data);
    }
    std::vector<std::string> taken;
    for (const auto& [option, path] : outputs) {
        if (!*path) {
            continue;
        }
        for (const std::string& input : inputs) {
            std::error_code ec;
            // The comparison is by file and not by spelling, so a link to an input is caught too.
            // With an error code passed in, an output that does not exist yet gives false instead
            // of an exception, and rightly counts as no clash.
            if (std::filesystem::equivalent(**path, input, ec)) {
                return std::string(option) + " " + printable(**path) + " would replace the input " +
                       printable(input);
            }
        }
        for (const std::string& other : taken) {
            // Outputs often do not exist yet, so they are compared by path. The part that exists
            // is resolved and the rest tidied as text: when the folder res exists, res/a.csv and
            // res/../res/a.csv come out equal.
            if (std::filesystem::weakly_canonical(**path) ==
                std::filesystem::weakly_canonical(other)) {
                return std::string(option) + " " + printable(**path) +
                       " is also the name of another output";
            }
        }
        // An output joins the list after its own test, so it is compared with the earlier ones and
        // not with itself. Each pair is thus tested once.
        taken.push_back(**path);
    }
    return std::nullopt;
}

// Each file once, however it is named: another path to a file named already (or a
// hard link to it) is left out with a note, so that one judge's form is not taken
// for two.
std::vector<std::string> distinct_files(const std::vector<std::string>& paths,
                                        std::ostream& notes) {
    // An inode number is unique only within its device, so the key needs both. The value is the
    // path under which the file was first named, for the note.
    std::map<std::pair<dev_t, ino_t>, std::string> seen;
    std::vector<std::string> distinct;
    for (const std::string& path : paths) {
        struct stat info {};
        // A path that stat cannot reach is kept, so that the later attempt to read it reports the
        // reason.
        if (stat(path.c_str(), &info) == 0) {
            // An entry already there is left as it is, so the note names the first path. Given
            // a.frm and then a link to it, a.frm is kept and the link is dropped.
            const auto [first, fresh] = seen.try_emplace({info.st_dev, info.st_ino}, path);
            if (!fresh) {
                notes << printable(path) << ": note: the same file as " << printable(first->second)
                      << ", read once\n";
                continue;
            }
        }
        distinct.push_back(path);
    }
    return distinct;
}

// An empty name, taken for an option not given, would drop the option silently.
CLI::Validator named_file() {
    return {[](const std::string& name) {
                return name.empty() ? std::string("an empty name names no file") : std::string();
            },
            ""};
}

} // namespace

// Takes each form on its own, from reading through matching to its printed lines, and keeps no
// form's ballot for the next. The exit status gathers the worst outcome: once a form fails, later
// good ones do not reset it.
int run_check(const CheckOptions& options, std::ostream& out, std::ostream& err) {
    std::optional<ContestImage> contest;
    if (options.data) {
        contest = read_contest(*options.data, err);
        if (!contest) {
            return EXIT_FAULT;
        }
    }
    int status = EXIT_SOUND;
    for (const std::string& path : distinct_files(options.forms, out)) {
        // The reason for an unreadable form goes to the normal output, among the other forms'
        // lines, and the remaining forms are still checked.
        const std::optional<std::string> text = read_text(path, FORM_READ_LIMIT, out);
        if (!text) {
            status = EXIT_FAULT;
            continue;
        }
        // The book is made anew in each round. A shared one would add up the songs of several
        // forms and could report too many for a form that names few.
        SongBook book = contest ? SongBook(*contest) : SongBook();
        Ballot ballot = make_ballot(read_form(path, *text), book);
        if (const auto many = too_many_songs(book)) {
            ballot.problems.insert(ballot.problems.begin(),
                                   {0, Severity::error, "the form names " + *many});
        }
        out << problem_lines(path, ballot.problems, false) << check_summary(path, ballot);
        if (has_error(ballot)) {
            status = EXIT_FAULT;
        }
    }
    return after_output(out, err, status);
}

namespace {

// Each form's errors, and a line for each form left out whole; false when any.
bool say_what_is_left_out(const std::vector<ReadBallot>& ballots, std::ostream& err) {
    bool clean = true;
    for (const ReadBallot& read : ballots) {
        err << problem_lines(read.form, read.ballot.problems, true);
        // Both tests are needed: an error may cost a form just one row while the rest still
        // counts, and a form may be marked as not counted as a whole. The result turns false in
        // either case, and the loop still goes through the remaining forms.
        clean = clean && !has_error(read.ballot);
        if (!read.ballot.counted) {
            err << printable(read.form) << ": the whole form is not counted\n";
            clean = false;
        }
    }
    return clean;
}

// The files asked for, each written whole or not at all; false when any is not.
bool write_files(const ResultsOptions& options, const Report& report, std::ostream& err) {
    using Writer = std::pair<const std::optional<std::string>*, std::string (*)(const Report&)>;
    // Each path is paired with the function that renders its contents, so a text is made only for
    // a file that was asked for.
    const std::array<Writer, 3> files{{
        {&options.csv, results_csv},
        {&options.judges_csv, judges_csv},
        {&options.comments, comments_text},
    }};
    bool written = true;
    for (const auto& [path, render] : files) {
        if (!*path) {
            continue;
        }
        const ReplaceResult replaced = replace_file(**path, render(report));
        if (replaced.outcome != Replaced::done) {
            err << printable(**path) << ": error: cannot be written: " << replaced.why << "\n";
            // The loop goes on after a failure, so one bad path does not cost the other files.
            written = false;
        }
    }
    return written;
}

} // namespace

// Usage faults are settled before any input is read. Then the forms are read into ballots through
// one book, faulty ones are reported, and the report is made once and rendered for the screen and
// the files. Notes and problems go to the error stream, so the normal output holds the results
// alone and can be redirected.
int run_results(const ResultsOptions& options, std::ostream& out, std::ostream& err) {
    if (!options.divisions.empty() && !options.data) {
        err << "--divisions needs --data: the judges' divisions are in the data file\n";
        return EXIT_USAGE;
    }
    // The test has to come before the run, because write_files replaces its targets and an input
    // named there by mistake would be lost.
    if (const auto why = clobbered(options)) {
        err << *why << "\n";
        return EXIT_USAGE;
    }
    std::optional<ContestImage> contest;
    if (options.data) {
        contest = read_contest(*options.data, err);
        if (!contest) {
            return EXIT_FAULT;
        }
    }
    // All forms share this book, unlike in run_check, so that a song named on two forms is tallied
    // as one. The report needs the same book again.
    SongBook book = contest ? SongBook(*contest) : SongBook();
    int status = EXIT_SOUND;
    std::vector<ReadBallot> ballots;
    for (const std::string& path : distinct_files(options.forms, err)) {
        const std::optional<std::string> text = read_text(path, FORM_READ_LIMIT, err);
        if (!text) {
            status = EXIT_FAULT;
            continue;
        }
        ballots.push_back({path, make_ballot(read_form(path, *text), book)});
    }
    // The count is taken after the last form, because the names of all forms add up in the shared
    // book. Returning here leaves the output files untouched.
    if (const auto many = too_many_songs(book)) {
        err << "error: the forms name " << *many << "; " << most_songs(ballots)
            << ". Without --data each name in a row is a song; nothing is tallied.\n";
        return after_output(out, err, EXIT_FAULT);
    }
    // Two forms from one judge show up only when all ballots are in. The step has to come before
    // the messages and the report, so that both work from the same ballots.
    leave_out_judges_twice(ballots);
    if (!say_what_is_left_out(ballots, err)) {
        status = EXIT_FAULT;
    }
    // The report is made even when something was left out. The results are still printed then, and
    // the exit status tells that they are not complete.
    const Report report = make_report(ballots, book, options.tally, options.divisions);
    out << results_text(report);
    if (!write_files(options, report, err)) {
        status = EXIT_FAULT;
    }
    return after_output(out, err, status);
}

void add_check_command(CLI::App& app, int& status) {
    // Both objects are shared with the callback, since the parser fills them after this function
    // has returned.
    const auto options = std::make_shared<CheckOptions>();
    const auto data = std::make_shared<std::string>();
    CLI::App* check = app.add_subcommand(
        "check", "list every problem of filled-in forms, for a judge before mailing one");
    check->add_option("FORM", options->forms, "a filled-in voting form (<ID>.FRM)")->required();
    check
        ->add_option("--data", *data,
                     "the contest's QH3VOTER.DAT, to check songs, players and the judge against")
        ->check(named_file());
    check->footer(
        "Each problem is one line, FORM:LINE: error: what (or note: what). Errors keep a\n"
        "row or the form from counting: a bad score, a row with missing or extra scores,\n"
        "numbers in a bar row, scores in the Length cell or before the player's name, a\n"
        "song rated twice, judge IDs that disagree; with --data also a song not in the\n"
        "contest, a row whose player is not the song's, a judge not in the data file.\n"
        "Notes: a row not scored, an assigned song with no row, a row outside\n"
        "[RATING - MAIN] (it still counts), with --data a Length unlike the data file's.\n"
        "Then a summary line per form.\n"
        "Exit status: 0 when every form can be counted as it stands, 1 when any has an\n"
        "error, 2 for wrong usage.");
    check->callback([options, data, &status] {
        // An empty string here means the option was not given, because named_file refuses an empty
        // name that was.
        if (!data->empty()) {
            options->data = *data;
        }
        status = run_check(*options, std::cout, std::cerr);
    });
}

void add_results_command(CLI::App& app, int& status) {
    const auto options = std::make_shared<ResultsOptions>();
    const auto data = std::make_shared<std::string>();
    const auto tie = std::make_shared<std::string>();
    const auto divisions = std::make_shared<std::vector<std::string>>();
    const auto csv = std::make_shared<std::string>();
    const auto judges = std::make_shared<std::string>();
    const auto comments = std::make_shared<std::string>();
    CLI::App* results =
        app.add_subcommand("results", "rank the songs and report on the judges, from all forms");
    results->add_option("FORM", options->forms, "the filled-in voting forms")->required();
    results
        ->add_option("--data", *data,
                     "the contest's QH3VOTER.DAT: every song listed, forms checked against it")
        ->check(named_file());
    results->add_option("--tie-break", *tie,
                        "order equal scores by: judges (more first) or SAM, TEC, FRM, ORI, PER "
                        "(higher mean first)");
    // This value and the normalise flag go straight into the tally options, so the defaults are
    // those of that type. The other options arrive as text and are translated in the callback.
    results
        ->add_option("--min-ratings", options->tally.min_ratings,
                     "songs scored by fewer judges are listed unranked")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    results->add_flag("--normalize", options->tally.normalize,
                      "rank by the normalised score (each judge's scores standardised)");
    results
        ->add_option("--divisions", *divisions,
                     "count only judges of these divisions: core, entrant, observer (needs --data)")
        ->delimiter(',')
        ->allow_extra_args(false); // the forms that follow are no divisions
    results->add_option("--csv", *csv, "write the results table as CSV to this file")
        ->check(named_file());
    results->add_option("--judges-csv", *judges, "write the judge report as CSV to this file")
        ->check(named_file());
    results->add_option("--comments", *comments, "write every song's comments to this file")
        ->check(named_file());
    results->footer(
        "Scores are added up in exact tenths: a judge's score for a song is the mean of\n"
        "the row's five scores (complete rows only), a song's score the mean over its\n"
        "judges. Equal scores share a rank unless --tie-break orders them.\n"
        "Rows and forms with errors are left out, each with a line on standard error.\n"
        "Exit status: 0 when every form was counted cleanly, 1 when anything was left out\n"
        "or a file could not be written, 2 for wrong usage.");
    // The capture copies the shared pointers, which keeps the parsed values alive. The status is
    // taken by reference, as the caller has to see the result.
    results->callback([=, &status] {
        const auto given = [](const std::string& s) {
            return s.empty() ? std::nullopt : std::optional<std::string>(s);
        };
        options->data = given(*data);
        options->csv = given(*csv);
        options->judges_csv = given(*judges);
        options->comments = given(*comments);
        if (!tie->empty()) {
            // The word is put in upper case first, so tec and TEC mean the same. A category is
            // stored as its position in SCORE_CATEGORIES, so the first one there gives 0.
            const std::string word = upper(*tie);
            const auto* const category = std::ranges::find(SCORE_CATEGORIES, word);
            if (word == "JUDGES") {
                options->tally.tie_break = TieBreak::judges;
            } else if (category != SCORE_CATEGORIES.end()) {
                options->tally.tie_break = TieBreak::category;
                options->tally.category =
                    static_cast<std::size_t>(category - SCORE_CATEGORIES.begin());
            } else {
                // The callback runs within the parser, so this exception takes the same way out as
                // its other usage errors, and run_results is not reached.
                throw CLI::ValidationError("--tie-break", "'" + *tie +
                                                              "' is none of judges, SAM, TEC, "
                                                              "FRM, ORI, PER");
            }
        }
        // Letters are appended below, so the list is emptied first. Otherwise a second run of the
        // callback would add to the letters of the first.
        options->divisions.clear();
        // Words become letters in the order given, and a repeated word stays repeated. The first
        // unknown word ends the run before any file is read. With no words the list stays empty,
        // and run_results then does not ask for a data file.
        for (const std::string& word : *divisions) {
            const std::optional<char> letter = letter_of_word(DIVISIONS, word);
            if (!letter) {
                throw CLI::ValidationError("--divisions",
                                           "'" + word + "' is none of " + word_list(DIVISIONS));
            }
            options->divisions.push_back(*letter);
        }
        status = run_results(*options, std::cout, std::cerr);
    });
}

} // namespace qh3::tally
