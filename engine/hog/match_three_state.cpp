// cMatchThreeState: the screen, its settings and levels, and the chip pool.
#include "hog/match_three_state.h"

#include <algorithm>
#include <cstdio>

#include "core/save_archive.h"
#include "game/minigame_screen.h"
#include "core/xml_document.h"
#include "script/event.h"
#include "game/game_controller.h"
#include "hog/ho_common.h"
#include "hog/ho_plus_m3.h"
#include "hog/hog_by_form_state.h"
#include "hog/hog_state.h"
#include "pg50/debug.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "game/game_state_table.h"
#include "game/state_services.h"

using PG50::TiXmlElement;
using PG50::TiXmlNode;

const char* const cMatchThreeState::kFramePieceNames[kFramePieceCount] = {
    "center",       "left",        "top_left",     "top",         "top_right",       "right",
    "bottom_right", "bottom",      "bottom_left",  "top_left_inv", "bottom_left_inv",
};

namespace {

// Room for the chips a big cascade sends off at once, and for the effects
// and flights of one.
constexpr size_t kPoolReserve = 64;
constexpr size_t kEffectReserve = 16;

}  // namespace

// --- Life ---

cMatchThreeState::cMatchThreeState() {
    m_chipPool.reserve(kPoolReserve);
    m_fxDeleteList.reserve(kEffectReserve);
    m_flyEffects.reserve(kEffectReserve);
    RegisterStaticCallback("GetItemFromInventory", CmdGetItemFromInventory);
    RegisterStaticCallback("ClickOnChip", CmdClickOnChip);
    RegisterStaticCallback("DeleteChip", CmdDeleteChip);
    RegisterStaticCallback("DeleteFx", CmdDeleteFx);
    RegisterStaticCallback("GoBack", CmdGoBack);
    RegisterStaticCallback("CleanField", CmdCleanField);
    // Replaces the location screen's hint: the board points out a move.
    RegisterStaticCallback("ShowHint", CmdShowHint);
}

cMatchThreeState::~cMatchThreeState() {
    // The board's objects belong to their location, gone by now.
    ForgetBoard();
    for (cObject* chip : m_chipPool) DestroyObject(chip);
    m_chipPool.clear();
    m_flyEffects.clear();
}

void cMatchThreeState::OnEnter() {
    if (!m_active) {
        cPlayState::OnEnter();
        cGameController* controller = Controller();
        cObject* gui = controller ? controller->GetGuiRoot() : nullptr;
        m_goalCounters.assign(size_t(ChipElementCount() + ItemElementCount()), 0);
        if (m_gameGoals) {
            m_gameGoals->SetVisible(true, 0.0f, false);
            if (cObject* panel = gui ? gui->FindChild("panel", true) : nullptr) panel->SetVisible(false, 0.0f, false);
        }
        BuildBoard(controller ? controller->GetCurrentLocationId() : std::string());
        if (m_level && !m_level->savedCounters.empty()) {
            // Counters saved by another set of chips keep the screen's size.
            const std::vector<int>& saved = m_level->savedCounters;
            std::fill(m_goalCounters.begin(), m_goalCounters.end(), 0);
            std::copy_n(saved.begin(), std::min(saved.size(), m_goalCounters.size()), m_goalCounters.begin());
            UpdateGoals();
        }
        // A win the last visit reached as it was left completes at the first
        // step, on a board dealt afresh here (the game went on from the main
        // menu) as on the one it was reached on.
        if (m_level && m_level->winDue) {
            m_finished = m_winDue = true;
            m_level->winDue = false;
        }
        // Test runs: a board found again as it rested when it was left (a
        // board built anew is reported once it rests).
        if (IsReporting() && m_level && m_restReported) ReportBoard("kept ");
        Signal(gui, "$match3_btn_show_from_m3");
    }
    m_cleanField = false;
    m_entered = true;
}

void cMatchThreeState::PreInit() {
    const cGameState* current = GetAppCurrentState();
    if (!current) return;
    if (current->GetId() == GAME_STATE_HOG || dynamic_cast<const cMinigameScreen*>(current)) {
        MarkSceneEntryDone(GAME_STATE_HOG);
    } else if (current->GetId() == GAME_STATE_HOG_BY_FORM) {
        MarkSceneEntryDone(GAME_STATE_HOG_BY_FORM);
    }
}

