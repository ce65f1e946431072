#include "pg50/script.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <string>

#include "pg50/debug.h"
#include "pg50/file.h"

namespace PG50 {

struct TScript::stState {
    lua_State* lua = nullptr;
    int loadDepth = 0;
};

namespace {

// The registry key under which the interpreter finds its TScript.
const char kOwnerKey = 0;

TScript* OwnerOf(lua_State* lua) {
    lua_pushlightuserdata(lua, const_cast<char*>(&kOwnerKey));
    lua_rawget(lua, LUA_REGISTRYINDEX);
    void* owner = lua_touserdata(lua, -1);
    lua_pop(lua, 1);
    return static_cast<TScript*>(owner);
}

void OpenLibrary(lua_State* lua, const char* name, lua_CFunction open) {
    lua_pushcfunction(lua, open);
    lua_pushstring(lua, name);
    lua_call(lua, 1, 0);
}

// print: the values as tostring gives them, tab-separated, on the debug output.
int Print(lua_State* lua) {
    const int count = lua_gettop(lua);
    std::string line = "lua: ";
    lua_getglobal(lua, "tostring");
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(lua, -1);
        lua_pushvalue(lua, i);
        lua_call(lua, 1, 1);
        const char* text = lua_tostring(lua, -1);
        if (i > 1) line += '\t';
        line += text ? text : "?";
        lua_pop(lua, 1);
    }
    lua_pop(lua, 1);
    pfWriteDbg("%s", line.c_str());
    return 0;
}

// Load(file, group): true when the file ran.
int Load(lua_State* lua) {
    const char* file = luaL_checkstring(lua, 1);
    const char* group = luaL_optstring(lua, 2, "");
    TScript* owner = OwnerOf(lua);
    const bool ran = owner && owner->DoLuaFile(TScript::LoadPath(file, group));
    lua_pushboolean(lua, ran);
    return 1;
}

// Runs the chunk on top of the stack; reports and pops an error.
bool Call(lua_State* lua) {
    if (lua_pcall(lua, 0, 0, 0) == 0) return true;
    const char* message = lua_tostring(lua, -1);
    pfWriteDbg("lua: %s", message ? message : "error");
    lua_pop(lua, 1);
    return false;
}

}  // namespace

TScript::TScript() : m_state(std::make_unique<stState>()) {
    Reset();
}

TScript::~TScript() {
    if (m_state->lua) lua_close(m_state->lua);
}

void TScript::Reset() {
    if (m_state->lua) lua_close(m_state->lua);
    m_state->loadDepth = 0;
    lua_State* lua = luaL_newstate();
    m_state->lua = lua;
    if (!lua) {
        pfWriteDbg("lua: no memory for an interpreter");
        return;
    }
    OpenLibrary(lua, "", luaopen_base);
    OpenLibrary(lua, LUA_TABLIBNAME, luaopen_table);
    OpenLibrary(lua, LUA_STRLIBNAME, luaopen_string);
    OpenLibrary(lua, LUA_MATHLIBNAME, luaopen_math);
    lua_pushnil(lua);
    lua_setglobal(lua, "dofile");
    lua_pushnil(lua);
    lua_setglobal(lua, "loadfile");

    lua_pushlightuserdata(lua, const_cast<char*>(&kOwnerKey));
    lua_pushlightuserdata(lua, this);
    lua_rawset(lua, LUA_REGISTRYINDEX);
    lua_register(lua, "print", Print);
    lua_register(lua, "Load", Load);
}

bool TScript::DoLuaString(const str& text) {
    lua_State* lua = m_state->lua;
    if (!lua) return false;
    if (luaL_loadbuffer(lua, text.data(), text.size(), "=script") != 0) {
        const char* message = lua_tostring(lua, -1);
        pfWriteDbg("lua: %s", message ? message : "error");
        lua_pop(lua, 1);
        return false;
    }
    return Call(lua);
}

bool TScript::DoLuaFile(const str& name) {
    lua_State* lua = m_state->lua;
    if (!lua) return false;
    TFile file;
    if (!file.Open(name.c_str(), TFile::kRead)) {
        pfWriteDbg("lua: cannot open %s", name.c_str());
        return false;
    }
    const long size = file.Size();
    if (size < 0 || size > kLargestFile) {
        pfWriteDbg("lua: %s is too large for a script", name.c_str());
        return false;
    }
    std::string text(size_t(size), '\0');
    text.resize(file.Read(text.data(), text.size()));
    file.Close();

    if (m_state->loadDepth >= kDeepestLoad) {
        pfWriteDbg("lua: %s not run: Load nests deeper than %d", name.c_str(), kDeepestLoad);
        return false;
    }
    const std::string chunkName = "@" + name;
    if (luaL_loadbuffer(lua, text.data(), text.size(), chunkName.c_str()) != 0) {
        const char* message = lua_tostring(lua, -1);
        pfWriteDbg("lua: %s", message ? message : "error");
        lua_pop(lua, 1);
        return false;
    }
    ++m_state->loadDepth;
    const bool ran = Call(lua);
    --m_state->loadDepth;
    return ran;
}

std::string TScript::LoadPath(const std::string& file, const std::string& group) {
    if (group.empty()) return file;
    std::string path = group;
    if (path.back() != '/' && path.back() != '\\') path += '/';
    return path + file;
}

}  // namespace PG50
