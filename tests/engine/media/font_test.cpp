// Bitmap fonts: the three description forms, the font manager, and the ini
// and line readers under them.
#include <gtest/gtest.h>

#include <string>

#include "engine/media/font_fixture.h"
#include "media/font_manager.h"
#include "media/ini_file.h"
#include "media/text_font.h"
#include "media/text_lines.h"
#include "pg50/debug.h"
#include "support/test_util.h"

namespace {

class FontTest : public testing::Test {
protected:
    void SetUp() override {
        PG50::pfDebugSetQuiet(true);
        cFontManager::GetInstance().Clear();
    }
    void TearDown() override {
        cFontManager::GetInstance().Clear();
        PG50::pfDebugSetQuiet(false);
    }
    hoe_test::TempWorkDir dir;
};

TEST_F(FontTest, LinesSplitAtRunsOfLineEnds) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\n\n\rc", {"a", "b", "c"}},
        {"\n\nfirst\nlast", {"", "first", "last"}},
        {"only", {"only"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        dir.Write("l.txt", c.text);
        cTextLines lines("l.txt");
        EXPECT_EQ(lines.GetLines(), c.lines) << c.text;
    }
    cTextLines missing("nothing.txt");
    EXPECT_EQ(missing.GetCount(), 0u);
    EXPECT_TRUE(missing.AtEnd());
}

TEST_F(FontTest, IniSectionsCommentsAndIncludes) {
    dir.Write("main.ini",
              "ignored=1\n"
              "[One]\n"
              "  key = value with ; comment\n"
              "; a comment line\n"
              "#define=x\n"
              "#include \"part.ini\"\n"
              "after=2\n"
              "#include \"part.ini\"\n"
              "[Two]\n"
              "k=\n");
    dir.Write("part.ini", "inner=1\n#include \"main.ini\"\n#include \"part.ini\"\n");
    cIniFile ini("main.ini");
    ASSERT_EQ(ini.GetSections().size(), 2u);
    ASSERT_TRUE(ini.FindSection("One"));
    std::vector<std::pair<std::string, std::string>> pairs;
    for (ini.FirstKey(); !ini.AtEnd(); ini.NextKey()) pairs.emplace_back(ini.GetKey(), ini.GetValue());
    // The included file continues the open section; a file already open
    // higher up the include chain is skipped, a repeated include is not.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"key", "value with "}, {"#define", "x"}, {"inner", "1"}, {"after", "2"}, {"inner", "1"}};
    EXPECT_EQ(pairs, expected);
    ASSERT_TRUE(ini.FindSection("Two"));
    ini.FirstKey();
    EXPECT_EQ(ini.GetKey(), "k");
    EXPECT_EQ(ini.GetValue(), "");
    EXPECT_FALSE(ini.FindSection("two"));
    EXPECT_TRUE(ini.AtEnd());
    EXPECT_EQ(ini.GetKey(), "");
}

// Repeated includes multiply; one load follows so many and reads no more
// than one file may hold, and says once where it stopped.
TEST_F(FontTest, IniIncludesAreBoundedOverALoad) {
    // Four levels of ten includes: a few hundred bytes that would expand to
    // 1110 files, each of which gives one pair.
    auto including = [](const std::string& head, const char* name) {
        std::string text = head;
        for (int i = 0; i < 10; ++i) text += "#include \"" + std::string(name) + "\"\n";
        return text;
    };
    dir.Write("a.ini", including("[S]\n", "b.ini"));
    dir.Write("b.ini", including("b=1\n", "c.ini"));
    dir.Write("c.ini", including("c=1\n", "d.ini"));
    dir.Write("d.ini", "d=1\n");
    // A 64 KB file included 300 times would read 19 MB.
    const std::string big = "k=" + std::string(65534, 'v');
    dir.Write("big.ini", big);
    std::string main = "[S]\n";
    for (int i = 0; i < 300; ++i) main += "#include \"big.ini\"\n";
    dir.Write("main.ini", main);

    struct Case {
        const char* file;
        size_t pairs;
        const char* debug;
    } cases[] = {
        {"a.ini", cIniFile::kMaxIncludes, "cIniFile: more than 1000 includes; \"c.ini\" and the rest skipped\n"},
        {"main.ini", (cTextLines::kMaxFileSize - main.size()) / big.size(),
         "cIniFile: includes read more than 16777216 bytes; \"big.ini\" and the rest skipped\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PG50::pfDebugCaptureBegin();
        cIniFile ini(c.file);
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        ASSERT_EQ(ini.GetSections().size(), 1u);
        EXPECT_EQ(ini.GetSections()[0].pairs.size(), c.pairs);
        EXPECT_EQ(debug, c.debug);
    }
}

TEST_F(FontTest, IniLongLinesAreCut) {
    dir.Write("long.ini", "[S]\nk=" + std::string(5000, 'v') + "\n");
    cIniFile ini("long.ini");
    ASSERT_TRUE(ini.FindSection("S"));
    ini.FirstKey();
    EXPECT_EQ(ini.GetValue().size(), cIniFile::kMaxLineLength - 2);
}

TEST_F(FontTest, ManagerLookupOrderAndSharing) {
    font_fixture::WriteBmp("assets/fonts/x_page.bmp", 4, 4);
    // ".xml" wins over ".fnt"; an XML file without a "font" element still ends
    // the search.
    dir.Write("assets/fonts/both.xml", "<font><info size=\"21\"/></font>");
    dir.Write("assets/fonts/both.fnt", "info size=31\n");
    dir.Write("assets/fonts/bare.xml", "<other/>");
    dir.Write("assets/fonts/bare.fnt", "info size=31\n");
    dir.Write("assets/fonts/onlyfnt.fnt", "info size=41\npage id=0 file=\"x_page.bmp\"\n");
    dir.Write("assets/fonts/onlyini.ini", "[General]\n[Charlist]\n41=0 0 2 3 0 0\n");

    PG50::pfDebugCaptureBegin();
    cFontManager& fm = cFontManager::GetInstance();
    EXPECT_EQ(fm.GetFont("fonts/both")->size, 21);
    EXPECT_EQ(fm.GetFont("fonts/bare")->size, 0);
    cTextFontRef fnt = fm.GetFont("fonts/onlyfnt");
    EXPECT_EQ(fnt->size, 41);
    ASSERT_EQ(fnt->pageTextures.size(), 1u);
    EXPECT_TRUE(fnt->pageTextures[0]->IsLoaded());  // the page comes from the font's folder
    EXPECT_EQ(fm.GetFont("fonts/onlyini")->size, 94);

    cTextFontRef missing = fm.GetFont("fonts/none");
    EXPECT_EQ(missing->size, 0);
    EXPECT_TRUE(missing->glyphs.empty());
    EXPECT_TRUE(missing->pageTextures.empty());
    EXPECT_EQ(fm.GetFont("fonts/none"), missing);
    EXPECT_EQ(fm.GetFont("fonts/onlyfnt"), fnt);
    EXPECT_EQ(fm.GetFont(""), fm.GetFont("fonts/both"));  // the first font kept

    // Only the face with no file at all is said, and once: it is kept.
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(hoe_test::CountOf(debug, "has no .xml, .fnt or .ini file"), 1u) << debug;
    EXPECT_NE(debug.find("\"fonts/none\""), std::string::npos) << debug;
}

TEST_F(FontTest, EmptyNameWithoutFontsGivesAnEmptyFont) {
    cTextFontRef font = cFontManager::GetInstance().GetFont("");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->size, 0);
    EXPECT_EQ(cFontManager::GetInstance().GetFont(""), font);
}

TEST_F(FontTest, TextFormFromOtherGenerators) {
    font_fixture::WriteBmp("assets/f/p1.bmp", 4, 4);
    font_fixture::WriteBmp("assets/f/p0.bmp", 4, 4);
    dir.Write("assets/f/t.fnt",
              "info face=\"My spacing=9,9 Face\" size=-32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 "
              "smooth=1 aa=1 padding=1,2,3,4 spacing=5,6 outline=2\r\n"
              "common lineHeight=38 base=30 scaleW=256 scaleH=128 pages=2 packed=0 alphaChnl=1 redChnl=4 "
              "greenChnl=3 blueChnl=2\r\n"
              "page id=5 file=\"p1.bmp\"\r\n"
              "page id=3 file=\"p0.bmp\"\r\n"
              "chars count=3\r\n"
              "char xadvance=9 id=65 yoffset=4 y=20 x=10 letter=\"A\" width=7 height=8 xoffset=-1 page=1 chnl=15\r\n"
              "char id=65 x=99 width=1 height=1\r\n"
              "char id=65602 x=1 y=1 width=2 height=2 xadvance=3\r\n"
              "kernings count=3\r\n"
              "kerning first=65 second=66 amount=-2\r\n"
              "kerning second=65\r\n"
              "kerning first=70 second=400 amount=1\r\n" +
                  std::string(600, 'x') + "\r\n");
    cTextFont font;
    ASSERT_TRUE(font.LoadFnt("f/t.fnt"));
    font.name = "f/t";
    EXPECT_EQ(font.size, -32);
    EXPECT_FLOAT_EQ(font.GetDivisorSize(), 32.0f);
    EXPECT_EQ(font.outline, 2);
    EXPECT_FLOAT_EQ(font.stretchH, 100.0f);
    EXPECT_EQ(font.spacing, PG50::TVec2(5, 6));
    // Padding in file order lands in the second, first, fourth, third field.
    EXPECT_EQ(font.padding[0], 2);
    EXPECT_EQ(font.padding[1], 1);
    EXPECT_EQ(font.padding[2], 4);
    EXPECT_EQ(font.padding[3], 3);
    EXPECT_FLOAT_EQ(font.lineHeight, 38.0f);
    EXPECT_FLOAT_EQ(font.base, 30.0f);
    EXPECT_EQ(font.scale, PG50::TVec2(256, 128));
    EXPECT_EQ(font.pages, 2);
    EXPECT_EQ(font.alphaChnl, 1);
    EXPECT_EQ(font.redChnl, 4);
    EXPECT_EQ(font.greenChnl, 3);
    EXPECT_EQ(font.blueChnl, 2);
    // Pages are numbered in file order.
    ASSERT_EQ(font.pageTextures.size(), 2u);
    EXPECT_NE(font.pageTextures[0]->GetName().find("p1.bmp"), std::string::npos);
    EXPECT_NE(font.pageTextures[1]->GetName().find("p0.bmp"), std::string::npos);

    const cTextFont::stGlyph* a = font.FindGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->left, 10);  // the first "A" stays
    EXPECT_EQ(a->top, 20);
    EXPECT_EQ(a->right, 17);
    EXPECT_EQ(a->bottom, 28);
    EXPECT_FLOAT_EQ(a->xoffset, -1.0f);
    EXPECT_FLOAT_EQ(a->yoffset, 4.0f);
    EXPECT_FLOAT_EQ(a->xadvance, 9.0f);
    EXPECT_EQ(a->page, 1);
    EXPECT_EQ(a->chnl, 15);
    EXPECT_NE(font.FindGlyph(65602 % 65536), nullptr);  // ids wrap at 16 bits

