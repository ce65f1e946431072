/*
 * Keeps minigames made at run time in a map by name and passes the screen's work on to the
 * selected one. SelectMinigame finds a held minigame or has NewFromTemplate make one, and Select
 * then stores the pointer and mirrors its callbacks. The map owns the objects; m_selected only
 * points at one of them, so DeleteMinigames drops the selection and the mirrored maps before it
 * frees anything. Save writes a numbered list of names and types followed by one nested record per
 * name, and Load rebuilds the map from that list.
 */
#include "minigames/custom_mg_state.h"

#include <cstring>
#include <fmt/format.h>

#include "core/save_archive.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "minigames/minigame_state.h"
#include "pg50/debug.h"
#include "states/play_state.h"

namespace {

constexpr const char* kHostName = "custom_mg_state";

// A puzzle of that kind, or none when the factory gives no minigame.
cMinigameState* NewPuzzle(int id) {
    // The factory counts positions from zero, so the first minigame id becomes position 0.
    cGameState* state = NewMinigameByPosition(id - kFirstMinigameStateId);
    auto* minigame = dynamic_cast<cMinigameState*>(state);
    // Nobody else holds a state that turned out to be no minigame, so it is freed here. Deleting
    // null does nothing.
    if (!minigame) delete state;
    return minigame;
}

}  // namespace

cGameState* NewCustomMGState() {
    return new cCustomMGState();
}

cCustomMGState::~cCustomMGState() {
    DeleteMinigames();
}

void cCustomMGState::DeleteMinigames() {
    // The mirrored maps point at the minigames' bound objects: they go first.
    ClearCallbacks();
    m_selected = nullptr;
    // The map is emptied into a local one before the deletes, so a destructor that asks the host
    // finds no minigames instead of pointers already freed.
    std::map<std::string, cMinigameState*> minigames;
    minigames.swap(m_minigames);
    for (auto& [name, minigame] : minigames) delete minigame;
}

// --- Selection ---

cMinigameState* cCustomMGState::NewFromTemplate(const std::string& templateName) const {
    // Looked up without FindGameStateByName, whose host step would select
    // here while a new minigame is being made.
    if (m_minigames.count(templateName)) {
        PG50::pfWriteDbg("CreateMinigame: the template %s is a minigame of the host; nothing made",
                         templateName.c_str());
        return nullptr;
    }
    for (cGameState* state : g_GameStates) {
        // The host answers to its selected minigame's name and would match by accident, so it is
        // passed over here; its fixed name is refused after the loop.
        if (!state || state == this) continue;
        const char* name = state->GetName();
        if (!name || templateName != name) continue;
        const int id = state->GetId();
        // The range is half open: the id kFirstMinigameStateId + kMinigameStateCount is already no
        // puzzle.
        if (id >= kFirstMinigameStateId && id < kFirstMinigameStateId + kMinigameStateCount) return NewPuzzle(id);
        PG50::pfWriteDbg("CreateMinigame: the template %s is no puzzle; nothing made", templateName.c_str());
        return nullptr;
    }
    // The loop skipped the host, so without this test its own name would count as unknown and
    // yield a plain minigame.
    if (templateName == kHostName) {
        PG50::pfWriteDbg("CreateMinigame: the template %s is no puzzle; nothing made", templateName.c_str());
        return nullptr;
    }
    return NewMinigameState();
}

// The pointer and the mirrored callbacks change together. Setting m_selected alone would leave
// maps that call into the previous minigame.
void cCustomMGState::Select(cMinigameState* minigame) {
    m_selected = minigame;
    if (minigame) {
        MirrorCallbacks(*minigame);
    } else {
        ClearCallbacks();
    }
}

void cCustomMGState::SelectMinigame(const std::string& name, const std::string& templateName, bool activate) {
    // The selected minigame is entered again even when activate is false.
    if (m_selected && name == m_selected->GetName()) {
        m_selected->OnEnter();
        return;
    }
    auto held = m_minigames.find(name);
    if (held != m_minigames.end()) {
        Select(held->second);
    } else {
        // An unknown name without activate leaves the selection as it was. The template is not
        // read on this path, which is why SelectMinigameByName can pass an empty one.
        if (!activate) return;
        cMinigameState* minigame = NewFromTemplate(templateName);
        // A refused template also keeps the earlier selection.
        if (!minigame) return;
        // The minigame's own name must equal its key: the test at the top compares against
        // GetName, and Load finds the saved selection by comparing that name with the keys.
        minigame->SetName(name);
        m_minigames.emplace(name, minigame);
        Select(minigame);
    }
    // Both branches above have set a selection by now, so the pointer is not null.
    if (activate) m_selected->OnEnter();
}

void cCustomMGState::SelectMinigameByName(const char* name) {
    if (name) SelectMinigame(name, std::string(), false);
}

cGameState* cCustomMGState::GetSelectedMinigame() const {
    return m_selected;
}

void cCustomMGState::CreateMinigame(const std::string& name, const std::string& templateName) {
    SelectMinigame(name, templateName, true);
}

std::vector<cGameState*> cCustomMGState::GetHeldMinigames() const {
    std::vector<cGameState*> held;
    held.reserve(m_minigames.size());
    for (const auto& [name, minigame] : m_minigames) held.push_back(minigame);
    return held;
}

