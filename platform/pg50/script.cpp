#include "pg50/script.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstdlib>
#include <string>
#include <vector>

#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/work_counters.h"

namespace PG50 {

struct TScript::stState {
    TScript* owner = nullptr;
    lua_State* lua = nullptr;
    uint64_t budget = kInstructionBudget;
    uint64_t allocationBudget = kAllocationBudget;
    int loadDepth = 0;
    // Nested runs (Load inside a script) share the outermost run's budget.
    int runDepth = 0;
    uint64_t instructions = 0;
    // Bytes the interpreter took since the outermost run began, freed ones
    // included; past the budget every further growth is refused, so no
    // instruction copies much more before the hook stops the run.
    uint64_t allocated = 0;
    bool allocationRefused = false;
    // The engine is pushing a message of its own: its bytes are not refused,
    // so no error leaves through the engine's C++ frames.
    bool reporting = false;
    // What the outermost run is, and the files Load runs inside it, for the
    // line that stops a script.
    std::string runName;
    std::vector<std::string> files;
};

namespace {

// The registry key under which the interpreter finds its state.
const char kStateKey = 0;
// Instructions between two calls of the counting hook.
constexpr int kCountStep = 1000;

TScript::stState* StateOf(lua_State* lua) {
    lua_pushlightuserdata(lua, const_cast<char*>(&kStateKey));
    lua_rawget(lua, LUA_REGISTRYINDEX);
    void* state = lua_touserdata(lua, -1);
    lua_pop(lua, 1);
    return static_cast<TScript::stState*>(state);
}

void OpenLibrary(lua_State* lua, const char* name, lua_CFunction open) {
    lua_pushcfunction(lua, open);
    lua_pushstring(lua, name);
    lua_call(lua, 1, 0);
}

// print: the values as tostring gives them, tab-separated, on the debug output.
// The line is built on Lua's stack: a __tostring that fails leaves by longjmp,
// past anything that would need a destructor.
int Print(lua_State* lua) {
    const int count = lua_gettop(lua);
    lua_pushliteral(lua, "lua: ");
    for (int i = 1; i <= count; ++i) {
        if (i > 1) lua_pushliteral(lua, "\t");
        lua_getglobal(lua, "tostring");
        lua_pushvalue(lua, i);
        lua_call(lua, 1, 1);
        if (!lua_isstring(lua, -1)) {
            lua_pop(lua, 1);
            lua_pushliteral(lua, "?");
        }
        lua_concat(lua, i > 1 ? 3 : 2);
    }
    pfWriteDbg("%s", lua_tostring(lua, -1));
    return 0;
}

// Load(file, group): true when the file ran.
int Load(lua_State* lua) {
    const char* file = luaL_checkstring(lua, 1);
    const char* group = luaL_optstring(lua, 2, "");
    TScript::stState* state = StateOf(lua);
    const bool ran = state && state->owner->DoLuaFile(TScript::LoadPath(file, group));
    lua_pushboolean(lua, ran);
    return 1;
}

bool PastBudget(const TScript::stState* state) {
    return state->instructions > state->budget || state->allocationRefused;
}

// Pushes a message the engine made, past the budget of bytes.
void PushReport(lua_State* lua, TScript::stState* state, const std::string& message) {
    if (state) state->reporting = true;
    lua_pushlstring(lua, message.data(), message.size());
    if (state) state->reporting = false;
}

// The message that stops a run, pushed on the stack.
void PushStopMessage(lua_State* lua, TScript::stState* state) {
    std::string message = state->runName;
    if (!state->files.empty() && state->files.back() != state->runName) message += " (in " + state->files.back() + ")";
    if (state->instructions > state->budget)
        message += " stopped: it ran more than " + std::to_string(state->budget) + " instructions";
    else
        message += " stopped: it asked for more than " + std::to_string(state->allocationBudget) + " bytes";
    PushReport(lua, state, message);
}

// The interpreter's memory, counted while a run goes on: one instruction may
// copy a long string, so a run's bytes are part of its budget. A refused
// growth is Lua's "not enough memory" error.
void* Allocate(void* data, void* block, size_t oldSize, size_t newSize) {
    if (newSize == 0) {
        std::free(block);
        return nullptr;
    }
    TScript::stState* state = static_cast<TScript::stState*>(data);
    if (newSize > oldSize && state->runDepth > 0 && !state->reporting) {
        const uint64_t growth = newSize - oldSize;
        if (state->allocationRefused || state->allocated + growth > state->allocationBudget) {
            state->allocationRefused = true;
            return nullptr;
        }
        state->allocated += growth;
    }
    return std::realloc(block, newSize);
}

int Panic(lua_State* lua) {
    const char* message = lua_tostring(lua, -1);
    pfWriteDbg("lua: unprotected error: %s", message ? message : "error");
    return 0;
}

// Counts the instructions of a run and stops it past the budget. Once past,
// the hook fires at every instruction of this thread and the main one, and
// no coroutine resumes (GuardResume), so a script that catches the error
// (pcall, a coroutine) fails again at once and the run ends.
void CountInstructions(lua_State* lua, lua_Debug*) {
    TScript::stState* state = StateOf(lua);
    if (!state) return;
    const uint64_t counted = uint64_t(lua_gethookcount(lua));
    state->instructions += counted;
    CountWork(EWork::kScriptInstructions, counted);
    if (!PastBudget(state)) return;
    lua_sethook(lua, CountInstructions, LUA_MASKCOUNT, 1);
    lua_sethook(state->lua, CountInstructions, LUA_MASKCOUNT, 1);
    PushStopMessage(lua, state);
    // Leaves by longjmp: nothing with a destructor may be alive here.
    lua_error(lua);
}

// coroutine.resume, and the functions coroutine.wrap makes, behind a check
// of the budget: each coroutine counts on a hook of its own, so one that
// waits in a table must not run on once the run is past its budget.
int GuardResume(lua_State* lua) {
    TScript::stState* state = StateOf(lua);
    if (state && PastBudget(state)) {
        PushStopMessage(lua, state);
        return lua_error(lua);
    }
    lua_pushvalue(lua, lua_upvalueindex(1));
    lua_insert(lua, 1);
    lua_call(lua, lua_gettop(lua) - 1, LUA_MULTRET);
    return lua_gettop(lua);
}

int GuardWrap(lua_State* lua) {
    lua_pushvalue(lua, lua_upvalueindex(1));
    lua_insert(lua, 1);
    lua_call(lua, lua_gettop(lua) - 1, 1);
    lua_pushcclosure(lua, GuardResume, 1);
    return 1;
}

// xpcall(f, handler): the handler runs once the error has unwound. Lua's own
// runs it where the error was raised, and for the error that stops a run
// that is inside the counting hook, where no hook fires and an endless
// handler would never end. Without the debug library a handler cannot look
// at the stack, so it sees no difference.
int LuaXpcall(lua_State* lua) {
    luaL_checkany(lua, 2);
    lua_settop(lua, 2);
    lua_pushvalue(lua, 1);
    if (lua_pcall(lua, 0, LUA_MULTRET, 0) == 0) {
        lua_pushboolean(lua, 1);
        lua_insert(lua, 3);
        return lua_gettop(lua) - 2;
    }
    lua_pushvalue(lua, 2);
    lua_insert(lua, -2);
    lua_pcall(lua, 1, 1, 0);
    lua_pushboolean(lua, 0);
    lua_insert(lua, -2);
    return 2;
}

// Places in a pattern where Lua's matcher calls itself: a quantifier or a
// capture's parenthesis, counted outside escapes and sets (a "%b" pair
// counts, which only errs towards refusing). Each holds a C frame while the
// match goes on, and Lua 5.1 sets no limit: a pattern of a million of them
// ends the program on the end of the stack.
size_t PatternDepth(const char* pattern, size_t size) {
    size_t depth = 0;
    for (size_t i = 0; i < size; ++i) {
        const char c = pattern[i];
        if (c == '%') {
            ++i;
        } else if (c == '[') {
            // As the matcher reads a set: the first character after "[" or
            // "[^" belongs to it, "]" included.
            ++i;
            if (i < size && pattern[i] == '^') ++i;
            do {
                if (i >= size) break;
                if (pattern[i] == '%') ++i;
                ++i;
            } while (i < size && pattern[i] != ']');
        } else if (c == '?' || c == '*' || c == '+' || c == '-' || c == '(' || c == ')') {
            ++depth;
        }
    }
    return depth;
}

// The string library's pattern functions behind a check of the pattern
// (argument 2): past 200 places where the matcher calls itself, the limit
// later Lua versions set, the call fails with "pattern too complex".
constexpr size_t kMaxPatternDepth = 200;

int CallGuarded(lua_State* lua, bool plain) {
    if (!plain && lua_type(lua, 2) == LUA_TSTRING) {
        size_t size = 0;
        const char* pattern = lua_tolstring(lua, 2, &size);
        if (PatternDepth(pattern, size) > kMaxPatternDepth) return luaL_error(lua, "pattern too complex");
    }
    lua_pushvalue(lua, lua_upvalueindex(1));
    lua_insert(lua, 1);
    lua_call(lua, lua_gettop(lua) - 1, LUA_MULTRET);
    return lua_gettop(lua);
}

int GuardPattern(lua_State* lua) {
    return CallGuarded(lua, false);
}

// string.find(s, p, init, plain): a plain search matches no pattern.
int GuardFind(lua_State* lua) {
    return CallGuarded(lua, lua_toboolean(lua, 4) != 0);
}

// Replaces table[name] on top of the stack by a closure of it.
void Guard(lua_State* lua, const char* name, lua_CFunction guard) {
    lua_getfield(lua, -1, name);
    lua_pushcclosure(lua, guard, 1);
    lua_setfield(lua, -2, name);
}

// Source text handed to lua_load in one piece.
struct stBuffer {
    const char* text;
    size_t size;
};

const char* ReadBuffer(lua_State*, void* data, size_t* size) {
    stBuffer* buffer = static_cast<stBuffer*>(data);
    if (buffer->size == 0) return nullptr;
    *size = buffer->size;
    buffer->size = 0;
    return buffer->text;
}

// load(f): the pieces f returns, as Lua's own load takes them; slot 3 keeps
// the last piece alive while the parser reads it.
const char* ReadFromFunction(lua_State* lua, void*, size_t* size) {
    luaL_checkstack(lua, 2, "too many nested functions");
    lua_pushvalue(lua, 1);
    lua_call(lua, 0, 1);
    if (lua_isnil(lua, -1)) {
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(lua, -1)) luaL_error(lua, "reader function must return a string");
    lua_replace(lua, 3);
    return lua_tolstring(lua, 3, size);
}

// A reader that stops at the first byte of a precompiled chunk. The
// interpreter does not check bytecode, and crafted bytecode breaks it, so
// only source text is ever compiled.
struct stSourceReader {
    lua_Reader inner;
    void* data;
    bool first;
    bool binary;
};

const char* ReadSource(lua_State* lua, void* data, size_t* size) {
    stSourceReader* reader = static_cast<stSourceReader*>(data);
    // The parser asks again after the end; the end stays the end.
    *size = 0;
    if (reader->binary) return nullptr;
    const char* piece = reader->inner(lua, reader->data, size);
    if (reader->first && piece && *size > 0) {
        reader->first = false;
        if (piece[0] == LUA_SIGNATURE[0]) {
            reader->binary = true;
            *size = 0;
            return nullptr;
        }
    }
    return piece;
}

// lua_load for source text only: a precompiled chunk leaves an error
// message, as a syntax error does.
int LoadSource(lua_State* lua, lua_Reader inner, void* data, const char* chunkName) {
    stSourceReader reader{inner, data, true, false};
    const int status = lua_load(lua, ReadSource, &reader, chunkName);
    if (status != 0 || !reader.binary) return status;
    lua_pop(lua, 1);
    // A chunk named by its own text (loadstring's default) is not shown.
    const char* shown = chunkName[0] == '=' || chunkName[0] == '@' ? chunkName + 1 : "[string]";
    PushReport(lua, StateOf(lua), std::string(shown) + ": precompiled chunks are not run");
    return LUA_ERRSYNTAX;
}

// What load and loadstring answer: the function, or nil and the message.
int LoadAnswer(lua_State* lua, int status) {
    if (status == 0) return 1;
    lua_pushnil(lua);
    lua_insert(lua, -2);
    return 2;
}

int LuaLoad(lua_State* lua) {
    luaL_checktype(lua, 1, LUA_TFUNCTION);
    const char* name = luaL_optstring(lua, 2, "=(load)");
    lua_settop(lua, 3);
    return LoadAnswer(lua, LoadSource(lua, ReadFromFunction, nullptr, name));
}

int LuaLoadString(lua_State* lua) {
    size_t size = 0;
    const char* text = luaL_checklstring(lua, 1, &size);
    const char* name = luaL_optstring(lua, 2, text);
    stBuffer buffer{text, size};
    return LoadAnswer(lua, LoadSource(lua, ReadBuffer, &buffer, name));
}

// Compiles a text as a chunk on top of the stack; reports a failure.
bool Compile(lua_State* lua, const std::string& text, const char* chunkName) {
    stBuffer buffer{text.data(), text.size()};
    if (LoadSource(lua, ReadBuffer, &buffer, chunkName) == 0) return true;
    const char* message = lua_tostring(lua, -1);
    pfWriteDbg("lua: %s", message ? message : "error");
    lua_pop(lua, 1);
    return false;
}

// Runs the chunk on top of the stack; reports and pops an error.
bool Call(lua_State* lua, TScript::stState* state) {
    const int status = lua_pcall(lua, 0, 0, 0);
    if (status == 0) return true;
    // Memory refused at the budget ends a run as the hook would, named.
    if (status == LUA_ERRMEM && PastBudget(state)) {
        lua_pop(lua, 1);
        PushStopMessage(lua, state);
    }
    const char* message = lua_tostring(lua, -1);
    pfWriteDbg("lua: %s", message ? message : "error");
    lua_pop(lua, 1);
    return false;
}

// How a text run by the engine is named on the debug output: its first line,
// shortened.
std::string TextName(const std::string& text) {
    constexpr size_t kShown = 48;
    std::string line = text.substr(0, text.find('\n'));
    if (line.size() > kShown || line.size() < text.size()) line = line.substr(0, kShown) + "...";
    return "script \"" + line + "\"";
}

}  // namespace

TScript::TScript(uint64_t instructionBudget, uint64_t allocationBudget) : m_state(std::make_unique<stState>()) {
    m_state->owner = this;
    m_state->budget = instructionBudget;
    m_state->allocationBudget = allocationBudget;
    Reset();
}

TScript::~TScript() {
    if (m_state->lua) lua_close(m_state->lua);
}

void TScript::Reset() {
    if (m_state->lua) lua_close(m_state->lua);
    m_state->loadDepth = 0;
    m_state->runDepth = 0;
    m_state->files.clear();
    lua_State* lua = lua_newstate(Allocate, m_state.get());
    m_state->lua = lua;
    if (!lua) {
        pfWriteDbg("lua: no memory for an interpreter");
        return;
    }
    lua_atpanic(lua, Panic);
    OpenLibrary(lua, "", luaopen_base);
    OpenLibrary(lua, LUA_TABLIBNAME, luaopen_table);
    OpenLibrary(lua, LUA_STRLIBNAME, luaopen_string);
    OpenLibrary(lua, LUA_MATHLIBNAME, luaopen_math);
    lua_pushnil(lua);
    lua_setglobal(lua, "dofile");
    lua_pushnil(lua);
    lua_setglobal(lua, "loadfile");
    // A proxy's __gc runs with hooks off, out of the instruction budget's
    // reach; nothing else gives a script a finalizer.
    lua_pushnil(lua);
    lua_setglobal(lua, "newproxy");
    // string.dump is the only way a script makes bytecode.
    lua_getglobal(lua, LUA_STRLIBNAME);
    lua_pushnil(lua);
    lua_setfield(lua, -2, "dump");
    // Strings' methods come from this table too ("s:find(p)").
    Guard(lua, "find", GuardFind);
    for (const char* name : {"match", "gmatch", "gsub", "gfind"}) {
        lua_getfield(lua, -1, name);
        const bool present = lua_isfunction(lua, -1);
        lua_pop(lua, 1);
        if (present) Guard(lua, name, GuardPattern);
    }
    lua_pop(lua, 1);
    lua_getglobal(lua, LUA_COLIBNAME);
    Guard(lua, "resume", GuardResume);
    Guard(lua, "wrap", GuardWrap);
    lua_pop(lua, 1);

    lua_pushlightuserdata(lua, const_cast<char*>(&kStateKey));
    lua_pushlightuserdata(lua, m_state.get());
    lua_rawset(lua, LUA_REGISTRYINDEX);
    lua_register(lua, "print", Print);
    lua_register(lua, "Load", Load);
    lua_register(lua, "load", LuaLoad);
    lua_register(lua, "loadstring", LuaLoadString);
    lua_register(lua, "xpcall", LuaXpcall);
}

uint64_t TScript::InstructionsRun() const {
    return m_state->instructions;
}

bool TScript::Run(const std::string& text, const std::string& name, const char* chunkName) {
    lua_State* lua = m_state->lua;
    if (!Compile(lua, text, chunkName)) return false;
    const bool outermost = m_state->runDepth == 0;
    if (outermost) {
        m_state->instructions = 0;
        m_state->allocated = 0;
        m_state->allocationRefused = false;
        m_state->runName = name;
        lua_sethook(lua, CountInstructions, LUA_MASKCOUNT, kCountStep);
    }
    ++m_state->runDepth;
    const bool ran = Call(lua, m_state.get());
    --m_state->runDepth;
    // A run stopped at the budget left the hook firing at every instruction.
    if (outermost) lua_sethook(lua, CountInstructions, LUA_MASKCOUNT, kCountStep);
    return ran;
}

bool TScript::DoLuaString(const str& text) {
    if (!m_state->lua) return false;
    return Run(text, TextName(text), "=script");
}

bool TScript::DoLuaFile(const str& name) {
    if (!m_state->lua) return false;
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
    ++m_state->loadDepth;
    m_state->files.push_back(name);
    const bool ran = Run(text, name, ("@" + name).c_str());
    m_state->files.pop_back();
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
