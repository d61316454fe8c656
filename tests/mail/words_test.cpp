// The words of headers, flowed text and HTML as the reader gives them.
#include "mail/reader.h"
#include "mail/words.h"

#include "tests/support/cases.h"

#include <gtest/gtest.h>

namespace qh3::mail {
namespace {

using qh3::test::PrintTo; // NOLINT(misc-unused-using-decls): GoogleTest prints cases by ADL

struct WordsCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string raw;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string text;
};

class HeaderWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(HeaderWords, DecodeAsMailProgramsShowThem) {
    EXPECT_EQ(decode_header_words(GetParam().raw), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Mail, HeaderWords,
    ::testing::Values(
        // Debian's GMime 3.2.13 gives "Hello" of this one.
        WordsCase{"SplitBase64", " =?UTF-8?B?SGVsbG8=?= =?UTF-8?B?IHdvcmxk?=", "Hello world"},
        WordsCase{"FoldedBetweenWords", "=?UTF-8?Q?Hello?=\n =?UTF-8?Q?_world?=", "Hello world"},
        // One character's two bytes in two words: whole once they are joined.
        WordsCase{"CharacterSplitBetweenWords", "=?UTF-8?Q?=C3?= =?UTF-8?Q?=85sa?=", "\xC3\x85sa"},
        WordsCase{"ByteSplitBetweenWords", "=?UTF-8?B?w4==?= =?UTF-8?B?hQ==?=sa", "\xC3\x85sa"},
        WordsCase{"QUnderscore", "=?iso-8859-1?q?f=FCr_den?= Jury", "f\xC3\xBCr den Jury"},
        WordsCase{"TextSpaceKept", "Re: =?UTF-8?Q?Formul=C3=A4r?= (2)", "Re: Formul\xC3\xA4r (2)"},
        WordsCase{"TwoCharsets",
                  "=?UTF-8?Q?=C3=85?= =?windows-1252?Q?=80?=", "\xC3\x85\xE2\x82\xAC"},
        WordsCase{"LanguageAfterStar", "=?UTF-8*sv?Q?h=C3=A4r?=", "h\xC3\xA4r"},
        WordsCase{"NotAWord", "=?UTF-8?X?abc?= and =?broken", "=?UTF-8?X?abc?= and =?broken"},
        WordsCase{"RawUtf8", " Formul\xC3\xA4r\n", "Formul\xC3\xA4r"},
        WordsCase{"InvalidBytes",
                  "a\xFF"
                  "b",
                  "a\xEF\xBF\xBD"
                  "b"},
        WordsCase{"UnknownCharset", "=?x-unknown?Q?a=C3=85?=", "a\xC3\x85"}),
    test::CaseName{});

struct ParameterCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string raw;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string value;
};

class Parameters : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(Parameters, FileNamesDecoded) {
    EXPECT_EQ(header_parameter(GetParam().raw, "filename"), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Mail, Parameters,
    ::testing::Values(
        ParameterCase{"Quoted", "attachment; filename=\"10001.FRM\"", "10001.FRM"},
        ParameterCase{"Token", "attachment; size=5; filename=10001.FRM", "10001.FRM"},
        ParameterCase{"QuotedWithEscapes", "attachment; filename=\"a \\\"b\\\";c.FRM\"",
                      "a \"b\";c.FRM"},
        ParameterCase{"Rfc2231", "attachment; filename*=UTF-8''%C3%85sa%20B.FRM",
                      "\xC3\x85sa B.FRM"},
        ParameterCase{"Rfc2231Latin1", "attachment; filename*=iso-8859-1'sv'%E5.FRM",
                      "\xC3\xA5.FRM"},
        ParameterCase{"Rfc2231Sections",
                      "attachment;\n filename*1*=%20B.FRM;\n filename*0*=UTF-8''%C3%85sa",
                      "\xC3\x85sa B.FRM"},
        ParameterCase{"Rfc2231PlainSection",
                      "attachment; filename*0*=UTF-8''%C3%85; filename*1=\"sa.FRM\"",
                      "\xC3\x85sa.FRM"},
        ParameterCase{"Rfc2231SectionMissing", "attachment; filename*0=\"a\"; filename*2=\"c.FRM\"",
                      "a"},
        ParameterCase{"EncodedWordsQuoted",
                      "attachment; filename=\"=?UTF-8?B?MTAw?= =?UTF-8?B?MDEuRlJN?=\"",
                      "10001.FRM"},
        ParameterCase{"OtherNameOnly", "attachment; name=\"x.FRM\"", ""},
        ParameterCase{"NoParameters", "attachment", ""}),
    test::CaseName{});

struct FlowedCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string text;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    bool delete_space;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string unflowed;
};

class Flowed : public ::testing::TestWithParam<FlowedCase> {};

TEST_P(Flowed, SoftBreaksJoined) {
    EXPECT_EQ(unflowed(GetParam().text, GetParam().delete_space), GetParam().unflowed);
}

INSTANTIATE_TEST_SUITE_P(
    Mail, Flowed,
    ::testing::Values(FlowedCase{"Joined", "one \ntwo\nthree\n", false, "one two\nthree\n"},
                      FlowedCase{"DelSp", "Quaver \nholm \nsby\n", true, "Quaverholmsby\n"},
                      FlowedCase{"SpaceStuffed", " From here\n  two spaces\n", false,
                                 "From here\n two spaces\n"},
                      FlowedCase{"Quoted", "> one \n> two\n>> deeper \n>> still\n", false,
                                 "> one two\n> > deeper still\n"},
                      // A soft break before a change of quoting ends the paragraph.
                      FlowedCase{"QuoteChanges", "> one \ntwo\n", false, "> one \ntwo\n"},
                      FlowedCase{"Signature", "text\n-- \nAna\n", false, "text\n-- \nAna\n"},
                      FlowedCase{"NoLastLineEnd", "one \ntwo", false, "one two"},
                      FlowedCase{"EndsFlowed", "one \n", true, "one\n"}),
    test::CaseName{});

struct HtmlCase {
    // cppcheck-suppress unusedStructMember ; read by CaseName and PrintTo in cases.h
    std::string name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string html;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string text;
};

class Html : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(Html, TextAsMailProgramsShowIt) {
    EXPECT_EQ(text_of_html(GetParam().html), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Mail, Html,
    ::testing::Values(
        HtmlCase{"GmailDivs", "<div dir=\"ltr\"><div>one</div><div><br></div><div>two</div></div>",
                 "one\n\ntwo\n"},
        HtmlCase{"Breaks", "a<br>b<BR/>c<br />", "a\nb\nc\n"},
        HtmlCase{"Paragraphs", "<p>one\n two</p><p>three</p>", "one two\nthree\n"},
        HtmlCase{"Entities", "&lt;a&gt; &amp; &quot;b&quot; &#233;&#xE9; &euro &#0;",
                 "<a> & \"b\" \xC3\xA9\xC3\xA9 &euro \xEF\xBF\xBD\n"},
        HtmlCase{"SourceLineBreaksFold", "<div>\n  one\n  two </div>\n<div>three</div>",
                 "one two\nthree\n"},
        HtmlCase{"NbspKeepsColumns", "<div>a&nbsp;&nbsp; b</div>", "a   b\n"},
        HtmlCase{"Blockquote",
                 "<div>reply</div><blockquote>one<br>two<blockquote>three"
                 "</blockquote></blockquote>after",
                 "reply\n> one\n> two\n> > three\nafter\n"},
        HtmlCase{"Pre", "<pre>a  b\n  c\n</pre>d", "a  b\n  c\nd\n"},
        HtmlCase{"HiddenDropped",
                 "<html><head><title>t</title><style>p{}</style></head><body>x<script>y</script>"
                 "<!-- z -->w</body></html>",
                 "xw\n"},
        HtmlCase{"TagCutShort", "a<div", "a\n"}),
    test::CaseName{});

} // namespace
} // namespace qh3::mail
