// Whole-file reads that stop where they must, and a file replaced all or nothing.
#include "common/files.h"

#include "tests/support/fifo.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qh3::test {
namespace {

namespace fs = std::filesystem;

TEST(ReadWholeFile, StopsAtItsLimitAndKnowsTheFileGoesOn) {
    const ScratchDir dir;
    write_bytes(dir.path() / "big", std::vector<std::uint8_t>(5000, 7));
    const WholeFile regular = read_whole_file((dir.path() / "big").string(), {1000, true});
    ASSERT_EQ(regular.status, WholeFile::Status::read);
    EXPECT_EQ(regular.bytes.size(), 1000u);
    EXPECT_EQ(regular.size, 5000u);
    EXPECT_TRUE(regular.cut());

    // A device without end: read up to the limit, not without bound.
    const WholeFile endless = read_whole_file("/dev/zero", {1000, false});
    ASSERT_EQ(endless.status, WholeFile::Status::read);
    EXPECT_EQ(endless.bytes.size(), 1000u);
    EXPECT_TRUE(endless.cut());

    const WholeFile whole = read_whole_file((dir.path() / "big").string());
    EXPECT_EQ(whole.bytes.size(), 5000u);
    EXPECT_FALSE(whole.cut());
}

TEST(ReadWholeFile, RegularOnlyRefusesAFifoWithoutWaitingForAWriter) {
    const ScratchDir dir;
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(read_whole_file(fifo.string(), {1000, true}).status, WholeFile::Status::not_regular);
    EXPECT_EQ(read_whole_file("/dev/zero", {1000, true}).status, WholeFile::Status::not_regular);
}

struct InTheWay {
    const char* name;
    void (*make)(const fs::path&);
    const char* why;
};

void PrintTo(const InTheWay& c, std::ostream* os) {
    *os << c.name;
}

class ReplaceFileRefuses : public testing::TestWithParam<InTheWay> {};

TEST_P(ReplaceFileRefuses, WhatIsNotARegularFileAndLeavesItAlone) {
    const InTheWay& c = GetParam();
    const ScratchDir dir;
    const fs::path target = dir.path() / "OUT";
    c.make(target);
    const auto before = fs::symlink_status(target).type();
    const ReplaceResult result = replace_file(target.string(), "new bytes");
    EXPECT_EQ(result.outcome, Replaced::cannot_create);
    EXPECT_EQ(result.why, c.why);
    EXPECT_EQ(fs::symlink_status(target).type(), before);
    std::set<std::string> expected{"OUT"};
    if (fs::exists(dir.path() / "aim")) {
        expected.insert("aim");
        EXPECT_EQ(read_text(dir.path() / "aim"), "aimed at");
    }
    EXPECT_EQ(folder_entries(dir.path()), expected) << "no temporary file stays behind";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ReplaceFileRefuses,
    testing::Values(InTheWay{"fifo", [](const fs::path& p) { mkfifo(p.c_str(), 0600); },
                             "it is not a regular file"},
                    InTheWay{"folder", [](const fs::path& p) { fs::create_directory(p); },
                             "Is a directory"},
                    InTheWay{"symbolic_link",
                             [](const fs::path& p) {
                                 write_text(p.parent_path() / "aim", "aimed at");
                                 fs::create_symlink("aim", p);
                             },
                             "it is a symbolic link"}),
    [](const testing::TestParamInfo<InTheWay>& p) { return std::string(p.param.name); });

TEST(ReplaceFile, RefusesADeviceAsRootWouldOtherwiseReplaceIt) {
    const ReplaceResult result = replace_file("/dev/null", "x");
    EXPECT_EQ(result.outcome, Replaced::cannot_create);
    struct stat info {};
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// Runs `work` in a child process and gives back its wait status.
template <class Work> int in_child(Work work) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(work());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// In a child with an alarm, so that a read that waits for ever fails the test.
// Read to its end, the writer's 20000 bytes take five reads with waits between.
TEST(ReadWholeFile, AFifoWithoutAWriterIsEmptyAndOneWithAWriterIsReadToItsEnd) {
    const ScratchDir dir;
    const fs::path lonely = dir.path() / "lonely";
    ASSERT_EQ(mkfifo(lonely.c_str(), 0600), 0);
    const int status = in_child([&] {
        alarm(10);
        // Made in the child, which then holds the only writer.
        const std::string text(20000, 'q');
        const FedFifo fed(dir.path() / "fed", text);
        const WholeFile empty = read_whole_file(lonely.string(), {1000, false});
        const WholeFile whole = read_whole_file((dir.path() / "fed").string());
        return empty.status == WholeFile::Status::read && empty.bytes.empty() &&
                       whole.status == WholeFile::Status::read &&
                       std::string(whole.bytes.begin(), whole.bytes.end()) == text
                   ? 0
                   : 1;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "the read waited until the alarm";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ReplaceFile, AFileSizeLimitIsAFailedWriteThatLeavesTheEarlierFile) {
    const ScratchDir dir;
    const fs::path target = dir.path() / "FORM";
    write_text(target, "earlier");
    const int status = in_child([&] {
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        return replace_file(target.string(), std::string(1000, 'x')).outcome ==
                       Replaced::write_failed
                   ? 0
                   : 1;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "the limit's signal must not end the process";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_text(target), "earlier");
    EXPECT_EQ(folder_entries(dir.path()), std::set<std::string>{"FORM"});
}

TEST(ReplaceFile, ASignalThatEndsTheProcessMidWriteTakesTheTemporaryFileAway) {
    const ScratchDir dir;
    const fs::path target = dir.path() / "BIG";
    const pid_t child = fork();
    if (child == 0) {
        // Large enough that the write is still going when the signal comes.
        replace_file(target.string(), std::string(std::size_t{512} << 20, 'x'));
        _exit(0);
    }
    bool seen = false;
    for (int i = 0; i < 2000 && !seen; ++i) {
        for (const std::string& name : folder_entries(dir.path())) {
            seen = seen || name.rfind(".BIG.", 0) == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(seen) << "the temporary file never appeared";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write ended before the signal came";
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(folder_entries(dir.path()).empty());
}

} // namespace
} // namespace qh3::test
