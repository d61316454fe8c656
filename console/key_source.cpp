#include "console/key_source.h"

namespace qh3 {

Deadline deadline_in(long milliseconds) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

std::optional<Deadline> KeySource::rest_of_sequence() const {
    if (!keys_.in_sequence()) {
        return std::nullopt;
    }
    return deadline_in(keys_.lone_escape() ? ESCAPE_WAIT_MS : SEQUENCE_WAIT_MS);
}

void KeySource::take(std::uint8_t byte) {
    if (unread_.empty() && keys_.has_room()) {
        keys_.feed(byte);
        return;
    }
    if (unread_.empty()) {
        lookout_ = keys_.without_codes();
    }
    if (unread_.size() < MOST_UNREAD) {
        unread_.push_back(static_cast<char>(byte));
    }
    lookout_.feed(byte);
    watch();
}

void KeySource::take_unread() {
    std::size_t used = 0;
    while (used < unread_.size() && keys_.has_room()) {
        keys_.feed(static_cast<std::uint8_t>(unread_[used++]));
    }
    if (used == 0) {
        return;
    }
    unread_.erase(0, used);
    // The Escape seen may have gone on to the decoder with them, and been taken.
    lookout_ = keys_.without_codes();
    escape_unread_ = false;
    for (const char c : unread_) {
        lookout_.feed(static_cast<std::uint8_t>(c));
        watch();
    }
}

void KeySource::watch() {
    escape_unread_ = escape_unread_ || lookout_.holds_key(27);
    while (lookout_.has_code()) {
        lookout_.next();
    }
}

void KeySource::time_out_lone_escape() {
    if (!unread_.empty()) {
        if (lookout_.lone_escape()) {
            lookout_.timeout();
            watch();
        }
    } else if (keys_.lone_escape()) {
        keys_.timeout();
    }
}

} // namespace qh3
