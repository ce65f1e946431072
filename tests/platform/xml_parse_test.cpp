// The one XML parse: documents nested too deep are refused before the
// recursive parser runs, and the nesting is measured the way the parser reads
// the text, so no trick of quoting or encoding hides levels from the count.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pg50/debug.h"
#include "pg50/xml.h"
#include "support/fuzz_util.h"

using namespace PG50;

namespace {

std::string Nest(size_t levels, const std::string& name = "a") {
    std::string text;
    for (size_t i = 0; i < levels; ++i) text += "<" + name + ">";
    for (size_t i = 0; i < levels; ++i) text += "</" + name + ">";
    return text;
}

// The depth of elements in what the parser built (small documents only: it
// is the parser itself that recurses).
size_t TreeDepth(const TiXmlNode* node) {
    size_t deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToElement()) deepest = std::max(deepest, 1 + TreeDepth(child));
    }
    return deepest;
}

size_t ParsedDepth(const std::string& text) {
    TiXmlDocument document;
    std::string padded = text;
    padded.append(3, '\0');
    document.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return TreeDepth(&document);
}

// Texts the parser reads whole (no empty element at the bottom), each with a construct that hides markup from
// a naive count of '<' (or shows it markup that is not there).
const char* kTricky[] = {
    "<a><b></b><c><d></d></c></a>",
    "<?xml version='1.0' encoding=\"UTF-8\"?><a><b></b></a>",
    "<?XML foo=\" ?><a><b></b></a>",
    "<!DOCTYPE a><a><!-- <b><c> --><b></b></a>",
    "<a><![CDATA[<b><c>]]><b></b></a>",
    "<a x='<b>' y=\"<c>\" z=plain><b></b></a>",
    "<a x='\xE0'><b>'><c></c></a>",
    "<a>\xE0</a><b>\xF0</b><c><d></d></c></a>",
    "<a>&amp;&#x41;&#65;<b></b></a>",
    "<a>< b><c></c></a>",
    "\xEF\xBB\xBF<a><b></b></a>",
    "<a\xC3\xA9 x='1' ><b ></b ></a>",
};

TEST(XmlNestingDepth, CountsWhatTheParserNests) {
    for (const char* text : kTricky) {
        EXPECT_EQ(XmlNestingDepth(text, kMaxXmlDepth), ParsedDepth(text)) << testing::PrintToString(std::string(text));
    }
}

// Mutated texts, well formed or not: the count never falls below the depth
// the parser reached (an empty element at the bottom is one level the count
// leaves out; the parser does not go deeper for it).
TEST(XmlNestingDepth, NeverCountsLessThanTheParserReachesInMutatedTexts) {
    const char* tokens[] = {"<a>",  "</a>", "<a/>", "<b x='", "'",    "\"", "=",       "<!--",    "-->",
                            "<![CDATA[", "]]>", "<?xml version=", "?>", "<!", ">", "\xE0", "\xF0", "\xC3",
                            "&#x",  ";",    "/",    " ",     "\xEF\xBB\xBF"};
    std::mt19937 rng(2026);
    for (int round = 0; round < 20000; ++round) {
        const std::string seed = kTricky[rng() % std::size(kTricky)];
        const std::string text = hoe_test::MutateText(seed + seed, rng, tokens, 8, 24);
        ASSERT_GE(XmlNestingDepth(text, kMaxXmlDepth) + 1, ParsedDepth(text)) << testing::PrintToString(text);
    }
}

TEST(ParseXml, RefusesADocumentNestedPastTheLimitWithOneLine) {
    struct Case {
        size_t levels;
        TXmlParse expected;
    };
    for (const Case& c : {Case{kMaxXmlDepth, TXmlParse::kParsed}, Case{kMaxXmlDepth + 1, TXmlParse::kTooDeep},
                          Case{100000, TXmlParse::kTooDeep}}) {
        TiXmlDocument document;
        pfDebugCaptureBegin();
        EXPECT_EQ(ParseXml(document, Nest(c.levels), "deep.xml"), c.expected) << c.levels;
        const std::string debug = pfDebugCaptureText();
        pfDebugCaptureEnd();
        if (c.expected == TXmlParse::kParsed) {
            EXPECT_EQ(debug, "");
            EXPECT_NE(document.RootElement(), nullptr);
            continue;
        }
        EXPECT_EQ(debug, "XML deep.xml is nested deeper than 1000 levels; not read\n");
        EXPECT_EQ(document.FirstChild(), nullptr);
    }
    TiXmlDocument broken;
    EXPECT_EQ(ParseXml(broken, "<a><b></a>", "broken.xml"), TXmlParse::kMalformed);
}

}  // namespace
