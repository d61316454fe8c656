// A judge kit as `qh3dat kit` makes it, unpacked, and the forms its judge program
// writes beside those of a program compiled for the same contest.
#pragma once

#include "tests/support/run_program.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::test {

// Makes `platform`'s kit of `contest` in `folder` and unpacks it there; the kit's
// folder, or an empty path with a failed expectation.
std::filesystem::path unpacked_kit(const std::filesystem::path& qh3dat,
                                   const std::filesystem::path& contest, std::string_view platform,
                                   const std::filesystem::path& folder);

struct FormsWritten {
    std::string name;
    std::string by_kit;      // the kit's program's form, or why there is none
    std::string by_compiled; // the compiled program's form
};

// The voting form of judge 12345 and the supplemental form, each written by the
// kit's program (`runner` before it: qemu, wine; nothing for this machine's) and by
// `compiled`, both with keys on a pipe, in folders of the test fixture's contest.
std::vector<FormsWritten> forms_of(const std::vector<std::string>& runner,
                                   const std::filesystem::path& kit_program,
                                   const std::filesystem::path& compiled);

struct ScreensWritten {
    std::string locale; // the setting that decides, for messages
    ProgramRun by_kit;
    ProgramRun by_compiled;
};

// The screens of judge 12345's voting form as the kit's program and `compiled` write
// them, keys and screens on pipes, under LC_ALL=C and under LANG=C.UTF-8 (LC_ALL and
// LC_CTYPE empty), in folders of the test fixture's contest.
std::vector<ScreensWritten> screens_of(const std::vector<std::string>& runner,
                                       const std::filesystem::path& kit_program,
                                       const std::filesystem::path& compiled);

// The words contest's kit program, run by `runner`, writes the compiled program's
// screens in both locales: the name's ASCII form under C, its letters under UTF-8.
void expect_words_screens_as_compiled(const std::vector<std::string>& runner,
                                      const std::filesystem::path& kit_program,
                                      const std::filesystem::path& compiled);

} // namespace qh3::test
