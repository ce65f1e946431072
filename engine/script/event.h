// Event names and event handlers.
//
// An event kind is a position in the fixed table of 43 names ("OnStart" to
// "OnCheat"); the same number indexes an object's handler slots and is the
// event number handed to the action executor. 43 means no event.
//
// A handler (cEvent) holds the actions of one `event` element and the
// conditional blocks to run after them. It is shared by reference count
// between the object's slot and whoever runs it; a caller keeps its own
// reference for the whole run, since a running handler may unload its owner.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "pg50/xml.h"
#include "script/action_record.h"
#include "script/conditional_block.h"

class cObject;
class cXmlDocument;

struct EventKind {
    enum : int32_t {
        OnStart = 0,
        OnMouseDown,
        OnMouseUp,
        OnTransformEnd,
        OnMouseEnter,
        OnMouseLeave,
        OnMouseClick,
        OnUseItem,
        OnTimer,
        OnTimerEnd,
        OnComplete,  // 10
        OnShow,
        OnHide,
        OnAnimationEnd,
        OnCutsceneStart,
        OnCutsceneEnd,
        OnEnterLocation,
        OnLeaveLocation,
        OnTutorialMessageClose,
        OnDrop,
        OnParticlesEnd,  // 20
        OnVideoEnd,
        OnMessage,
        OnNotifyMessageClose,
        OnHelpRequest,
        OnEffectEnd,
        OnSliderMoves,
        OnMarker,
        OnMarkerEnter,
        OnMarkerLeave,
        OnEnabled,  // 30
        OnDisabled,
        OnDragged,
        OnDraggingStop,
        OnSoundEnd,
        OnSuccess,
        OnFail,
        OnReset,
        OnRestored,
        OnRenderToTextureEnd,
        OnHideModalObject,  // 40
        OnTextChanged,
        OnCheat,
        None = 43,
    };
};
inline constexpr int32_t kEventCount = 43;

inline constexpr std::array<const char*, kEventCount> kEventNames = {
    "OnStart",
    "OnMouseDown",
    "OnMouseUp",
    "OnTransformEnd",
    "OnMouseEnter",
    "OnMouseLeave",
    "OnMouseClick",
    "OnUseItem",
    "OnTimer",
    "OnTimerEnd",
    "OnComplete",
    "OnShow",
    "OnHide",
    "OnAnimationEnd",
    "OnCutsceneStart",
    "OnCutsceneEnd",
    "OnEnterLocation",
    "OnLeaveLocation",
    "OnTutorialMessageClose",
    "OnDrop",
    "OnParticlesEnd",
    "OnVideoEnd",
    "OnMessage",
    "OnNotifyMessageClose",
    "OnHelpRequest",
    "OnEffectEnd",
    "OnSliderMoves",
    "OnMarker",
    "OnMarkerEnter",
    "OnMarkerLeave",
    "OnEnabled",
    "OnDisabled",
    "OnDragged",
    "OnDraggingStop",
    "OnSoundEnd",
    "OnSuccess",
    "OnFail",
    "OnReset",
    "OnRestored",
    "OnRenderToTextureEnd",
    "OnHideModalObject",
    "OnTextChanged",
    "OnCheat",
};

// The event number of a name (byte for byte, in table order), or
// EventKind::None.
int32_t FindEventByName(std::string_view name);
// The name of an event number; empty for 43 and out-of-range numbers.
const char* GetEventName(int32_t kind);

class cEvent {
public:
    cEvent() = default;
    // An empty handler of a kind, for handlers made in code.
    explicit cEvent(int32_t kind) : m_kind(kind) {}
    ~cEvent();
    cEvent(const cEvent&) = delete;
    cEvent& operator=(const cEvent&) = delete;

    // Reads "type"; only a known type reads the "action" and "if" children,
    // in document order. Answers whether the handler got a real kind.
    bool Load(cXmlDocument* document, const PG50::TiXmlElement* element);
    // Appends one parsed action (kept also when it stays kind 102).
    void LoadActionElement(cXmlDocument* document, const PG50::TiXmlElement* element);
    // Appends one conditional block.
    void LoadIfElement(cXmlDocument* document, const PG50::TiXmlElement* element);
    // Appends an action parsed elsewhere.
    void AppendAction(std::unique_ptr<cActionRecord> record) { m_actions.Append(std::move(record)); }

    // Runs the actions with the object as sender and the kind as event
    // number, then, while the executor answered true, each block in order
    // until one answers false. Answers the last answer.
    bool Run(cObject* sender);

    // Moves the other handler's actions and blocks to the end of this one's.
    void Absorb(cEvent& other);
    // A handler of the same kind with copies of the actions and blocks, for
    // an object that must change its handler without touching the one it
    // shares.
    std::shared_ptr<cEvent> Clone() const;

    int32_t GetKind() const { return m_kind; }
    const cActionList& GetActions() const { return m_actions; }
    const std::vector<std::unique_ptr<cConditionalBlock>>& GetBlocks() const { return m_blocks; }

private:
    int32_t m_kind = EventKind::None;
    cActionList m_actions;
    std::vector<std::unique_ptr<cConditionalBlock>> m_blocks;
};

// An object's handler slots, indexed by event number.
using cEventSlots = std::array<std::shared_ptr<cEvent>, kEventCount>;

// Loads a handler from an `event` element; null when its type is missing or
// unknown (such an element is dropped whole).
std::shared_ptr<cEvent> LoadEventHandler(cXmlDocument* document, const PG50::TiXmlElement* element);
// Puts a handler into its slot. When the slot is taken, the handler's actions
// and blocks are appended to the existing handler's, so several elements of
// one type act as one handler in document order. A handler without a real
// kind is discarded. Answers whether the handler was kept or merged.
bool AttachEventHandler(cEventSlots& slots, const std::shared_ptr<cEvent>& handler);
