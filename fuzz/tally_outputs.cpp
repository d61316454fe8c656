// qh3tally check and results over any form text, as the program runs them: forms
// read from files, tallied, and every output written. What reaches the terminal,
// the comments file and the CSV files is valid UTF-8 of letters and visible
// characters and the line ends the program writes: no control, bidirectional
// control, invisible format character, unassigned or private code point or
// noncharacter; a terminal not in UTF-8 gets printable ASCII alone; the CSV files
// begin with their byte-order mark; no CSV text cell starts a formula; the same
// forms give the same bytes again. The input is one form, or two (judges 11111 and 22222) where a
// line "--8<--" parts it; each is tallied with and without the test contest's
// data file.
#include "fuzz/property.h"
#include "tools/qh3tally/commands.h"
#include "unicode/unicode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qh3::tally;

constexpr std::string_view FORM_BREAK = "\n--8<--\n";

// A folder of its own for the run, in memory where there is a tmpfs: each input
// writes three files, each synced. A run that ends in a crash leaves it behind.
const fs::path& scratch() {
    // Kept to the end, for the handler that removes the folder at exit.
    static const fs::path& folder = *new fs::path([] {
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string name = (base / "qh3-tally-outputs-XXXXXX").string();
        QH3_REQUIRE(mkdtemp(name.data()) != nullptr);
        QH3_REQUIRE(std::atexit([] { fs::remove_all(scratch()); }) == 0);
        return fs::path(name);
    }());
    return folder;
}

void put(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    QH3_REQUIRE(out.flush());
}

// The file's bytes, or nothing when the run wrote none.
std::optional<std::string> taken(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    fs::remove(path);
    return bytes;
}

struct Outputs {
    int status = 0;
    std::string out;
    std::string err;
    std::optional<std::string> csv;
    std::optional<std::string> judges_csv;
    std::optional<std::string> comments;
    bool operator==(const Outputs&) const = default;
};

std::vector<std::string> write_forms(std::string_view text) {
    const std::size_t at = text.find(FORM_BREAK);
    std::vector<std::string> forms{(scratch() / "11111.FRM").string()};
    put(forms[0], text.substr(0, at));
    fs::remove(scratch() / "22222.FRM");
    if (at != std::string_view::npos) {
        forms.push_back((scratch() / "22222.FRM").string());
        put(forms[1], text.substr(at + FORM_BREAK.size()));
    }
    return forms;
}

Outputs results(const std::vector<std::string>& forms, bool with_data) {
    ResultsOptions options;
    options.forms = forms;
    options.csv = (scratch() / "results.csv").string();
    options.judges_csv = (scratch() / "judges.csv").string();
    options.comments = (scratch() / "comments.txt").string();
    options.terminal = Terminal::utf8;
    if (with_data) {
        // Every choice that changes what the report says, and negative normalised
        // scores for the numeric cells.
        options.data = QH3_FUZZ_TALLY_DATA;
        options.tally = {
            .tie_break = TieBreak::category, .category = 0, .min_ratings = 2, .normalize = true};
        options.divisions = {'C', 'E'};
    }
    std::ostringstream out;
    std::ostringstream err;
    Outputs got;
    got.status = run_results(options, out, err);
    got.out = out.str();
    got.err = err.str();
    got.csv = taken(*options.csv);
    got.judges_csv = taken(*options.judges_csv);
    got.comments = taken(*options.comments);
    return got;
}

Outputs check(const std::vector<std::string>& forms, bool with_data) {
    CheckOptions options;
    options.forms = forms;
    if (with_data) {
        options.data = QH3_FUZZ_TALLY_DATA;
    }
    std::ostringstream out;
    std::ostringstream err;
    Outputs got;
    got.status = run_check(options, out, err);
    got.out = out.str();
    got.err = err.str();
    return got;
}

// UTF-8 of letters and visible characters alone, and LF where `line_ends`.
bool shown_line(std::string_view text, bool line_ends = false) {
    for (std::size_t at = 0; at < text.size();) {
        const qh3::Decoded c = qh3::decode_at(text, at);
        if (!c.valid || !((line_ends && c.code == U'\n') ||
                          qh3::kind_of(c.code) == qh3::Kind::letter_or_visible)) {
            return false;
        }
        at += c.size;
    }
    return true;
}

