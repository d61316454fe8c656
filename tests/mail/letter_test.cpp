// Letters as files: byte for byte, and nothing a caller passes adds a header or a
// part.
#include "mail/letter.h"
#include "mail/reader.h"

#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>

namespace qh3::mail {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

// Returned by value, so a test can change its own copy and leave the next one as it was. Every
// text in it is ASCII, so a test that needs an encoding has to put in the bytes that call for it.
Letter sample() {
    Letter l;
    l.from = "coordinator@example.org";
    l.to = "ana@example.org";
    l.to_name = "Ana Lind";
    l.subject = "Re: My form";
    // Given bare, without angle brackets; letter_bytes adds them and also puts this id at the end
    // of References, after the ids already in `references`, which carry their own brackets.
    l.in_reply_to = "CAF+gmail0001@mail.example.org";
    l.references = "<kit-10001@example.org>";
    l.date = 1798912800; // 2 Jan 2027 18:00 UTC
    l.message_id = "qh3tally.10001.1@example.org";
    l.body = "Dear Ana,\n\nyour form arrived whole.\n";
    return l;
}

// The whole text is compared, so the order of the headers, the brackets around the ids and the UTC
// offset count as much as the values. The ASCII body is what goes out as 7bit.
TEST(Letter, GoldenBytes) {
    EXPECT_EQ(letter_bytes(sample()), "Date: Sat, 02 Jan 2027 18:00:00 +0000\n"
                                      "From: coordinator@example.org\n"
                                      "Subject: Re: My form\n"
                                      "To: Ana Lind <ana@example.org>\n"
                                      "Message-Id: <qh3tally.10001.1@example.org>\n"
                                      "In-Reply-To: <CAF+gmail0001@mail.example.org>\n"
                                      "References: <kit-10001@example.org> "
                                      "<CAF+gmail0001@mail.example.org>\n"
                                      "MIME-Version: 1.0\n"
                                      "Content-Type: text/plain; charset=UTF-8\n"
                                      "Content-Transfer-Encoding: 7bit\n"
                                      "\n"
                                      "Dear Ana,\n"
                                      "\n"
                                      "your form arrived whole.\n");
}

// Only the words that need it are encoded: "Re:" and "Berg" stay plain beside their encoded
// neighbours. One letter beyond ASCII in the body turns the whole body to quoted-printable.
TEST(Letter, BeyondAsciiEncoded) {
    Letter l = sample();
    // A \x escape takes in every hex digit that follows, so it ends here only because "s" is none;
    // a text going on with a to f or a digit needs the literal split.
    l.to_name = "\xC3\x85sa Berg";
    l.subject = "Re: Formul\xC3\xA4r";
    // In quoted-printable "=" opens an escape, so a literal one has to go out as =3D or a reader
    // would decode it wrongly.
    l.body = "Hej \xC3\x85sa,\n\n= is kept.\n";
    EXPECT_EQ(letter_bytes(l),
              "Date: Sat, 02 Jan 2027 18:00:00 +0000\n"
              "From: coordinator@example.org\n"
              "Subject: Re: =?UTF-8?B?Rm9ybXVsw6Ry?=\n"
              "To: =?UTF-8?b?w4VzYQ==?= Berg <ana@example.org>\n"
              "Message-Id: <qh3tally.10001.1@example.org>\n"
              "In-Reply-To: <CAF+gmail0001@mail.example.org>\n"
              "References: <kit-10001@example.org> <CAF+gmail0001@mail.example.org>\n"
              "MIME-Version: 1.0\n"
              "Content-Type: text/plain; charset=UTF-8\n"
              "Content-Transfer-Encoding: quoted-printable\n"
              "\n"
              "Hej =C3=85sa,\n"
              "\n"
              "=3D is kept.\n");
}

// The body as the letter gives it back: UTF-8, LF, a line end at the end.
std::string valid_body(std::string body) {
    // Drops each CR, not only one before an LF: "a\r\nb" gives "a\nb", and "a\rb" would give "ab".
    std::erase(body, '\r');
    // An empty body stays empty and gets no line end.
    if (!body.empty() && !body.ends_with('\n')) {
        body += '\n';
    }
    return body;
}

// The header names of a letter, in order, and its longest line.
struct Shape {
    std::vector<std::string> headers;
    std::size_t longest = 0;
};

// Works on the raw bytes without the mail reader, so a header slipped in shows up even if the
// reader would pass over it.
Shape shape_of(const std::string& bytes) {
    Shape s;
    std::size_t at = 0;
    bool in_headers = true;
    while (at < bytes.size()) {
        // Without a further LF, find gives npos and min turns it into the size, so an unended last
        // line is still measured; `at` then lands past the end and the loop stops.
        const auto end = std::min(bytes.find('\n', at), bytes.size());
        const std::string line = bytes.substr(at, end - at);
        // Measured before the header check, so body lines count too.
        s.longest = std::max(s.longest, line.size());
        // The first empty line ends the headers for good; a "Name:" line in the body is never
        // listed.
        if (line.empty()) {
            in_headers = false;
        } else if (in_headers && line[0] != ' ' && line[0] != '\t') {
            // A line starting with a space or tab continues a folded header and is skipped above.
            // A line with no colon is listed whole, which makes the comparison fail visibly.
            s.headers.push_back(line.substr(0, line.find(':')));
        }
        at = end + 1;
    }
    return s;
}

// The order letter_bytes writes them in. It is the default for a case below, so a case gives its
// own list only when a header is to be left out.
const std::vector<std::string> HEADERS{
    "Date",        "From",       "Subject",      "To",           "Message-Id",
    "In-Reply-To", "References", "MIME-Version", "Content-Type", "Content-Transfer-Encoding"};

struct InjectionCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::function<void(Letter&)> edit;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string subject; // as a mail program reads it back
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::vector<std::string> headers = HEADERS;
};

