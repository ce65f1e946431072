/*
 * Reads test settings from environment variables and replays scripted input as SDL events.
 * ReadTestControls gathers the settings and passes the script to ParseInputScript, which yields
 * commands sorted by frame; RunInputCommands then walks that list with an index its caller owns
 * and carries out each command that is due. cLiveInput adds to the same list while the program
 * runs: Take blocks on a pipe, and must be given the same index so that it reorders only commands
 * still to run. Both sources share ParseLine and so the same line syntax.
 */
#include "pg50/test_controls.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "pg50/debug.h"
#include "pg50/platform.h"

namespace PG50::detail {

namespace {

constexpr size_t kMaxScriptBytes = 4u << 20;
constexpr size_t kMaxCommands = 100000;

// Accepts a whole decimal number from 0 to 2147483647 and leaves out untouched otherwise. errno is
// cleared first because strtoull sets it only on failure. The sign check is needed because
// strtoull wraps negative input: "-18446744073709551615" would come back as 1 and pass the range
// check.
bool ParseUnsigned(const char* text, uint32_t& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || v > 0x7FFFFFFFull || text[0] == '-') return false;
    out = uint32_t(v);
    return true;
}

void ReadUnsignedEnv(const char* name, uint32_t& out) {
    const char* v = std::getenv(name);
    if (!v || !*v) return;
    if (!ParseUnsigned(v, out)) pfWriteDbg("%s: \"%s\" is not a number; ignored", name, v);
}

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool ParseButton(const std::string& name, int32_t& button) {
    static const struct {
        const char* name;
        int32_t button;
    } kButtons[] = {{"left", SDL_BUTTON_LEFT},
                    {"right", SDL_BUTTON_RIGHT},
                    {"middle", SDL_BUTTON_MIDDLE},
                    {"x1", SDL_BUTTON_X1},
                    {"x2", SDL_BUTTON_X2}};
    for (const auto& b : kButtons)
        if (Lower(name) == b.name) {
            button = b.button;
            return true;
        }
    return false;
}

// "[shift+][ctrl+][alt+][num+]NAME", NAME as SDL names keys ("A", "Escape",
// "Return", "F1", "Keypad 5", "-").
bool ParseKey(std::string name, int32_t& key, uint16_t& mod) {
    static const struct {
        const char* prefix;
        uint16_t mod;
    } kMods[] = {{"shift+", KMOD_LSHIFT}, {"ctrl+", KMOD_LCTRL}, {"alt+", KMOD_LALT}, {"num+", KMOD_NUM}};
    mod = 0;
    for (bool found = true; found;) {
        found = false;
        for (const auto& m : kMods) {
            const size_t n = std::strlen(m.prefix);
            // The strict size comparison keeps at least one character for the key name, so
            // "ctrl++" is Ctrl with the plus key. The outer loop repeats until no prefix matches,
            // which lets prefixes stand in any order: "alt+shift+A" loses alt+ in the first pass
            // and shift+ in the second.
            if (name.size() > n && Lower(name.substr(0, n)) == m.prefix) {
                mod |= m.mod;
                name = name.substr(n);
                found = true;
            }
        }
    }
    key = SDL_GetKeyFromName(name.c_str());
    return key != SDLK_UNKNOWN;
}

bool ParseLine(const std::string& line, stInputCommand& cmd) {
    std::istringstream in(line);
    std::string frame, kind;
    if (!(in >> frame >> kind)) return false;
    if (!ParseUnsigned(frame.c_str(), cmd.frame)) return false;
    kind = Lower(kind);
    std::string rest;
    std::getline(in, rest);
    // Kept whole beside the args stream, because key names and typed text may hold spaces, as in
    // "Keypad 5". Trimming means a text command cannot start or end with a space.
    rest = Trim(rest);
    std::istringstream args(rest);
    auto noMore = [&args]() {
        std::string extra;
        return !(args >> extra);
    };
    if (kind == "move") {
        cmd.kind = stInputCommand::kMove;
        return bool(args >> cmd.x >> cmd.y) && noMore();
    }
    if (kind == "down" || kind == "up") {
        cmd.kind = kind == "down" ? stInputCommand::kButtonDown : stInputCommand::kButtonUp;
        if (!(args >> cmd.x >> cmd.y)) return false;
        std::string button;
        cmd.value = SDL_BUTTON_LEFT;
        // The button is optional: "10 down 5 7" is a left press at 5, 7, while a name that
        // ParseButton does not know rejects the line.
        if (args >> button && !ParseButton(button, cmd.value)) return false;
        return noMore();
    }
    if (kind == "wheel") {
        cmd.kind = stInputCommand::kWheel;
        return bool(args >> cmd.value) && noMore();
    }
    if (kind == "keydown" || kind == "keyup") {
        cmd.kind = kind == "keydown" ? stInputCommand::kKeyDown : stInputCommand::kKeyUp;
        return !rest.empty() && ParseKey(rest, cmd.key, cmd.mod);
    }
    if (kind == "text") {
        cmd.kind = stInputCommand::kText;
        cmd.text = rest;
        return !rest.empty();
    }
    if (kind == "focus") {
        cmd.kind = stInputCommand::kFocus;
        return bool(args >> cmd.value) && (cmd.value == 0 || cmd.value == 1) && noMore();
    }
    if (kind == "wait") {
        cmd.kind = stInputCommand::kWait;
        return rest.empty();
    }
    if (kind == "close" || kind == "quit" || kind == "refresh") {
        cmd.kind = kind == "close"  ? stInputCommand::kClose
                   : kind == "quit" ? stInputCommand::kQuit
                                    : stInputCommand::kRefresh;
        return rest.empty();
    }
    return false;
}

void Push(SDL_Event& e) {
    if (SDL_PushEvent(&e) < 0) pfWriteDbg("input script: event not queued: %s", SDL_GetError());
}

// Splits text into SDL text events at character boundaries.
void PushText(const std::string& text, uint32_t windowId) {
    // One byte is held back for the terminating zero, which the event's initialisation supplies.
    // SDL's 32-byte field thus takes 31 bytes of text.
    constexpr size_t kRoom = sizeof(SDL_TextInputEvent::text) - 1;
    size_t pos = 0;
    while (pos < text.size()) {
        // The loop below steps back while the cut would fall on a continuation byte: in a run of
        // three-byte characters, 31 lands inside the eleventh and moves to 30. Its lower bound of
        // one byte keeps the text advancing even when it is nothing but continuation bytes.
        size_t end = std::min(text.size(), pos + kRoom);
        while (end > pos + 1 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = windowId;
        std::memcpy(e.text.text, text.data() + pos, end - pos);
        Push(e);
        pos = end;
    }
}

}  // namespace

std::vector<stInputCommand> ParseInputScript(const std::string& text) {
    std::vector<stInputCommand> commands;
    std::string all = text.substr(0, kMaxScriptBytes);
    // This runs before any line is looked at, so a semicolon also ends a comment or a typed text:
    // "# note; 5 quit" still quits at frame 5.
    std::replace(all.begin(), all.end(), ';', '\n');
    std::istringstream in(all);
    std::string line;
    while (std::getline(in, line) && commands.size() < kMaxCommands) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        stInputCommand cmd;
        if (ParseLine(line, cmd))
            commands.push_back(cmd);
        else
            pfWriteDbg("input script: cannot read \"%s\"; skipped", line.c_str());
    }
    // A stable sort keeps script order within a frame, so a press written before its release stays
    // before it.
    std::stable_sort(commands.begin(), commands.end(),
                     [](const stInputCommand& a, const stInputCommand& b) { return a.frame < b.frame; });
    return commands;
}

