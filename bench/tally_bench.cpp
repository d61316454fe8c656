// qh3tally results over a large contest's forms, beside plain reading of the same
// files in the same run: what a coordinator waits for, and how much of it is the
// reading. 256 judges' forms of 50 songs each, made here in a scratch folder.
// Run as: qh3_tally_bench [ROUNDS]
#include "common/files.h"
#include "common/text.h"
#include "contest/rating_table.h"
#include "contest/records.h"
#include "tally/form_reader.h"
#include "tools/qh3tally/commands.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Judges store song positions in one byte, so this must not exceed 256.
constexpr std::size_t SONGS = 140;
// IDs count up from 10000, so these run to 10255 and keep five digits.
constexpr std::size_t JUDGES = 256;
constexpr std::size_t SONGS_PER_FORM = 50;

// Makes the same contest at every start, with nothing random, so that timings from different runs
// can be compared.
qh3::ContestImage contest() {
    qh3::ContestImage image;
    image.players = {{1, "TrackPlay 2.1"}, {2, "ModBox 1.07"}, {3, "Quaver Player 3.0"}};
    for (std::size_t i = 0; i < SONGS; ++i) {
        // Starting at 1000 and replacing the first digit pads the number to three places: song 7
        // goes from "1007" to "SONG007".
        std::string name = std::to_string(1000 + i);
        name.replace(0, 1, "SONG");
        // The last field is a player number from 1 to 3; filled_form subtracts 1 to index the
        // players.
        image.songs.push_back({name, i % 2 == 0 ? "MOD" : "XM",
                               static_cast<std::uint32_t>(100000 + i * 977), 50000,
                               static_cast<std::uint8_t>(1 + i % 3)});
    }
    for (std::size_t j = 0; j < JUDGES; ++j) {
        const std::string_view divisions = "CEO";
        qh3::JudgeImage judge{std::to_string(10000 + j), 'E', divisions[j % 3], {}};
        for (std::size_t k = 0; k < SONGS_PER_FORM; ++k) {
            // 3 and 140 share no factor, so the 50 positions of one form are all different. Judge
            // 1 with k = 45 gets (7 + 135) % 140 = 2.
            judge.songs.push_back(static_cast<std::uint8_t>((j * 7 + k * 3) % SONGS));
        }
        image.judges.push_back(std::move(judge));
    }
    return image;
}

// Scores from a cheap mix of the judge and the song, in steps of 0.5.
std::string score(std::size_t j, std::size_t s, std::size_t c) {
    // The remainder is 0 to 14, so there are 6 to 20 halves, or scores from 3 to 10. Judge 1, song
    // 2, column 0 gives 6 + 65 % 15 = 11 halves, written "5.5"; 20 halves give "10".
    const std::size_t halves = 6 + (j * 31 + s * 17 + c * 7) % 15;
    return std::to_string(halves / 2) + (halves % 2 == 0 ? "" : ".5");
}

