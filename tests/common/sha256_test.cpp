// SHA-256: FIPS 180-4's examples, and beside
// sha256sum itself at every length around a block's padding.
#include "common/sha256.h"
#include "tests/support/cases.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <string>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

struct Digest {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read by the test through GetParam()
    std::string message;
    // cppcheck-suppress unusedStructMember ; read by the test through GetParam()
    std::string digest;
};

class Sha256Test : public ::testing::TestWithParam<Digest> {};

TEST_P(Sha256Test, GivesTheStandardsDigest) {
    EXPECT_EQ(sha256_hex(GetParam().message), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha256Test,
    ::testing::Values(
        Digest{"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        Digest{"OneBlock", "abc",
               "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        Digest{"TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        Digest{"FourBlocks",
               "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopq"
               "klmnopqrlmnopqrsmnopqrstnopqrstu",
               "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        Digest{"AMillionAs", std::string(1000000, 'a'),
               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    CaseName{});

// Lengths 0 to 200 of bytes of every value, each as sha256sum digests it.
TEST(Sha256, AgreesWithSha256sumAtEveryLengthAroundThePadding) {
    const ScratchDir dir;
    std::string message;
    for (std::size_t length = 0; length <= 200; ++length) {
        write_text(dir.path() / "m", message);
        const ProgramRun run = run_program(
            {.program = "/usr/bin/sha256sum", .arguments = {(dir.path() / "m").string()}});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(sha256_hex(message), run.out.substr(0, 64)) << length << " bytes";
        message += static_cast<char>(length * 37 % 256);
    }
}

} // namespace
} // namespace qh3::test
