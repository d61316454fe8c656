// A contest's judge kits, one archive a platform, from the judge's programs kept
// as templates; no compiler needed.
#include "tools/qh3dat/kit.h"
#include "common/files.h"
#include "common/sha256.h"
#include "common/text.h"
#include "contest/format.h"
#include "description/settings_source.h"
#include "tools/cli/exit_status.h"
#include "tools/qh3dat/archives.h"
#include "tools/qh3dat/command_io.h"
#include "tools/qh3dat/judges_text.h"
#include "tools/qh3dat/kit_platforms.h"
#include "tools/qh3dat/program_formats.h"
#include "tools/qh3dat/templates.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <future>
#include <iostream>
#include <iterator>
#include <memory>
#include <system_error>

namespace qh3::dat {

using cli::EXIT_FAULT;
using cli::EXIT_SOUND;

namespace {

// Far more than a static judge program takes.
constexpr std::size_t MAX_TEMPLATE_BYTES = std::size_t{64} << 20;

struct Contest {
    std::string stem; // the description's file name without .toml: the kits' names
    ContestSettings settings;
    std::vector<std::uint8_t> block;
    std::string data_file;
    std::string examples;
};

std::string as_text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

std::string nothing_written(const std::filesystem::path& source) {
    return printable(source.string()) + ": nothing written\n";
}

// The description built, its settings in a block; nothing, with the reasons on
// `err` and a last "SOURCE: nothing written".
std::optional<Contest> read_contest(const std::filesystem::path& source,
                                    const std::optional<std::filesystem::path>& songs_dir,
                                    std::ostream& err) {
    const std::string name = source.string();
    const auto built = build_description(source, BuildOptions{songs_dir, {}}, err);
    if (!built) {
        err << nothing_written(source);
        return std::nullopt;
    }
    const auto settings = settings_to_compile(*built, name);
    if (const auto* refused = std::get_if<std::string>(&settings)) {
        err << *refused;
        return std::nullopt;
    }
    for (const Diagnostic& diagnostic : built->diagnostics) {
        err << format_diagnostic(name, diagnostic) << "\n"; // warnings alone, here
    }
    Contest contest{
        source.stem().string(), std::get<ContestSettings>(settings), {}, as_text(*built->file), {}};
    auto block = settings_block_of(contest.settings, name);
    if (const auto* refused = std::get_if<std::string>(&block)) {
        err << *refused;
        return std::nullopt;
    }
    contest.block = std::get<std::vector<std::uint8_t>>(std::move(block));
    auto examples = read_examples(source, contest.settings, err);
    if (!examples) {
        err << nothing_written(source);
        return std::nullopt;
    }
    contest.examples = std::move(*examples);
    return contest;
}

// A template's bytes, a whole program of `platform`'s; nothing, said on `err`,
// when it cannot be read or is not that.
std::optional<std::vector<std::uint8_t>>
read_template(const std::filesystem::path& file, const KitPlatform& platform, std::ostream& err) {
    auto read = read_input(file, err, MAX_TEMPLATE_BYTES + 1);
    if (!read) {
        return std::nullopt;
    }
    if (read->bytes.size() > MAX_TEMPLATE_BYTES) {
        err << printable(file.string()) << ": error: not a template of this qh3dat: more than "
            << MAX_TEMPLATE_BYTES << " bytes\n";
        return std::nullopt;
    }
    if (const std::string fault = program_fault(read->bytes, platform); !fault.empty()) {
        err << printable(file.string()) << ": error: not a template of the " << platform.name
            << " kit: " << fault << "\n";
        return std::nullopt;
    }
    return std::move(read->bytes);
}

// A kit's files, to be packed into `path`.
struct Kit {
    std::filesystem::path path;
    std::string folder;
    std::vector<KitFile> files;
    bool zipped = false;
};

// A program's name in its kit and its size there, for the coordinator's figures.
struct ProgramSize {
    std::string name;
    std::size_t bytes = 0;
};

struct Archive {
    std::filesystem::path path;
    std::string bytes;
    std::vector<ProgramSize> programs;
};

std::string kit_name(const Contest& contest, const KitPlatform& platform) {
    return QH3_KIT_PREFIX + contest.stem + "-" + std::string(platform.name);
}

// What `platform`'s kit holds, its two programs given.
std::vector<KitFile> kit_files(const Contest& contest, const KitPlatform& platform,
                               std::string voter, std::string tally) {
    const std::string exe = platform.windows ? ".exe" : "";
    return {{"qh3voter" + exe, std::move(voter), true},
            {"qh3tally" + exe, std::move(tally), true},
            {std::string(DATA_FILE_NAME), contest.data_file, false},
            {contest.settings.examples_file,
             platform.windows ? with_crlf(contest.examples) : contest.examples, false},
            {"JUDGES.TXT", judges_text(contest.settings, platform), false}};
}

// `platform`'s kit; nothing, with the reason on `err`.
std::optional<Kit> make_kit(const Contest& contest, const KitPlatform& platform,
                            const KitOptions& options, std::ostream& err) {
    const std::vector<std::filesystem::path> looked =
        template_folders(options.qh3dat, platform, options.templates_dir);
    const std::string exe = platform.windows ? ".exe" : "";
    const auto folder = std::find_if(looked.begin(), looked.end(), [&](const auto& dir) {
        std::error_code ec;
        return std::filesystem::exists(dir / ("qh3voter" + exe), ec);
    });
    if (folder == looked.end()) {
        err << "qh3dat: error: no templates of the " << platform.name << " programs: looked in ";
        for (std::size_t i = 0; i < looked.size(); ++i) {
            err << (i == 0 ? "" : " and ") << printable(looked[i].string());
        }
        err << "\n";
        return std::nullopt;
    }
    const auto voter = read_template(*folder / ("qh3voter" + exe), platform, err);
    const auto tally =
        voter ? read_template(*folder / ("qh3tally" + exe), platform, err) : std::nullopt;
    if (!tally) {
        return std::nullopt;
    }
    auto program = program_for(*voter, contest.block, (*folder / ("qh3voter" + exe)).string());
    if (const auto* refused = std::get_if<std::string>(&program)) {
        err << *refused;
        return std::nullopt;
    }
    const std::string name = kit_name(contest, platform);
    return Kit{options.out_dir /
                   (name + (platform.windows ? QH3_KIT_ZIP_SUFFIX : QH3_KIT_TAR_SUFFIX)),
               name,
               kit_files(contest, platform, as_text(std::get<std::vector<std::uint8_t>>(program)),
                         as_text(*tally)),
               platform.windows};
}

// The kits' files are dated 1980-01-01 00:00 UTC, the first time a zip can hold,
// unless SOURCE_DATE_EPOCH says otherwise: the same description and templates make
// the same bytes.
constexpr std::time_t KIT_TIME = 315532800;
// The latest a tar header's 11 octal digits hold.
constexpr std::time_t LATEST_KIT_TIME = 077777777777;

// When the kits' files are dated; nothing, said on `err`, for a SOURCE_DATE_EPOCH
// that is no count of seconds, as reproducible-builds.org asks.
std::optional<std::time_t> kit_time(const char* source_date_epoch, std::ostream& err) {
    if (source_date_epoch == nullptr || *source_date_epoch == '\0') {
        return KIT_TIME;
    }
    const std::string_view text(source_date_epoch);
    std::time_t when = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), when);
    if (error != std::errc() || end != text.data() + text.size() || when < 0 ||
        when > LATEST_KIT_TIME ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        err << "qh3dat: error: SOURCE_DATE_EPOCH is '" << printable(text)
            << "', not a count of seconds since 1970-01-01 00:00 UTC from 0 to " << LATEST_KIT_TIME
            << "\n";
        return std::nullopt;
    }
    return when;
}

