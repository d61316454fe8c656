// Whole-file reads that stop where they must, and a file replaced all or nothing.
#include "common/files.h"

#include "tests/support/cases.h"
#include "tests/support/fifo.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

namespace fs = std::filesystem;

constexpr uid_t NOBODY_ID = 65534; // nobody, and its group nogroup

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
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    const char* name;
    void (*make)(const fs::path&);
    const char* why;
};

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
                             "it is a folder"},
                    InTheWay{"symbolic_link",
                             [](const fs::path& p) {
                                 write_text(p.parent_path() / "aim", "aimed at");
                                 fs::create_symlink("aim", p);
                             },
                             "it is a symbolic link"}),
    CaseName{});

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

// ---- What the new file takes over ------------------------------------------------------

struct ModeCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    const char* name;
    mode_t earlier; // 0: no file before
    mode_t mask;
    mode_t expected;
};

class ReplaceFileMode : public testing::TestWithParam<ModeCase> {};

TEST_P(ReplaceFileMode, IsTheReplacedFilesOrWhatTheUmaskGivesANewOne) {
    const ModeCase& c = GetParam();
    const ScratchDir dir;
    const fs::path target = dir.path() / "OUT.CSV";
    if (c.earlier != 0) {
        write_text(target, "earlier");
        ASSERT_EQ(chmod(target.c_str(), c.earlier), 0);
    }
    // The umask is the process's own: set in a child.
    const int status = in_child([&] {
        umask(c.mask);
        return replace_file(target.string(), "new").outcome == Replaced::done ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.expected) << std::oct << (info.st_mode & 07777);
    EXPECT_EQ(read_text(target), "new");
    EXPECT_EQ(folder_entries(dir.path()), std::set<std::string>{"OUT.CSV"});
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplaceFileMode,
                         testing::Values(ModeCase{"private", 0600, 022, 0600},
                                         ModeCase{"group_only", 0640, 022, 0640},
                                         ModeCase{"wider_than_the_umask", 0666, 077, 0666},
                                         ModeCase{"set_group_id_folder_style", 02750, 022, 02750},
                                         ModeCase{"new_file", 0, 022, 0644},
                                         ModeCase{"new_private_file", 0, 077, 0600}),
                         CaseName{});

// Runs `work` in a child process as the user nobody; false where that cannot be
// had (not root).
template <class Work> bool as_nobody(Work work, int& status) {
    if (geteuid() != 0) {
        return false;
    }
    status = in_child([&] {
        if (setgroups(0, nullptr) != 0 || setgid(NOBODY_ID) != 0 || setuid(NOBODY_ID) != 0) {
            return 99;
        }
        return work();
    });
    return true;
}

TEST(ReplaceFile, KeepsTheOwnerAndGroupWhereItMay) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "giving a file to another user needs root";
    }
    const ScratchDir dir;
    const fs::path target = dir.path() / "OUT.CSV";
    write_text(target, "earlier");
    ASSERT_EQ(chown(target.c_str(), NOBODY_ID, NOBODY_ID), 0);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(replace_file(target.string(), "new").outcome, Replaced::done);
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, NOBODY_ID);
    EXPECT_EQ(info.st_gid, NOBODY_ID);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Where the owner cannot be kept the permissions still are, but no set-ID bit is
// handed to the one who wrote the file.
TEST(ReplaceFile, AnOwnerItMayNotKeepTakesNoSetIdBitsAlong) {
    const ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const fs::path target = dir.path() / "OUT.CSV";
    write_text(target, "earlier");
    ASSERT_EQ(chmod(target.c_str(), 06666), 0);
    int status = 0;
    if (!as_nobody(
            [&] { return replace_file(target.string(), "new").outcome == Replaced::done ? 0 : 1; },
            status)) {
        GTEST_SKIP() << "a file of another user's needs root to make";
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, NOBODY_ID);
    EXPECT_EQ(info.st_mode & 07777, 0666u) << std::oct << (info.st_mode & 07777);
    EXPECT_EQ(read_text(target), "new");
}

// ---- Nothing left behind ---------------------------------------------------------------

// Files can be made in an append-only folder but none renamed or removed: refused
// before anything is made, as a new file or over an earlier one.
TEST(ReplaceFile, RefusesAnAppendOnlyFolderBeforeMakingAnything) {
    const ScratchDir dir;
    write_text(dir.path() / "EARLIER", "earlier");
    const AppendOnlyFolder append_only(dir.path());
    if (!append_only.marked()) {
        GTEST_SKIP() << append_only.why_not();
    }
    for (const char* name : {"EARLIER", "NEW"}) {
        const ReplaceResult result = replace_file((dir.path() / name).string(), "new");
        EXPECT_EQ(result.outcome, Replaced::cannot_create) << name;
        EXPECT_EQ(result.why, "its folder is append-only, where no file can be replaced") << name;
    }
    EXPECT_EQ(folder_entries(dir.path()), std::set<std::string>{"EARLIER"});
    EXPECT_EQ(read_text(dir.path() / "EARLIER"), "earlier");
}

// In a sticky folder another user's file may be writable yet not ours to rename
// over: the rename fails once the temporary file is written, and it goes.
TEST(ReplaceFile, ARefusedRenameTakesTheTemporaryFileAway) {
    const ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    const fs::path target = dir.path() / "OUT.CSV";
    write_text(target, "earlier");
    ASSERT_EQ(chmod(target.c_str(), 0666), 0);
    int status = 0;
    const bool ran = as_nobody(
        [&] {
            const ReplaceResult result = replace_file(target.string(), "new");
            return result.outcome == Replaced::write_failed &&
                           result.why == "the new file could not be put in its place (Operation "
                                         "not permitted)"
                       ? 0
                       : 1;
        },
        status);
    if (!ran) {
        GTEST_SKIP() << "a file of another user's needs root to make";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_text(target), "earlier");
    EXPECT_EQ(folder_entries(dir.path()), std::set<std::string>{"OUT.CSV"});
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

// A signal the caller handles and returns from (a profiler's, a test harness's
// timer) ends nothing, so the write goes on and the file is put in place whole.
TEST(ReplaceFile, ASignalTheCallerHandlesLeavesTheWriteWhole) {
    const ScratchDir dir;
    const fs::path target = dir.path() / "BIG";
    constexpr std::size_t size = std::size_t{64} << 20;
    const pid_t child = fork();
    if (child == 0) {
        static volatile sig_atomic_t alarms = 0;
        struct sigaction action {};
        action.sa_handler = [](int) { alarms = alarms + 1; };
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGALRM, &action, nullptr);
        const itimerval often{{0, 200}, {0, 200}};
        setitimer(ITIMER_REAL, &often, nullptr);
        const ReplaceResult written = replace_file(target.string(), std::string(size, 'x'));
        const itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        _exit(written.outcome == Replaced::done && alarms > 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write failed, or no alarm came during it";
    EXPECT_EQ(fs::file_size(target), size);
    EXPECT_EQ(folder_entries(dir.path()), (std::set<std::string>{"BIG"}));
}

} // namespace
} // namespace qh3::test