// A voting form as a judge sends it back: prose around the table, every row
// filled in, a comment for every song.
std::string filled_form(const qh3::ContestImage& image, std::size_t j) {
    const qh3::JudgeImage& judge = image.judges[j];
    std::vector<qh3::SongRow> rows;
    for (const std::uint8_t position : judge.songs) {
        const qh3::SongImage& song = image.songs[position];
        // Pads the extension to three characters, so "XM" gets one blank. An extension longer than
        // three would wrap the unsigned difference to a huge count.
        rows.push_back({qh3::song_file_name(song) + std::string(3 - song.ext.size(), ' '),
                        std::to_string(song.length), image.players[song.player - 1u].name});
    }
    std::string body;
    // Produces the table with its score columns blank; the loop below fills them in row by row.
    qh3::write_table_body(body, rows);
    std::string form =
        "Quaverholmsby.]I[.Voting.Form\n\n[GENERAL INFORMATION]\n\n Judge ID : " + judge.id +
        "\n\n";
    for (int i = 0; i < 60; ++i) {
        form += " Prose of the form that the reader passes over, line after line.\n";
    }
    form += "[RATING - MAIN]\n\n";
    form += qh3::RATING_HEADER;
    form += qh3::RATING_RULE;
    std::istringstream lines(body);
    std::string line;
    std::size_t k = 0;
    constexpr std::string_view empty = " |           |     |           |";
    while (std::getline(lines, line)) {
        // A song's row holds the blank score columns and does not begin with a blank. The search
        // comes first, so line[0] is looked at only when the line is not empty.
        if (const std::size_t at = line.find(empty); at != std::string::npos && line[0] != ' ') {
            // k moves on only at a song's row, so the rows must stand in the order of judge.songs
            // for the scores to belong to the right song.
            const std::size_t s = judge.songs[k++];
            line.replace(at, empty.size(),
                         " | " + score(j, s, 0) + " " + score(j, s, 1) + " | " + score(j, s, 2) +
                             " | " + score(j, s, 3) + " " + score(j, s, 4) + " |");
        }
        // getline took the line feed away; table rows get CR LF back, while the prose around them
        // ends in a bare line feed.
        form += line + "\r\n";
    }
    form += qh3::RATING_RULE;
    form += "\n\n[RATING - COMMENTS]\n\n";
    for (const std::uint8_t position : judge.songs) {
        form += " Comments About " + image.songs[position].name +
                " - \n\n Good samples, a weak ending.\n Could be shorter.\n\n\n";
    }
    form += "[FINAL STUFF]\n\n Other comments :\n\n\n"
            ".................................................Quaverholmsby.]I[.Voting.Form";
    return form;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1, so at least one round runs and the
    // minimums below are real times.
    const long rounds = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 5;
    const fs::path dir =
        fs::temp_directory_path() / ("qh3-tally-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const qh3::ContestImage image = contest();
    const std::vector<std::uint8_t> data = qh3::encode_image(image);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before anything reads it.
    std::ofstream(dir / "QH3VOTER.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
    qh3::tally::ResultsOptions options;
    options.data = (dir / "QH3VOTER.DAT").string();
    std::size_t bytes = 0;
    for (std::size_t j = 0; j < JUDGES; ++j) {
        const std::string form = filled_form(image, j);
        // The total is kept to check later that plain reading saw every byte.
        bytes += form.size();
        const fs::path path = dir / (image.judges[j].id + ".FRM");
        std::ofstream(path, std::ios::binary)
            .write(form.data(), static_cast<std::streamsize>(form.size()));
        options.forms.push_back(path.string());
    }

    // The best of each, so that a busy machine's hiccups fall away.
    double reading = 1e9;
    double parsing = 1e9;
    double tallying = 1e9;
    for (long round = 0; round < rounds; ++round) {
        Clock::time_point start = Clock::now();
        // The sum starts with the data file's size and then adds each form, so the plain reading
        // covers the same files that the results command is given.
        const std::size_t read =
            std::accumulate(options.forms.begin(), options.forms.end(),
                            qh3::read_whole_file(*options.data).bytes.size(),
                            [](std::size_t sum, const std::string& path) {
                                return sum + qh3::read_whole_file(path).bytes.size();
                            });
        reading = std::min(reading, seconds_since(start));
        // Checked after the clock is read, so a short read stops the benchmark without the check
        // adding to the time.
        if (read != bytes + data.size()) {
            std::cerr << "read " << read << " bytes of " << bytes + data.size() << "\n";
            return 1;
        }

        // Read and taken apart by the form reader, no more.
        start = Clock::now();
        std::size_t rows = 0;
        for (const std::string& path : options.forms) {
            const qh3::WholeFile file = qh3::read_whole_file(path);
            // The view points into file.bytes, so file must stay alive during the call; only the
            // row count is kept.
            rows += qh3::tally::read_form(
                        path, std::string_view(reinterpret_cast<const char*>(file.bytes.data()),
                                               file.bytes.size()))
                        .rows.size();
        }
        parsing = std::min(parsing, seconds_since(start));
        // 256 forms of 50 songs make 12800 rows; another number means that the reader missed or
        // invented some, and its time would mean nothing.
        if (rows != JUDGES * SONGS_PER_FORM) {
            std::cerr << "read " << rows << " rows\n";
            return 1;
        }

        // New streams each round keep one round's output out of the next one's check, and they are
        // made before the clock starts.
        std::ostringstream out;
        std::ostringstream err;
        start = Clock::now();
        const int status = qh3::tally::run_results(options, out, err);
        tallying = std::min(tallying, seconds_since(start));
        // Even with status 0, a message on err counts as a failure, because the forms made here
        // should give no cause for one.
        if (status != 0 || !err.str().empty()) {
            std::cerr << "results failed (" << status << "): " << err.str() << "\n";
            return 1;
        }
    }
    fs::remove_all(dir);

    std::string report;
    qh3::append_format(report, "%zu forms of %zu songs, %.1f KiB in all; best of %ld rounds\n",
                       JUDGES, SONGS_PER_FORM, static_cast<double>(bytes) / 1024.0, rounds);
    // Times are kept in seconds and shown in milliseconds: 0.004 s prints as 4.00 ms and, for 256
    // forms, 64000 forms/s.
    qh3::append_format(report, "plain reading:         %8.2f ms  %10.0f forms/s\n", reading * 1e3,
                       static_cast<double>(JUDGES) / reading);
    qh3::append_format(report, "reading + form reader: %8.2f ms  %10.0f forms/s\n", parsing * 1e3,
                       static_cast<double>(JUDGES) / parsing);
    qh3::append_format(report, "qh3tally results:      %8.2f ms  %10.0f forms/s\n", tallying * 1e3,
                       static_cast<double>(JUDGES) / tallying);
    // Each ratio divides two best times that may come from different rounds.
    qh3::append_format(report,
                       "results / plain reading: %.1f; results / reading + form reader: %.1f\n",
                       tallying / reading, tallying / parsing);
    std::cout << report;
    return 0;
}
