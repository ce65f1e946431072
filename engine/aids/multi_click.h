// cMultiClick: the misclick penalty. Clicking too often, too quickly, on
// places that do nothing hides the pointer for a while, shows the penalty
// effect and the "multiclick_start" message; while it runs the controller
// treats no object as pointed, so nothing can be clicked.
//
// The game controller owns one for the whole run, configures it from its
// "multiclick" element, updates it every frame and draws its effect first.
// The hidden-object scenes switch counting on and off and end a running
// penalty. A penalty that starts while a scene is current is noted in the
// scenes' misclick list through the host.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "pg50/xml.h"

class cAidHost;
class cObject;

class cMultiClick {
public:
    static constexpr int32_t kDefaultMaxClicks = std::numeric_limits<int32_t>::max();
    // Seconds "multiclick_start" stays in the GUI's "message".
    static constexpr float kMessageTime = 5.0f;

    explicit cMultiClick(cAidHost& host);
    ~cMultiClick();
    cMultiClick(const cMultiClick&) = delete;
    cMultiClick& operator=(const cMultiClick&) = delete;

    // Reads "click_delay", "max_clicks_number", "effect_duration" and the
    // "effect" object file; no penalty runs afterwards.
    void LoadSettings(const PG50::TiXmlNode* element);
    // Every frame: the effect, the running penalty's timer, then the clicks.
    void Update(float dt);
    void StartPenalty();
    void StopPenalty();

    bool IsActive() const { return m_active; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    float GetClickDelay() const { return m_clickDelay; }
    void SetClickDelay(float seconds) { m_clickDelay = seconds; }
    int32_t GetMaxClicks() const { return m_maxClicks; }
    float GetEffectDuration() const { return m_effectDuration; }
    int32_t GetClickCount() const { return m_clickCount; }
    // The penalty's effect object; null when the settings named none.
    cObject* GetEffect() const { return m_effect; }

private:
    // The left button completed a click this frame on nothing that answers
    // it, outside the GUI, while the current screen is not paused.
    bool IsIdleClick();
    void LoadEffect(const std::string& fileName);
    // Shows or hides the pointer: the platform cursor, and the engine's own
    // with texture cursors.
    static void ShowPointer(bool shown);

    cAidHost& m_host;
    bool m_active = false;
    bool m_enabled = false;
    float m_clickDelay = 0.0f;
    int32_t m_maxClicks = kDefaultMaxClicks;
    float m_clickTimer = 0.0f;
    int32_t m_clickCount = 0;
    float m_effectDuration = 0.0f;
    float m_penaltyTimer = 0.0f;
    // The penalty hid the pointer and shows it again at its end.
    bool m_hidPointer = false;
    cObject* m_effect = nullptr;
};
