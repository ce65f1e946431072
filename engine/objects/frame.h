// GUI::cFrame: the "frame" widget, a window frame of any size built from a
// skin. A skin is an object file (named by "style") whose tree holds nine
// named parts, four corners, four edges and a background, and optionally a
// close button. Each skin file is loaded once into a process-wide cache; every
// frame gets its own copy, which becomes its child, and lays the parts out for
// its width and height: corners at the corners, edges stretched between them
// with their children centred, the background over the whole size. With
// close_button the top-right corner is the variant with a close button, whose
// click hides the frame's nearest modal ancestor.
//
// The cache holds textures: it is emptied at shut-down (ClearSkinCache)
// before the renderer goes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pg50/math.h"
#include "scene/object.h"

class cGraphics;

namespace GUI {

class cFrame : public cObject {
public:
    // The parts, in the order of their names in the skin.
    enum EPart : int32_t {
        kPartLeftUp = 0,         // "lu"
        kPartRightUp = 1,        // "ru"
        kPartRightUpButton = 2,  // "ru_btn": the top-right corner with a close button
        kPartRightDown = 3,      // "rd"
        kPartLeftDown = 4,       // "ld"
        kPartLeft = 5,           // "l"
        kPartUp = 6,             // "u"
        kPartRight = 7,          // "r"
        kPartDown = 8,           // "d"
        kPartCloseButton = 9,    // "close_btn"
        kPartBack = 10,          // "back"
        kPartCount = 11,
    };
    static const std::array<const char*, kPartCount> kPartNames;

    // One skin file in the cache: the tree loaded from it, named "$" + the
    // file name, and how many frames use a copy of it.
    struct stSkinEntry {
        int32_t uses = 0;
        cObject* skin = nullptr;
    };

    cFrame();
    // Gives its use of the cached skin back; the last user deletes it.
    ~cFrame() override;

    // "width", "height", "close_button", the object element, then the skin
    // of "style": attached, the children placed by their index, laid out at
    // the size; a modal frame with fewer than two children and two graphics
    // stops being modal; the close button gets its action.
    void LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) override;

    // Lays the skin out for a size; nothing when the size is the one laid out
    // last. With restore the parts first go back to their positions in the
    // skin (a frame resized again); without, their present positions become
    // those (the layout at load).
    void SetSize(int32_t width, int32_t height, bool restore);
    // Gets this frame's copy of the skin file, loading the file into the cache
    // on its first use; no skin when it does not load.
    void LoadSkin(const std::string& style);
    // Makes the skin a child: first when it has a background (drawn behind
    // the frame's own children), else last; before the frame's own close
    // object when it has one and uses no close button.
    void AttachBackground();
    // Hooks the close button to its nearest modal ancestor: the button's
    // click hides that window, and it becomes the window's close object. A
    // window that has a close object of its own keeps it, and the frame's
    // button goes.
    void AddCloseAction();

    int32_t GetFrameWidth() const { return m_width; }
    int32_t GetFrameHeight() const { return m_height; }
    bool UsesCloseButton() const { return m_useCloseButton; }
    // The frame's copy of the skin (a child), null without one.
    cObject* GetSkin() const { return m_skin; }
    // The skin's "close_btn" while the frame uses it, else null.
    cObject* GetFrameCloseButton() const { return m_frameCloseButton; }
    // The part of that index in the skin copy (at any depth); null when the
    // index is out of range or there is no such part.
    cObject* FindPart(int32_t index) const;
    // The first graphic of a part; null when the index is out of range or
    // the part has no graphic (the tooltip sizing reads parts 5 to 8).
    cGraphics* GetPartGraphic(int32_t index) const;

    // --- The skin cache ---

    // Deletes every cached skin tree. Frames that go later find no entry and
    // change nothing.
    static void ClearSkinCache();
    static const std::vector<stSkinEntry>& GetSkinCache();

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_useCloseButton = true;
    cObject* m_skin = nullptr;
    // The name of the skin copy, which names its cache entry.
    std::string m_skinKey;
    cObject* m_frameCloseButton = nullptr;
    std::array<PG50::TVec2, kPartCount> m_basePositions{};
    // The close button's scale in the skin, divided by its parent's scale at
    // each layout.
    PG50::TVec2 m_closeButtonBaseScale{1.0f, 1.0f};
    // Whether a layout has recorded the base positions yet.
    bool m_basesRecorded = false;
};

}  // namespace GUI
