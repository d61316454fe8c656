// read_source over a large mbox, beside grep counting its "From " lines:
//   qh3_mail_bench [--inbox QH3TALLY QH3VOTER.DAT] MBOX [MAILS]
// With MAILS, MBOX is first written: that many mails of some 50 KB, each with a
// form attached and a photo beside it. Prints both times and the reader's peak
// memory; fails where a mail or a form is missing, or where the memory is past
// what a mail at a time needs. With --inbox, `QH3TALLY inbox` reads MBOX into
// MBOX.forms too (made afresh), timed, and fails the same where a form is not
// written or its peak memory is past the bound.
#include "mail/reader.h"

#include "common/text.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using qh3::append_format;

constexpr std::size_t PHOTO_BYTES = std::size_t{30} * 1024;
// An mbox is read a mail at a time: the peak is the same at 50 MB or 1 GB.
constexpr long MAX_RSS_MB = 64;

constexpr std::string_view BASE64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::string& bytes) {
    std::string out;
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned v = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            v = (v << 8U) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0U);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            out += k <= n ? BASE64[(v >> (18 - 6 * k)) & 0x3FU] : '=';
        }
        if ((column += 4) == 76) {
            out += '\n';
            column = 0;
        }
    }
    return out + "\n";
}

void write_mbox(const std::string& path, std::size_t mails, const std::string& form) {
    std::ofstream out(path, std::ios::binary);
    // NOLINTNEXTLINE(cert-msc51-cpp): the same photos every run, so that runs compare
    std::mt19937 random(1);
    std::string photo(PHOTO_BYTES, '\0');
    for (std::size_t i = 0; i < mails; ++i) {
        std::generate(photo.begin(), photo.end(),
                      [&] { return static_cast<char>(random() & 0xFFU); });
        const unsigned id = 10001 + static_cast<unsigned>(i);
        std::string mail;
        append_format(mail,
                      "From judge%u@example.org Sat Jan  2 10:00:00 2027\n"
                      "From: Judge %u <judge%u@example.org>\nTo: coordinator@example.org\n"
                      "Subject: My form\nDate: Sat, 2 Jan 2027 10:%02zu:00 +0000\n"
                      "Message-ID: <bench.%zu@example.org>\nMIME-Version: 1.0\n"
                      "Content-Type: multipart/mixed; boundary=\"b%zu\"\n\n"
                      "--b%zu\nContent-Type: text/plain; charset=UTF-8\n\nHere is my form.\n"
                      "--b%zu\nContent-Type: application/octet-stream; name=\"%u.FRM\"\n"
                      "Content-Disposition: attachment; filename=\"%u.FRM\"\n"
                      "Content-Transfer-Encoding: base64\n\n",
                      id, id, id, i % 60, i, i, i, i, id, id);
        mail += base64(form);
        append_format(mail,
                      "--b%zu\nContent-Type: image/jpeg; name=\"photo.jpg\"\n"
                      "Content-Transfer-Encoding: base64\n\n",
                      i);
        mail += base64(photo);
        append_format(mail, "--b%zu--\n\n", i);
        out << mail;
    }
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct InboxRun {
    int status = -1; // the exit status; -1 where it did not run or end
    double seconds = 0;
    long peak_mb = 0;
    std::size_t files = 0; // the forms written, counted and superseded
};

// `qh3tally inbox MBOX --data DATA -o MBOX.forms`, its report and messages to
// /dev/null, its peak memory its own.
InboxRun run_inbox(const std::string& qh3tally, const std::string& data, const std::string& mbox) {
    const std::string forms = mbox + ".forms";
    std::filesystem::remove_all(forms);
    std::vector<std::string> args{qh3tally, "inbox", mbox, "--data", data, "-o", forms};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    std::ranges::transform(args, std::back_inserter(argv),
                           [](std::string& arg) { return arg.data(); });
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions{};
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    InboxRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const bool spawned =
        posix_spawn(&pid, qh3tally.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (!spawned || wait4(pid, &status, 0, &usage) != pid) {
        return run;
    }
    run.seconds = seconds_since(start);
    run.peak_mb = usage.ru_maxrss / 1024;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(forms, ec)) {
        run.files += entry.is_regular_file() ? 1U : 0U;
    }
    return run;
}

} // namespace

