/*
 * Turns parsed mails into plain text that a test can compare whole, and gathers what reading a
 * source yields, error text included.
 */
#include "tests/mail/test_mail.h"

#include "mail/reader.h"

#include "common/sha256.h"
#include "common/text.h"

#include <algorithm>

#include <sstream>

namespace qh3::mail::test {

std::string summary(const Message& m) {
    std::string out;
    append_format(out, "from %s \"%s\"\nsubject \"%s\"\nid %s\n", m.from.c_str(),
                  m.from_name.c_str(), m.subject.c_str(), m.message_id.c_str());
    if (m.date) {
        // The cast matches %lld whatever integer type the date has.
        append_format(out, "date %lld\n", static_cast<long long>(*m.date));
    } else {
        out += "date none\n";
    }
    for (const Part& p : m.parts) {
        append_format(out, "part %s \"%s\"%s fwd=%zu%s: ", p.content_type.c_str(),
                      p.file_name.c_str(), p.attachment ? " attachment" : "", p.forwarded,
                      p.signed_part ? " signed" : "");
        if (p.content_type.starts_with("text/")) {
            // Without a line end find gives npos, so the 40-byte cap wins; "Hello\nworld" gives
            // "Hello".
            out += p.content.substr(0, std::min<std::size_t>(40, p.content.find('\n')));
        } else {
            // Other content is pinned by size and the digest's first 16 hex digits, keeping the
            // summary printable.
            append_format(out, "%zu bytes, SHA-256 %s", p.content.size(),
                          sha256_hex(p.content).substr(0, 16).c_str());
        }
        out += '\n';
    }
    for (const std::string& note : m.notes) {
        out += "note " + note + "\n";
    }
    return out;
}

Read read_all(const std::string& source) {
    Read read;
    std::ostringstream err;
    // Mails handed over before a failure stay in the result, even with ok false.
    read.ok = read_source(
        source, [&](Message&& m) { read.mails.push_back(std::move(m)); }, err);
    read.err = err.str();
    return read;
}

} // namespace qh3::mail::test
