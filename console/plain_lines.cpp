#include "console/plain_lines.h"

#include "common/text.h"

namespace qh3 {

void PlainLines::text(std::string_view bytes) {
    for (const char c : bytes) {
        if (c == '\n') {
            end_line();
        } else {
            unsent_ += shown_as(c);
            ++open_;
        }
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
    unsent_.clear();
}

} // namespace qh3
