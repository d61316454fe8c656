#include "mail/reader.h"

#include "mail/mbox.h"
#include "mail/mime.h"

#include "common/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace qh3::mail {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t CHUNK = std::size_t{64} * 1024;

struct FileCloser {
    // Only read: closing loses nothing.
    void operator()(std::FILE* f) const { (void)std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void say(std::ostream& err, const std::string& where, const std::string& what) {
    err << printable(where) << ": " << what << '\n';
}

std::string why(int error) {
    return std::strerror(error);
}

void append(GByteArray* to, std::string_view bytes) {
    g_byte_array_append(to, reinterpret_cast<const guint8*>(bytes.data()),
                        static_cast<guint>(bytes.size()));
}

// A mail's whole file, in a buffer GMime reads in place.
bool read_file(const fs::path& path, GByteArray* to, std::ostream& err) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        say(err, path.string(), "cannot be read: " + why(errno));
        return false;
    }
    // Room for it all at once: a 50 MB attachment is not copied as the buffer grows.
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (!error && size < G_MAXUINT) {
        g_byte_array_set_size(to, static_cast<guint>(size));
        g_byte_array_set_size(to, 0);
    }
    std::vector<char> chunk(CHUNK);
    while (true) {
        const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), file.get());
        append(to, std::string_view(chunk.data(), n));
        if (n < chunk.size()) {
            break;
        }
    }
    if (std::ferror(file.get()) != 0) {
        say(err, path.string(), "cannot be read: " + why(errno));
        return false;
    }
    return true;
}

// ">From ", ">>From " ...: mboxrd's quoting, one '>' taken off; mboxo's is the
// first of these alone.
bool quoted_from(std::string_view line) {
    const auto marks = line.find_first_not_of('>');
    return marks != std::string_view::npos && marks > 0 && line.substr(marks).starts_with("From ");
}

// Splits an mbox on its "From " lines, a line at a time through a bounded buffer:
// one mail at a time is ever held.
class MboxReader {
  public:
    MboxReader(const std::string& source, const std::function<void(Message&&)>& each)
        : source_(source), each_(each), mail_(g_byte_array_new()) {}
    MboxReader(const MboxReader&) = delete;
    MboxReader& operator=(const MboxReader&) = delete;
    ~MboxReader() { g_byte_array_unref(mail_); }

    void line(std::string_view text) {
        // A "From " line parts two mails where a blank line or the file's start is
        // before it; elsewhere it is a badly quoted body line.
        if (text.starts_with("From ") && after_blank_) {
            finish();
            in_mail_ = true;
            in_headers_ = true;
            after_blank_ = false;
            return;
        }
        after_blank_ = text == "\n" || text == "\r\n";
        if (!in_mail_) {
            return;
        }
        if (after_blank_) {
            in_headers_ = false;
        }
        if (quoted_from(text)) {
            text.remove_prefix(1);
        }
        append(mail_, text);
    }

    // The last mail; `cut` where the file ended inside a line.
    void end(bool cut) {
        cut_ = cut;
        finish();
    }

  private:
    void finish() {
        if (!in_mail_) {
            return;
        }
        if (cut_ && in_headers_) {
            // A header cut short would be read as another: "Date: Sat, 2 Jan 2027 1"
            // as midnight.
            std::size_t keep = mail_->len;
            while (keep > 0 && mail_->data[keep - 1] != '\n') {
                --keep;
            }
            g_byte_array_set_size(mail_, static_cast<guint>(keep));
        }
        // The blank line before the next "From " is the mbox's, not the mail's.
        const auto* data = mail_->data;
        if (mail_->len >= 2 && data[mail_->len - 1] == '\n' && data[mail_->len - 2] == '\n') {
            g_byte_array_set_size(mail_, mail_->len - 1);
        } else if (mail_->len >= 3 && data[mail_->len - 1] == '\n' &&
                   data[mail_->len - 2] == '\r' && data[mail_->len - 3] == '\n') {
            g_byte_array_set_size(mail_, mail_->len - 2);
        }
        Message message = message_of(mail_);
        message.source = source_;
        message.number = ++count_;
        if (cut_) {
            message.notes.emplace_back(in_headers_ ? "the mailbox ends inside this mail's headers: "
                                                     "the header cut short is left out"
                                                   : "the mailbox ends inside this mail's last "
                                                     "line: it is cut short");
        }
        g_byte_array_set_size(mail_, 0);
        in_mail_ = false;
        each_(std::move(message));
    }

    const std::string& source_;
    const std::function<void(Message&&)>& each_;
    GByteArray* mail_;
    std::size_t count_ = 0;
    bool in_mail_ = false;
    bool in_headers_ = false;
    bool after_blank_ = true;
    bool cut_ = false;
};

} // namespace