// --- Forwarding ---

const char* cCustomMGState::GetName() const {
    cGameController* controller = GetAppGameController();
    // During saving and loading the name must not depend on the selection, or the record written
    // under one name would be sought under another.
    if (!m_selected || (controller && controller->IsSavingOrLoading())) return kHostName;
    return m_selected->GetName();
}

void cCustomMGState::OnEnter() {
    cGameState::OnEnter();
    if (m_selected) m_selected->OnEnter();
}

void cCustomMGState::OnLeave() {
    if (!m_active) return;
    // The selected minigame leaves before the host does, the reverse of the order in OnEnter.
    if (m_selected) m_selected->OnLeave();
    cGameState::OnLeave();
}

void cCustomMGState::Draw() {
    if (m_selected) {
        m_selected->Draw();
    } else {
        cPlayState::DrawPlayScreen(m_controller);
    }
}

void cCustomMGState::Update(float dt) {
    if (m_pauseCount <= 0 && m_selected) {
        m_selected->Update(dt);
        return;
    }
    if (cGameController* controller = m_controller) {
        controller->UpdateScene(dt);
        controller->Update(dt);
    }
}

bool cCustomMGState::CanSave() const {
    return m_selected ? m_selected->CanSave() : true;
}

bool cCustomMGState::IsOverlay() const {
    return m_selected && m_selected->IsOverlay();
}

bool cCustomMGState::CallStaticCallback(const std::string& name, int eventKind, cObject* target,
                                        const char* argumentText) {
    // The selected minigame is asked first; the host's own maps are tried when it reports the
    // callback as not handled.
    if (m_selected && m_selected->CallStaticCallback(name, eventKind, target, argumentText)) return true;
    return cGameState::CallStaticCallback(name, eventKind, target, argumentText);
}

bool cCustomMGState::CallBoundCallback(const std::string& name, int eventKind, cObject* target,
                                       const char* argumentText) {
    if (m_selected && m_selected->CallBoundCallback(name, eventKind, target, argumentText)) return true;
    return cGameState::CallBoundCallback(name, eventKind, target, argumentText);
}

// --- Saving and resetting ---

void cCustomMGState::Save(cSaveArchive& archive) {
    archive.PutInt("custom_mg_cnt", int32_t(m_minigames.size()));
    // With nothing selected the key is left out. Load then keeps an empty current name, which
    // matches no entry because entries without a name are skipped.
    if (m_selected) archive.PutString("custom_current", m_selected->GetName());
    int i = 0;
    // The numbers follow the map's order, sorted by name: minigames "b" and "a" are written as
    // name_0 = a and name_1 = b, each with its type.
    for (const auto& [name, minigame] : m_minigames) {
        archive.PutString(fmt::format("name_{}", i), name);
        archive.PutInt(fmt::format("type_{}", i), minigame->GetId());
        ++i;
    }
    for (const auto& [name, minigame] : m_minigames) {
        cSaveArchive nested;
        minigame->Save(nested);
        archive.PutObject(name, nested.GetRootObject());
    }
}

void cCustomMGState::Load(cSaveArchive& archive) {
    int32_t count = 0;
    std::string current;
    archive.GetInt("custom_mg_cnt", count);
    archive.GetString("custom_current", current);
    // The old minigames go before the loop; otherwise a saved name that is already held would be
    // taken for a duplicate and dropped.
    DeleteMinigames();
    // Each minigame takes two keys at least: a larger count is damage.
    count = std::clamp(count, 0, archive.GetMemberCount());
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        int32_t type = -1;
        if (!archive.GetString(fmt::format("name_{}", i), name) || name.empty()) {
            PG50::pfWriteDbg("custom_mg_state: saved minigame %d has no name; skipped", i);
            continue;
        }
        // A missing type leaves -1, which the same comparison rejects.
        if (!archive.GetInt(fmt::format("type_{}", i), type) || type < kFirstMinigameStateId) {
            PG50::pfWriteDbg("custom_mg_state: saved minigame %s has no minigame type (%d); skipped", name.c_str(),
                             type);
            continue;
        }
        if (m_minigames.count(name)) {
            PG50::pfWriteDbg("custom_mg_state: saved minigame %s is named twice; the first is kept", name.c_str());
            continue;
        }
        // Ids from GAME_STATE_NONE up stand for plain minigames. Lower ones name a puzzle kind,
        // and one the factory cannot make is left out.
        cMinigameState* minigame = type >= GAME_STATE_NONE ? NewMinigameState() : NewPuzzle(type);
        if (!minigame) continue;
        minigame->SetName(name);
        cSaveArchive nested;
        if (nested.ReadNested(archive, name)) {
            minigame->Load(nested);
        } else {
            PG50::pfWriteDbg("custom_mg_state: saved minigame %s has no record; it starts afresh", name.c_str());
        }
        m_minigames.emplace(name, minigame);
        // Selected after its record is loaded, so the mirrored callbacks are taken from the
        // restored minigame. It is not entered here.
        if (name == current) Select(minigame);
    }
}

void cCustomMGState::Reset() {
    ClearCallbacks();
    // The selected minigame resets while it still exists; the next line frees it with the others.
    if (m_selected) m_selected->Reset();
    DeleteMinigames();
}
