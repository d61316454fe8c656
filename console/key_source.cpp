/*
 * Input goes straight to the main decoder while that has room; after that it queues in arrival
 * order, and a second decoder reads the same input only to spot Escape. Draining the queue
 * rebuilds that second decoder from the main one's new state.
 */
#include "console/key_source.h"

namespace qh3 {

Deadline deadline_in(long milliseconds) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

long long milliseconds_left(const Deadline& until) {
    const auto left = until - std::chrono::steady_clock::now();
    if (left <= Deadline::duration::zero()) {
        return 0;
    }
    // With 0.3 ms left this gives 1; a 0 would end the wait before its deadline.
    return std::chrono::ceil<std::chrono::milliseconds>(left).count();
}

std::optional<Deadline> KeySource::rest_of_sequence() const {
    if (!keys_.in_sequence()) {
        return std::nullopt;
    }
    return deadline_in(keys_.lone_escape() ? ESCAPE_WAIT_MS : SEQUENCE_WAIT_MS);
}

void KeySource::feed(KeyDecoder& decoder, const Input& input) {
    if (input.kind == Input::Kind::byte) {
        decoder.feed(input.value);
    } else {
        decoder.feed_key(input.value, input.kind == Input::Kind::extended_key);
    }
}

void KeySource::take(const Input& input) {
    // Once anything is queued, new input queues too, even if the decoder has room again, or it
    // would overtake older keys.
    if (unread_.empty() && keys_.has_room()) {
        feed(keys_, input);
        return;
    }
    if (unread_.empty()) {
        lookout_ = keys_.without_codes();
    }
    if (unread_.size() < MOST_UNREAD) {
        unread_.push_back(input);
    }
    // Input dropped at the limit is still watched.
    feed(lookout_, input);
    watch();
}

void KeySource::take_unread() {
    std::size_t used = 0;
    while (used < unread_.size() && keys_.has_room()) {
        feed(keys_, unread_[used++]);
    }
    if (used == 0) {
        return;
    }
    unread_.erase(unread_.begin(), unread_.begin() + static_cast<std::ptrdiff_t>(used));
    // The Escape seen may have gone on to the decoder with them, and been taken.
    lookout_ = keys_.without_codes();
    escape_unread_ = false;
    for (const Input& input : unread_) {
        feed(lookout_, input);
        watch();
    }
}

void KeySource::watch() {
    // Noted before the codes are discarded below, which keeps room for later input.
    escape_unread_ = escape_unread_ || lookout_.holds_key(27);
    while (lookout_.has_code()) {
        lookout_.next();
    }
}

void KeySource::time_out_lone_escape() {
    // With input queued, an ESC ending the main decoder's share may have its rest in the queue.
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