class Injection : public ::testing::TestWithParam<InjectionCase> {};

// Checks each letter twice: its raw lines through shape_of, then what read_message makes of it.
TEST_P(Injection, AddsNoHeaderAndNoPart) {
    Letter l = sample();
    GetParam().edit(l);
    const std::string bytes = letter_bytes(l);
    const Shape s = shape_of(bytes);
    // Equal lists mean no header added, lost, repeated or moved; a smuggled "Bcc:" line would
    // stand here as an extra "Bcc".
    EXPECT_EQ(s.headers, GetParam().headers) << bytes;
    // RFC 5322's bound; GMime folds a long word's encoded words at some 86.
    EXPECT_LE(s.longest, 998U) << bytes;
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    const Message back = read_message(bytes);
    // Has to stop the test on failure, since the lines below use parts[0].
    ASSERT_EQ(back.parts.size(), 1U) << bytes;
    EXPECT_EQ(back.parts[0].content_type, "text/plain");
    // Compared with the body after the edit, so control characters have to come back too; only CRs
    // and a missing last line end may differ.
    EXPECT_EQ(back.parts[0].content, valid_body(l.body)) << bytes;
    EXPECT_EQ(back.subject, GetParam().subject);
    EXPECT_EQ(back.from, "coordinator@example.org");
}

