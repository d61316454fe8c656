// The mail reader over any bytes, as one mail and as an mbox: it never fails,
// what it gives as text is UTF-8, a header's text is one line, every mail has its
// digest and its place, and the text of an HTML part is UTF-8 where the HTML was.
#include "common/utf8.h"
#include "fuzz/property.h"
#include "mail/mbox.h"
#include "mail/reader.h"
#include "mail/words.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using namespace qh3::mail;
using qh3::is_utf8;

void check(const Message& m) {
    QH3_REQUIRE(m.digest.size() == 64);
    QH3_REQUIRE(is_utf8(m.subject) && m.subject.find('\n') == std::string::npos);
    QH3_REQUIRE(is_utf8(m.from_name) && m.from_name.find('\n') == std::string::npos);
    QH3_REQUIRE(is_utf8(m.from) && is_utf8(m.message_id));
    for (const Part& p : m.parts) {
        QH3_REQUIRE(is_utf8(p.file_name));
        if (p.content_type.starts_with("text/")) {
            QH3_REQUIRE(is_utf8(p.content));
            QH3_REQUIRE(p.content.find('\r') == std::string::npos);
        }
        if (p.content_type == "text/html") {
            QH3_REQUIRE(is_utf8(text_of_html(p.content)));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(read_message(bytes));
    QH3_REQUIRE(is_utf8(decode_header_words(bytes)));
    QH3_REQUIRE(is_utf8(header_parameter(bytes, "filename")));
    // As an mbox: each mail has its place, one after another.
    std::string mbox = "From fuzz@example.org Sat Jan  2 10:00:00 2027\n";
    mbox.append(bytes);
    std::FILE* file = fmemopen(mbox.data(), mbox.size(), "rb");
    QH3_REQUIRE(file != nullptr);
    std::size_t count = 0;
    std::ostringstream err;
    const bool ok = read_mbox(
        "fuzz.mbox", file,
        [&](Message&& m) {
            QH3_REQUIRE(m.number == ++count);
            check(m);
        },
        err);
    std::fclose(file);
    QH3_REQUIRE(ok && count >= 1);
    return 0;
}
