// The qh3tally form reader over any text: it never fails, what it takes apart is
// UTF-8 in any encoding, and no number on a table line is taken or dropped
// without a row or a problem to show for it.
#include "common/utf8.h"
#include "fuzz/property.h"
#include "tally/form_encoding.h"
#include "tally/form_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace qh3::tally;
using qh3::is_utf8;

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool has_digit(std::string_view text) {
    return std::ranges::any_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Each LF made CR LF in the encoding the bytes are in: in UTF-16 a unit at a time.
std::string with_crlf(std::string_view bytes, FormEncoding encoding) {
    std::string crlf;
    if (encoding != FormEncoding::utf16_le && encoding != FormEncoding::utf16_be) {
        for (const char c : bytes) {
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        return crlf;
    }
    const bool little = encoding == FormEncoding::utf16_le;
    const std::string lf = little ? std::string("\n\0", 2) : std::string("\0\n", 2);
    const std::string cr = little ? std::string("\r\0", 2) : std::string("\0\r", 2);
    crlf = bytes.substr(0, 2); // the byte order mark
    std::size_t at = 2;
    for (; at + 1 < bytes.size(); at += 2) {
        const std::string_view unit = bytes.substr(at, 2);
        crlf += unit == lf ? cr + lf : std::string(unit);
    }
    crlf += bytes.substr(at);
    return crlf;
}

bool same_rows(const Form& a, const Form& b) {
    return std::ranges::equal(a.rows, b.rows, [](const SongLine& x, const SongLine& y) {
        return x.line == y.line && x.name == y.name && x.ext == y.ext && x.state == y.state &&
               (x.state != RowState::scored || x.scores == y.scores);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Form form = read_form("12345.FRM", bytes);
    // What the reader takes apart is UTF-8, on the lines the bytes have in their
    // encoding.
    const DecodedForm decoded = decode_form(bytes);
    QH3_REQUIRE(is_utf8(decoded.text));
    const std::string_view text = decoded.text;
    const std::vector<std::string_view> lines = lines_of(text);
    QH3_REQUIRE(form.kinds.size() == lines.size());
    for (const EncodingFault& fault : decoded.faults) {
        QH3_REQUIRE(fault.line >= 1 && fault.line <= lines.size());
    }
    // CR LF line ends read as LF ones do.
    const std::string crlf = with_crlf(bytes, decoded.encoding);
    if (form.unread) {
        // Refused whole, with its line ends made CR LF or not: no row, one reason.
        QH3_REQUIRE(form.rows.empty() && form.problems.size() == 1 && form.problems[0].line == 0);
        QH3_REQUIRE(read_form("12345.FRM", crlf).unread);
        return 0;
    }
    for (const Problem& problem : form.problems) {
        QH3_REQUIRE(problem.line <= lines.size());
        QH3_REQUIRE(!problem.what.empty());
    }
    std::size_t song_lines = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool reported =
            std::ranges::any_of(form.problems, [&](const Problem& p) { return p.line == i + 1; });
        switch (form.kinds[i]) {
        case LineKind::song:
            ++song_lines;
            break;
        case LineKind::unplaced:
            QH3_REQUIRE(reported);
            break;
        case LineKind::fixed:
            // The totals line under the table is the one fixed line with numbers.
            QH3_REQUIRE(lines[i].find('|') == std::string_view::npos || !has_digit(lines[i]));
            break;
        case LineKind::text:
        case LineKind::heading:
            QH3_REQUIRE(lines[i].find('|') == std::string_view::npos);
            break;
        case LineKind::comment:
            break;
        }
    }
    QH3_REQUIRE(song_lines == form.rows.size());
    for (std::size_t r = 0; r < form.rows.size(); ++r) {
        const SongLine& row = form.rows[r];
        QH3_REQUIRE(row.line >= 1 && row.line <= lines.size());
        QH3_REQUIRE(form.kinds[row.line - 1] == LineKind::song);
        QH3_REQUIRE(r == 0 || form.rows[r - 1].line < row.line);
        // A row outside the table has a note of its own; a faulty one an error.
        const bool reported = std::ranges::any_of(form.problems, [&](const Problem& p) {
            return p.line == row.line && p.severity == Severity::error;
        });
        QH3_REQUIRE((row.state == RowState::faulty) == reported);
        if (row.state == RowState::scored) {
            QH3_REQUIRE(
                std::ranges::all_of(row.scores, [](std::uint8_t s) { return s <= MAX_SCORE; }));
        }
    }
    QH3_REQUIRE(form.id.has_value() || !form.problems.empty());

    QH3_REQUIRE(same_rows(form, read_form("12345.FRM", crlf)));
    return 0;
}
