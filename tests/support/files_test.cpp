// The file helpers the other tests lean on.
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace qh3::test {
namespace {

namespace fs = std::filesystem;

TEST(LinesOf, SplitsAtEveryLineEndAndKeepsWhatFollowsTheLast) {
    EXPECT_EQ(lines_of("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    // Only "\n" splits; a carriage return stays with its line.
    EXPECT_EQ(lines_of("a\r\nb\n"), (std::vector<std::string>{"a\r", "b", ""}));
    EXPECT_EQ(lines_of(""), std::vector<std::string>{""});
}

TEST(ScratchDir, IsFreshAndPrivateAndTakesItsFilesAlongWhenItGoes) {
    // Held in an optional so that reset() can destroy it in the middle of the test.
    std::optional<ScratchDir> first(std::in_place);
    const ScratchDir second;
    // A copy, since path() returns a reference into the object that reset() destroys.
    const fs::path path = first->path();
    EXPECT_NE(path, second.path());
    EXPECT_TRUE(fs::is_empty(path));
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0700));

    // Values that text handling could change or stop at: a zero, a CR LF pair and a byte above
    // 127.
    const std::vector<std::uint8_t> bytes{0, 'a', '\r', '\n', 0xFF};
    write_bytes(path / "data", bytes);
    write_text(path / "text", "line\n");
    fs::create_directory(path / "sub");
    EXPECT_EQ(read_bytes(path / "data"), bytes);
    EXPECT_EQ(read_text(path / "text"), "line\n");
    EXPECT_EQ(folder_entries(path), (std::set<std::string>{"data", "sub", "text"}));
    EXPECT_THROW(read_bytes(path / "absent"), std::runtime_error);

    // Without write permission an ordinary user cannot remove the folder's entries, so the
    // destructor has to add it back first.
    fs::permissions(path, fs::perms(0500)); // as a test that takes write permission away
    first.reset();
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
} // namespace qh3::test
