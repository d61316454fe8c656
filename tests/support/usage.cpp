/*
 * Compares one finished run with its expected status and message, and on a mismatch shows both
 * output streams in full.
 */
#include "tests/support/usage.h"

namespace qh3::test {

::testing::AssertionResult answers(const ProgramRun& run, const Usage& usage) {
    const bool fine = usage.status == 0;
    const std::string& said = fine ? run.out : run.err;
    const std::string& other = fine ? run.err : run.out;
    const bool said_right =
        usage.in_help ? said.find(usage.says) != std::string::npos : said == usage.says;
    // Status 1 leaves the second stream unchecked; 0 and 2 both demand that it be empty, so a
    // stray warning beside good output fails the case.
    const bool other_right = other.empty() || usage.status == 1;
    if (run.status == usage.status && said_right && other_right) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "exit status " << run.status << " (expected " << usage.status << ")\n"
           << (usage.in_help ? "expected within " : "expected ")
           << (fine ? "standard output:\n" : "standard error:\n") << usage.says
           << "\n---- standard output:\n"
           << run.out << "\n---- standard error:\n"
           << run.err;
}

} // namespace qh3::test
