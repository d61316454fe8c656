/*
 * Makes and unpacks a judge kit by running outside programs, then runs the kit's program and a
 * compiled one on the same contest and collects what each produces. Every comparison gets two new
 * scratch folders with identical contest files, so neither program sees the other's output.
 * forms_of gathers the files written and screens_of the standard output; both leave comparing to
 * their caller, as expect_words_screens_as_compiled does with the screens.
 */
#include "tests/support/kits.h"

#include "tests/support/files.h"
#include "tests/support/fixture.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>

namespace qh3::test {
namespace {

namespace fs = std::filesystem;

// Under wine or qemu a run takes seconds.
constexpr std::chrono::seconds LONG_WAIT{60};

// Gives a failure back as text instead of throwing, so that it turns up where the forms are
// compared. The text names the program that was started, which tells the two sides apart.
std::string form_written(const ProgramOptions& options, const std::string& name) {
    const ProgramRun run = run_program(options);
    if (run.status != 0 || !fs::exists(options.folder / name)) {
        return options.program.string() + " wrote no " + name + ": status " +
               std::to_string(run.status) + "\n" + run.err;
    }
    return read_text(options.folder / name);
}

} // namespace

fs::path unpacked_kit(const fs::path& qh3dat, const fs::path& contest, std::string_view platform,
                      const fs::path& folder) {
    const ProgramRun made =
        run_program({.program = qh3dat,
                     .arguments = {"kit", contest.string(), "-o", folder.string(), "--platform",
                                   std::string(platform), "--templates", QH3_KIT_TEMPLATE_FOLDER},
                     .time_limit = LONG_WAIT});
    // Does not stop the function: after a failed run the unpacking is still tried, and its own
    // failure is reported too.
    EXPECT_EQ(made.status, 0) << made.err;
    const bool windows = platform.starts_with("windows-");
    // The stem drops the contest file's last extension: cup.ini for windows-x64 gives
    // qh3-judge-kit-cup-windows-x64, plus .zip. The folder inside the archive has to bear the same
    // name, since that path is returned.
    const std::string name =
        "qh3-judge-kit-" + contest.stem().string() + "-" + std::string(platform);
    const fs::path archive = folder / (name + (windows ? ".zip" : ".tar.gz"));
    const ProgramRun unpacked =
        windows ? run_program({.program = "/usr/bin/unzip",
                               .arguments = {"-q", archive.string(), "-d", folder.string()}})
                : run_program({.program = "/usr/bin/tar",
                               .arguments = {"xzf", archive.string(), "-C", folder.string()}});
    EXPECT_EQ(unpacked.status, 0) << unpacked.err;
    return made.status == 0 && unpacked.status == 0 ? folder / name : fs::path();
}

std::vector<FormsWritten> forms_of(const std::vector<std::string>& runner,
                                   const fs::path& kit_program, const fs::path& compiled) {
    std::vector<FormsWritten> forms;
    for (const auto& [keys, name] :
         {std::pair{"12345  1 ", "12345.FRM"}, std::pair{"54321  2 ", "SUPMENT.FRM"}}) {
        // New for each form, so a file left by the first run cannot pass for the second's.
        const ScratchDir by_kit;
        const ScratchDir by_compiled;
        for (const fs::path& folder : {by_kit.path(), by_compiled.path()}) {
            write_bytes(folder / "QH3VOTER.DAT", contest_bytes(fixture_contest()));
        }
        ProgramOptions kit{.program = kit_program,
                           .folder = by_kit.path(),
                           .input = keys,
                           .time_limit = LONG_WAIT};
        // The runner's first element becomes the program, the rest its arguments, and the kit's
        // program comes last. run_program searches no PATH and enters the scratch folder before
        // exec, so these paths should be absolute.
        if (!runner.empty()) {
            kit.program = runner.front();
            kit.arguments.assign(runner.begin() + 1, runner.end());
            kit.arguments.push_back(kit_program.string());
        }
        forms.push_back(
            {name, form_written(kit, name),
             form_written({.program = compiled, .folder = by_compiled.path(), .input = keys},
                          name)});
    }
    return forms;
}

std::vector<ScreensWritten> screens_of(const std::vector<std::string>& runner,
                                       const fs::path& kit_program, const fs::path& compiled) {
    std::vector<ScreensWritten> screens;
    // An empty LC_ALL or LC_CTYPE counts as unset, which lets LANG decide; run_program also drops
    // inherited entries of the same names. The deciding setting stands last, because back()
    // becomes the label, and callers index the results in this order.
    for (const std::vector<std::string>& locale :
         {std::vector<std::string>{"LC_ALL=C"},
          std::vector<std::string>{"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"}}) {
        const ScratchDir by_kit;
        const ScratchDir by_compiled;
        for (const fs::path& folder : {by_kit.path(), by_compiled.path()}) {
            write_bytes(folder / "QH3VOTER.DAT", contest_bytes(fixture_contest()));
        }
        ProgramOptions kit{.program = kit_program,
                           .folder = by_kit.path(),
                           .input = "12345  1 ",
                           .time_limit = LONG_WAIT,
                           .environment = locale};
        if (!runner.empty()) {
            kit.program = runner.front();
            kit.arguments.assign(runner.begin() + 1, runner.end());
            kit.arguments.push_back(kit_program.string());
        }
        screens.push_back({locale.back(), run_program(kit),
                           run_program({.program = compiled,
                                        .folder = by_compiled.path(),
                                        .input = "12345  1 ",
                                        .environment = locale})});
    }
    return screens;
}

void expect_words_screens_as_compiled(const std::vector<std::string>& runner,
                                      const std::filesystem::path& kit_program,
                                      const std::filesystem::path& compiled) {
    const std::vector<ScreensWritten> screens = screens_of(runner, kit_program, compiled);
    ASSERT_EQ(screens.size(), 2u);
    for (const ScreensWritten& s : screens) {
        // Checked first, since a killed run has status -9 and screens cut short, which would only
        // add misleading failures.
        ASSERT_FALSE(s.by_kit.timed_out) << s.locale;
        EXPECT_EQ(s.by_kit.status, 0) << s.locale << "\n" << s.by_kit.err;
        EXPECT_EQ(s.by_compiled.status, 0) << s.locale << "\n" << s.by_compiled.err;
        EXPECT_EQ(s.by_kit.out, s.by_compiled.out) << s.locale;
    }
    // Two equal screens could still be wrong in the same way, so the name itself is looked for in
    // the kit's output.
    EXPECT_NE(screens[0].by_kit.out.find("Welcome to the Kvarnholmsby Angstrom Cup ? ?odz ???"),
              std::string::npos);
    EXPECT_NE(screens[1].by_kit.out.find("Welcome to the Kv\u00E4rnholmsby A\u030Angstr\u00F6m"),
              std::string::npos);
}

} // namespace qh3::test