// In a subject each CR or LF reads back as one space: "x\r\nBcc" gives two, "\r\n\r\n" four. A
// malformed In-Reply-To or Message-Id costs the letter that header, so those cases list nine names
// instead of ten.
INSTANTIATE_TEST_SUITE_P(
    Mail, Injection,
    ::testing::Values(
        InjectionCase{"NameWithCrLf", [](Letter& l) { l.to_name = "Ana\r\nBcc: eve@example.org"; },
                      "Re: My form"},
        InjectionCase{"NameWithQuotesAndAngles",
                      [](Letter& l) { l.to_name = "\"Ana\" <eve@example.org>, x"; }, "Re: My form"},
        InjectionCase{"SubjectWithCrLf",
                      [](Letter& l) { l.subject = "Re: x\r\nBcc: eve@example.org\r\n\r\nbody"; },
                      "Re: x  Bcc: eve@example.org    body"},
        InjectionCase{"SubjectWithLf",
                      [](Letter& l) { l.subject = "Re: x\nContent-Type: text/html"; },
                      "Re: x Content-Type: text/html"},
        InjectionCase{"Subject2000Characters",
                      [](Letter& l) { l.subject = std::string(2000, 'y'); },
                      std::string(2000, 'y')},
        InjectionCase{"Subject2000Words",
                      [](Letter& l) {
                          l.subject.clear();
                          // Each round adds five bytes, "å" being two, so the subject has 2000
                          // bytes before "end". It must be split over many encoded words, and as
                          // readers drop the white space between those, the spaces of the text
                          // have to be inside them.
                          for (int i = 0; i < 400; ++i) {
                              l.subject += "\xC3\xA5rs ";
                          }
                          l.subject += "end";
                      },
                      [] {
                          // Builds the expected subject by the same loop as the edit above; change
                          // both together.
                          std::string s;
                          for (int i = 0; i < 400; ++i) {
                              s += "\xC3\xA5rs ";
                          }
                          return s + "end";
                      }()},
        InjectionCase{"InReplyToWithCrLf",
                      [](Letter& l) { l.in_reply_to = "a@example.org>\r\nBcc: eve@example.org"; },
                      "Re: My form",
                      {"Date", "From", "Subject", "To", "Message-Id", "References", "MIME-Version",
                       "Content-Type", "Content-Transfer-Encoding"}},
        InjectionCase{"ReferencesWithHeader",
                      [](Letter& l) {
                          // Two well-formed ids with a header line between them: References stays
                          // in the list, and no Bcc may join it.
                          l.references = "<a@example.org>\r\nBcc: eve@example.org <b@example.org>";
                      },
                      "Re: My form"},
        InjectionCase{"MessageIdWithSpace",
                      [](Letter& l) { l.message_id = "x y@example.org\nBcc: eve@example.org"; },
                      "Re: My form",
                      {"Date", "From", "Subject", "To", "In-Reply-To", "References", "MIME-Version",
                       "Content-Type", "Content-Transfer-Encoding"}},
        InjectionCase{"BodyWithBoundaryAndHeaders",
                      [](Letter& l) {
                          // Looks like a multipart with its own headers, then has an mbox "From "
                          // line after a blank line and a lone dot; all of it must come back as
                          // text in the single part.
                          l.body = "--b\nContent-Type: text/html\n\n<p>x</p>\n--b--\n"
                                   "\r\nFrom nobody\n.\n";
                      },
                      "Re: My form"},
        InjectionCase{"BodyLongLineAndControls",
                      [](Letter& l) { l.body = std::string(300, 'x') + "\x1B[2J\x07\n"; },
                      "Re: My form"}),
    test::CaseName{});

struct AddressCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string address;
};

class Addresses : public ::testing::TestWithParam<AddressCase> {};

// Both is_address and letter_bytes must refuse, the latter for either end of the letter.
TEST_P(Addresses, ThatAreNoAddressAreRefused) {
    EXPECT_FALSE(is_address(GetParam().address));
    Letter l = sample();
    l.to = GetParam().address;
    EXPECT_THROW(letter_bytes(l), std::invalid_argument);
    // Starts afresh so that `to` is valid again and the second throw can only come from `from`.
    l = sample();
    l.from = GetParam().address;
    EXPECT_THROW(letter_bytes(l), std::invalid_argument);
}

// Several cases begin with a good address, so a check that stops at the first match would let them
// through. The empty one shows that a missing address throws rather than leaving its header out.
INSTANTIATE_TEST_SUITE_P(
    Mail, Addresses,
    ::testing::Values(
        AddressCase{"CrLf", "ana@example.org\r\nBcc: eve@example.org"},
        AddressCase{"TwoAddresses", "ana@example.org, eve@example.org"},
        AddressCase{"Angles", "<ana@example.org>"}, AddressCase{"NoAt", "ana.example.org"},
        AddressCase{"NoLocal", "@example.org"}, AddressCase{"NoDomain", "ana@"},
        AddressCase{"Space", "a na@example.org"}, AddressCase{"DoubleDot", "a..na@example.org"},
        AddressCase{"DomainUnderscore", "ana@exa_mple.org"},
        AddressCase{"DomainHyphenFirst", "ana@-example.org"},
        AddressCase{"DomainEmptyLabel", "ana@example..org"},
        AddressCase{"TwoAts", "ana@eve@example.org"},
        AddressCase{"BeyondAscii", "\xC3\xA5sa@example.org"}, AddressCase{"Empty", ""}),
    test::CaseName{});

// A plain test beside the fixture of the same name: the cases above run as Mail/Addresses, this
// one as Addresses, so GoogleTest keeps the two suites apart.
TEST(Addresses, ThatAreAddressesPass) {
    // The counterpart that keeps the check from growing too strict: a domain without a dot, "+"
    // and an apostrophe before the "@", and hyphens inside a label are all valid.
    for (const char* a : {"ana@example.org", "ana.lind+contest@mail.example.org", "a@b",
                          "o'brien@example.org", "x-1@a-b.example.org"}) {
        EXPECT_TRUE(is_address(a)) << a;
    }
}

} // namespace
} // namespace qh3::mail
