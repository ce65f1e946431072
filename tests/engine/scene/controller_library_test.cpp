/*
 * Checks the shared store of transform controllers, which has two parts: cached XML documents and
 * a pool of released controllers. GetController finds an object by file and id, takes a controller
 * from the pool or makes one, and fills it with the keys read from the document. The caller owns
 * one reference, and the last Release returns the controller to the pool. Once the library has
 * been freed, late releases destroy their controller instead.
 */
#include "scene/controller_library.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "scene/transform_controller.h"
#include "scene/transformation.h"
#include "script/script_host.h"
#include "support/test_util.h"

namespace {

// Holds the awkward cases together: a repeated id, an object without an id, keys with missing
// attributes, and a blending name that differs in case alone.
const char* kFile = R"(<root><objects>
  <object id="fade" BlendingMode="add">
    <Transform>
      <Opacity><key time="0" x="0"/><key time="1.5" x="100"/></Opacity>
      <Position><key time="0" x="1" y="2"/><key time="0.5" x="3"/><key/></Position>
    </Transform>
  </object>
  <object BlendingMode="multiply"><Transform><Rotation><key time="9" x="1"/></Rotation></Transform></object>
  <object id="mul" BlendingMode="multiply"/>
  <object id="odd" BlendingMode="Add"/>
  <object id="fade"><Transform><Scale><key time="1" x="5"/></Scale></Transform></object>
</objects></root>)";

// The library is shared by the whole process, so it is reset on both sides of a test to keep
// cached files and pooled controllers from leaking into the next one.
class ControllerLibraryTest : public testing::Test {
protected:
    void SetUp() override { ResetControllerLibraryForTests(); }
    void TearDown() override { ResetControllerLibraryForTests(); }
    hoe_test::TempWorkDir m_dir;
};

TEST_F(ControllerLibraryTest, BuildsControllersFromTheFirstMatchingElement) {
    m_dir.Write("fx/c.xml", kFile);
    cTransformController* c = GetController("fx/c.xml", "fade");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetSource(), "fx/c.xml");
    EXPECT_EQ(c->GetId(), "fade");
    EXPECT_EQ(c->GetRefCount(), 1);
    EXPECT_EQ(c->GetTarget(), nullptr);
    EXPECT_EQ(c->GetBlendingMode(), 2);
    EXPECT_FLOAT_EQ(c->GetLength(), 1.5f);
    EXPECT_EQ(c->GetKeyCount(kPropertyOpacity), 2);
    // The first "fade" has no Scale track, so a count of 0 shows that the two elements with this
    // id are not merged.
    EXPECT_EQ(c->GetKeyCount(kPropertyScale), 0);  // the later "fade" is not read
    ASSERT_EQ(c->GetKeyCount(kPropertyPosition), 3);
    float x = -1, y = -1, time = -1;
    ASSERT_TRUE(c->GetKey(kPropertyPosition, 1, x, y, time));
    EXPECT_EQ(y, 0);  // missing attributes read as 0
    ASSERT_TRUE(c->GetKey(kPropertyPosition, 2, x, y, time));
    // The third position key is an empty element. It still counts as a key, with all its values 0.
    EXPECT_EQ(x + y + time, 0);

    struct Case {
        const char* id;
        // Blending names are matched exactly, so "Add" is not recognised and gives 0, while "add"
        // above gives 2.
        int blending;
    } cases[] = {{"mul", 4}, {"odd", 0}};
    for (const Case& k : cases) {
        cTransformController* d = GetController("fx/c.xml", k.id);
        ASSERT_NE(d, nullptr) << k.id;
        EXPECT_EQ(d->GetBlendingMode(), k.blending) << k.id;
        EXPECT_TRUE(d->IsEmpty());
        d->Release();
    }
    c->Release();
}

TEST_F(ControllerLibraryTest, FilesAreReadOnceAndFailuresAreKept) {
    m_dir.Write("c.xml", kFile);
    PreloadControllerFile("c.xml");
    EXPECT_TRUE(IsControllerFileCached("c.xml"));
    // With the file gone from disk, the lookup below can succeed solely through the cached
    // document.
    std::remove("c.xml");
    cTransformController* c = GetController("c.xml", "fade");
    ASSERT_NE(c, nullptr);  // from the cached document
    c->Release();

    EXPECT_EQ(GetController("missing.xml", "fade"), nullptr);
    m_dir.Write("missing.xml", kFile);
    EXPECT_EQ(GetController("missing.xml", "fade"), nullptr);  // the failure is kept

    // The script parser preloads through its host.
    GetScriptHost().PreloadControllerFile("other.xml");
    EXPECT_TRUE(IsControllerFileCached("other.xml"));
}

TEST_F(ControllerLibraryTest, PoolReusesReleasedControllers) {
    m_dir.Write("c.xml", kFile);
    cTransformController* a = NewTransformController();
    // Leaves a key and the loop flag behind, so that reuse without a reset would show up below.
    a->AddKey(kPropertyPosition, 1, 1, 1);
    a->SetLoop(true);
    a->Release();
    ASSERT_EQ(GetFreeControllerCount(), 1u);

    // An absent id takes nothing from the pool.
    EXPECT_EQ(GetController("c.xml", "nothing"), nullptr);
    EXPECT_EQ(GetFreeControllerCount(), 1u);

    // A pooled controller comes back reset.
    cTransformController* b = GetController("c.xml", "fade");
    EXPECT_EQ(b, a);
    EXPECT_EQ(GetFreeControllerCount(), 0u);
    EXPECT_FALSE(b->IsLooping());
    EXPECT_EQ(b->GetKeyCount(kPropertyOpacity), 2);

    // Two owners, then one release too many: listed once.
    b->AddRef();
    b->Release();
    EXPECT_EQ(GetFreeControllerCount(), 0u);
    b->Release();
    b->Release();
    EXPECT_EQ(GetFreeControllerCount(), 1u);
    // Had the extra release listed the controller twice, the pool would still hold it after this
    // call and could hand it to a second owner.
    EXPECT_EQ(NewTransformController(), b);
    EXPECT_EQ(GetFreeControllerCount(), 0u);
    b->Release();
}

TEST_F(ControllerLibraryTest, AfterFreeingReleasesDestroy) {
    m_dir.Write("c.xml", kFile);
    cTransformController* held = GetController("c.xml", "fade");
    NewTransformController()->Release();
    ASSERT_EQ(GetFreeControllerCount(), 1u);
    cTransformation owner;
    // This lookup takes the one pooled controller, so both controllers are in use when the library
    // is freed: one held directly, the other through the transformation.
    owner.AttachController(GetController("c.xml", "mul"), false);

    FreeControllerLibrary();
    EXPECT_EQ(GetFreeControllerCount(), 0u);
    EXPECT_FALSE(IsControllerFileCached("c.xml"));
    held->Release();  // destroyed; the leak checker would see it otherwise
    EXPECT_EQ(GetFreeControllerCount(), 0u);
    // Resetting the transformation gives up its controller, which must not refill the freed pool
    // either.
    owner.ResetTransform();
    EXPECT_EQ(GetFreeControllerCount(), 0u);
}

}  // namespace
