// One mail parsed by GMime into records: the reader's own, for the sources.
#pragma once

#include "mail/message.h"

#include <glib.h>

namespace qh3::mail {

// GMime started, once a process.
void start_gmime();

// The mail held in `bytes` (which stay the caller's, read in place).
Message message_of(GByteArray* bytes);

// Owns a GLib or GMime object, unreferenced or freed at scope's end.
template <class T, void (*Free)(T*)> class Owned {
  public:
    explicit Owned(T* p) : p_(p) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() {
        if (p_ != nullptr) {
            Free(p_);
        }
    }
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T* p_;
};

inline void free_byte_array(GByteArray* a) {
    g_byte_array_unref(a);
}
using OwnedBytes = Owned<GByteArray, free_byte_array>;

} // namespace qh3::mail
