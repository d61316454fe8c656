// A typed address is one plain local@domain, or refused with what is wrong.
#include "common/address.h"

#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include <string>

namespace qh3::test {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

// Runs address_fault over a table of texts and compares its answer, word for word, with the
// message the table expects. The instantiation at the end hands the rows to the fixture, and the
// one test body takes its row through GetParam. The rows share no state, so each passes or fails
// by itself.
struct AddressCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    std::string text;
    // Matched whole, so new wording in address_fault has to be copied into the table.
    std::string fault; // empty: an address
};

class AddressFault : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressFault, SaysWhatKeepsTextFromBeingOneAddress) {
    const AddressCase& c = GetParam();
    // An accepted text gives an empty optional, which value_or turns into the "" its row expects.
    EXPECT_EQ(address_fault(c.text).value_or(""), c.fault);
}

// Where a text breaks several rules, its row also fixes which one is reported: the CR LF text
// holds a space and a second '@' too, yet the line break is named, and two addresses joined by a
// comma are refused for the comma, not the count of '@'. Limits are tried on both sides: 63 and 64
// for a part of the domain, and 64 + 1 + 60 + 1 + 60 + 1 + 63 + 4 = 254 in all, against 255 with
// one more letter before the '@'.
INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressFault,
    ::testing::ValuesIn(std::vector<AddressCase>{
        {"plain", "ana@example.org", ""},
        {"one_letter_each_side", "a@b", ""},
        {"printable_edges", "!~#$%&'*+-/=?^_`{|}@ex-ample.org", ""},
        {"empty", "", "it is empty"},
        {"crlf_then_a_header", "ana@example.org\r\nBcc: all@example.org", "it holds a line break"},
        {"bare_lf", "ana@example.org\n", "it holds a line break"},
        {"space", "ana @example.org", "it holds a space"},
        {"tab", "ana\t@example.org", "it holds the byte 0x09; an address is printable ASCII"},
        {"del", "ana\x7F@example.org", "it holds the byte 0x7F; an address is printable ASCII"},
        {"letter_beyond_ascii", "\xC3\xA5sa@example.org",
         "it holds the byte 0xC3; an address is printable ASCII"},
        {"two_addresses", "ana@example.org,bo@example.org",
         "it holds ',', which no plain address holds"},
        {"angle_brackets", "<ana@example.org>", "it holds '<', which no plain address holds"},
        {"no_at", "ana.example.org", "it has no '@'"},
        {"two_at", "ana@bo@example.org", "it has 2 '@'; an address has one"},
        {"nothing_before", "@example.org", "nothing stands before the '@'"},
        {"nothing_after", "ana@", "nothing stands after the '@'"},
        {"dot_first", ".ana@example.org",
         "a dot begins or ends its name before the '@', or stands twice"},
        {"two_dots", "ana..lind@example.org",
         "a dot begins or ends its name before the '@', or stands twice"},
        {"dots_inside", "ana.m.lind@mail.example.org", ""},
        {"domain_dot_last", "ana@example.org.",
         "a part of its domain between dots is empty or longer than 63"},
        {"label_of_63", "ana@" + std::string(63, 'a') + ".org", ""},
        {"label_of_64", "ana@" + std::string(64, 'a') + ".org",
         "a part of its domain between dots is empty or longer than 63"},
        {"label_hyphen_first", "ana@-x.org", "the part '-x' of its domain begins or ends with '-'"},
        {"domain_underscore", "ana@ex_ample.org",
         "its domain holds '_'; a domain holds letters, digits, '-' and dots"},
        {"of_254",
         std::string(64, 'a') + "@" + std::string(60, 'b') + "." + std::string(60, 'c') + "." +
             std::string(63, 'd') + ".org",
         ""},
        {"of_255",
         std::string(65, 'a') + "@" + std::string(60, 'b') + "." + std::string(60, 'c') + "." +
             std::string(63, 'd') + ".org",
         "it has 255 characters; an address has at most 254"},
    }),
    CaseName{});

} // namespace
} // namespace qh3::test