stTestControls ReadTestControls() {
    stTestControls c;
    ReadUnsignedEnv("PG50_FIXED_STEP_MS", c.fixedStepMs);
    ReadUnsignedEnv("PG50_FRAME_LIMIT", c.frameLimit);
    if (const char* v = std::getenv("PG50_SCREENSHOT")) c.screenshot = v;
    if (const char* v = std::getenv("PG50_FRAME_REPORT")) c.frameReport = std::string(v) == "1";
    if (const char* v = std::getenv("PG50_PACED")) c.paced = std::string(v) == "1";
    if (const char* v = std::getenv("PG50_EXIT_AFTER_LINE")) c.exitAfterLine = v;
    ReadUnsignedEnv("PG50_EXIT_DELAY_MS", c.exitDelayMs);
    std::string script;
    if (const char* path = std::getenv("PG50_INPUT_FILE"); path && *path) {
        std::ifstream file(path, std::ios::binary);
        if (file) {
            std::ostringstream text;
            text << file.rdbuf();
            script = text.str();
        } else {
            pfWriteDbg("PG50_INPUT_FILE: cannot read \"%s\"", path);
        }
    }
    // Appended after the file's text, so at equal frames the file's commands run first. The
    // newline keeps a last file line without an end from merging with the first one here.
    if (const char* v = std::getenv("PG50_INPUT"); v && *v) script += std::string("\n") + v;
    c.input = ParseInputScript(script);
    if (const char* v = std::getenv("PG50_INPUT_PIPE"); v && *v) c.inputPipe = v;
    return c;
}

void ReportPictureDecoded(const std::string& path) {
    const char* v = std::getenv("PG50_PICTURE_REPORT");
    if (v && std::string(v) == "1") pfWriteDbg("Picture %s", path.c_str());
}

