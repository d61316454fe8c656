// This build's answers are utf8proc's: UTF-8 read as utf8proc_iterate reads it, and
// the tables that stand for utf8proc on Windows answering, for every code point,
// what utf8proc answers here.
#include "common/utf8.h"
#include "tests/support/run_program.h"
#include "unicode/unicode.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <array>
#include <string>

namespace qh3::test {
namespace {

// Every sequence of one to three bytes, and every four-byte one from the leads that
// may begin one and their neighbours, with the continuations' edges.
TEST(Utf8proc, ReadsEveryCharacterAsTheDecoderDoes) {
    std::size_t checked = 0;
    const auto check = [&checked](const std::string& bytes) {
        utf8proc_int32_t code = 0;
        const utf8proc_ssize_t size =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(bytes.data()),
                             static_cast<utf8proc_ssize_t>(bytes.size()), &code);
        const Decoded d = decode_at(bytes, 0);
        const bool valid = size > 0 && static_cast<std::size_t>(size) == bytes.size();
        if (d.valid != valid || (valid && d.code != static_cast<char32_t>(code))) {
            ADD_FAILURE() << "bytes of " << bytes.size() << " from "
                          << static_cast<int>(bytes[0] & 0xFF);
            return false;
        }
        ++checked;
        return true;
    };
    for (unsigned a = 0; a < 256; ++a) {
        const std::string one(1, static_cast<char>(a));
        ASSERT_TRUE(check(one));
        for (unsigned b = 0; b < 256; ++b) {
            const std::string two = one + static_cast<char>(b);
            if (utf8_size(static_cast<unsigned char>(a)) == 2 && !check(two)) {
                return;
            }
            for (unsigned c = 0; c < 256 && utf8_size(static_cast<unsigned char>(a)) == 3; ++c) {
                ASSERT_TRUE(check(two + static_cast<char>(c)));
            }
            for (const unsigned c : {0x7Fu, 0x80u, 0xBFu, 0xC0u}) {
                for (const unsigned d : {0x7Fu, 0x80u, 0x9Au, 0xBFu, 0xC0u}) {
                    if (utf8_size(static_cast<unsigned char>(a)) == 4) {
                        ASSERT_TRUE(check(two + static_cast<char>(c) + static_cast<char>(d)));
                    }
                }
            }
        }
    }
    EXPECT_EQ(checked, 256u + 30u * 256 + 16u * 65536 + 5u * 256 * 20);
}

// The same program built on utf8proc and on the tables says the same of the table
// of texts and of every code point.
TEST(Utf8proc, TheTablesDecideAsUtf8procDoes) {
    const ProgramRun library = run_program({.program = QH3_UNICODE_DECISIONS});
    const ProgramRun tables = run_program({.program = QH3_UNICODE_DECISIONS_FROM_TABLES});
    ASSERT_EQ(library.status, 0) << library.err;
    ASSERT_EQ(tables.status, 0) << tables.err;
    EXPECT_NE(library.out.find("\nhash "), std::string::npos);
    EXPECT_EQ(tables.out, library.out);
}

} // namespace
} // namespace qh3::test