void cMatchThreeState::MarkSceneEntryDone(int sceneStateId) {
    if (sceneStateId == GAME_STATE_HOG) {
        ::MarkMatchThreeDone(cHogState::GetMatchThreeScenes(), CurrentHoRootName(Controller()));
    } else if (sceneStateId == GAME_STATE_HOG_BY_FORM) {
        ::MarkMatchThreeDone(cHogByFormState::GetMatchThreeScenes(), CurrentHoRootName(Controller()));
    }
}

void cMatchThreeState::OnLeave() {
    if (!m_active) return;
    cGameController* controller = Controller();
    cObject* gui = controller ? controller->GetGuiRoot() : nullptr;
    if (m_gameGoals) {
        m_gameGoals->SetVisible(false, 0.0f, false);
        if (cObject* panel = gui ? gui->FindChild("panel", true) : nullptr) panel->SetVisible(true, 0.0f, false);
    }
    // The board stays in its location for the next visit, its counters in
    // the level; nothing plays it meanwhile, so a move under way is played
    // out now.
    FinishMoveAtOnce();
    if (m_completed) {
        // Won and done: the next visit (a replay from the gallery) plays a
        // new board from nothing rather than the won one at its goals.
        m_goalCounters.clear();
        m_builtFrom.clear();
        m_completed = false;
    }
    if (m_level) m_level->winDue = m_winDue;
    KeepCounters();
    m_level = nullptr;
    m_goalCounters.clear();
    FlushEffects();
    cPlayState::OnLeave();
    Signal(gui, "$match3_btn_hide");
}

void cMatchThreeState::KeepCounters() {
    if (m_level) m_level->SetSavedCounters(m_goalCounters);
}

void cMatchThreeState::Reset() {
    cGameState::Reset();
    ForgetBoard();
    m_level = nullptr;
    m_levels.clear();
    for (cObject* chip : m_chipPool) DestroyObject(chip);
    m_chipPool.clear();
    m_flyEffects.clear();
    m_chipElements.clear();
    m_itemElements.clear();
    for (auto& list : m_framePieces) list.clear();
    m_settings.reset();
    m_cleanField = false;
}

// --- Settings ---

void cMatchThreeState::LoadSettings() {
    cGameController* controller = Controller();
    const cXmlDocument* game = controller ? controller->GetGameFile() : nullptr;
    if (!game || !game->IsLoaded()) return;
    const TiXmlNode* found = XmlFindNode(game->GetDocument(), "root/matchthree");
    if (!found || !found->ToElement()) return;

    // The lists point into a copy of their own, which lives as long as they.
    m_chipElements.clear();
    m_itemElements.clear();
    for (auto& list : m_framePieces) list.clear();
    m_settings = std::make_unique<cXmlDocument>(cXmlDocument::FromMemory{}, "<root/>");
    TiXmlNode* copy = m_settings->GetDocument()->FirstChildElement("root")->InsertEndChild(*found);
    const TiXmlElement* settings = copy ? copy->ToElement() : nullptr;
    if (!settings) return;

    XmlGetFloat(settings, "chip_fall_time", m_chipFallTime);
    XmlGetFloat(settings, "chip_swap_time", m_chipSwapTime);
    XmlGetBool(settings, m_randomHint, "random_hint");
    XmlGetBool(settings, m_keepDirtOnTop, "keep_dirt_on_top");

    for (const TiXmlElement* child = settings->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string name = child->ValueStr();
        if (name == "chip") {
            m_chipElements.push_back(child);
        } else if (name == "item") {
            m_itemElements.push_back(child);
        } else if (name == "chip_fx") {
            std::string key;
            XmlGetString(child, "name", key);
            if (!m_chipEffects.count(key)) {
                TiXmlNode* clone = child->Clone();
                m_chipEffects[key].reset(clone ? clone->ToElement() : nullptr);
            }
        }
    }
    if (const TiXmlElement* cell = settings->FirstChildElement("cell")) {
        for (int list = 0; list < kFramePieceCount; ++list) {
            for (const TiXmlElement* piece = cell->FirstChildElement(kFramePieceNames[list]); piece;
                 piece = piece->NextSiblingElement(kFramePieceNames[list])) {
                m_framePieces[list].push_back(piece);
            }
        }
    }
    // Levels last: their lists are checked against the chip and item counts.
    for (const TiXmlElement* scene = settings->FirstChildElement("scene"); scene;
         scene = scene->NextSiblingElement("scene")) {
        LoadMatchThreeLevel(m_settings.get(), scene, *this);
    }
    if (!m_gameGoals && controller->GetGuiRoot()) m_gameGoals = controller->GetGuiRoot()->FindChild("game_goals", true);
}

