/*
 * Text gathers in a buffer until a flush, while a count of the open line's characters decides
 * whether a line end or rub-out does anything.
 */
#include "console/plain_lines.h"

#include "common/text.h"
#include "common/utf8.h"

namespace qh3 {

void PlainLines::text(std::string_view bytes, const std::function<bool(char32_t)>& letter) {
    for (std::size_t at = 0; at < bytes.size();) {
        const char c = bytes[at];
        if (c == '\n') {
            end_line();
            ++at;
            continue;
        }
        if (const auto read = utf8_at(bytes.substr(at));
            read && read->code >= 0x80 && letter && letter(read->code)) {
            unsent_ += bytes.substr(at, read->size);
            at += read->size;
        } else {
            // Taken byte by byte: a refused two-byte letter becomes two '?' and counts as two.
            unsent_ += shown_as(c);
            ++at;
        }
        ++open_;
    }
}

void PlainLines::end_line() {
    if (open_ > 0) {
        unsent_ += '\n';
        open_ = 0;
    }
}

void PlainLines::rub_out() {
    if (open_ > 0) {
        unsent_ += "\b \b";
        --open_;
    }
}

void PlainLines::flush(std::string& out) {
    out += unsent_;
    // The count stays, so a flushed prompt can still be rubbed out or ended.
    unsent_.clear();
}

} // namespace qh3
