// cMessagePopups: the game's two message popups of the GUI file. Style 0
// ("add_to_inventory") announces a new item with its icon, an optional item
// name and a text, and starts the item's flight into the inventory bar when
// it closes; style 1 ("goal_completed") shows the text of a completed task.
// Messages that come while one is shown wait in a queue; a popup without an
// "ok_btn" closes on a click; the location hears "OnNotifyMessageClose" once
// an item popup is over.
//
// The game controller creates it at configuration time, owns it, and reaches
// it each frame (Update) and when a popup is shown or closed. It reaches the
// game through cAidHost and the script host; the popup objects belong to the
// GUI tree, and the controller tells it when one is destroyed
// (ForgetObject).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pg50/math.h"

class cAidHost;
class cGraphics;
class cObject;

// A graphic held by reference count: the popups keep a message's item
// graphic alive for as long as they hold the message.
class cHeldGraphics {
public:
    cHeldGraphics() = default;
    explicit cHeldGraphics(cGraphics* graphics);
    cHeldGraphics(const cHeldGraphics& other);
    cHeldGraphics& operator=(const cHeldGraphics& other);
    ~cHeldGraphics();

    cGraphics* get() const { return m_graphics; }
    explicit operator bool() const { return m_graphics != nullptr; }

private:
    cGraphics* m_graphics = nullptr;
};

// One message.
struct stPopupMessage {
    cHeldGraphics item;
    // String-table id.
    std::string textId;
    bool showName = false;
    int32_t style = 0;
};

class cMessagePopups {
public:
    static constexpr int32_t kItemStyle = 0;
    static constexpr int32_t kGoalStyle = 1;
    // The empty message a continued game starts from.
    static constexpr int32_t kClearedStyle = 2;

    // The popup object of the style (not owned; null leaves the style
    // without one); the current message starts empty, of that style.
    cMessagePopups(cAidHost& host, cObject* popup, int32_t style);
    // Draw callbacks of popups still there are cleared.
    ~cMessagePopups();
    cMessagePopups(const cMessagePopups&) = delete;
    cMessagePopups& operator=(const cMessagePopups&) = delete;

    // The popup object of a style; its draw callback draws the item icon.
    void Register(cObject* popup, int32_t style);
    // A destroyed object is no longer a popup nor the object to notify.
    void ForgetObject(const cObject* object);

    // Queues the message (unless it is the current one) and shows the
    // current message's popup. False, the message dropped and the next one
    // tried, when its style has no popup.
    bool Show(cGraphics* item, const std::string& textId, bool showName, int32_t style);
    // Hides the current popup at once; with showNext the next message follows.
    void Hide(bool showNext);
    // The current popup is visible or still moving.
    bool IsActive() const;
    // Per frame: a click closes a popup without "ok_btn"; a closed popup
    // starts its item's flight (style 0) or lets go of the controller's popup
    // flag (style 1), and the next message shows.
    void Update(float dt);
    // The item popup is over: "OnNotifyMessageClose" to the location it
    // closed in, and input back when the popup locked it.
    void NotifyClosed();
    // Shows the current popup again after a location move.
    void ShowCurrentAgain();
    // The current message becomes an empty one of style 2 (a continued game).
    void ClearCurrent();
    // Every waiting message goes; the current one stays.
    void ClearQueue() { m_queue.clear(); }

    // A popup object's draw callback: the current message's item icon, fitted
    // into the popup's area.
    static void DrawItemIcon(cObject* popup);

    const stPopupMessage& GetCurrent() const { return m_current; }
    const std::vector<stPopupMessage>& GetQueue() const { return m_queue; }
    // Null for a style without popup (any style outside the list).
    cObject* GetPopup(int32_t style) const;
    bool HasOkButton() const { return m_hasOkButton; }
    const PG50::TVec2& GetIconPosition() const { return m_iconPosition; }
    const PG50::TVec2& GetIconScale() const { return m_iconScale; }
    cObject* GetObjectToNotify() const { return m_objectToNotify; }

private:
    // A request without graphic (style 0) or text (style 1) removes the
    // first waiting message; any other is appended. The current message is
    // the first waiting one afterwards.
    void Enqueue(cGraphics* item, const std::string& textId, bool showName, int32_t style);
    void ShowNext();
    void CloseItemPopup();
    void DrawIcon(cObject* popup);

    cAidHost& m_host;
    PG50::TVec2 m_iconPosition{0.0f, 0.0f};
    PG50::TVec2 m_iconScale{1.0f, 1.0f};
    stPopupMessage m_current;
    std::vector<stPopupMessage> m_queue;
    bool m_hasOkButton = false;
    bool m_unlockInputWhenClosed = true;
    cObject* m_objectToNotify = nullptr;
    std::vector<cObject*> m_popups;
};
