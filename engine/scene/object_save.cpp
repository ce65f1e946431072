// cObject: the saved state of an object and its subtree, one nested record
// per object under its name. Loading expects a tree built from the same file:
// records are matched by name, and objects without one keep what they loaded.
#include <algorithm>
#include <cstdio>

#include "core/save_archive.h"
#include "media/playing_sound.h"
#include "media/sound_manager.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/part_animation.h"
#include "scene/transform_controller.h"

namespace {

std::string NumberedKey(const char* format, size_t index) {
    char key[32];
    std::snprintf(key, sizeof key, format, unsigned(index));
    return key;
}

// A controller made at run time ("SetTransform") rather than read from a
// controller file.
bool IsRunTimeController(const cTransformController* controller) {
    return controller && (controller->GetSource().empty() || controller->GetId().empty());
}

}  // namespace

void cObject::SaveState(cSaveArchive& record, const std::string&) {
    // Written in place: a tree's records nest as deep as the tree, and
    // copying each level into its parent would copy the leaves that often.
    cSaveArchive own;
    own.SetCurrentObject(record, record.PutNewObject(m_name));
    SaveKindKeys(own);
    if (!m_backRenderTarget) {
        cSaveArchive transformation;
        cTransformation::SaveState(transformation, std::string());
        own.PutObject("transformation", transformation.GetRootObject());
    }
    own.PutBool("visible", m_visible);
    own.PutBool("enabled", m_enabled);
    own.PutBool("pickable", m_pickable);
    own.PutBool("picked", m_picked);
    own.PutBool("tool", m_tool);
    own.PutString("cursor", m_cursor);
    own.PutFloat("fade_max_time", m_fadeTime);
    own.PutFloat("fade_curr_time", m_fadeElapsed);
    own.PutFloat("timer_duration", m_timerRemaining);
    own.PutFloat("timer_period", m_timerPeriod);
    own.PutFloat("timer_period_time", m_timerPhase);
    own.PutUInt("hint_priority", uint32_t(m_hintPriority));
    own.PutInt("id", m_hintState);
    own.PutBool("gears_sound", m_gearsSound);
    if (IsRunTimeController(m_controller)) {
        own.PutBool("custom_controller", true);
        cSaveArchive custom;
        SaveCustomController(custom, std::string());
        own.PutObject("custom_controller_data", custom.GetRootObject());
    }
    if (const cPartAnimation* rig = m_partAnimation) {
        own.PutString("th_source", rig->GetSource());
        own.PutFloat("th_time", rig->GetTime());
        own.PutBool("th_loop", rig->IsLooping());
    }
    for (size_t i = 0; i < m_graphics.size(); ++i) {
        cSaveArchive graphic;
        m_graphics[i]->SaveState(graphic, std::string());
        own.PutObject(NumberedKey("graphic_%02u", i), graphic.GetRootObject());
    }
    // Sounds go into the save only while a screen asks for them (a cutscene
    // keeps its sounds across a save; a location does not).
    const cSoundManager* sound = GetSoundManager();
    if (sound && sound->IsSavingSounds()) {
        size_t saved = 0;
        for (const cPlayingSound* record : m_sounds) {
            if (record->IsFinished()) continue;
            own.PutString(NumberedKey("sound_%02u", saved++), record->GetId());
        }
        own.PutInt("sounds_cnt", int32_t(saved));
    }
    for (cObject* child : m_children) {
        if (child->IsSavingEnabled()) child->SaveState(own, std::string());
    }
}

void cObject::LoadState(cSaveArchive& record, const std::string&) {
    cSaveArchive own;
    if (!own.ReadNested(record, m_name)) return;
    LoadKindKeys(own);

    if (!m_backRenderTarget) {
        cSaveArchive placement;
        if (placement.ReadNested(own, "transformation")) cTransformation::LoadState(placement, std::string());
    }
    // Straight into the fields: the owner shows or reloads the tree later.
    own.GetBool("visible", m_visible);
    own.GetBool("enabled", m_enabled);
    own.GetBool("pickable", m_pickable);
    own.GetBool("picked", m_picked);
    own.GetBool("tool", m_tool);
    own.GetString("cursor", m_cursor);
    own.GetFloat("fade_max_time", m_fadeTime);
    own.GetFloat("fade_curr_time", m_fadeElapsed);
    own.GetFloat("timer_duration", m_timerRemaining);
    own.GetFloat("timer_period", m_timerPeriod);
    own.GetFloat("timer_period_time", m_timerPhase);
    uint32_t priority = 0;
    if (own.GetUInt("hint_priority", priority)) m_hintPriority = int32_t(priority);
    own.GetInt("id", m_hintState);
    own.GetBool("gears_sound", m_gearsSound);
    if (m_backRenderTarget && m_visible) SetOpacity(1.0f);

    bool custom = false;
    if (own.GetBool("custom_controller", custom) && custom) {
        cSaveArchive keys;
        if (keys.ReadNested(own, "custom_controller_data")) LoadCustomController(keys, std::string());
    }
    for (size_t i = 0; i < m_graphics.size(); ++i) {
        cSaveArchive graphic;
        if (!graphic.ReadNested(own, NumberedKey("graphic_%02u", i))) continue;
        cGraphics* graphics = m_graphics[i];
        graphics->LoadState(graphic, std::string());
        if (m_controller && graphics->GetBlendMode() == 0) graphics->SetBlendMode(m_controller->GetBlendingMode());
    }
    std::string rigSource;
    if (own.GetString("th_source", rigSource) && !rigSource.empty()) {
        bool loop = false;
        float time = 0.0f;
        own.GetBool("th_loop", loop);
        own.GetFloat("th_time", time);
        PlayHierarchyAnimation(rigSource, loop, false, 1.0f);
        if (m_partAnimation) m_partAnimation->SetTime(time);
    }
    if (GetSoundManager()) {
        int32_t count = 0;
        own.GetInt("sounds_cnt", count);
        // No more names than the record has members.
        count = std::clamp(count, 0, own.GetMemberCount());
        for (int32_t i = 0; i < count; ++i) {
            std::string name;
            if (own.GetString(NumberedKey("sound_%02u", size_t(i)), name)) m_pendingSounds.push_back(name);
        }
    }
    for (cObject* child : m_children) {
        if (child->IsSavingEnabled()) child->LoadState(own, std::string());
    }
}