// --- Levels ---

bool cMatchThreeState::HasLevel(const std::string& name) {
    const auto* screen = dynamic_cast<const cMatchThreeState*>(g_GameStates[GAME_STATE_MATCH_THREE]);
    return screen && screen->FindLevel(name);
}

void cMatchThreeState::AddLevel(std::unique_ptr<cMatchThreeLevel> level) {
    if (!level) return;
    const std::string name = level->name;
    m_levels.try_emplace(name, std::move(level));
}

cMatchThreeLevel* cMatchThreeState::FindLevel(const std::string& name) const {
    auto it = m_levels.find(name);
    return it == m_levels.end() ? nullptr : it->second.get();
}

cMatchThreeLevel* cMatchThreeState::FindLevelForLocation(const std::string& locationId) const {
    if (cMatchThreeLevel* level = FindLevel(locationId)) return level;
    for (const auto& [name, level] : m_levels) {
        if (level->levelLocation == locationId) return level.get();
    }
    return nullptr;
}

void cMatchThreeState::CollectBoardPictures(const std::string& locationId, std::vector<std::string>& files) const {
    if (!m_settings || !FindLevelForLocation(locationId)) return;
    // The chips, the items and the cell templates name their pictures in
    // "graphics" elements; a frame piece is itself one.
    for (const auto* list : {&m_chipElements, &m_itemElements}) {
        for (const TiXmlElement* element : *list) cGraphics::CollectPicturesFromXml(element, files);
    }
    const TiXmlNode* settings = XmlFindNode(m_settings->GetDocument(), "root/matchthree");
    for (const char* name : {"frozen_cell", "dirty_cell"}) {
        if (const TiXmlElement* cell = settings ? settings->FirstChildElement(name) : nullptr)
            cGraphics::CollectPicturesFromXml(cell, files);
    }
    for (const auto& pieces : m_framePieces) {
        for (const TiXmlElement* piece : pieces) cGraphics::CollectPictureFromXml(piece, files);
    }
}

// --- Chips ---

cObject* cMatchThreeState::TakeChip(int index, const std::vector<const TiXmlElement*>& elements, int kind) {
    if (index < 0 || index >= int(elements.size())) return nullptr;
    auto pooled = std::find_if(m_chipPool.begin(), m_chipPool.end(),
                               [kind](const cObject* chip) { return chip->GetTag() == kind; });
    cObject* chip = nullptr;
    if (pooled != m_chipPool.end()) {
        chip = *pooled;
        m_chipPool.erase(pooled);
    } else {
        chip = LoadObject(elements[size_t(index)]);
        chip->SetTag(kind);
        chip->LoadResources();
    }
    chip->FireEvent(EventKind::OnStart, true);
    return chip;
}

cObject* cMatchThreeState::LoadObject(const TiXmlElement* element) {
    std::string type;
    XmlGetString(element, "type", type);
    cObject* object = CreateObjectByType(type);
    object->LoadFromXml(m_settings.get(), element);
    return object;
}

cObject* cMatchThreeState::TakeChipOfKind(int kind) {
    const int chips = ChipElementCount();
    return kind < chips ? TakeChip(kind, m_chipElements, kind) : TakeChip(kind - chips, m_itemElements, kind);
}

// --- Helpers ---

cGameController* cMatchThreeState::Controller() const {
    return m_controller ? m_controller : GetAppGameController();
}

cObject* cMatchThreeState::LocationRoot() const {
    cGameController* controller = Controller();
    return controller ? controller->GetCurrentLocationRoot() : nullptr;
}

