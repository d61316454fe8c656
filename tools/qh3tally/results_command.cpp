// qh3tally results: every form read, counted and tallied, the results shown and
// the files asked for written.
#include "common/paths.h"
#include "common/text.h"
#include "contest/format.h"
#include "contest/letters.h"
#include "contest/rating_layout.h"
#include "tally/ballot.h"
#include "tally/form_reader.h"
#include "tally/published.h"
#include "tally/render.h"
#include "tally/report.h"
#include "tools/cli/options.h"
#include "tools/qh3tally/commands.h"
#include "tools/qh3tally/inputs.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <memory>
#include <utility>

namespace qh3::tally {
namespace {

// An output file that would replace an input, or another output, loses it; names
// are one file as the file system takes them (on Windows, in any letter case).
std::optional<std::string> clobbered(const ResultsOptions& options,
                                     const std::vector<std::string>& forms) {
    // Each option's word stands beside the address of its value, so one loop can check the four
    // paths and name the option at fault. The array's order decides which clash is told first, and
    // only that one is told.
    const std::array<std::pair<const char*, const std::optional<std::string>*>, 4> outputs{{
        {"--csv", &options.csv},
        {"--judges-csv", &options.judges_csv},
        {"--comments", &options.comments},
        {"--html", &options.html},
    }};
    // A copy, since the data file joins the forms as something no output may replace.
    std::vector<std::string> inputs = forms;
    if (options.data) {
        inputs.push_back(*options.data);
    }
    // Outputs already passed, in the order of the array. With --csv a.txt --html a.txt, the first
    // is put here and the second is the one refused.
    std::vector<std::string> taken;
    for (const auto& [option, path] : outputs) {
        if (!*path) {
            continue;
        }
        const std::string& name = **path; // a binding no lambda of Clang 14 can capture
        const auto same = [&](const std::string& other) { return same_file(name, other); };
        // Inputs are looked at before the other outputs, so a name that is both is told as the
        // input it would replace.
        if (const auto input = std::ranges::find_if(inputs, same); input != inputs.end()) {
            return std::string(option) + " " + shown_path(name) + " would replace the input " +
                   shown_path(*input);
        }
        if (std::ranges::any_of(taken, same)) {
            return std::string(option) + " " + shown_path(name) +
                   " is also the name of another output";
        }
        // Added only after both searches: put in sooner, the name would match itself and every
        // output would be refused.
        taken.push_back(name);
    }
    return std::nullopt;
}

// Every form named, read and matched to the book, its bytes kept in `bytes`; false
// when one cannot be read.
bool read_ballots(const std::vector<std::string>& forms, SongBook& book,
                  std::vector<ReadBallot>& ballots, std::vector<FormBytes>& bytes,
                  std::ostream& err) {
    // The ballot goes in first because the line after takes the judge from `ballots.back()`. One
    // entry goes to each list per form, so equal indexes mean the same form. The book is passed on
    // to each make_ballot in turn, so the order of the forms is the order in which it meets their
    // songs.
    return each_form_file(forms, err, [&](const FormInput& form) {
        ballots.push_back({form.name, make_ballot(read_form(form.name, form.text), book)});
        bytes.push_back({ballots.back().ballot.judge, form.name, form.text});
    });
}

// Each form's errors, and a line for each form left out whole; false when any.
bool say_what_is_left_out(const std::vector<ReadBallot>& ballots, Terminal terminal,
                          std::ostream& err) {
    // Stays true over problems that has_error does not count: those are printed all the same, but
    // do not change the exit status.
    bool clean = true;
    for (const ReadBallot& read : ballots) {
        err << on_terminal(problem_lines(read.form, read.ballot.problems, true), terminal);
        clean = clean && !has_error(read.ballot);
        // Asked apart from has_error, so a form that is not counted makes the result false
        // whatever its list of problems holds.
        if (!read.ballot.counted) {
            err << shown_path(read.form) << ": the whole form is not counted\n";
            clean = false;
        }
    }
    return clean;
}

// The files asked for, each written whole or not at all; false when any is not.
bool write_files(const ResultsOptions& options, const Report& report, const std::string& page,
                 std::ostream& err) {
    using Writer = std::pair<const std::optional<std::string>*, std::string (*)(const Report&)>;
    // Only what is rendered from the report alone fits this table. The page needs the ballots, the
    // book and the bytes as well, so it comes in ready made and is written after the loop.
    const std::array<Writer, 3> files{{
        {&options.csv, results_csv},
        {&options.judges_csv, judges_csv},
        {&options.comments, comments_text},
    }};
    bool written = true;
    for (const auto& [path, render] : files) {
        // The text is rendered only for an option that was given. A failed write is remembered and
        // the loop goes on, so one bad path does not cost the other files.
        if (*path && !cli::write_output(**path, render(report), err)) {
            written = false;
        }
    }
    if (options.html && !cli::write_output(*options.html, page, err)) {
        written = false;
    }
    return written;
}

// What a POSIX shell takes as a word of its own, unquoted.
constexpr std::string_view SHELL_PLAIN = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789._-+=,:@%/";

// The page's line that names the program and version that made it.
constexpr std::string_view GENERATOR = R"(<meta name="generator" content=")";

// A word as a POSIX shell takes it back: bare when nothing in it is special, else in
// single quotes, a quote within as '"'"' (no backslash, which the page shows as
// \x5C).
std::string shell_word(std::string_view word) {
    // An empty word has no special character either, but bare it would vanish from the command
    // line; it falls through and becomes ''.
    if (!word.empty() && word.find_first_not_of(SHELL_PLAIN) == std::string_view::npos) {
        return std::string(word);
    }
    std::string quoted = "'";
    for (const char c : word) {
        // Within single quotes a shell has no escape, so the quoting is closed, the quote given in
        // double quotes, and the quoting opened again: it's becomes 'it'"'"'s'.
        quoted += c == '\'' ? std::string(R"('"'"')") : std::string(1, c);
    }
    return quoted + "'";
}

// The options that shape the page, in one order, files by their names alone: the
// page says nothing of the folders it was made in.
std::string page_options(const ResultsOptions& options) {
    // This text goes into the page's foot, and --verify compares the page byte for byte. A change
    // in the order, the spacing or the choice of what is written here makes pages already made
    // fail to match.
    std::string typed;
    // A space comes before each option but the first. An empty value writes the option alone,
    // which is how the flags are added.
    const auto add = [&typed](std::string_view option, std::string_view value = "") {
        typed += (typed.empty() ? "" : " ") + std::string(option);
        if (!value.empty()) {
            typed += " " + shell_word(value);
        }
    };
    if (options.data) {
        add("--data", base_name(*options.data));
    }
    const TallyOptions& rules = options.tally;
    // Any other tie break writes nothing, so the line shows the option only where it orders
    // something.
    if (rules.tie_break == TieBreak::judges) {
        add("--tie-break", "judges");
    } else if (rules.tie_break == TieBreak::category) {
        add("--tie-break", SCORE_CATEGORIES.at(rules.category));
    }
    // Compared with a freshly made TallyOptions, not with what was typed: giving the default by
    // hand yields the same page as leaving the option out.
    if (rules.min_ratings != TallyOptions{}.min_ratings) {
        add("--min-ratings", std::to_string(rules.min_ratings));
    }
    if (rules.normalize) {
        add("--normalize");
    }
    if (!options.divisions.empty()) {
        std::string words;
        for (const char letter : options.divisions) {
            // Letters are turned back into words and joined with commas, the form that --divisions
            // splits again, such as core,entrant.
            words += (words.empty() ? "" : ",") + division_word(letter);
        }
        add("--divisions", words);
    }
    if (!options.rules.empty()) {
        std::string words;
        for (const Rule rule : options.rules) {
            // The rule's number is its index in RULE_WORDS, the reverse of the step in rules_of.
            // The order is kept because the first rule ranks.
            words += (words.empty() ? "" : ",") +
                     std::string(RULE_WORDS.at(static_cast<std::size_t>(rule)));
        }
        add("--rules", words);
    }
    // Resamples and seed are written inside this branch alone, as set_confidence refuses both
    // without --confidence. Each is left out at its default.
    if (options.confidence) {
        add("--confidence");
        if (options.confidence->resamples != DEFAULT_RESAMPLES) {
            add("--resamples", std::to_string(options.confidence->resamples));
        }
        if (options.confidence->seed != DEFAULT_SEED) {
            add("--seed", std::to_string(options.confidence->seed));
        }
    }
    if (options.name_judges) {
        add("--name-judges");
    }
    if (options.contest) {
        add("--contest", base_name(*options.contest));
    }
    // The title is free text, so shell_word matters most here: Spring Final is written as 'Spring
    // Final'.
    if (options.title) {
        add("--title", *options.title);
    }
    return typed;
}

// The page these forms give, as results_html makes it with the options.
std::string the_page(const ResultsOptions& options, const Report& report,
                     const std::vector<ReadBallot>& ballots, const SongBook& book,
                     const std::vector<FormBytes>& bytes, const std::string& title) {
    // One digest of all the forms' bytes serves twice: its key goes into the judges' places, and
    // its count and SHA-256 go into the foot.
    const FormsDigest digest = digest_forms(bytes);
    std::vector<std::string> ids;
    for (const ReadBallot& read : ballots) {
        // A form may name no judge; it then takes no part in giving out places.
        if (read.ballot.judge) {
            ids.push_back(*read.ballot.judge);
        }
    }
    // Worked out once from all ballots and used for the main report and each division's, so that a
    // judge carries the same letter all over the page.
    const auto places = judge_places(ids, digest.key);
    // Every report that reaches the page goes through here. One passed to the page directly would
    // show the judges' IDs without --name-judges.
    const auto shown = [&](const Report& plain) {
        return options.name_judges ? plain : with_judges_lettered(plain, places, ballots);
    };
    PageOptions page;
    page.title = title;
    // Must begin as `ours` does in verdict, which compares the two texts whole before it looks at
    // the rest of the page.
    page.generator = "qh3tally " QH3_VERSION;
    // One division's ranking is the page's own.
    if (options.divisions.size() > 1) {
        // With core,entrant the page holds the joint ranking and two more, one tallied from each
        // division alone. These are made anew from the ballots, without the rules and the
        // confidence that run_results adds to the main report.
        for (const char letter : options.divisions) {
            page.divisions.emplace_back(
                division_word(letter),
                shown(make_report(ballots, book, options.tally, std::vector<char>{letter})));
        }
    }
    page.foot = PageFoot{digest.forms, digest.sha256, page_options(options)};
    return results_html(shown(report), page);
}

// Whether `page` is the one these forms give, said on `out`: EXIT_SOUND when it is
// byte for byte, EXIT_FAULT when not, EXIT_USAGE for a page that no such comparison
// can hold (another program's or version's).
int verdict(const std::string& path, const std::string& made, Terminal terminal, std::ostream& out,
            std::ostream& err) {
    // read_page_text has `err` for its own message, so an unreadable page ends here with no
    // further word.
    const std::optional<std::string> page = read_page_text(path, err);
    if (!page) {
        return EXIT_FAULT;
    }
    const std::size_t at = page->find(GENERATOR);
    // When the line is not found, `end` takes npos too, without a search from npos plus a length,
    // which would wrap round to a small offset. One test of `end` then covers both a missing line
    // and a missing closing quote.
    const std::size_t end = at == std::string::npos ? at : page->find('"', at + GENERATOR.size());
    const std::string ours = "qh3tally " QH3_VERSION;
    if (end == std::string::npos) {
        err << shown_path(path)
            << ": error: no results page of qh3tally (it has no generator line)\n";
        return EXIT_USAGE;
    }
    // The text between the quotes: from the end of GENERATOR up to, and without, the closing
    // quote.
    const std::string theirs = page->substr(at + GENERATOR.size(), end - at - GENERATOR.size());
    // Comes before the comparison of bytes: another version's page may differ though the forms are
    // the same, and that must not be told as forms that do not match.
    if (theirs != ours) {
        // The name was read out of the page, so it goes through for_terminal before it is shown.
        err << on_terminal(shown_path(path) + ": error: made by " + for_terminal(theirs) +
                               ", and this is " + ours +
                               ": only the version that made a page gives its bytes; verify it "
                               "with that one\n",
                           terminal);
        return EXIT_USAGE;
    }
    if (*page == made) {
        out << shown_path(path) << ": the forms give this page, byte for byte\n";
        return EXIT_SOUND;
    }
    // The comparison stops at the end of the shorter text. A page cut short therefore differs at
    // its own length, one past its last byte.
    const auto differs = std::ranges::mismatch(*page, made).in1;
    const auto byte = static_cast<std::size_t>(differs - page->begin());
    const auto line = std::count(page->begin(), differs, '\n') + 1;
    out << shown_path(path) << ": the forms do not give this page: it differs from byte " << byte
        << " (line " << line << ")\n";
    return EXIT_FAULT;
}

} // namespace

