// TScript: the framework's Lua 5.1 interpreter. One interpreter lives for the
// whole run (TWindowManager::GetScript); every text and file it runs shares
// its globals.
//
// What a script sees: the base, table, string and math libraries, `print`
// (one debug line per call, "lua: " and the values separated by tabs), and
// `Load(file, group)`, which runs the Lua file "<group>/<file>" of the asset
// tree ("<file>" when the group is empty or missing). The io, os, package and
// debug libraries and the base library's dofile and loadfile are not there:
// game scripts reach files through Load only.
//
// Errors never leave the interpreter: a text or file that does not compile or
// raises an error writes one debug line ("lua: " and Lua's message) and the
// call answers false. The engine never includes Lua's headers: this class is
// the whole boundary.
#pragma once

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

    TScript();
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

private:
    struct stState;
    std::unique_ptr<stState> m_state;
};

}  // namespace PG50
