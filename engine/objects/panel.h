// cPanel: the "panel" object kind (class code 0), a horizontal strip of item
// slots seen through a clip rectangle, such as the bar of the items still to
// be found. The slots are the descendants whose names contain "_slot". A
// hidden slot shrinks to nothing over compress_time and a shown one grows
// back, the following slots closing up. A strip wider than its view scrolls
// while the pointer rests near either end, faster towards the end along a
// logistic curve, or eases to a slot the game asks for. "AddToHOPanel"
// (cPanel::AddItem) centres the strip on a slot and flies a copy of an
// object, or one of its graphics, into it along a spline animator; the slot
// receives "OnAnimationEnd" when it arrives.
//
// The first update measures the slots and fixes the panel's rectangle, the
// clip (in world space from then on) and the scrolling speed (in view widths
// per second from then on); a loaded saved state keeps its rectangles and
// speed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pg50/math.h"
#include "scene/object.h"

class cAnimator;

class cPanel : public cObject {
public:
    struct stSlot {
        cObject* object = nullptr;
        float width = 0.0f;
        float height = 0.0f;
        // Seconds: 0 is full size, compress_time is gone.
        float compression = 0.0f;
    };
    struct stFlight {
        // Cleared once told of the arrival.
        cObject* target = nullptr;
        std::unique_ptr<cAnimator> animator;
    };
    // The clip as x1, y1, x2, y2.
    struct stClip {
        int32_t x1 = 0;
        int32_t y1 = 0;
        int32_t x2 = 0;
        int32_t y2 = 0;
    };

    // L(u) = 1 / (e^(6 - 10u) + 1): almost 0 at 0, a half at 0.6, 0.98 at 1.
    static float Logistic(float u);

    cPanel();
    ~cPanel() override;

    // The panel's attributes, then the object; the panel always tracks the
    // pointer itself.
    void LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) override;
    // The notice, the layout, the flights, then the object.
    void Update(float dt) override;
    // The object clipped to the view, then the flights over it unclipped.
    void Draw() override;

    // Centres the strip on the slot of that name and flies the target object
    // (a copy of it, found in the current location, else in the interface)
    // or the named graphic into it, along the drop source's animator, the
    // panel's drop_src or the game's drop effect. A drop source "none" flies
    // nothing: the slot is told when the strip has come to it.
    void AddItem(const std::string& slot, const std::string& targetObject, const std::string& targetGraphic,
                 const std::string& dropSource);

    // The width of the content and of its fully shown slots; also refreshes
    // the padding the content holds.
    float ContentWidth(float* fullWidth = nullptr);

    const std::vector<stSlot>& GetSlots() const { return m_slots; }
    const std::vector<stFlight>& GetFlights() const { return m_flights; }
    const PG50::TRect& GetPanelRect() const { return m_panelRect; }
    const stClip& GetClip() const { return m_clip; }
    float GetScroll() const { return m_scroll; }
    void SetScroll(float scroll) { m_scroll = scroll; }
    float GetTargetScroll() const { return m_targetScroll; }
    bool IsPointerScrolling() const { return m_pointerScroll; }
    float GetSpeed() const { return m_speed; }
    float GetPadding() const { return m_padding; }
    float GetCompressTime() const { return m_compressTime; }
    float GetViewHeight() const { return m_viewHeight; }
    float GetPanelWidth() const { return m_panelWidth; }
    float GetPaddingSum() const { return m_paddingSum; }
    float GetNotifyTime() const { return m_notifyTime; }
    cObject* GetNotifyObject() const { return m_notifyObject; }
    bool IsInitialised() const { return m_initialised; }
    bool IsAlignTop() const { return m_alignTop; }
    const std::string& GetDropSource() const { return m_dropSource; }

protected:
    // The panel's settings and rectangles; the slots, the scroll position and
    // the flights are not saved.
    void SaveKindKeys(cSaveArchive& own) override;
    void LoadKindKeys(cSaveArchive& own) override;

private:
    void InitSlots();
    void CollectSlots(cObject* parent);
    void LayoutSlots(float dt);
    void ScrollByPointer(float dt);
    void PlaceSlots(float start, float dt);
    void UpdateFlights(float dt);
    // How much of a slot's cell shows: 1 full, 0 gone.
    float Shown(const stSlot& slot) const;
    // Sends the pending notice now, if there is one.
    void NotifyNow();

    std::vector<stSlot> m_slots;
    std::vector<stFlight> m_flights;
    std::string m_dropSource;
    PG50::TRect m_panelRect;
    stClip m_clip;
    float m_scroll = 0.0f;
    float m_targetScroll = 0.0f;
    bool m_pointerScroll = true;
    bool m_fullSlots = true;
    float m_compressTime = 0.5f;
    float m_border = 50.0f;
    float m_padding = 15.0f;
    float m_viewHeight = 0.0f;
    float m_panelWidth = 0.0f;
    float m_speed = 500.0f;
    bool m_initialised = false;
    bool m_geometryRestored = false;
    float m_mouseBorder = 0.3f;
    bool m_alignTop = false;
    float m_paddingSum = 0.0f;
    cObject* m_notifyObject = nullptr;
    float m_notifyTime = 0.0f;
};
