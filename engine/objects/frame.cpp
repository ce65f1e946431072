// GUI::cFrame: loading, the skin cache, attaching the skin and the close
// action. The layout is in frame_layout.cpp.
#include "objects/frame.h"

#include <memory>

#include "core/xml_document.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "scene/object_factory.h"
#include "script/action_record.h"
#include "script/controller_services.h"
#include "script/event.h"

namespace GUI {

namespace {

// Never destroyed: shut-down empties it while the renderer still exists.
std::vector<cFrame::stSkinEntry>& Cache() {
    static auto* cache = new std::vector<cFrame::stSkinEntry>();
    return *cache;
}

}  // namespace

// The position of a name is the part index taken by FindPart, so the order must agree with the
// part constants.
const std::array<const char*, cFrame::kPartCount> cFrame::kPartNames = {
    "lu", "ru", "ru_btn", "rd", "ld", "l", "u", "r", "d", "close_btn", "back",
};

cFrame::cFrame() {
    SetClassCode(kClassFrame);
}

cFrame::~cFrame() {
    // A skin copy never attached is this frame's alone.
    if (m_skin && !m_skin->GetParent()) DestroyObject(m_skin);
    // The key is set only after a successful load, so an empty one means this frame holds no use
    // of the cache.
    if (m_skinKey.empty()) return;
    std::vector<stSkinEntry>& cache = Cache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (!it->skin || it->skin->GetName() != m_skinKey) continue;
        // The last frame of a style deletes the shared skin. The pointer is copied first because
        // erase destroys the entry, and the loop must end here since the iterator is no longer
        // valid.
        if (--it->uses <= 0) {
            cObject* skin = it->skin;
            cache.erase(it);
            delete skin;
        }
        return;
    }
}

// --- Loading ---

void cFrame::LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) {
    int width = 0;
    int height = 0;
    if (element) {
        XmlGetInt(element, "width", width);
        XmlGetInt(element, "height", height);
        XmlGetBool(element, m_useCloseButton, "close_button");
    }
    cObject::LoadFromXml(document, element);
    if (!element) return;

    std::string style;
    if (XmlGetString(element, "style", style) && !style.empty()) {
        // The skin has to be attached before the indexed children are placed and the size is
        // applied, so the size read at the top waits until here.
        LoadSkin(style);
        if (m_skin) {
            AttachBackground();
            PlaceIndexedChildren();
            SetSize(width, height, false);
        }
    }
    // Comes after the skin is attached, because the skin counts as a child here. A frame with
    // fewer than two children and fewer than two graphics does not stay modal.
    if (IsModal() && GetChildren().size() < 2 && GetGraphics().size() < 2) SetModal(false);
    if (m_skin && m_frameCloseButton) AddCloseAction();
}

void cFrame::LoadSkin(const std::string& style) {
    // A second load keeps the skin the frame has (and its use of the cache).
    if (m_skin || !m_skinKey.empty()) return;
    // The prefixed style is both the cache key and the name given to the shared skin, and the
    // destructor finds the entry again by that name.
    const std::string key = "$" + style;
    std::vector<stSkinEntry>& cache = Cache();
    cObject* source = nullptr;
    for (stSkinEntry& entry : cache) {
        if (entry.skin && entry.skin->GetName() == key) {
            source = entry.skin;
            ++entry.uses;
            break;
        }
    }
    if (!source) {
        source = LoadObjectFile(style);
        if (!source) {
            PG50::pfWriteDbg("cFrame::LoadSkin: cannot load the skin %s of %s", style.c_str(), GetName().c_str());
            return;
        }
        // Done once on the shared skin, before any frame copies it.
        source->LoadResources();
        source->SetName(key);
        // Starts with one use, for this frame; each further frame of the style adds one and its
        // destructor takes it off again.
        cache.push_back({1, source});
    }
    m_skin = new cObject();
    m_skin->CopyFrom(*source);
    m_skin->SetSavingEnabled(false);
    m_skinKey = key;
}

void cFrame::AttachBackground() {
    if (!m_skin) return;
    // The frame's own close button must come after the skin among the children, unless the frame
    // uses the skin's button.
    cObject* own = GetCloseButton();
    if (!own || m_useCloseButton) {
        AddChild(m_skin, !FindPart(kPartBack));
    } else {
        InsertChildBefore(m_skin, own);
    }
}

void cFrame::AddCloseAction() {
    cObject* window = this;
    while (window && !window->IsModal()) window = window->GetParent();
    if (!window || !m_frameCloseButton) return;
    cObject* button = m_frameCloseButton;
    // A window keeps the first close button it gets. A later one is destroyed, and the member is
    // cleared before that so it never points to a dead object.
    if (window->GetCloseButton()) {
        m_frameCloseButton = nullptr;
        DestroyObject(button);
        return;
    }
    auto hide = std::make_unique<cActionRecord>();
    hide->kind = ActionKind::ShowObject;
    hide->object = window->GetName();
    // The action shows or hides by its value, so false makes a click hide the window.
    hide->flags[size_t(ActionParamSlot(ActionKind::ShowObject, "value"))] = false;
    hide->flags[size_t(ActionParamSlot(ActionKind::ShowObject, "recurent"))] = false;
    const cControllerServices* controller = GetControllerServices();
    hide->floats[size_t(ActionParamSlot(ActionKind::ShowObject, "fade_time"))] =
        controller ? controller->GetDefaultFadeTime() : cControllerServices::kInitialDefaultFadeTime;
    // The copy shares the skin's handler with the cache and every other
    // frame of the style; it gets its own before the hide goes in.
    std::shared_ptr<cEvent>& slot = button->GetHandlers()[size_t(EventKind::OnMouseClick)];
    if (slot) slot = slot->Clone();
    button->AddClickAction(std::move(hide));
    window->SetCloseButton(button);
}

// --- Parts and the cache ---

cObject* cFrame::FindPart(int32_t index) const {
    // An index out of range and a frame without a skin both give null, so callers have to test the
    // result.
    if (!m_skin || index < 0 || index >= kPartCount) return nullptr;
    return m_skin->FindChild(kPartNames[size_t(index)], true);
}

cGraphics* cFrame::GetPartGraphic(int32_t index) const {
    const cObject* part = FindPart(index);
    return part ? part->GetGraphicsAt(0) : nullptr;
}

void cFrame::ClearSkinCache() {
    // The cache is emptied before the skins are deleted. A frame destroyed later finds no entry
    // under its key and so does not delete the skin a second time.
    std::vector<stSkinEntry> entries;
    entries.swap(Cache());
    for (stSkinEntry& entry : entries) delete entry.skin;
}

const std::vector<cFrame::stSkinEntry>& cFrame::GetSkinCache() {
    return Cache();
}

}  // namespace GUI
