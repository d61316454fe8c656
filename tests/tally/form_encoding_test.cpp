// The Windows-1252 table against glibc's, byte by byte, through the decoder itself.
#include "tally/form_encoding.h"

#include "common/text.h"
#include "tests/support/page_tools.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <string>

namespace qh3::tally {
namespace {

// Each byte after 0xC0, which begins no UTF-8, so that every one goes through the
// table: iconv's character, or U+FFFD for the five it refuses.
TEST(Windows1252, EveryByteAsIconvReadsIt) {
    const auto iconv = test::find_tool("iconv", "QH3_ICONV");
    if (!iconv) {
        if (test::tools_required()) {
            FAIL() << "iconv is not installed";
        }
        GTEST_SKIP() << "iconv is not installed";
    }
    std::string refused;
    for (unsigned b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const test::ProgramRun run = test::run_program(
            {.program = *iconv, .arguments = {"-f", "CP1252", "-t", "UTF-8"}, .input = byte});
        const DecodedForm decoded = decode_form("\xC0" + byte);
        ASSERT_EQ(decoded.encoding, FormEncoding::windows_1252);
        const std::string expected = run.status == 0 ? run.out : "\xEF\xBF\xBD";
        EXPECT_EQ(decoded.text, "\xC3\x80" + expected) << printable(byte);
        EXPECT_EQ(decoded.faults.size(), run.status == 0 ? 0U : 1U) << printable(byte);
        if (run.status != 0) {
            refused += printable(byte);
        }
    }
    EXPECT_EQ(refused, "\\x81\\x8D\\x8F\\x90\\x9D");
}

} // namespace
} // namespace qh3::tally