void RunInputCommands(const std::vector<stInputCommand>& input, size_t* next, uint32_t frame, SDL_Window* window) {
    const uint32_t windowId = window ? SDL_GetWindowID(window) : 0;
    // Commands from frames already past are run too, in order, and *next ends on the first one
    // still ahead.
    for (; *next < input.size() && input[*next].frame <= frame; ++*next) {
        const stInputCommand& c = input[*next];
        SDL_Event e{};
        switch (c.kind) {
            case stInputCommand::kMove:
                e.type = SDL_MOUSEMOTION;
                e.motion.windowID = windowId;
                e.motion.x = c.x;
                e.motion.y = c.y;
                Push(e);
                break;
            case stInputCommand::kButtonDown:
            case stInputCommand::kButtonUp: {
                const bool down = c.kind == stInputCommand::kButtonDown;
                e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.windowID = windowId;
                e.button.button = uint8_t(c.value);
                e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = 1;
                e.button.x = c.x;
                e.button.y = c.y;
                Push(e);
                break;
            }
            case stInputCommand::kWheel:
                e.type = SDL_MOUSEWHEEL;
                e.wheel.windowID = windowId;
                e.wheel.y = c.value;
                e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
                Push(e);
                break;
            case stInputCommand::kKeyDown:
            case stInputCommand::kKeyUp: {
                const bool down = c.kind == stInputCommand::kKeyDown;
                e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
                e.key.windowID = windowId;
                e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
                e.key.keysym.sym = c.key;
                e.key.keysym.scancode = SDL_GetScancodeFromKey(c.key);
                e.key.keysym.mod = c.mod;
                Push(e);
                break;
            }
            case stInputCommand::kText:
                PushText(c.text, windowId);
                break;
            case stInputCommand::kFocus:
                e.type = SDL_WINDOWEVENT;
                e.window.windowID = windowId;
                e.window.event = c.value ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
                Push(e);
                break;
            case stInputCommand::kClose:
                e.type = SDL_WINDOWEVENT;
                e.window.windowID = windowId;
                e.window.event = SDL_WINDOWEVENT_CLOSE;
                Push(e);
                break;
            case stInputCommand::kQuit:
                e.type = SDL_QUIT;
                Push(e);
                break;
            case stInputCommand::kRefresh:
                // Acts right away, while the input commands only sit in SDL's queue, so it
                // overtakes input queued just before it in the same frame.
                TPlatform::RefreshTextures();
                break;
            // Has an effect only in the live pipe, where Take consumes it; in a fixed script it
            // does nothing.
            case stInputCommand::kWait:
                break;
        }
    }
}

cLiveInput::cLiveInput(const std::string& path) {
    if (path.empty()) return;
    do {
        // Opening a FIFO for reading blocks until a writer opens it, and a signal can break that
        // wait, hence the retry. On failure m_fd stays negative, which turns live input off in
        // Take.
        m_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) pfWriteDbg("PG50_INPUT_PIPE: cannot open \"%s\": %s", path.c_str(), std::strerror(errno));
}

cLiveInput::~cLiveInput() {
    if (m_fd >= 0) close(m_fd);
}

// Serves lines from m_pending and reads more only when it holds no complete one. At the pipe's end
// or on a read error it closes the pipe, then ends the leftover with a newline so that the loop
// returns it before answering false.
bool cLiveInput::ReadLine(std::string& line) {
    for (;;) {
        const size_t end = m_pending.find_first_of(";\n");
        if (end != std::string::npos) {
            line = Trim(m_pending.substr(0, end));
            m_pending.erase(0, end + 1);
            return true;
        }
        if (m_fd < 0) return false;
        char buffer[4096];
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(m_fd);
            m_fd = -1;
            // A last line without its end still counts.
            m_pending += '\n';
            continue;
        }
        m_pending.append(buffer, size_t(n));
    }
}

void cLiveInput::Take(std::vector<stInputCommand>& input, size_t next, uint32_t frame) {
    // m_waitFrame starts at 0, so an open pipe stops the run at the first call. Once the pipe has
    // closed, each call returns here.
    if (m_fd < 0 || frame < m_waitFrame) return;
    pfWriteDbg("Input: waiting at frame %u", frame);
    std::vector<stInputCommand> batch;
    std::string line;
    while (ReadLine(line)) {
        if (line.empty() || line[0] == '#') continue;
        stInputCommand command;
        if (!ParseLine(line, command)) {
            pfWriteDbg("input pipe: cannot read \"%s\"; skipped", line.c_str());
            continue;
        }
        // Pipe frames are relative: read at frame 100, "5 move 1 2" runs at 105 and "10 wait"
        // stops the run again at 110.
        command.frame += frame;
        if (command.kind == stInputCommand::kWait) {
            // Never this frame again: the run goes on by at least one.
            m_waitFrame = std::max(command.frame, frame + 1);
            // Lines already read past the wait stay in m_pending for the next batch.
            break;
        }
        batch.push_back(command);
    }
    next = std::min(next, input.size());
    input.insert(input.end(), batch.begin(), batch.end());
    // Only the part from next on is sorted, since moving commands that have run would make the
    // index point at the wrong ones. Stability puts earlier commands ahead of new ones for the
    // same frame.
    std::stable_sort(input.begin() + std::ptrdiff_t(next), input.end(),
                     [](const stInputCommand& a, const stInputCommand& b) { return a.frame < b.frame; });
}

}  // namespace PG50::detail