// Text for a UTF-8 terminal or a text file, in lines ended by LF.
void require_text(std::string_view text) {
    QH3_REQUIRE(shown_line(text, true));
}

// Text for a terminal of another locale: printable ASCII in lines ended by LF.
void require_ascii(std::string_view text) {
    QH3_REQUIRE(
        std::ranges::all_of(text, [](char c) { return c == '\n' || (c >= 0x20 && c < 0x7F); }));
}

// A number as the report writes one: an integer or a decimal, perhaps negative.
bool is_number(std::string_view cell) {
    if (cell.starts_with('-')) {
        cell.remove_prefix(1);
    }
    const std::size_t point = cell.find('.');
    const std::string_view whole = cell.substr(0, point);
    const std::string_view tenths =
        point == std::string_view::npos ? std::string_view("0") : cell.substr(point + 1);
    const auto digits = [](std::string_view s) {
        return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
    };
    return digits(whole) && digits(tenths);
}

// One CSV record, unquoted; the line holds no CR or LF.
std::vector<std::string> csv_cells(std::string_view line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"') {
            quoted = i + 1 < line.size() && line[i + 1] == '"';
            if (quoted) {
                cells.back() += '"';
                ++i;
            }
        } else if (c == '"') {
            QH3_REQUIRE(cells.back().empty() && (i == 0 || line[i - 1] == ','));
            quoted = true;
        } else if (c == ',' && !quoted) {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    QH3_REQUIRE(!quoted);
    return cells;
}

// The byte-order mark, then records ended by CR LF, shown text between; numeric columns hold
// numbers or nothing, and a text cell never starts what a spreadsheet takes for a formula.
void require_csv(std::string_view csv, const std::vector<bool>& numeric) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    QH3_REQUIRE(csv.starts_with(mark) && csv.ends_with("\r\n"));
    csv.remove_prefix(mark.size());
    bool header = true;
    for (std::size_t start = 0; start < csv.size();) {
        const std::size_t end = csv.find("\r\n", start);
        const std::string_view line = csv.substr(start, end - start);
        QH3_REQUIRE(shown_line(line));
        const std::vector<std::string> cells = csv_cells(line);
        QH3_REQUIRE(cells.size() == numeric.size());
        for (std::size_t c = 0; c < cells.size() && !header; ++c) {
            const std::string& cell = cells[c];
            QH3_REQUIRE(!numeric[c] || cell.empty() || is_number(cell));
            QH3_REQUIRE(numeric[c] || cell.empty() ||
                        std::string_view("=+-@\t\r").find(cell.front()) == std::string_view::npos);
        }
        header = false;
        start = end + 2;
    }
}

void require_sound(const Outputs& got, bool ascii) {
    if (ascii) {
        require_ascii(got.out);
        require_ascii(got.err);
    }
    require_text(got.out);
    require_text(got.err);
    if (got.comments) {
        require_text(*got.comments);
    }
    // rank,song,player,judges,score,sam,tec,frm,ori,per,normalized
    if (got.csv) {
        require_csv(*got.csv, {true, false, false, true, true, true, true, true, true, true, true});
    }
    // judge,division,songs,mean,spread,correlation,flagged,assigned,extra
    if (got.judges_csv) {
        require_csv(*got.judges_csv, {false, false, true, true, true, true, true, true, true});
    }
}

std::vector<Outputs> every_output(std::string_view text) {
    const std::vector<std::string> forms = write_forms(text);
    std::vector<Outputs> all;
    for (const bool with_data : {false, true}) {
        all.push_back(results(forms, with_data));
        all.push_back(check(forms, with_data));
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<Outputs> first = every_output(text);
    // results' on a UTF-8 terminal, check's on another, in every_output's order.
    for (std::size_t i = 0; i < first.size(); ++i) {
        require_sound(first[i], i % 2 == 1);
    }
    QH3_REQUIRE(every_output(text) == first);
    return 0;
}
