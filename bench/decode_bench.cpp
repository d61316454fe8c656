// How fast keys are decoded and a data file is read: both run between a key press
// and the screen's answer, so both must stay far below a frame's 70 ms.
#include "console/keys.h"
#include "contest/contest.h"
#include "contest/records.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void key_decoding(benchmark::State& state) {
    // A mix of what terminals send: digits, cursor and function keys, Alt keys.
    const std::string input = "12345\x1b[A\x1bOP\x1b[15;5~\x1bn\x7f\x1b[[A\x1b[1;3D";
    qh3::KeyDecoder decoder;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): Google Benchmark's loop
        for (const char c : input) {
            decoder.feed(static_cast<std::uint8_t>(c));
        }
        while (decoder.has_code()) {
            benchmark::DoNotOptimize(decoder.next());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(key_decoding);

// The largest file the judge program accepts: 140 songs, 256 judges, 20 players.
std::vector<std::uint8_t> largest_contest() {
    qh3::ContestImage c;
    for (int i = 0; i < 140; ++i) {
        c.songs.push_back({"SONG" + std::to_string(i), "MOD", 123456, 65432, 1});
    }
    for (int j = 0; j < 256; ++j) {
        c.judges.push_back({std::to_string(10000 + j), 'E', 'C',
                            std::vector<std::uint8_t>(j == 255 ? 50 : 255, 7)});
    }
    for (int p = 0; p < 20; ++p) {
        c.players.push_back({0, std::string(45, 'p')});
    }
    return qh3::encode_image(c);
}

void find_judge_in_largest_file(benchmark::State& state) {
    const std::vector<std::uint8_t> file = largest_contest();
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): Google Benchmark's loop
        qh3::LoadedContest tables;
        benchmark::DoNotOptimize(qh3::load_songs_from(file, tables));
        benchmark::DoNotOptimize(qh3::find_judge_in(file, "10255", tables));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(find_judge_in_largest_file);

} // namespace