bool read_mbox(const std::string& source, std::FILE* file,
               const std::function<void(Message&&)>& each, std::ostream& err) {
    MboxReader reader(source, each);
    std::vector<char> chunk(CHUNK);
    std::string carry; // a line begun in one chunk and ended in another
    while (true) {
        const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), file);
        std::string_view rest(chunk.data(), n);
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            if (end == std::string_view::npos) {
                carry.append(rest);
                break;
            }
            if (carry.empty()) {
                reader.line(rest.substr(0, end + 1));
            } else {
                carry.append(rest.substr(0, end + 1));
                reader.line(carry);
                carry.clear();
            }
            rest.remove_prefix(end + 1);
        }
        if (n < chunk.size()) {
            break;
        }
    }
    if (std::ferror(file) != 0) {
        say(err, source, "cannot be read: " + why(errno));
        return false;
    }
    if (!carry.empty()) {
        reader.line(carry);
    }
    reader.end(!carry.empty());
    return true;
}

namespace {

bool read_one(const std::string& source, const fs::path& path, std::size_t number,
              const std::string& file, const std::function<void(Message&&)>& each,
              std::ostream& err) {
    OwnedBytes bytes(g_byte_array_new());
    if (!read_file(path, bytes.get(), err)) {
        return false;
    }
    // A mail saved with the "From " line an mbox gives it (as some programs save
    // one): the line is the mailbox's, not the mail's.
    const std::string_view start(reinterpret_cast<const char*>(bytes.get()->data),
                                 std::min<std::size_t>(bytes.get()->len, 5));
    if (start == "From ") {
        const auto* data = bytes.get()->data;
        const auto* end = static_cast<const guint8*>(std::memchr(data, '\n', bytes.get()->len));
        g_byte_array_remove_range(
            bytes.get(), 0, end == nullptr ? bytes.get()->len : static_cast<guint>(end - data + 1));
    }
    Message message = message_of(bytes.get());
    message.source = source;
    message.number = number;
    message.file = file;
    each(std::move(message));
    return true;
}

bool is_eml(const fs::path& path) {
    return lower(path.extension().string()) == ".eml";
}

} // namespace

bool read_source(const std::string& source, const std::function<void(Message&&)>& each,
                 std::ostream& err) {
    const fs::path path(source);
    std::error_code error;
    const auto status = fs::status(path, error);
    if (error) {
        say(err, source, "cannot be read: " + error.message());
        return false;
    }
    if (fs::is_directory(status)) {
        // name within the source, and the path it is read from
        std::vector<std::pair<std::string, fs::path>> files;
        const bool maildir =
            fs::is_directory(path / "cur", error) || fs::is_directory(path / "new", error);
        for (const char* folder : {"cur", "new", ""}) {
            if (maildir != (*folder != '\0')) {
                continue;
            }
            const fs::path dir = *folder == '\0' ? path : path / folder;
            if (!fs::is_directory(dir, error)) {
                continue;
            }
            for (fs::directory_iterator it(dir, error), stop; !error && it != stop;
                 it.increment(error)) {
                const auto name = it->path().filename().string();
                if (name.starts_with('.') || !it->is_regular_file(error) ||
                    (!maildir && !is_eml(it->path()))) {
                    continue;
                }
                files.emplace_back(*folder == '\0' ? name : std::string(folder) + "/" + name,
                                   it->path());
            }
            if (error) {
                say(err, dir.string(), "cannot be read: " + error.message());
                return false;
            }
        }
        if (!maildir && files.empty()) {
            say(err, source, "is neither a Maildir (no cur/ or new/) nor a folder of .eml files");
            return false;
        }
        // By the file's name, whichever of cur/ and new/ it is in: a mail that a
        // mail program has seen moves to cur/ with its name kept.
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            const auto name_a = a.second.filename().string();
            const auto name_b = b.second.filename().string();
            return name_a != name_b ? name_a < name_b : a.first < b.first;
        });
        bool all = true;
        std::size_t number = 0;
        for (const auto& [name, file] : files) {
            all = read_one(source, file, ++number, name, each, err) && all;
        }
        return all;
    }
    if (!fs::is_regular_file(status)) {
        // A FIFO would hold the reader until something wrote to it.
        say(err, source, "is neither a mailbox file nor a folder");
        return false;
    }
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        say(err, source, "cannot be read: " + why(errno));
        return false;
    }
    std::array<char, 5> start{};
    const std::size_t n = std::fread(start.data(), 1, start.size(), file.get());
    if (std::string_view(start.data(), n) == "From " || n == 0) {
        std::rewind(file.get());
        return read_mbox(source, file.get(), each, err);
    }
    file.reset();
    return read_one(source, path, 1, {}, each, err);
}

} // namespace qh3::mail