    // A kerning line keeps the values it does not give from the line before.
    EXPECT_FLOAT_EQ(font.GetKerning('A', *font.FindGlyph('B')), -2.0f);
    EXPECT_FLOAT_EQ(font.GetKerning('A', *a), -2.0f);
    EXPECT_FLOAT_EQ(font.GetKerning(-1, *a), 0.0f);
    EXPECT_FLOAT_EQ(font.GetKerning('Z', *a), 0.0f);
    EXPECT_FALSE(font.LoadFnt("f/none.fnt"));
}

TEST_F(FontTest, XmlForm) {
    font_fixture::WriteBmp("assets/g/pg.bmp", 4, 4);
    dir.Write("assets/g/x.xml",
              "<font><info size=\"20\" stretchH=\"90\" padding=\"1,2,3,4\" spacing=\"1.5,2\"/>"
              "<common lineHeight=\"24\" base=\"19\" scaleW=\"64\" scaleH=\"32\" pages=\"1\" packed=\"1\"/>"
              "<pages><page id=\"0\" file=\"pg.bmp\"/><page id=\"2\" file=\"pg.bmp\"/><page id=\"-1\" file=\"pg.bmp\"/>"
              "<page id=\"9999\" file=\"pg.bmp\"/><page id=\"1\"/></pages>"
              "<chars count=\"2\"><char id=\"66\" x=\"1\" y=\"2\" width=\"3\" height=\"4\" xoffset=\"0.5\" "
              "xadvance=\"5\" page=\"2\"/><char id=\"66\" width=\"10\"/><char id=\"65603\"/></chars>"
              "<kernings><kerning first=\"65\" second=\"66\" amount=\"3\"/>"
              "<kerning first=\"65\" second=\"300\" amount=\"1\"/></kernings></font>");
    cTextFontRef font = cFontManager::GetInstance().GetFont("g/x");
    EXPECT_EQ(font->size, 20);
    EXPECT_EQ(font->padding[0], 2);
    EXPECT_EQ(font->padding[3], 3);
    EXPECT_EQ(font->spacing, PG50::TVec2(1.5f, 2));
    EXPECT_EQ(font->packed, 1);
    // A page id past "pages" grows the list; unusable ids are dropped.
    ASSERT_EQ(font->pageTextures.size(), 3u);
    EXPECT_TRUE(font->pageTextures[0]);
    EXPECT_FALSE(font->pageTextures[1]);
    EXPECT_TRUE(font->pageTextures[2]->IsLoaded());
    const cTextFont::stGlyph* b = font->FindGlyph('B');
    ASSERT_NE(b, nullptr);
    // A second "char" of the same id updates the one glyph from its stored rectangle.
    EXPECT_EQ(b->left, 1);
    EXPECT_EQ(b->right, 11);
    EXPECT_EQ(b->bottom, 6);
    EXPECT_NE(font->GetPageTexture(*b), nullptr);
    EXPECT_NE(font->FindGlyph('C'), nullptr);  // 65603 modulo 65536
    EXPECT_FLOAT_EQ(font->GetKerning('A', *b), 3.0f);
}