// Wrong usage is sorted out first, before any form or data file is read. Then come the contest,
// the forms, the tally and the page, and only at the end is anything shown or written. A step that
// fails outright returns at once; forms and rows left out only turn `status` to EXIT_FAULT, and
// the results still appear.
int run_results(const ResultsOptions& options, std::ostream& out, std::ostream& err) {
    if (!options.divisions.empty() && !options.data) {
        err << "--divisions needs --data: the judges' divisions are in the data file\n";
        return EXIT_USAGE;
    }
    // --verify does in place of --html here and in the next two checks, because it builds the same
    // page and so needs the options that shape it.
    if (options.title && !options.html && !options.verify) {
        err << "--title needs --html: the title is the page's\n";
        return EXIT_USAGE;
    }
    if (options.contest && !options.html && !options.verify) {
        err << "--contest needs --html: the contest's name is the page's title\n";
        return EXIT_USAGE;
    }
    if (options.name_judges && !options.html && !options.verify) {
        err << "--name-judges needs --html: the text and CSV files name the judges always\n";
        return EXIT_USAGE;
    }
    if (options.verify && (options.html || options.csv || options.judges_csv || options.comments)) {
        err << "--verify writes nothing: leave out --html, --csv, --judges-csv and --comments\n";
        return EXIT_USAGE;
    }
    // The names are settled before the check for clobbering, so that outputs are compared with the
    // files that will be read.
    const cli::NamedFiles named = cli::named_files(options.forms);
    if (const auto why = clobbered(options, named.files)) {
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
    // --title wins over the contest's name, and that over the plain word Results. With --title the
    // contest's file is not read at all, though page_options still writes --contest.
    std::string title = options.title.value_or("Results");
    if (options.contest && !options.title && options.contest_name) {
        const std::optional<std::string> name = options.contest_name(*options.contest, err);
        if (!name) {
            return EXIT_FAULT;
        }
        title = "Results of " + *name;
    }
    // With a data file the book starts from its songs; without one it starts empty, and the forms'
    // rows name the songs as they are read.
    SongBook book = contest ? SongBook(*contest) : SongBook();
    std::vector<ReadBallot> ballots;
    std::vector<FormBytes> bytes;
    // Called on a line of its own, so its messages come before those of the forms and are given
    // whatever the reading brings.
    const bool all_found = cli::all_matched(named, err);
    // read_ballots stands left of the && so that it runs even when a name matched nothing: the
    // forms that were found are still tallied, with EXIT_FAULT as the status.
    int status =
        read_ballots(named.files, book, ballots, bytes, err) && all_found ? EXIT_SOUND : EXIT_FAULT;
    // Asked as soon as all forms are read, before the tally, since a book this large is refused
    // whole rather than shown in part.
    if (const auto many = too_many_songs(book)) {
        err << "error: the forms name " << *many << "; " << most_songs(ballots)
            << ". Without --data each name in a row is a song; nothing is tallied.\n";
        return after_output(out, err, EXIT_FAULT);
    }
    // Runs ahead of both the messages and the tally, so what it marks in the ballots is told to
    // the user and heeded in the report.
    leave_out_judges_twice(ballots);
    if (!say_what_is_left_out(ballots, options.terminal, err)) {
        status = EXIT_FAULT;
    }
    Report report = make_report(ballots, book, options.tally, options.divisions);
    // Rules and confidence are added to the finished report, and before the page, the text and the
    // files are made from it, so that all of them show the same.
    add_rules(report, options.rules);
    if (options.confidence) {
        // Counts the judges that reached the report, not the forms given: three forms of which two
        // were left out stop here with 1 judge. The return comes before any output, as the message
        // promises.
        if (report.votes.size() < 2) {
            err << "error: --confidence: an interval of ranks needs at least 2 judges, and "
                << plural(report.votes.size(), "judge")
                << (report.votes.size() == 1 ? " was" : " were")
                << " counted; nothing is shown or written\n";
            return after_output(out, err, EXIT_FAULT);
        }
        add_confidence(report, *options.confidence);
    }
    // The page is built only when something needs it, and by the same call for --html and
    // --verify; two ways of building it could drift apart and break the comparison.
    const std::string page = options.html || options.verify
                                 ? the_page(options, report, ballots, book, bytes, title)
                                 : std::string();
    if (options.verify) {
        // The verdict alone is the exit status here; `status` is not used. Forms left out when the
        // page was made are left out again now, and the page can still match.
        return after_output(out, err, verdict(*options.verify, page, options.terminal, out, err));
    }
    // Shown before the files are written, so a path that cannot be written does not keep the
    // results from the terminal.
    out << on_terminal(results_text(report, options.terminal), options.terminal);
    if (!write_files(options, report, page, err)) {
        status = EXIT_FAULT;
    }
    return after_output(out, err, status);
}

namespace {

// --tie-break's word: judges, or a category's abbreviation in any case.
void set_tie_break(TallyOptions& tally, const std::string& word) {
    const std::string upper_word = upper(word);
    // Looked up in capitals, so sam and SAM are one. The result is used only after the word JUDGES
    // has been ruled out and the end tested.
    const auto* const category = std::ranges::find(SCORE_CATEGORIES, upper_word);
    if (upper_word == "JUDGES") {
        tally.tie_break = TieBreak::judges;
    } else if (category != SCORE_CATEGORIES.end()) {
        tally.tie_break = TieBreak::category;
        // The index in SCORE_CATEGORIES, from which page_options later finds the abbreviation
        // again.
        tally.category = static_cast<std::size_t>(category - SCORE_CATEGORIES.begin());
    } else {
        throw CLI::ValidationError("--tie-break",
                                   "'" + word + "' is none of judges, SAM, TEC, FRM, ORI, PER");
    }
}

// Letters come out in the order of the words, which is the order of the divisions on the page. The
// first unknown word ends it with a usage error.
std::vector<char> division_letters(const std::vector<std::string>& words) {
    std::vector<char> letters;
    for (const std::string& word : words) {
        const std::optional<char> letter = letter_of_word(DIVISIONS, word);
        if (!letter) {
            throw CLI::ValidationError("--divisions",
                                       "'" + word + "' is none of " + word_list(DIVISIONS));
        }
        letters.push_back(*letter);
    }
    return letters;
}

// --rules' words, each once; the first ranks.
std::vector<Rule> rules_of(const std::vector<std::string>& words) {
    std::vector<Rule> rules;
    for (const std::string& word : words) {
        // Matched as typed: unlike --tie-break, these words must be in the letter case of
        // RULE_WORDS.
        const auto* const known = std::ranges::find(RULE_WORDS, word);
        if (known == RULE_WORDS.end()) {
            throw CLI::ValidationError("--rules", "'" + word +
                                                      "' is none of mean, median, trimmed, "
                                                      "normalized");
        }
        // The position becomes the enum's value, so RULE_WORDS and Rule must keep one order; a
        // word moved in the table alone would select another rule.
        const auto rule = static_cast<Rule>(known - RULE_WORDS.begin());
        if (std::ranges::find(rules, rule) != rules.end()) {
            throw CLI::ValidationError("--rules", "'" + word + "' is named twice");
        }
        rules.push_back(rule);
    }
    return rules;
}

// --seed's number: decimal digits alone, up to 2^64 - 1.
std::uint64_t seed_of(const std::string& text) {
    // The text must be used up whole. 12x stops at the x, a leading minus or space fails the test
    // of the first character, and 18446744073709551616 is one too many and comes back as an error.
    // Emptiness is tested before `front()`, which needs a character.
    std::uint64_t seed = 0;
    const char* const end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, seed);
    if (text.empty() || text.front() < '0' || text.front() > '9' || error != std::errc() ||
        at != end) {
        throw CLI::ValidationError("--seed", "'" + text +
                                                 "' is no whole number from 0 to "
                                                 "18446744073709551615");
    }
    return seed;
}

// The options as typed, before they are turned into ResultsOptions.
struct Typed {
    // Some options are bound to fields in here and need no second step: the forms, --min-ratings,
    // --normalize and --name-judges. The others land in the plain fields below and are moved over
    // by the callback.
    ResultsOptions options;
    std::string data;
    std::string tie;
    std::vector<std::string> divisions;
    std::string csv;
    std::string judges;
    std::string comments;
    std::string html;
    std::string title;
    std::string contest;
    std::string verify;
    std::vector<std::string> rules;
    bool confidence = false;
    std::uint32_t resamples = DEFAULT_RESAMPLES;
    // Kept as text so that seed_of decides what counts as a number.
    std::string seed;
};

void add_confidence_options(CLI::App& results, Typed& typed) {
    // One argument holds the whole list, split at commas. Without allow_extra_args(false), the
    // forms after --rules mean,median would be taken for more rules.
    results
        .add_option("--rules", typed.rules,
                    "rank under each of these rules side by side: mean, median, trimmed, "
                    "normalized; the first ranks")
        ->delimiter(',')
        ->allow_extra_args(false);
    results.add_flag("--confidence", typed.confidence,
                     "show how sure each rank is (resampling the judges) and how far the "
                     "judges agree");
    results
        .add_option("--resamples", typed.resamples,
                    "how many resamples of the judges (needs --confidence)")
        ->check(CLI::Range(std::uint32_t{1}, MOST_RESAMPLES))
        ->capture_default_str();
    results.add_option("--seed", typed.seed,
                       "the random numbers' seed, a whole number (default: " +
                           std::to_string(DEFAULT_SEED) + "; needs --confidence)");
}

// --resamples and --seed mean nothing without --confidence.
void set_confidence(const CLI::App& results, const Typed& typed, ResultsOptions& chosen) {
    for (const char* option : {"--resamples", "--seed"}) {
        // Asks whether the option was typed, not what its value is, so --resamples with the
        // default number is refused as well.
        if (!typed.confidence && results.count(option) > 0) {
            throw CLI::ValidationError(option, "needs --confidence");
        }
    }
    if (typed.confidence) {
        ConfidenceOptions confidence;
        confidence.resamples = typed.resamples;
        // Without --seed, the seed that ConfidenceOptions starts with stays.
        if (results.count("--seed") > 0) {
            confidence.seed = seed_of(typed.seed);
        }
        chosen.confidence = confidence;
    }
}

void add_output_options(CLI::App& results, Typed& typed, bool contest) {
    results.add_option("--csv", typed.csv, "write the results table as CSV to this file")
        ->check(cli::a_name());
    results.add_option("--judges-csv", typed.judges, "write the judge report as CSV to this file")
        ->check(cli::a_name());
    results.add_option("--comments", typed.comments, "write every song's comments to this file")
        ->check(cli::a_name());
    results
        .add_option("--html", typed.html,
                    "write the results page to this file: one HTML file, nothing fetched")
        ->check(cli::a_name());
    // The option exists only in a program that passed a reader for the contest's name; elsewhere
    // --contest is unknown to the parser.
    if (contest) {
        results
            .add_option("--contest", typed.contest,
                        "the contest's description (CONTEST.toml): the page's title is "
                        "Results of its name, unless --title")
            ->check(cli::a_name());
    }
    results
        .add_option("--verify", typed.verify,
                    "say whether the forms, with the options the page names, give this page "
                    "byte for byte; writes nothing")
        ->check(cli::a_name());
    results.add_flag("--name-judges", typed.options.name_judges,
                     "the page names the judges by their IDs, not as Judge A, Judge B ...");
    // A CLI11 validator returns its complaint, and an empty string means accepted.
    results
        .add_option("--title", typed.title,
                    "the page's title (default: Results; needs --html or --verify)")
        ->check(CLI::Validator(
            [](const std::string& title) {
                return title.empty() ? std::string("an empty title leaves the page without one")
                                     : std::string();
            },
            "TEXT"));
}

} // namespace

