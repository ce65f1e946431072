/*
 * Checks how a picture path is looked up in the atlas.xml of its own folder, giving the sheet to
 * read and the rectangle within it. The first lookup in a folder reads that file and keeps its
 * entries, and later lookups there are answered from memory until Clear. A folder whose file is
 * absent or unusable is not remembered, so a later lookup tries it again. The tests rewrite files
 * between lookups to tell the two cases apart.
 */
#include "scene/atlas_registry.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/test_util.h"

namespace {

const char* kAtlas = R"(<root>
  <graphics id="a.png" source="sheet.png" x="10" y="20" w="30" h="40"/>
  <graphics id="b.png" source="sheet2.png"/>
  <graphics id="a.png" source="other.png" x="1"/>
  <graphics id="huge.png" source="sheet.png" x="2147483000" w="2147483000"/>
</root>)";

TEST(AtlasRegistry, ReadsEachFolderOnceUntilCleared) {
    hoe_test::TempWorkDir dir;
    dir.Write("pics/atlas.xml", kAtlas);
    cAtlasRegistry registry;
    std::string source;
    PG50::TRect rect;
    ASSERT_TRUE(registry.Find("pics/a.png", source, rect));
    EXPECT_EQ(source, "pics/sheet.png");
    // The width and height become right and bottom edges: 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(rect, PG50::TRect(10, 20, 40, 60));  // the earlier of two equal ids
    ASSERT_TRUE(registry.Find("pics/b.png", source, rect));
    EXPECT_EQ(source, "pics/sheet2.png");
    EXPECT_EQ(rect, PG50::TRect(0, 0, 0, 0));
    ASSERT_TRUE(registry.Find("pics/huge.png", source, rect));
    // The sum 2147483000 + 2147483000 does not fit in 32 bits, so the edge must stop at the
    // largest int instead of wrapping to a negative value.
    EXPECT_EQ(rect.right, 2147483647);
    EXPECT_FALSE(registry.Find("pics/A.png", source, rect));  // exact comparison

    // The folder's file is not read again: a picture added to it stays unknown.
    dir.Write("pics/atlas.xml", R"(<root><graphics id="c.png" source="s.png"/></root>)");
    EXPECT_FALSE(registry.Find("pics/c.png", source, rect));
    // The count covers all four elements of the file, the repeated id included.
    EXPECT_EQ(registry.GetEntries().size(), 4u);

    registry.Clear();
    EXPECT_TRUE(registry.GetEntries().empty());
    ASSERT_TRUE(registry.Find("pics/c.png", source, rect));
    EXPECT_EQ(source, "pics/s.png");
}

TEST(AtlasRegistry, FoldersWithoutAFileAreTriedAgain) {
    hoe_test::TempWorkDir dir;
    cAtlasRegistry registry;
    std::string source = "unchanged";
    PG50::TRect rect(1, 2, 3, 4);
    EXPECT_FALSE(registry.Find("x.png", source, rect));
    EXPECT_FALSE(registry.Find("deep\\dir\\x.png", source, rect));
    // A failed lookup must leave both output arguments as the caller set them.
    EXPECT_EQ(source, "unchanged");
    EXPECT_EQ(rect, PG50::TRect(1, 2, 3, 4));

    // No separator: the file in the current folder. A backslash path keeps its
    // own separators as the prefix.
    dir.Write("atlas.xml", R"(<root><graphics id="x.png" source="s.png" w="5" h="6"/></root>)");
    dir.Write("deep/dir/atlas.xml", R"(<root><graphics id="x.png" source="t.png"/></root>)");
    ASSERT_TRUE(registry.Find("x.png", source, rect));
    EXPECT_EQ(source, "s.png");
    EXPECT_EQ(rect, PG50::TRect(0, 0, 5, 6));
    ASSERT_TRUE(registry.Find("deep\\dir\\x.png", source, rect));
    EXPECT_EQ(source, "deep\\dir\\t.png");

    // A file without "root" does not count as read.
    dir.Write("bad/atlas.xml", "<atlas/>");
    EXPECT_FALSE(registry.Find("bad/x.png", source, rect));
    dir.Write("bad/atlas.xml", R"(<root><graphics id="x.png" source="u.png"/></root>)");
    EXPECT_TRUE(registry.Find("bad/x.png", source, rect));
}

}  // namespace