int main(int argc, char** argv) {
    std::string qh3tally;
    std::string data;
    if (argc > 3 && std::string_view(argv[1]) == "--inbox") {
        qh3tally = argv[2];
        data = argv[3];
        argv += 3;
        argc -= 3;
    }
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: qh3_mail_bench [--inbox QH3TALLY QH3VOTER.DAT] MBOX [MAILS]\n";
        return 2;
    }
    const std::string mbox = argv[1];
    std::size_t expected = 0;
    if (argc == 3) {
        expected = std::stoul(argv[2]);
        std::ifstream in(QH3_BENCH_FORM, std::ios::binary);
        const std::string form{std::istreambuf_iterator<char>(in), {}};
        write_mbox(mbox, expected, form);
    }
    const auto start = std::chrono::steady_clock::now();
    std::size_t mails = 0;
    std::size_t forms = 0;
    std::size_t bytes = 0;
    const bool ok = qh3::mail::read_source(
        mbox,
        [&](qh3::mail::Message&& m) {
            ++mails;
            for (const auto& part : m.parts) {
                bytes += part.content.size();
                forms += part.file_name.ends_with(".FRM") ? 1U : 0U;
            }
        },
        std::cerr);
    const double read_time = seconds_since(start);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    const auto grep_start = std::chrono::steady_clock::now();
    const std::string command = "grep -c '^From ' '" + mbox + "'";
    // NOLINTNEXTLINE(cert-env33-c): grep is what the reader is measured against
    std::FILE* grep = popen(command.c_str(), "r");
    std::array<char, 64> line{};
    const bool grep_read =
        grep != nullptr && std::fgets(line.data(), static_cast<int>(line.size()), grep) != nullptr;
    if (grep != nullptr) {
        pclose(grep);
    }
    const double grep_time = seconds_since(grep_start);

    std::printf("read_source: %zu mails, %zu forms, %.1f MB of parts in %.2f s; peak RSS %ld MB\n",
                mails, forms, static_cast<double>(bytes) / 1e6, read_time, usage.ru_maxrss / 1024);
    std::printf("grep -c '^From ': %s in %.2f s\n",
                grep_read ? std::string(line.data(), std::strlen(line.data()) - 1).c_str() : "?",
                grep_time);
    if (!qh3tally.empty()) {
        const InboxRun inbox = run_inbox(qh3tally, data, mbox);
        std::printf("qh3tally inbox: %zu forms written in %.2f s; peak RSS %ld MB\n", inbox.files,
                    inbox.seconds, inbox.peak_mb);
        // 1 is check's status for the forms named for one judge and holding another's.
        if (inbox.status < 0 || inbox.status > 1 || inbox.files != mails) {
            std::cerr << "qh3_mail_bench: qh3tally inbox ended with status " << inbox.status
                      << " and wrote " << inbox.files << " forms of " << mails << "\n";
            return 1;
        }
        if (inbox.peak_mb > MAX_RSS_MB) {
            std::cerr << "qh3_mail_bench: qh3tally inbox's peak RSS " << inbox.peak_mb
                      << " MB, past " << MAX_RSS_MB << " MB\n";
            return 1;
        }
    }
    if (!ok || (expected != 0 && (mails != expected || forms != expected))) {
        std::cerr << "qh3_mail_bench: " << mails << " mails and " << forms << " forms read, "
                  << expected << " expected\n";
        return 1;
    }
    if (usage.ru_maxrss / 1024 > MAX_RSS_MB) {
        std::cerr << "qh3_mail_bench: peak RSS " << usage.ru_maxrss / 1024 << " MB, past "
                  << MAX_RSS_MB << " MB\n";
        return 1;
    }
    return 0;
}
