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

std::optional<std::string> read_text(const std::string& path, std::size_t most, std::ostream& err) {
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
    return std::string(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
}

// The data file decoded whole, or nothing with the reason said.
std::optional<ContestImage> read_contest(const std::string& path, std::ostream& err) {
    const std::optional<std::string> bytes = read_text(path, DATA_FILE_READ_LIMIT, err);
    if (!bytes) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                             bytes->size());
    DecodedImage decoded = decode_image(file);
    if (decoded.ended_early) {
        err << printable(path)
            << ": error: not a whole data file: " << describe(*decoded.ended_early) << "\n";
        return std::nullopt;
    }
    return std::move(decoded.image);
}

std::string problem_line(const std::string& form, const Problem& problem) {
    std::string line = printable(form) + ":";
    if (problem.line > 0) {
        line += std::to_string(problem.line) + ":";
    }
    return line + (problem.severity == Severity::error ? " error: " : " note: ") + problem.what;
}

// A form of junk has a problem on nearly every line: past this many, one line says
// how many more.
constexpr std::size_t PROBLEMS_LISTED = 40;

void list_problems(std::ostream& out, const std::string& form, const std::vector<Problem>& problems,
                   bool errors_only) {
    std::size_t listed = 0;
    for (const Problem& problem : problems) {
        if (errors_only && problem.severity != Severity::error) {
            continue;
        }
        if (listed++ < PROBLEMS_LISTED) {
            out << problem_line(form, problem) << "\n";
        }
    }
    if (listed > PROBLEMS_LISTED) {
        out << printable(form) << ": "
            << plural(listed - PROBLEMS_LISTED, errors_only ? "more error" : "more problem")
            << " not listed\n";
    }
}

// Without a data file every name a row gives is a song; past what a contest can
// hold, the forms are not of one contest, or full of misspellings.
std::optional<std::string> too_many_songs(const SongBook& book) {
    if (book.from_data() || book.songs().size() <= MAX_SONGS) {
        return std::nullopt;
    }
    return std::to_string(book.songs().size()) +
           " different songs, more than a contest can hold (" + std::to_string(MAX_SONGS) + ")";
}

bool has_error(const Ballot& ballot) {
    return std::ranges::any_of(ballot.problems,
                               [](const Problem& p) { return p.severity == Severity::error; });
}

int after_output(std::ostream& out, std::ostream& err, int status) {
    if (out.flush()) {
        return status;
    }
    err << "qh3tally: the output could not be written\n";
    return EXIT_FAULT;
}

std::string division_word(char letter) {
    const LetterMeaning* meaning = meaning_of(DIVISIONS, letter);
    return meaning != nullptr ? lower(meaning->word) : printable(std::string(1, letter));
}

// An output file that would replace an input, or another output, loses it.
std::optional<std::string> clobbered(const ResultsOptions& options) {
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
            if (std::filesystem::equivalent(**path, input, ec)) {
                return std::string(option) + " " + printable(**path) + " would replace the input " +
                       printable(input);
            }
        }
        for (const std::string& other : taken) {
            if (std::filesystem::weakly_canonical(**path) ==
                std::filesystem::weakly_canonical(other)) {
                return std::string(option) + " " + printable(**path) +
                       " is also the name of another output";
            }
        }
        taken.push_back(**path);
    }
    return std::nullopt;
}

