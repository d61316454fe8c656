// What the sign-in sends cannot grow unnoticed: measured as the benchmark measures
// it, it stays within 2% of the figure the benchmark committed.
#include "tests/support/voter_screens.h"

#include <gtest/gtest.h>
#include <string>

namespace qh3::test {
namespace {

TEST(Output, TheSignInSendsNoMoreThanTheBenchmarksFigure) {
    const std::size_t figure = std::stoul(read_text(QH3_SIGN_IN_FIGURE));
    const ContestFolder folder(read_bytes(QH3_SAMPLE_DATA));
    const auto s = folder.start();
    ASSERT_TRUE(reach_lock_screen(*s));
    s->send("10001"); // at once, as the lock screen stands
    ASSERT_TRUE(s->wait_for([&] { return s->text(50, 16, static_cast<int>(SLAP.size())) == SLAP; },
                            LONG_WAIT, Step::byte))
        << s->dump();
    EXPECT_LE(s->bytes_shown(), figure + figure / 50)
        << "the sign-in sent " << s->bytes_shown() << " bytes; the benchmark's figure is " << figure
        << " (bench/sign_in_bytes)";
    std::printf("the sign-in sent %zu bytes; the benchmark's figure is %zu\n", s->bytes_shown(),
                figure);
}

} // namespace
} // namespace qh3::test