cObject* cMatchThreeState::BoardRoot() const {
    return m_root ? m_root : LocationRoot();
}

void cMatchThreeState::Signal(cObject* object, const char* flag) {
    if (cGameController* controller = Controller()) controller->SendMessageWithFlag(object, flag, false);
}

void cMatchThreeState::ForgetBoard() {
    m_grid.Clear();
    m_cells.clear();
    m_iceObjects.clear();
    m_centerPieces.clear();
    m_root = nullptr;
    m_gameField = nullptr;
    m_blocker = nullptr;
    m_frozenTiles = nullptr;
    m_hintMarker = nullptr;
    m_fxLayer = nullptr;
    m_builtFrom.clear();
    m_deleteQueue.clear();
    // The effects lived on the board's "fx_layer".
    m_fxDeleteList.clear();
    m_restReported = false;
    m_sentOff.clear();
    m_selected = nullptr;
    m_pressAnswered = nullptr;
    m_swapX = m_swapY = 0;
    m_finished = m_winDue = m_completed = false;
    m_resolveDue = m_noMoveCheckDue = m_rebuildDue = false;
    m_fillWithoutMove = false;
    m_idleTimer = 0.0f;
    m_lastMove = stMatchThreeMove();
}

int cMatchThreeState::LayersSweptAtBuild() {
    return GetHoPlusM3().LayersSweptAtBuild(m_level ? m_level->dirtTotal : 0);
}

int cMatchThreeState::LayersSweptSinceVisit() {
    return GetHoPlusM3().LayersSweptSinceVisit(m_level ? m_level->dirtTotal : 0);
}

void cMatchThreeState::AddHoTarget() {
    GetHoPlusM3().AddTarget();
}

void cMatchThreeState::SaveLink(cSaveArchive& record) {
    GetHoPlusM3().Save(record);
}

void cMatchThreeState::LoadLink(cSaveArchive& record) {
    GetHoPlusM3().Load(record);
}

// --- Saved progress ---

namespace {

std::string CounterKey(const cMatchThreeLevel& level, size_t index) {
    char suffix[24];  // room for any size_t
    std::snprintf(suffix, sizeof suffix, "_%02zu", index);
    return level.levelLocation + suffix;
}

}  // namespace

void cMatchThreeState::Save(cSaveArchive& archive) {
    KeepCounters();
    const size_t goals = m_gameGoals ? m_gameGoals->GetChildren().size() : 0;
    for (const auto& [name, level] : m_levels) {
        for (size_t i = 0; i < goals; ++i) {
            archive.PutInt(CounterKey(*level, i), i < level->savedCounters.size() ? level->savedCounters[i] : 0);
        }
    }
}

void cMatchThreeState::Load(cSaveArchive& archive) {
    cGameController* controller = Controller();
    if (!m_gameGoals && controller && controller->GetGuiRoot()) {
        m_gameGoals = controller->GetGuiRoot()->FindChild("game_goals", true);
    }
    const size_t goals = m_gameGoals ? m_gameGoals->GetChildren().size() : 0;
    for (const auto& [name, level] : m_levels) {
        // A second load replaces the first rather than adding to it.
        std::vector<int> counters(goals, 0);
        for (size_t i = 0; i < goals; ++i) {
            const std::string key = CounterKey(*level, i);
            archive.GetInt(key, counters[i]);
            // The game never writes this record, so any count in it was put
            // there by hand. A count past its goal shows and wins as the
            // goal does, and one without a goal counts for nothing; kept
            // within 0 to the goal, a count never shows as negative nor
            // reaches the top of its type.
            const int goal = i < level->goals.size() ? std::max(level->goals[i], 0) : 0;
            const int kept = std::clamp(counters[i], 0, goal);
            if (kept != counters[i]) {
                PG50::pfWriteDbg("cMatchThreeState::Load: %s holds %d, outside 0 to %d; %d is kept", key.c_str(),
                                 counters[i], goal, kept);
                counters[i] = kept;
            }
        }
        level->SetSavedCounters(counters);
    }
}

cGameState* NewMatchThreeState() {
    return new cMatchThreeState();
}