// Each file once, however it is named: another path to a file named already (or a
// hard link to it) is left out with a note, so that one judge's form is not taken
// for two.
std::vector<std::string> distinct_files(const std::vector<std::string>& paths,
                                        std::ostream& notes) {
    std::map<std::pair<dev_t, ino_t>, std::string> seen;
    std::vector<std::string> distinct;
    for (const std::string& path : paths) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0) {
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

struct ReadBallot {
    std::string form;
    Ballot ballot;
};

// Without a data file, a misspelt or look-alike name is a song of its own, named by
// the one form that misspells it.
std::vector<std::pair<std::size_t, std::string>>
songs_named_once(const std::vector<ReadBallot>& ballots, std::size_t songs) {
    std::vector<std::size_t> forms(songs);
    std::vector<const std::string*> naming(songs);
    for (const ReadBallot& read : ballots) {
        for (const std::size_t song : read.ballot.named) {
            if (forms[song]++ == 0) {
                naming[song] = &read.form;
            }
        }
    }
    std::vector<std::pair<std::size_t, std::string>> once;
    for (std::size_t song = 0; song < songs; ++song) {
        if (forms[song] == 1) {
            once.emplace_back(song, *naming[song]);
        }
    }
    return once;
}

// The form that names the most songs, where too many are named.
std::string most_songs(const std::vector<ReadBallot>& ballots) {
    const auto most = std::ranges::max_element(
        ballots, {}, [](const ReadBallot& read) { return read.ballot.named.size(); });
    return printable(most->form) + " alone names " + std::to_string(most->ballot.named.size());
}

// Ordered by their text alone: the order the forms were named in, judge-ID order
// for *.FRM, would tell who wrote which; the same forms still give the same file.
std::vector<std::vector<std::string>>
comments_by_song(const std::vector<const ReadBallot*>& counted, std::size_t songs) {
    std::vector<std::vector<std::string>> comments(songs);
    for (const ReadBallot* read : counted) {
        for (const auto& [song, text] : read->ballot.comments) {
            comments[song].push_back(text);
        }
    }
    for (std::vector<std::string>& texts : comments) {
        std::ranges::sort(texts);
    }
    return comments;
}

} // namespace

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
        const std::optional<std::string> text = read_text(path, FORM_READ_LIMIT, out);
        if (!text) {
            status = EXIT_FAULT;
            continue;
        }
        SongBook book = contest ? SongBook(*contest) : SongBook();
        Ballot ballot = make_ballot(read_form(path, *text), book);
        if (const auto many = too_many_songs(book)) {
            ballot.problems.insert(ballot.problems.begin(),
                                   {0, Severity::error, "the form names " + *many});
        }
        list_problems(out, path, ballot.problems, false);
        out << printable(path) << ": " << ballot.scored << " of " << plural(ballot.songs, "song")
            << " fully scored, " << ballot.commented << " commented, "
            << plural(ballot.problems.size(), "problem") << "\n";
        if (has_error(ballot)) {
            status = EXIT_FAULT;
        }
    }
    return after_output(out, err, status);
}

