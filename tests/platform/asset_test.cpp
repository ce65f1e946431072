// TAsset's load states and class tags, and TAssetManager's names and queue.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <boost/make_shared.hpp>

#include "pg50/asset.h"
#include "pg50/asset_manager.h"
#include "pg50/debug.h"

using namespace PG50;

namespace {

// Checks when an asset loads, how the outcome is remembered, and how the manager shares assets by
// name and works through its queue. Every Probe appends its name to this one string as it loads,
// so the tests read both the number and the order of loads from it. The manager is a single
// instance too, so the fixture clears it around each test and empties the string beforehand.
std::string g_loads;

class Probe : public TAsset {
public:
    static inline const TAssetClass kClass{"Probe"};
    // The result is the state that Load will leave behind. Passing kLoading makes a probe whose
    // load never finishes.
    explicit Probe(std::string name, EState result = kLoaded) : m_name(std::move(name)), m_result(result) {}

    const char* GetClassName() const override { return kClass.name; }
    // Tags are compared by address, not by name, so each class needs its own single tag object.
    // What doesn't match goes on to the base class, which is how a Probe also counts as a TAsset.
    bool IsKindOf(const TAssetClass& c) const override { return &c == &kClass || TAsset::IsKindOf(c); }
    // The name is recorded before the callback runs, and the state is already set by then, so a
    // callback may queue further assets without upsetting the order in the string.
    bool Load() override {
        g_loads += m_name;
        if (m_result != kLoading) SetState(m_result);
        if (onLoad) onLoad();
        return m_result == kLoaded;
    }

    std::function<void()> onLoad;

private:
    std::string m_name;
    EState m_result;
};

class AssetTest : public testing::Test {
protected:
    void SetUp() override {
        g_loads.clear();
        TAssetManager::GetInstance()->Clear();
    }
    void TearDown() override { TAssetManager::GetInstance()->Clear(); }
};

TEST_F(AssetTest, ClassTagsAndLoadNow) {
    Probe probe("p");
    TAsset base;
    EXPECT_STREQ(probe.GetClassName(), "Probe");
    EXPECT_TRUE(probe.IsKindOf(Probe::kClass));
    EXPECT_TRUE(probe.IsKindOf(TAsset::kClass));
    EXPECT_FALSE(base.IsKindOf(Probe::kClass));

    // A new asset reports kLoading before anything has tried to load it.
    EXPECT_EQ(probe.GetState(), TAsset::kLoading);
    EXPECT_TRUE(probe.LoadNow());
    EXPECT_TRUE(probe.LoadNow());  // loaded once only
    EXPECT_EQ(g_loads, "p");

    Probe failing("f", TAsset::kFailed);
    EXPECT_FALSE(failing.LoadNow());
    EXPECT_FALSE(failing.LoadNow());  // not tried again
    EXPECT_EQ(failing.GetState(), TAsset::kFailed);

    // A load that never finishes must not leave callers waiting on kLoading.
    Probe stuck("s", TAsset::kLoading);
    // The capture still collects the text while quiet is on, so the line naming the class can be
    // checked.
    pfDebugCaptureBegin();
    pfDebugSetQuiet(true);
    EXPECT_FALSE(stuck.LoadNow());
    pfDebugSetQuiet(false);
    EXPECT_EQ(stuck.GetState(), TAsset::kFailed);
    EXPECT_NE(pfDebugCaptureText().find("Probe"), std::string::npos);
    pfDebugCaptureEnd();
}

TEST_F(AssetTest, ManagerSharesByExactNameWhileHeldOrPersistent) {
    TAssetManager* m = TAssetManager::GetInstance();
    auto held = boost::make_shared<Probe>("h");
    auto kept = boost::make_shared<Probe>("k");
    // The last argument decides who keeps the asset alive: with false the manager only knows it
    // while someone else holds it, with true it holds a reference itself.
    EXPECT_TRUE(m->AddAsset("sounds/a.ogg?group=2", held, false));
    EXPECT_TRUE(m->AddAsset("sounds/b.ogg", kept, true));
    EXPECT_FALSE(m->AddAsset("", held, false));
    EXPECT_FALSE(m->AddAsset("x", TAssetRef(), false));

    EXPECT_EQ(m->GetAsset("sounds/a.ogg?group=2"), held);
    EXPECT_EQ(m->GetAsset("sounds/a.ogg"), nullptr);  // options are part of the name
    EXPECT_EQ(m->GetAsset("Sounds/a.ogg?group=2"), nullptr);

    // Watches the persistent asset without owning it, so that Clear can be seen to drop the last
    // reference.
    boost::weak_ptr<TAsset> weakKept = kept;
    held.reset();
    kept.reset();
    EXPECT_EQ(m->GetAsset("sounds/a.ogg?group=2"), nullptr);  // nobody holds it any more
    EXPECT_NE(m->GetAsset("sounds/b.ogg"), nullptr);
    m->Clear();
    EXPECT_TRUE(weakKept.expired());
}

TEST_F(AssetTest, QueuedAssetsLoadAtTheNextFrameInQueueOrder) {
    TAssetManager* m = TAssetManager::GetInstance();
    auto a = boost::make_shared<Probe>("a");
    auto b = boost::make_shared<Probe>("b");
    auto c = boost::make_shared<Probe>("c");
    auto gone = boost::make_shared<Probe>("x");
    auto later = boost::make_shared<Probe>("l");
    a->QueueToLoad(false);
    b->QueueToLoad(false);
    gone->QueueToLoad(false);
    c->QueueToLoad(true);   // to the front
    a->QueueToLoad(false);  // queued already: stays where it is
    gone.reset();           // nobody wants it: not loaded
    // Even a request for the front of the queue, made while b is loading, has to wait for the next
    // round.
    b->onLoad = [&] { later->QueueToLoad(true); };
    EXPECT_EQ(a->GetState(), TAsset::kLoading);
    // Five calls leave four entries: the second request for a adds none, and the entry of the
    // released probe still counts until the queue is worked through.
    EXPECT_EQ(m->GetQueuedCount(), 4u);

    m->LoadQueued();
    EXPECT_EQ(g_loads, "cab");
    EXPECT_TRUE(a->IsLoaded());
    EXPECT_EQ(later->GetState(), TAsset::kLoading);  // queued during the round: next frame
    m->LoadQueued();
    EXPECT_EQ(g_loads, "cabl");

    // Loaded assets are not queued; one without a shared owner loads at once.
    a->QueueToLoad(false);
    EXPECT_EQ(m->GetQueuedCount(), 0u);
    Probe local("o");
    local.QueueToLoad(false);
    EXPECT_TRUE(local.IsLoaded());
    EXPECT_EQ(g_loads, "cablo");
}

}  // namespace