// Every kit packed, each on a thread of its own: deflating is nearly all the time
// the command takes.
std::vector<Archive> packed(const std::vector<Kit>& kits, std::time_t when) {
    std::vector<std::future<std::string>> packing;
    packing.reserve(kits.size());
    std::transform(kits.begin(), kits.end(), std::back_inserter(packing), [when](const Kit& kit) {
        return std::async(std::launch::async, [&kit, when] {
            return kit.zipped ? zip(kit.folder, kit.files, when)
                              : tar_gz(kit.folder, kit.files, when);
        });
    });
    std::vector<Archive> archives;
    archives.reserve(kits.size());
    for (std::size_t i = 0; i < kits.size(); ++i) {
        std::vector<ProgramSize> programs;
        for (const KitFile& file : kits[i].files) {
            if (file.program) {
                programs.push_back({file.name, file.bytes.size()});
            }
        }
        archives.push_back({kits[i].path, packing[i].get(), std::move(programs)});
    }
    return archives;
}

// SHA256SUMS beside the kits, as sha256sum writes it, so that `sha256sum -c` in
// that folder checks what a judge was mailed.
Archive checksums(const std::vector<Archive>& archives, const std::filesystem::path& out_dir) {
    std::string sums;
    for (const Archive& archive : archives) {
        sums += sha256_hex(archive.bytes) + "  " + archive.path.filename().string() + "\n";
    }
    return {out_dir / "SHA256SUMS", sums, {}};
}