int run_results(const ResultsOptions& options, std::ostream& out, std::ostream& err) {
    if (!options.divisions.empty() && !options.data) {
        err << "--divisions needs --data: the judges' divisions are in the data file\n";
        return EXIT_USAGE;
    }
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
    if (const auto many = too_many_songs(book)) {
        err << "error: the forms name " << *many << "; " << most_songs(ballots)
            << ". Without --data each name in a row is a song; nothing is tallied.\n";
        return after_output(out, err, EXIT_FAULT);
    }

    // One judge, two forms: which is the right one is the coordinator's call. A form
    // left out already for its ID takes no other form with it.
    std::map<std::string, std::vector<std::size_t>> by_judge;
    for (std::size_t i = 0; i < ballots.size(); ++i) {
        if (ballots[i].ballot.counted) {
            by_judge[*ballots[i].ballot.judge].push_back(i);
        }
    }
    for (const auto& [judge, forms] : by_judge) {
        if (forms.size() < 2) {
            continue;
        }
        std::string names;
        for (const std::size_t i : forms) {
            names += (names.empty() ? "" : ", ") + printable(ballots[i].form);
        }
        for (const std::size_t i : forms) {
            ballots[i].ballot.counted = false;
            ballots[i].ballot.problems.insert(ballots[i].ballot.problems.begin(),
                                              {0, Severity::error,
                                               "judge " + printable(judge) + " has " +
                                                   std::to_string(forms.size()) + " forms (" +
                                                   names + ")"});
        }
    }

    std::vector<const ReadBallot*> counted;
    std::vector<std::string> divisions;
    std::vector<std::pair<std::size_t, std::size_t>> assignment;
    std::string not_counted;
    for (const ReadBallot& read : ballots) {
        list_problems(err, read.form, read.ballot.problems, true);
        if (has_error(read.ballot)) {
            status = EXIT_FAULT;
        }
        if (!read.ballot.counted) {
            err << printable(read.form) << ": the whole form is not counted\n";
            status = EXIT_FAULT;
            continue;
        }
        std::string division;
        if (contest) {
            const char letter = book.judge(*read.ballot.judge)->division;
            division = division_word(letter);
            if (!options.divisions.empty() &&
                std::ranges::find(options.divisions, letter) == options.divisions.end()) {
                not_counted += (not_counted.empty() ? "" : ", ") + printable(*read.ballot.judge) +
                               " (" + division + ")";
                continue;
            }
        }
        counted.push_back(&read);
        divisions.push_back(division);
        if (contest) {
            assignment.emplace_back(read.ballot.assigned_votes, read.ballot.extra_votes);
        }
    }

    std::vector<JudgeVotes> votes;
    votes.reserve(counted.size());
    std::transform(counted.begin(), counted.end(), std::back_inserter(votes),
                   [](const ReadBallot* read) { return read->ballot.votes; });
    Report report;
    report.songs = book.songs();
    report.results = tally(report.songs.size(), votes, options.tally);
    report.options = options.tally;
    report.divisions = divisions;
    report.assignment = assignment;
    report.forms = counted.size();
    report.comments = comments_by_song(counted, report.songs.size());
    if (!book.from_data()) {
        report.songs_from_forms = true;
        report.named_once = songs_named_once(ballots, report.songs.size());
    }
    if (!options.divisions.empty()) {
        std::string words;
        for (const char letter : options.divisions) {
            words += (words.empty() ? "" : ", ") + division_word(letter);
        }
        report.counted = "Counted: judges of the divisions " + words +
                         "; not counted: " + (not_counted.empty() ? "none" : not_counted) + ".";
    }

    out << results_text(report);
    using Writer = std::pair<const std::optional<std::string>*, std::string (*)(const Report&)>;
    const std::array<Writer, 3> files{{
        {&options.csv, results_csv},
        {&options.judges_csv, judges_csv},
        {&options.comments, comments_text},
    }};
    for (const auto& [path, make] : files) {
        if (!*path) {
            continue;
        }
        const ReplaceResult written = replace_file(**path, make(report));
        if (written.outcome != Replaced::done) {
            err << printable(**path) << ": error: cannot be written: " << written.why << "\n";
            status = EXIT_FAULT;
        }
    }
    return after_output(out, err, status);
}

void add_check_command(CLI::App& app, int& status) {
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
    results->callback([=, &status] {
        const auto given = [](const std::string& s) {
            return s.empty() ? std::nullopt : std::optional<std::string>(s);
        };
        options->data = given(*data);
        options->csv = given(*csv);
        options->judges_csv = given(*judges);
        options->comments = given(*comments);
        if (!tie->empty()) {
            const std::string word = upper(*tie);
            const auto* const category = std::ranges::find(SCORE_CATEGORIES, word);
            if (word == "JUDGES") {
                options->tally.tie_break = TieBreak::judges;
            } else if (category != SCORE_CATEGORIES.end()) {
                options->tally.tie_break = TieBreak::category;
                options->tally.category =
                    static_cast<std::size_t>(category - SCORE_CATEGORIES.begin());
            } else {
                throw CLI::ValidationError("--tie-break", "'" + *tie +
                                                              "' is none of judges, SAM, TEC, "
                                                              "FRM, ORI, PER");
            }
        }
        options->divisions.clear();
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
