// The Lua interpreter: texts and files run, errors stay inside, Load finds
// files in the asset tree by group folder.
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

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
        {"string.dump(function() end)", "dump"},
        {"newproxy(true)", "newproxy"},
        // A failing __tostring leaves print by longjmp: nothing of print's
        // may need freeing then.
        {"print('a value long enough to need its own memory', setmetatable({}, {__tostring = error}))", "lua: "},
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

// Real bytecode of a chunk, as Lua's own compiler writes it.
std::string Bytecode(const char* source) {
    lua_State* lua = luaL_newstate();
    std::string code;
    if (luaL_loadstring(lua, source) == 0)
        lua_dump(
            lua,
            [](lua_State*, const void* bytes, size_t size, void* out) {
                static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
                return 0;
            },
            &code);
    lua_close(lua);
    return code;
}

// The bytes as a Lua string literal.
std::string Quoted(const std::string& bytes) {
    std::string literal = "\"";
    for (unsigned char c : bytes) literal += "\\" + std::to_string(c);
    return literal + "\"";
}

// Bytecode is not checked by the interpreter and crafted bytecode breaks it:
// no way of loading code takes it.
TEST(Script, PrecompiledChunksAreRefusedWhereverCodeIsLoaded) {
    hoe_test::TempWorkDir dir;
    const std::string code = Bytecode("ran = true");
    ASSERT_EQ(code[0], '\033');
    dir.Write("assets/common/compiled.lua", code);
    const std::string literal = Quoted(code);
    const struct {
        const char* how;
        std::string run;  // through DoLuaString, unless a file
        bool file;
    } cases[] = {
        {"engine text", code, false},
        {"engine file", "common/compiled.lua", true},
        {"Load", "Load('compiled.lua', 'common')", false},
        {"loadstring", "local f, e = loadstring(" + literal + ") print(e) if f then f() end", false},
        {"load in pieces",
         "local parts = {" + Quoted(code.substr(0, 1)) + ", " + Quoted(code.substr(1)) +
             "} local f, e = load(function() return table.remove(parts, 1) end) print(e) if f then f() end",
         false},
    };
    for (const auto& c : cases) {
        PG50::TScript script;
        const std::string out = Debug([&] { c.file ? script.DoLuaFile(c.run) : script.DoLuaString(c.run); });
        EXPECT_NE(out.find("precompiled chunks are not run"), std::string::npos) << c.how << ": " << out;
        EXPECT_TRUE(script.DoLuaString("assert(ran == nil)")) << c.how;
    }
    // Source text still loads every way.
    PG50::TScript script;
    EXPECT_TRUE(script.DoLuaString("assert(loadstring('return 1')() == 1)\n"
                                   "local once = 'return 2' assert(load(function() local p = once once = nil return p end)() == 2)\n"
                                   "local f, e = loadstring('syntax error here') assert(f == nil and e:find('string'))"));
}

// A script that never ends is stopped at its budget of instructions or of
// bytes, however it tries to carry on, and the interpreter stays usable.
TEST(Script, AScriptPastItsBudgetIsStopped) {
    constexpr uint64_t kInstructions = 100'000;
    constexpr uint64_t kBytes = 4 << 20;
    hoe_test::TempWorkDir dir;
    dir.Write("assets/common/spin.lua", "while true do end");
    const char* const kSpent = "stopped: it ran more than 100000 instructions";
    const char* const kTaken = "stopped: it asked for more than 4194304 bytes";
    const struct {
        const char* text;
        const char* said;
        const char* why;
    } cases[] = {
        {"while true do end", "lua: script \"while true do end\" stopped", kSpent},
        {"while true do pcall(function() while true do end end) end", "", kSpent},
        {"while true do xpcall(function() while true do end end, function() while true do end end) end", "", kSpent},
        {"while true do coroutine.resume(coroutine.create(function() while true do end end)) end", "", kSpent},
        {"print(setmetatable({}, {__tostring = function() while true do end end}))", "", kSpent},
        {"while true do load(function() while true do end end) end", "", kSpent},
        {"x = 1\nwhile true do Load('spin.lua', 'common') end", "script \"x = 1...\" (in common/spin.lua) stopped", kSpent},
        // Each instruction copies the whole string: quadratic in time.
        {"local s = '' while true do s = s .. 'x' end", "lua: script \"local s = ''", kTaken},
        {"while true do pcall(string.rep, 'x', 1e7) end", "", kTaken},
    };
    PG50::TScript script(kInstructions, kBytes);
    for (const auto& c : cases) {
        bool ran = true;
        const std::string out = Debug([&] { ran = script.DoLuaString(c.text); });
        EXPECT_FALSE(ran) << c.text;
        EXPECT_NE(out.find(c.said), std::string::npos) << c.text << ": " << out;
        EXPECT_NE(out.find(c.why), std::string::npos) << c.text << ": " << out;
        // Counted in steps of a thousand, and at each instruction once past.
        if (c.why == kSpent) {
            EXPECT_GT(script.InstructionsRun(), kInstructions) << c.text;
        }
        EXPECT_LE(script.InstructionsRun(), kInstructions + 2000) << c.text;

        // The next run has a budget of its own.
        EXPECT_TRUE(script.DoLuaString("local t = {} for i = 1, 10000 do t[i] = 'x' .. i end")) << c.text;
        EXPECT_LT(script.InstructionsRun(), kInstructions) << c.text;
    }
    // Within the budget, xpcall answers as Lua's own does.
    EXPECT_TRUE(script.DoLuaString(
        "local ok, a, b = xpcall(function() return 1, 2 end, print) assert(ok and a == 1 and b == 2)\n"
        "local ok, e = xpcall(function() error('x', 0) end, function(m) return 'handled ' .. m end)\n"
        "assert(not ok and e == 'handled x')"));
    // A file the engine runs is named by its file name.
    const std::string out = Debug([&] { EXPECT_FALSE(script.DoLuaFile("common/spin.lua")); });
    EXPECT_NE(out.find("lua: common/spin.lua stopped"), std::string::npos) << out;
}

// Lua 5.1's matcher holds a C frame for each quantifier or capture it is
// inside; patterns past 200 of them fail as later Lua versions fail them,
// those within, and escaped or bracketed characters, match as ever.
TEST(Script, PatternsTooDeepForTheMatcherFail) {
    PG50::TScript script;
    ASSERT_TRUE(script.DoLuaString("s = string.rep('a', 1000000) deep = string.rep('a?', 1000000)"));
    const char* const refused[] = {
        "string.find(s, deep)",
        "s:match(string.rep('a*', 1000000))",
        "string.gsub(s, deep, '')",
        "for w in string.gmatch(s, deep) do end",
        "string.find('x', string.rep('a-', 201))",
    };
    for (const char* text : refused) {
        bool ran = true;
        const std::string out = Debug([&] { ran = script.DoLuaString(text); });
        EXPECT_FALSE(ran) << text;
        EXPECT_NE(out.find("pattern too complex"), std::string::npos) << text << ": " << out;
    }
    EXPECT_TRUE(script.DoLuaString(
        "assert(string.find(s, deep, 1, true) == nil)\n"
        "assert(string.find(string.rep('a', 300), string.rep('a?', 200)) == 1)\n"
        "assert(string.find('x*', string.rep('%*', 1000)) == nil)\n"
        "assert(string.find('*', '[' .. string.rep('*', 1000) .. ']') == 1)\n"
        "assert(('k=v'):match('(%w+)=(%w+)') == 'k')\n"
        "assert(select(2, string.gsub('a b c', '%s', '')) == 2)"));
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