// For a program with no reader of contest names: the null pointer leaves --contest out.
void add_results_command(CLI::App& app, int& status) {
    add_results_command(app, status, nullptr);
}

void add_results_command(CLI::App& app, int& status, ContestNameReader contest_name) {
    // CLI11 keeps references to these fields and fills them while parsing, after this function has
    // returned. The callback's copy of the pointer keeps them alive until then; a local Typed
    // would leave them dangling.
    const auto typed = std::make_shared<Typed>();
    ResultsOptions& options = typed->options;
    options.contest_name = contest_name;
    CLI::App* results =
        app.add_subcommand("results", "rank the songs and report on the judges, from all forms");
    results->add_option("FORM", options.forms, "the filled-in voting forms")->required();
    results
        ->add_option("--data", typed->data,
                     "the contest's QH3VOTER.DAT: every song listed, forms checked against it")
        ->check(cli::a_name());
    results->add_option("--tie-break", typed->tie,
                        "order equal scores by: judges (more first) or SAM, TEC, FRM, ORI, PER "
                        "(higher mean first)");
    results
        ->add_option("--min-ratings", options.tally.min_ratings,
                     "songs scored by fewer judges are listed unranked")
        // A contest has at most as many judges as the data file has records.
        ->check(CLI::Range(std::size_t{1}, MAX_RECORDS))
        ->capture_default_str();
    results->add_flag("--normalize", options.tally.normalize,
                      "rank by the normalised score (each judge's scores standardised)");
    results
        ->add_option("--divisions", typed->divisions,
                     "count only judges of these divisions: core, entrant, observer (needs --data)")
        ->delimiter(',')
        ->allow_extra_args(false); // the forms that follow are no divisions
    add_output_options(*results, *typed, contest_name != nullptr);
    add_confidence_options(*results, *typed);
    results->footer(
        "Scores are added up in exact tenths: a judge's score for a song is the mean of\n"
        "the row's five scores (complete rows only), a song's score the mean over its\n"
        "judges. Equal scores share a rank unless --tie-break orders them.\n"
        "Rows and forms with errors are left out, each with a line on standard error.\n"
        "Exit status: 0 when every form was counted cleanly, 1 when anything was left out\n"
        "or a file could not be written, 2 for wrong usage. With --verify: 0 when the forms\n"
        "give the page byte for byte, 1 when not, 2 for wrong usage or a page that no\n"
        "version but another one of qh3tally can have made.");
    // Runs during the parse, once the options are filled in, so a ValidationError thrown in it
    // comes out of the parse like any other usage error. `status` is held by reference and must
    // outlive the parse; it is set only if the run is reached.
    results->callback([typed, results, &status] {
        ResultsOptions& chosen = typed->options;
        chosen.data = cli::given(typed->data);
        chosen.csv = cli::given(typed->csv);
        chosen.judges_csv = cli::given(typed->judges);
        chosen.comments = cli::given(typed->comments);
        chosen.html = cli::given(typed->html);
        chosen.verify = cli::given(typed->verify);
        chosen.contest = cli::given(typed->contest);
        // Goes by whether --title was typed, so that an absent title stays apart from a given one
        // and run_results can fall back on the contest's name.
        if (results->count("--title") > 0) {
            chosen.title = typed->title;
        }
        if (!typed->tie.empty()) {
            set_tie_break(chosen.tally, typed->tie);
        }
        chosen.divisions = division_letters(typed->divisions);
        set_confidence(*results, *typed, chosen);
        chosen.rules = rules_of(typed->rules);
        if (!chosen.rules.empty()) {
            // Tests the flag as typed, so it must stand before ranked_by replaces the tally
            // options below.
            if (chosen.tally.normalize) {
                throw CLI::ValidationError("--normalize",
                                           "with --rules, name normalized first there instead");
            }
            // The first rule settles the main ranking, on top of the tie break and the least
            // number of ratings already chosen.
            chosen.tally = ranked_by(chosen.tally, chosen.rules.front());
        }
        chosen.terminal = terminal_of_environment();
        status = run_results(chosen, std::cout, std::cerr);
    });
}

} // namespace qh3::tally