TEST_F(FontTest, IniForm) {
    font_fixture::WriteBmp("assets/h/ini", 4, 4);  // the page is the font name itself
    dir.Write("assets/h/ini.ini",
              "[General]\nName=x\n[Charlist]\n41=0 0 10 12 1.0 2.0\n42=10 0 5 20 0 0\n10000=0 0 99 99 0 0\n"
              "zz=1 1 1 1 0 0\n#include \"h/more.ini\"\n[KerningPairs]\np1=41 42 -1.5\np2=41 99 3\n");
    dir.Write("assets/h/more.ini", "43=20 0 4 4 0 0\n");
    cTextFontRef font = cFontManager::GetInstance().GetFont("h/ini");
    EXPECT_EQ(font->size, 94);
    EXPECT_EQ(font->pages, 1);
    EXPECT_EQ(font->scale, PG50::TVec2(1, 1));
    ASSERT_EQ(font->pageTextures.size(), 1u);
    EXPECT_TRUE(font->pageTextures[0]->IsLoaded());
    EXPECT_FLOAT_EQ(font->lineHeight, 20.0f);
    EXPECT_EQ(font->glyphs.size(), 3u);  // 0x10000 and a key that is no number are skipped
    const cTextFont::stGlyph* a = font->FindGlyph(0x41);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->right, 10);
    EXPECT_EQ(a->bottom, 12);
    EXPECT_FLOAT_EQ(a->xadvance, 10.0f);
    EXPECT_NE(font->FindGlyph(0x43), nullptr);  // from the include, in the open section
    EXPECT_FLOAT_EQ(font->GetKerning(0x41, *font->FindGlyph(0x42)), -1.5f);
    EXPECT_EQ(font->FindGlyph(0x99), nullptr);  // kerning to a missing glyph ignored
}

}  // namespace
