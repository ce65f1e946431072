// TScript: the framework's Lua 5.1 interpreter. One interpreter lives for the
// whole run (TWindowManager::GetScript); every text and file it runs shares
// its globals.
//
// What a script sees: the base, table, string and math libraries, `print`
// (one debug line per call, "lua: " and the values separated by tabs), and
// `Load(file, group)`, which runs the Lua file "<group>/<file>" of the asset
// tree ("<file>" when the group is empty or missing). The io, os, package and
// debug libraries, the base library's dofile, loadfile and newproxy, and
// string.dump are not there: game scripts reach files through Load only. Only source text
// is compiled: a precompiled chunk (one starting with "\27"), whether handed
// to load, loadstring, Load or the engine, is refused like a syntax error.
//
// Every run the engine starts (a text or a file, with all it Loads) has a
// budget of instructions and of bytes allocated; a script that runs past it is
// stopped with an error that names it, so an endless loop costs a moment, not
// the game.
//
// Errors never leave the interpreter: a text or file that does not compile or
// raises an error writes one debug line ("lua: " and Lua's message) and the
// call answers false. The engine never includes Lua's headers: this class is
// the whole boundary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pg50/str.h"

namespace PG50 {

class TScript {
public:
    // Files larger than this are not scripts.
    static constexpr long kLargestFile = 16L << 20;
    // How deep Load may nest inside scripts that Load runs.
    static constexpr int kDeepestLoad = 32;

    // Far above what a game's scripts do in one run (the demo's preload runs
    // 16 instructions; filling a table with 100,000 item records takes about
    // a million), yet a fraction of a second of Lua: a script that runs into
    // it is stuck, and one stuck on every frame still leaves the game running.
    static constexpr uint64_t kInstructionBudget = 10'000'000;
    // The bytes a run may take, freed ones included: one instruction may copy
    // a long string, so a loop that grows one is stopped by its bytes long
    // before its instructions (the 100,000 records take 35 MB).
    static constexpr uint64_t kAllocationBudget = 256ull << 20;

    explicit TScript(uint64_t instructionBudget = kInstructionBudget, uint64_t allocationBudget = kAllocationBudget);
    ~TScript();
    TScript(const TScript&) = delete;
    TScript& operator=(const TScript&) = delete;

    // Runs a Lua text as one chunk; true when it compiled and ran without
    // error.
    bool DoLuaString(const str& text);
    // The same; the name the action language uses.
    bool RunScript(const str& text) { return DoLuaString(text); }
    // Runs a Lua file named as TFile names files (the asset tree's folder is
    // found without its prefix); false when it cannot be read, is too large,
    // or fails as DoLuaString does.
    bool DoLuaFile(const str& name);
    // What Load(file, group) runs: "<group>/<file>", or the file alone for an
    // empty group.
    static std::string LoadPath(const std::string& file, const std::string& group);

    // A fresh interpreter: every global a script set is gone.
    void Reset();

    // Lua instructions the last run (or the one going on) has run so far,
    // counted in steps of a thousand.
    uint64_t InstructionsRun() const;

    struct stState;

private:
    // Compiles and runs one chunk; the outermost run sets up the budget.
    bool Run(const std::string& text, const std::string& name, const char* chunkName);

    std::unique_ptr<stState> m_state;
};

}  // namespace PG50
