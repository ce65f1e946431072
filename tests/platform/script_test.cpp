// The Lua interpreter: texts and files run, errors stay inside, Load finds
// files in the asset tree by group folder.
#include <gtest/gtest.h>

#include "pg50/debug.h"
#include "pg50/script.h"
#include "pg50/window_manager.h"
#include "support/test_util.h"

namespace {

// The debug output of one call.
template <class F>
std::string Debug(F&& call) {
    PG50::pfDebugCaptureBegin();
    call();
    std::string text = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    return text;
}

TEST(Script, TextsShareGlobalsAndPrintWritesDebugLines) {
    PG50::TScript script;
    EXPECT_TRUE(script.DoLuaString("x = 40 + 2"));
    const std::string out = Debug([&] { EXPECT_TRUE(script.RunScript("print('x is', x, nil)")); });
    EXPECT_NE(out.find("lua: x is\t42\tnil"), std::string::npos) << out;

    script.Reset();
    const std::string after = Debug([&] { script.DoLuaString("print(x)"); });
    EXPECT_NE(after.find("lua: nil"), std::string::npos) << after;
}

TEST(Script, ErrorsAreReportedAndAnswerFalse) {
    PG50::TScript script;
    const struct {
        const char* text;
        const char* said;
    } cases[] = {
        {"this is not lua", "lua: "},
        {"error('broken')", "broken"},
        {"local t = nil; t.x = 1", "attempt to index"},
        {"Load()", "bad argument"},
        {"io.open('x')", "io"},
        {"os.execute('true')", "os"},
        {"dofile('x')", "dofile"},
    };
    for (const auto& c : cases) {
        bool ran = true;
        const std::string out = Debug([&] { ran = script.DoLuaString(c.text); });
        EXPECT_FALSE(ran) << c.text;
        EXPECT_NE(out.find(c.said), std::string::npos) << c.text << ": " << out;
    }
    // The interpreter still works afterwards.
    EXPECT_TRUE(script.DoLuaString("return 1"));
}

TEST(Script, LoadRunsTheFileOfTheGroupFolder) {
    hoe_test::TempWorkDir dir;
    dir.Write("assets/common/preload.loader.lua", "loaded = (loaded or 0) + 1\nLoad('more.lua', 'common/sub')");
    dir.Write("assets/common/sub/more.lua", "deeper = true");
    dir.Write("assets/top.lua", "top = Load('missing.lua', 'common')");
    PG50::TScript script;

    EXPECT_TRUE(script.DoLuaString("ok = Load(\"preload.loader.lua\", \"common\")"));
    EXPECT_TRUE(script.DoLuaString("assert(ok == true and loaded == 1 and deeper == true)"));
    // No group: the file from the asset tree's top.
    const std::string out = Debug([&] { EXPECT_TRUE(script.DoLuaString("Load('top.lua')")); });
    EXPECT_TRUE(script.DoLuaString("assert(top == false)"));
    EXPECT_NE(out.find("cannot open common/missing.lua"), std::string::npos) << out;

    EXPECT_EQ(PG50::TScript::LoadPath("a.lua", ""), "a.lua");
    EXPECT_EQ(PG50::TScript::LoadPath("a.lua", "common/"), "common/a.lua");
}

TEST(Script, ALoadThatLoadsItselfStopsAtTheDepthLimit) {
    hoe_test::TempWorkDir dir;
    dir.Write("assets/loop/self.lua", "depth = (depth or 0) + 1\nLoad('self.lua', 'loop')");
    PG50::TScript script;
    const std::string out = Debug([&] { EXPECT_TRUE(script.DoLuaFile("loop/self.lua")); });
    EXPECT_TRUE(script.DoLuaString("assert(depth == " + std::to_string(PG50::TScript::kDeepestLoad) + ")"));
    EXPECT_NE(out.find("nests deeper"), std::string::npos) << out;
}

TEST(Script, TheWindowManagerKeepsOneInterpreter) {
    PG50::TWindowManager* manager = PG50::TWindowManager::GetInstance();
    PG50::TScript* script = manager->GetScript();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(manager->GetScript(), script);
    EXPECT_TRUE(script->RunScript("shared = 1"));
    EXPECT_TRUE(manager->GetScript()->DoLuaString("assert(shared == 1)"));
    script->Reset();
}

}  // namespace
