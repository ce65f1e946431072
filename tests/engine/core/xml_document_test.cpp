/*
 * Parses small XML texts and files, then checks the free functions that find nodes, walk them and
 * read typed attributes. Most tests go from a document to a node by XmlFindNode and hand that node
 * to a reader, which answers whether it found a usable value and leaves the target alone if not.
 * The user data table is global and changes what the readers return, so tests set it through
 * scopes that put the former table back.
 */
#include "core/xml_document.h"

#include <gtest/gtest.h>

#include "pg50/debug.h"
#include "support/test_util.h"

using PG50::TiXmlNode;

namespace {

cXmlDocument Parse(const std::string& text) {
    return cXmlDocument(cXmlDocument::FromMemory{}, text);
}

const char* kGame = R"(<root>
  <settings a="1"/>
  <game_controller fade="0.5"><inner x="1"/></game_controller>
</root>)";

// An empty path answers the start node, and one trailing separator is allowed. An empty step at
// the front or in the middle matches nothing, names are case-sensitive, and both slashes separate.
TEST(XmlFindNode, WalksPathsAsDocumented) {
    cXmlDocument doc = Parse(kGame);
    ASSERT_TRUE(doc.IsLoaded());
    TiXmlNode* top = doc.GetDocument();
    TiXmlNode* gc = XmlFindNode(top, "root/game_controller");
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(gc->ValueStr(), "game_controller");

    struct Case {
        const char* path;
        TiXmlNode* expected;
    } cases[] = {
        {"", top},
        {"root/game_controller/", gc},
        {"root\\game_controller", gc},
        {"root/game_controller\\inner", gc->FirstChild("inner")},
        {"a//b", nullptr},
        {"root//game_controller", nullptr},
        {"/root", nullptr},
        {"root/missing", nullptr},
        {"Root", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(XmlFindNode(top, c.path), c.expected) << c.path;
    EXPECT_EQ(XmlFindNode(nullptr, "root"), nullptr);
}

struct Visit {
    std::vector<std::string> names;
    size_t stopAfter = 100;
};

// Adds the name before comparing, so with stopAfter = 2 the second call answers false and two
// names are kept.
bool Record(cXmlDocument*, TiXmlNode* node, void* user) {
    auto* v = static_cast<Visit*>(user);
    v->names.push_back(node->ValueStr());
    return v->names.size() < v->stopAfter;
}

TEST(XmlWalkers, DifferAsDocumented) {
    cXmlDocument doc = Parse("<root><a n='1'/><b/><a n='2'/><!-- note --><c/><a n='3'/></root>");
    ASSERT_TRUE(doc.IsLoaded());
    TiXmlNode* root = XmlFindNode(doc.GetDocument(), "root");

    Visit siblings;
    // Starts at the first match and goes on through its siblings whatever their name: a, b, a, the
    // comment, c, a.
    XmlForEachSibling(&doc, "root/a", Record, &siblings);
    // Siblings of any kind, the comment included.
    EXPECT_EQ(siblings.names.size(), 6u);
    EXPECT_EQ(siblings.names.front(), "a");

    Visit stopped{{}, 2};
    XmlForEachSibling(&doc, "root/a", Record, &stopped);
    EXPECT_EQ(stopped.names, (std::vector<std::string>{"a", "b"}));

    Visit children{{}, 1};  // the answer is ignored: all three a's are visited
    XmlForEachChild(root, &doc, "a", Record, &children);
    EXPECT_EQ(children.names, (std::vector<std::string>{"a", "a", "a"}));
    EXPECT_EQ(XmlCountChildren(root, &doc, "a"), 3);
    EXPECT_EQ(XmlCountChildren(root, &doc, "zzz"), 0);

    // The vector starts with root in it, and three nodes afterwards rather than four show that
    // collecting clears it first. The later call for "c" leaves one in the same way.
    std::vector<TiXmlNode*> nodes{root};
    XmlCollectChildren(&doc, root, "a", nodes);
    ASSERT_EQ(nodes.size(), 3u);
    int n = 0;
    XmlGetInt(nodes[2], "n", n);
    EXPECT_EQ(n, 3);
    XmlCollectChildren(&doc, root, "c", nodes);
    EXPECT_EQ(nodes.size(), 1u);
}

TEST(XmlReaders, BoolAcceptsExactlyFourWords) {
    cXmlDocument doc = Parse(
        "<r t='true' o='1' f='false' z='0' up='TRUE' yes='yes' empty='' t2=' true'/>");
    TiXmlNode* r = XmlFindNode(doc.GetDocument(), "r");
    struct Case {
        const char* name;
        bool answer;
        bool value;
    } cases[] = {
        {"t", true, true},       {"o", true, true},      {"f", true, false},    {"z", true, false},
        {"up", false, true},     {"yes", false, true},   {"empty", false, true}, {"t2", false, true},
        {"missing", false, true},
    };
    for (const auto& c : cases) {
        // Starting from true makes a successful read of false visible, and shows that refused
        // words leave the target as it was.
        bool v = true;
        EXPECT_EQ(XmlGetBool(r, v, c.name), c.answer) << c.name;
        EXPECT_EQ(v, c.value) << c.name;
    }
}

TEST(XmlReaders, TypedReadersKeepTargetWhenMissing) {
    cXmlDocument doc = Parse("<r i='42abc' f='2.5x' s='text' junk='abc'/>");
    TiXmlNode* r = XmlFindNode(doc.GetDocument(), "r");
    int i = 7;
    float f = 7.0f;
    std::string s = "keep";
    EXPECT_TRUE(XmlGetInt(r, "i", i));
    EXPECT_EQ(i, 42);
    // Text without a number still counts as present: the answer is true and the target becomes 0.
    // "42abc" gives 42, its leading digits.
    EXPECT_TRUE(XmlGetIntInto("junk", r, i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(XmlGetFloat(r, "f", f));
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_FALSE(XmlGetString(r, "none", s));
    EXPECT_EQ(s, "keep");
    EXPECT_FALSE(XmlGetInt(nullptr, "i", i));
    EXPECT_FALSE(XmlGetString(doc.GetDocument(), "s", s));  // not an element
    EXPECT_EQ(XmlStringAttribute(r, "def", "s"), "text");
    EXPECT_EQ(XmlStringAttribute(nullptr, "def", "s"), "def");
}

// A value past the int range would wrap into the bounds through atoi
// ("4294967297" to 1), so it is refused too.
TEST(XmlReaders, IntInRangeRefusesValuesOutsideWithALine) {
    cXmlDocument doc(cXmlDocument::FromMemory{},
                     "<r low='1' high='16384' below='0' above='16385' wrapped='4294967297' least='-2147483648' "
                     "d='3.75'/>",
                     "slots.xml");
    // Both limits are included, so 1 and 16384 pass while 0 and 16385 do not. A fraction is cut
    // off before the test, so 3.75 gives 3.
    const TiXmlNode* r = XmlFindNode(doc.GetDocument(), "r");
    const struct {
        const char* name;
        bool answer;
        int value;
    } cases[] = {{"low", true, 1},      {"high", true, 16384}, {"below", false, 7}, {"above", false, 7},
                 {"wrapped", false, 7}, {"least", false, 7},   {"d", true, 3},      {"none", false, 7}};
    for (const auto& c : cases) {
        PG50::pfDebugSetQuiet(true);
        PG50::pfDebugCaptureBegin();
        int v = 7;
        EXPECT_EQ(XmlGetIntInRange(r, c.name, v, 1, 16384), c.answer) << c.name;
        EXPECT_EQ(v, c.value) << c.name;
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        PG50::pfDebugSetQuiet(false);
        // A missing attribute is refused silently. A value out of range gets a line naming the
        // file, the element and the attribute, which is why this document is given a name.
        const bool refused = !c.answer && c.name != std::string("none");
        EXPECT_EQ(debug.find(std::string("XML slots.xml: <r ") + c.name + "=\"") != std::string::npos, refused)
            << c.name << ": " << debug;
    }
}

// 510 characters is the longest value accepted. One more is treated as absent and not shortened,
// so the target keeps its text.
TEST(XmlReaders, CStringTreatsLongValuesAsMissing) {
    const std::string ok(510, 'x');
    const std::string tooLong(511, 'y');
    cXmlDocument doc = Parse("<r ok='" + ok + "' long='" + tooLong + "'/>");
    TiXmlNode* r = XmlFindNode(doc.GetDocument(), "r");
    std::string v = "keep";
    EXPECT_FALSE(XmlGetCString(r, "long", v));
    EXPECT_EQ(v, "keep");
    EXPECT_TRUE(XmlGetCString(r, "ok", v));
    EXPECT_EQ(v, ok);
}

TEST(XmlReaders, ColorAndVec2) {
    cXmlDocument doc = Parse("<r><color a='128'/><pos x='3'/></r>");
    TiXmlNode* r = XmlFindNode(doc.GetDocument(), "r");
    PG50::TColor c(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_TRUE(XmlGetColor("color", r, c));
    // Channels are given as 0 to 255 and scaled to 0 to 1, so 128 becomes about 0.502. The
    // channels not mentioned keep the caller's values, as does y in the vector below.
    EXPECT_FLOAT_EQ(c.a, 128 * 0.003921569f);
    EXPECT_FLOAT_EQ(c.r, 0.25f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.b, 0.75f);
    EXPECT_FALSE(XmlGetColor("tint", r, c));

    PG50::TVec2 v(9, 9);
    EXPECT_TRUE(XmlGetVec2("pos", r, v));
    EXPECT_EQ(v, PG50::TVec2(3, 9));
    EXPECT_FALSE(XmlGetVec2("size", r, v));
}

TEST(XmlUserData, SubstitutesEveryOccurrenceAndTerminates) {
    cXmlDocument doc = Parse("<r src='@.png' n='@' twice='@-@' self='aa' long='@@'/>");
    TiXmlNode* r = XmlFindNode(doc.GetDocument(), "r");
    {
        cXmlUserDataScope scope(XmlUserDataTable{{"@", "12"}});
        std::string s;
        int n = 0;
        EXPECT_TRUE(XmlGetInt(r, "n", n));
        EXPECT_EQ(n, 12);
        XmlGetString(r, "twice", s);
        EXPECT_EQ(s, "12-12");
        XmlGetCString(r, "twice", s);
        EXPECT_EQ(s, "12-12");
        EXPECT_EQ(ApplyUserDataMacros("x@y"), "x12y");
        {
            // The inner scope's table hides the outer one, so "@" becomes "door"; when the block
            // ends it means "12" again. Scopes have to end in the reverse order of their creation.
            cXmlUserDataScope inner(XmlUserDataTable{{"@", "door"}});
            XmlGetString(r, "src", s);
            EXPECT_EQ(s, "door.png");
        }
        XmlGetString(r, "src", s);
        EXPECT_EQ(s, "12.png");
    }
    // Empty keys are ignored; a key inside its own value ends.
    cXmlUserDataScope scope(XmlUserDataTable{{"", "zzz"}, {"a", "aa"}, {"@", "@@"}});
    std::string s;
    XmlGetString(r, "self", s);
    EXPECT_EQ(s, "aaaa");
    XmlGetString(r, "long", s);
    EXPECT_EQ(s, "@@@@");
    EXPECT_EQ(ApplyUserDataMacros(nullptr), "");
}

TEST(XmlUserData, ScopeRestoresOuterTable) {
    // Clears anything set earlier, so the empty table expected at the end is the one the scope
    // restored.
    XmlSetUserDataTable({});
    {
        cXmlUserDataScope scope(XmlUserDataTable{{"k", "v"}});
        EXPECT_EQ(XmlGetUserDataTable().size(), 1u);
    }
    EXPECT_TRUE(XmlGetUserDataTable().empty());
}

TEST(XmlDocument, MissingOrMalformedFileIsNotLoaded) {
    hoe_test::TempWorkDir dir;
    dir.Write("bad.xml", "<root><unclosed></root>");
    dir.Write("empty.xml", "");
    for (const char* name : {"missing.xml", "bad.xml", "empty.xml"}) {
        cXmlDocument doc(name);
        EXPECT_FALSE(doc.IsLoaded()) << name;
        // A failed load still gives a document node, so callers may search it without asking
        // IsLoaded first. The search answers null, and the readers accept null, which lets the two
        // calls be chained.
        ASSERT_NE(doc.GetDocument(), nullptr);
        EXPECT_EQ(XmlFindNode(doc.GetDocument(), "root"), nullptr);
        std::string s;
        EXPECT_FALSE(XmlGetString(XmlFindNode(doc.GetDocument(), "root"), "a", s));
        EXPECT_EQ(doc.GetPath(), name);
    }
}

// Folders and file name on disk mix upper and lower case, and none of the three spellings matches
// them exactly. The lookup therefore has to ignore case in each part of the path, even where the
// file system does not.
TEST(XmlDocument, FindsFilesInOtherCaseAndWithBackslashes) {
    hoe_test::TempWorkDir dir;
    dir.Write("Assets/GUI/Pause.XML", "<root><object name='p'/></root>");
    for (const char* name : {"assets/gui/pause.xml", "assets\\gui\\pause.xml", "ASSETS/Gui/pause.Xml"}) {
        cXmlDocument doc(name);
        EXPECT_TRUE(doc.IsLoaded()) << name;
        EXPECT_NE(XmlFindNode(doc.GetDocument(), "root/object"), nullptr) << name;
    }
}

}  // namespace