// Each archive written under a name of its own, then all renamed into place, once
// each name is known to be free or a file that may be replaced; none is left
// behind, and none replaced, when any fails before the renames.
enum class Written { all, none, some };
Written write_all(const std::vector<Archive>& archives, std::ostream& err) {
    for (const Archive& archive : archives) {
        if (const std::string why = why_not_replaceable(archive.path.string()); !why.empty()) {
            err << printable(archive.path.string()) << ": error: cannot be written: " << why
                << "\n";
            return Written::none;
        }
    }
    std::vector<std::filesystem::path> written;
    const auto remove_written = [&] {
        for (const auto& partial : written) {
            std::error_code ec;
            std::filesystem::remove(partial, ec);
        }
    };
    for (const Archive& archive : archives) {
        const std::filesystem::path partial =
            archive.path.parent_path() /
            ("." + archive.path.filename().string() + "." + std::to_string(getpid()) + ".part");
        if (const int error = create_new_file(partial.string(), archive.bytes, 0644); error != 0) {
            err << printable(archive.path.string())
                << ": error: cannot be written: " << error_text(error) << "\n";
            remove_written();
            return Written::none;
        }
        written.push_back(partial);
    }
    for (std::size_t i = 0; i < archives.size(); ++i) {
        std::error_code ec;
        std::filesystem::rename(written[i], archives[i].path, ec);
        if (ec) {
            // Checked just before, so another program changed the folder meanwhile.
            err << printable(archives[i].path.string())
                << ": error: cannot be written: " << ec.message() << "\n";
            for (std::size_t done = 0; done < i; ++done) {
                err << printable(archives[done].path.string())
                    << ": note: already replaced by this run's\n";
            }
            written.erase(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(i));
            remove_written();
            return i == 0 ? Written::none : Written::some;
        }
    }
    return Written::all;
}

// Why the kits' names cannot be used; empty when they can. Each entry's name (the
// kit's folder, and a file's in it) must fit a tar header, in every kit alike.
std::string names_refused(const Contest& contest, const std::filesystem::path& source,
                          const std::vector<const KitPlatform*>& platforms) {
    const std::string refused = printable(source.string()) + ": error: the kits are named after "
                                                             "the description's file name, ";
    if (has_control(contest.stem)) {
        return refused + "which holds a control byte\n";
    }
    for (const KitPlatform* platform : platforms) {
        const std::string longest =
            longest_entry_name(kit_name(contest, *platform), kit_files(contest, *platform, {}, {}));
        if (longest.size() > TAR_NAME_MOST) {
            return refused + "which makes " + printable(longest) + " longer than the " +
                   std::to_string(TAR_NAME_MOST) + " bytes an archive's name may have\n";
        }
    }
    return {};
}

} // namespace

int run_kit(const std::filesystem::path& source, const KitOptions& options, std::ostream& out,
            std::ostream& err) {
    const auto contest = read_contest(source, options.songs_dir, err);
    if (!contest) {
        return EXIT_FAULT;
    }
    // Each platform once, in the order given.
    std::vector<const KitPlatform*> platforms;
    for (const std::string& name : options.platforms) {
        const KitPlatform* platform = kit_platform(name);
        if (std::find(platforms.begin(), platforms.end(), platform) == platforms.end()) {
            platforms.push_back(platform);
        }
    }
    if (const std::string refused = names_refused(*contest, source, platforms); !refused.empty()) {
        err << refused << nothing_written(source);
        return EXIT_FAULT;
    }
    std::vector<Kit> kits;
    for (const KitPlatform* platform : platforms) {
        auto kit = make_kit(*contest, *platform, options, err);
        if (!kit) {
            err << nothing_written(source);
            return EXIT_FAULT;
        }
        kits.push_back(std::move(*kit));
    }
    const auto when = kit_time(std::getenv("SOURCE_DATE_EPOCH"), err);
    if (!when) {
        err << nothing_written(source);
        return EXIT_FAULT;
    }
    std::vector<Archive> archives = packed(kits, *when);
    archives.push_back(checksums(archives, options.out_dir));
    std::error_code ec;
    std::filesystem::create_directories(options.out_dir, ec);
    if (ec) {
        err << printable(options.out_dir.string()) << ": error: cannot be made: " << ec.message()
            << "\n"
            << nothing_written(source);
        return EXIT_FAULT;
    }
    switch (write_all(archives, err)) {
    case Written::all:
        break;
    case Written::none:
        err << nothing_written(source);
        return EXIT_FAULT;
    case Written::some:
        err << printable(source.string()) << ": only the kits noted above were written\n";
        return EXIT_FAULT;
    }
    for (const Archive& archive : archives) {
        out << "wrote " << printable(archive.path.string()) << " ("
            << plural(archive.bytes.size(), "byte") << ")\n";
        for (const ProgramSize& program : archive.programs) {
            out << "  " << program.name << " " << plural(program.bytes, "byte") << "\n";
        }
    }
    return after_output(out, err, EXIT_SOUND);
}

} // namespace qh3::dat
