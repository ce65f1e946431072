// cObject: the object element, templates, children, graphics and events, index
// placement, resources and the duplicate-name report.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_set>

#include "core/app_services.h"
#include "core/xml_document.h"
#include "pg50/debug.h"
#include "pg50/str.h"
#include "scene/glints_manager.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "scene/render_target_pool.h"
#include "script/action_record.h"
#include "script/controller_services.h"
#include "script/script_host.h"

using PG50::TiXmlElement;
using PG50::TiXmlNode;

namespace {

// Templates being read, outermost first, each by the name it is known by
// (TemplateKey): a template met again inside itself is refused, and the
// chain is kept short.
std::vector<std::string> g_templatesLoading;
// Compared with the chain's length before a push, so 32 templates can be open at once and a 33rd
// is ignored.
constexpr size_t kMaxTemplateDepth = 32;
// Objects nested deeper than this in one file are left out.
constexpr int kMaxObjectDepth = 256;
// Raised around each child's LoadFromXml and not reset by a template, so levels inside templates
// add to those of the file using them.
int g_objectDepth = 0;
// Objects read from template files within one load. A file grows only as
// long as it is written, but templates that use other templates several
// times each grow the tree with every level; past this many the rest are
// left out.
constexpr int64_t kMaxTemplateObjects = 50000;
int64_t g_templateObjects = 0;
bool g_templateBudgetReported = false;
// Object elements being read inside one another; 0 between loads.
int g_loadNesting = 0;

// Counts one object made by a template; false, with one debug line a load,
// once the load's templates have made their share.
bool TakeTemplateObject(const std::string& where) {
    // The 50000th object is still counted and made; the next one is refused.
    if (g_templateObjects >= kMaxTemplateObjects) {
        if (!g_templateBudgetReported) {
            PG50::pfWriteDbg("cObject: templates make more than %lld objects in one load (at %s); the rest are left out",
                             static_cast<long long>(kMaxTemplateObjects), where.c_str());
            g_templateBudgetReported = true;
        }
        return false;
    }
    ++g_templateObjects;
    return true;
}

// The name a template file is known by: files are found whatever their case
// and separators, so "a/./B.xml" and "a//b.xml" name the file "a/b.xml" does.
std::string TemplateKey(const std::string& path) {
    std::string key = PG50::pf_utf8::to_lower(path);
    // Backslashes are changed before the path is normalised, because outside Windows
    // std::filesystem does not treat them as separators. For example "UI\.\Btn.XML" becomes
    // "ui/./btn.xml" and then "ui/btn.xml".
    std::replace(key.begin(), key.end(), '\\', '/');
    return std::filesystem::path(key).lexically_normal().generic_string();
}

// One object element being read; the outermost starts a new load.
struct stLoadScope {
    stLoadScope() {
        // Children and templates call LoadFromXml again while the outer call is still open. They
        // find a count above 0 and so go on spending the same budget instead of starting a fresh
        // one.
        if (g_loadNesting++ == 0) {
            g_templateObjects = 0;
            g_templateBudgetReported = false;
        }
    }
    ~stLoadScope() { --g_loadNesting; }
};

// Moves entries with an index of 0 or more to that position; the others keep their order around
// them. With A, B, C unindexed, X at 1 and Z at 3, X goes in after A, then the cursor moves on by
// 2 and Z lands after B: A, X, B, Z, C. Inserted entries count as positions, which is why the
// indexes must be handled in rising order.
template <class T>
void PlaceIndexed(std::vector<T*>& list) {
    std::vector<T*> placed;
    std::vector<T*> rest;
    rest.reserve(list.size());
    for (T* entry : list) (entry->GetIndex() >= 0 ? placed : rest).push_back(entry);
    if (placed.empty()) return;
    std::stable_sort(placed.begin(), placed.end(),
                     [](const T* a, const T* b) { return a->GetIndex() < b->GetIndex(); });
    size_t cursor = 0;
    int64_t mark = 0;
    for (T* entry : placed) {
        const int64_t index = entry->GetIndex();
        if (index > mark) {
            const int64_t room = int64_t(rest.size() - cursor);
            // An index past the end stops at the end: with three entries in the list, index 10
            // moves the cursor by 3 and the entry becomes the last.
            cursor += size_t(std::min(index - mark, room));
            mark = index;
        }
        // The cursor stays on the entry just inserted, so a second entry with the same index goes
        // in before the first one.
        rest.insert(rest.begin() + int64_t(cursor), entry);
    }
    list.swap(rest);
}

const TiXmlElement* FirstChild(const TiXmlElement* element, const char* name) {
    return element ? element->FirstChildElement(name) : nullptr;
}

}  // namespace

// --- The object element ---

void cObject::LoadFromXml(cXmlDocument* document, const TiXmlElement* element) {
    if (!element) return;
    const stLoadScope load;
    cScriptHost& host = GetScriptHost();

    // Substitution pairs hold for the attributes, the template and the whole
    // subtree; a nested element with pairs of its own hides these. Keys are
    // taken as written, values after the outer substitution.
    XmlUserDataTable pairs = XmlReadUserData(element);
    std::optional<cXmlUserDataScope> scope;
    if (!pairs.empty()) scope.emplace(std::move(pairs));

    // The template is read into this same object first, so the element's own attributes, settings,
    // graphics and children come on top of what it brought.
    LoadTemplate(document, element);

    // The flags belong to this call. A template's inversion is applied inside its own LoadFromXml,
    // before this element's graphics and children join the lists.
    bool childrenInversion = false;
    bool graphicsInversion = false;
    ReadAttributes(element, childrenInversion, graphicsInversion);

    SetOpacity(m_visible ? 1.0f : 0.0f);
    if (const TiXmlElement* transform = FirstChild(element, "transform")) cTransformation::LoadFromXml(transform);
    m_matrixValid = false;
    // Taken before the widescreen offset near the end of this call is added.
    m_filePosition = GetPosition();

    LoadSettings(document, element);

    if (const TiXmlElement* area = FirstChild(element, "area")) {
        int x = 0, y = 0, w = 0, h = 0;
        bool relative = false;
        XmlGetInt(area, "x", x);
        XmlGetInt(area, "y", y);
        XmlGetInt(area, "w", w);
        XmlGetInt(area, "h", h);
        XmlGetBool(area, relative, "relative");
        // The far edges are summed in 64 bits and then limited, so x = 2147483647 with w = 10
        // gives 2147483647 rather than an overflow.
        auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        m_area = PG50::TRect(x, y, clamp(int64_t(x) + w), clamp(int64_t(y) + h));
        m_areaRelative = relative;
    }

    for (const TiXmlElement* child = FirstChild(element, "graphics"); child;
         child = child->NextSiblingElement("graphics")) {
        LoadChildGraphics(document, child);
    }
    PlaceIndexedGraphics();
    for (const TiXmlElement* child = FirstChild(element, "object"); child;
         child = child->NextSiblingElement("object")) {
        LoadChildObject(document, child);
    }
    // Placement waits until the last child is read, because an index counts positions among all
    // siblings, including those a template added.
    PlaceIndexedChildren();
    for (const TiXmlElement* child = FirstChild(element, "event"); child; child = child->NextSiblingElement("event")) {
        LoadEvent(document, child);
    }
    // Reversal follows placement, so indexes refer to the order before it: a child placed at 0
    // ends up last. It also follows the events, so a default glint added by LoadEvent is reversed
    // along with the other graphics.
    if (childrenInversion) ReverseChildren();
    if (graphicsInversion) ReverseGraphics();

    bool preload = false;
    if (XmlGetBool(element, preload, "preload") && preload) LoadResources();
    // Both the attributes and the settings can set m_modal, and the button is searched for among
    // the children, so this has to come after all three are read.
    if (m_modal) m_closeButton = FindChildBreadthFirst("close", kClassButton);

    m_backRenderTarget = FindGraphics("back_render_target");
    if (m_backRenderTarget && !IsDisplayWidescreen()) {
        m_position += host.GetWidescreenOffset();
        m_matrixValid = false;
    }

    // Ends this element's own substitution pairs early, so that the mask sequence is read with
    // only the enclosing element's pairs in force.
    scope.reset();
    ReadMaskSequence(element);
}

// The two inversion flags are handed back instead of stored, since LoadFromXml can act on them
// only once the lists are complete.
void cObject::ReadAttributes(const TiXmlElement* element, bool& childrenInversion, bool& graphicsInversion) {
    XmlGetInt(element, "index", m_index);
    XmlGetString(element, "name", m_name);
    XmlGetBool(element, m_visible, "visible");
    XmlGetBool(element, m_enabled, "enabled");
    XmlGetBool(element, m_modal, "modal");
    XmlGetBool(element, m_pickable, "pickable");
    XmlGetBool(element, m_tool, "tool");
    XmlGetString(element, "pickable_group", m_pickableGroup);
    XmlGetString(element, "cursor", m_cursor);
    XmlGetInt(element, "hint_priority", m_hintPriority);
    XmlGetBool(element, m_clipByBounds, "clip_by_bbox");
    XmlGetBool(element, m_useRenderTarget, "use_render_target");
    XmlGetBool(element, m_tracksPointer, "tracking_mouse_by_self");
    XmlGetBool(element, m_savingEnabled, "saving_enabled");
    XmlGetBool(element, m_gearsSound, "gears_sound");
    XmlGetBool(element, m_ignoreInBounds, "ignore_in_bbox");
    XmlGetVec2("hint_offset", element, m_hintOffset);
    XmlGetString(element, "hint_scroller_up", m_hintScrollers[0]);
    XmlGetString(element, "hint_scroller_down", m_hintScrollers[1]);
    XmlGetString(element, "hint_scroller_left", m_hintScrollers[2]);
    XmlGetString(element, "hint_scroller_right", m_hintScrollers[3]);
    XmlGetBool(element, childrenInversion, "children_inversion");
    XmlGetBool(element, graphicsInversion, "graphics_inversion");
}

// Without the attribute, the names and the flag keep what a template set; with it, the old names
// are replaced. Blanks are removed inside names too, so "a, b c,,d" gives a, bc and d. The flag is
// set even when no name is left.
void cObject::ReadMaskSequence(const TiXmlElement* element) {
    std::string text;
    if (!XmlGetString(element, "mask_sequence", text)) return;
    std::vector<std::string> parts;
    SplitString(text, ",", parts, false);
    m_maskNames.clear();
    for (std::string& part : parts) {
        part.erase(std::remove_if(part.begin(), part.end(), [](char c) { return c == ' ' || c == '\t'; }), part.end());
        // An empty part would name the location root itself.
        if (!part.empty()) m_maskNames.push_back(std::move(part));
    }
    m_maskSequenceActive = true;
}

// Fills many of the same fields as ReadAttributes and runs after it, so where both give a value,
// the one in the settings element wins.
void cObject::LoadSettings(cXmlDocument*, const TiXmlElement* element) {
    const TiXmlElement* settings = FirstChild(element, "settings");
    if (!settings) return;
    ReadChildBool(settings, "visible", m_visible);
    ReadChildBool(settings, "enabled", m_enabled);
    ReadChildBool(settings, "modal", m_modal);
    ReadChildBool(settings, "pickable", m_pickable);
    ReadChildBool(settings, "tool", m_tool);
    ReadChildString(settings, "pickable_group", m_pickableGroup);
    ReadChildString(settings, "cursor", m_cursor);
    ReadChildInt(settings, "hint_priority", m_hintPriority);
    ReadChildBool(settings, "clip_by_bbox", m_clipByBounds);
    ReadChildBool(settings, "use_render_target", m_useRenderTarget);
    ReadChildBool(settings, "tracking_mouse_by_self", m_tracksPointer);
    ReadChildBool(settings, "saving_enabled", m_savingEnabled);
}

void cObject::LoadTemplate(cXmlDocument*, const TiXmlElement* element) {
    std::string name;
    if (!XmlGetString(element, "template", name) || name.empty()) return;
    cScriptHost& host = GetScriptHost();
    const std::string path = host.CompleteAssetPath(name);
    const std::string key = TemplateKey(path);
    // Compares normalised keys rather than paths, so a cycle is found even when the files spell
    // the template's name differently.
    if (std::find(g_templatesLoading.begin(), g_templatesLoading.end(), key) != g_templatesLoading.end()) {
        PG50::pfWriteDbg("cObject::LoadTemplate: template %s is already being loaded; ignored", path.c_str());
        return;
    }
    if (g_templatesLoading.size() >= kMaxTemplateDepth) {
        PG50::pfWriteDbg("cObject::LoadTemplate: templates nested too deep at %s; ignored", path.c_str());
        return;
    }
    cXmlDocument file(path);
    const TiXmlNode* node = file.IsLoaded() ? XmlFindNode(file.GetDocument(), "root/object") : nullptr;
    const TiXmlElement* object = node ? node->ToElement() : nullptr;
    if (!object) {
        PG50::pfWriteDbg("cObject::LoadTemplate: cannot load template %s", path.c_str());
        return;
    }
    // While the template is read, the asset folder is the template's own: "ui/btn/a.xml" gives
    // "ui/btn/", and a path without a separator gives an empty folder. The saved value must be put
    // back before the rest of the outer element is read.
    const std::string savedFolder = host.GetAssetFolder();
    const size_t slash = path.find_last_of("/\\");
    host.SetAssetFolder(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
    // Pushed only after the early returns above, so each push is matched by the pop below.
    g_templatesLoading.push_back(key);
    // The qualified call runs this class's reader on the same object even if a derived kind has
    // its own LoadFromXml, so the kind's reader is not entered again for the template.
    cObject::LoadFromXml(&file, object);
    g_templatesLoading.pop_back();
    host.SetAssetFolder(savedFolder);
}

void cObject::LoadChildObject(cXmlDocument* document, const TiXmlElement* element) {
    if (g_objectDepth >= kMaxObjectDepth) {
        PG50::pfWriteDbg("cObject::LoadChildObject: objects nested too deep under %s; left out", m_name.c_str());
        return;
    }
    // Only children read while a template is open are charged to the budget. A refusal comes
    // before the object is made and leaves out its whole subtree.
    if (!g_templatesLoading.empty() && !TakeTemplateObject(g_templatesLoading.back())) return;
    std::string type;
    XmlGetString(element, "type", type);
    cObject* child = CreateObjectByType(type);
    // The child joins the list before its index is known, since the index is read in its
    // LoadFromXml; PlaceIndexedChildren moves it afterwards.
    AddChild(child, true);
    ++g_objectDepth;
    child->LoadFromXml(document, element);
    --g_objectDepth;
}

void cObject::LoadChildGraphics(cXmlDocument*, const TiXmlElement* element) {
    cGraphics* graphics = new cGraphics();
    AddGraphics(graphics, true);
    graphics->LoadFromXml(element);
}

void cObject::LoadEvent(cXmlDocument* document, const TiXmlElement* element) {
    std::shared_ptr<cEvent> handler = LoadEventHandler(document, element);
    if (!handler) {
        std::string type;
        XmlGetString(element, "type", type);
        PG50::pfWriteDbg("cObject::LoadEvent: unknown event \"%s\" in %s; dropped", type.c_str(), m_name.c_str());
        return;
    }
    // Events are read after the graphics, so AddDefaultGlint can see whether the object already
    // has a glint of its own.
    if (handler->GetKind() == EventKind::OnMouseClick && GetGlintsManager().IsDefaultGlintOn() &&
        HasInventoryAction(handler->GetActions())) {
        AddDefaultGlint();
    }
    AttachEventHandler(m_handlers, handler);
}

void cObject::PlaceIndexedChildren() {
    PlaceIndexed(m_children);
}

void cObject::PlaceIndexedGraphics() {
    PlaceIndexed(m_graphics);
}

void cObject::AddDefaultGlint() {
    for (const cGraphics* graphics : m_graphics) {
        if (graphics->IsGlint() || graphics->IsGlintHo()) return;
    }
    // Looked up at each call: the controller, and so its game file, may be
    // replaced, and a remembered element would outlive its document.
    const cControllerServices* controller = GetControllerServices();
    const cXmlDocument* gameFile = controller ? controller->GetGameFile() : nullptr;
    // With no controller, no loaded game file or no default_glint element, the object simply goes
    // without a glint.
    if (!gameFile || !gameFile->IsLoaded()) return;
    const TiXmlNode* node = XmlFindNode(gameFile->GetDocument(), "root/default_glint");
    if (!node) return;
    cGraphics* graphics = new cGraphics();
    AddGraphics(graphics, true);
    graphics->LoadFromXml(node);
}

// Takes ownership of the action. An existing click handler is extended rather than replaced, and
// an empty slot gets a new handler first; a null action changes nothing.
void cObject::AddClickAction(std::unique_ptr<cActionRecord> action) {
    if (!action) return;
    std::shared_ptr<cEvent>& slot = m_handlers[EventKind::OnMouseClick];
    if (!slot) slot = std::make_shared<cEvent>(EventKind::OnMouseClick);
    slot->AppendAction(std::move(action));
}

// --- Resources ---

void cObject::LoadResources() {
    // A hidden object returns without being marked as loaded, so a later call, once it is visible,
    // still does the work.
    if (m_loaded || !m_visible) return;
    cObjectWalkGuard walk;
    for (size_t i = 0; i < m_graphics.size(); ++i) m_graphics[i]->Load();
    // Hidden children skip themselves here, yet this object is marked as loaded below. Calling
    // this again on the parent will not reach them, so a child shown later needs its own call.
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->LoadResources();
    if (m_backRenderTarget) GetRenderTargetPool().Acquire(this);
    std::vector<std::string> pending;
    // LoadState queues these names. Emptying the member before playing means each queued name is
    // started once, and the loop does not depend on a list that PlaySound might change.
    pending.swap(m_pendingSounds);
    for (const std::string& name : pending) PlaySound(name, true, false, 0.0f, true);
    m_loaded = true;
    // Comes last because centring glints needs the bounds of the object with its graphics and
    // visible children loaded.
    OnLoaded();
}

// The hidden flag excuses only the object it is called on; children are called with the default
// argument.
void cObject::RenderPendingTexts(bool hidden) {
    if (!m_visible && !hidden) return;
    cObjectWalkGuard walk;
    for (size_t i = 0; i < m_graphics.size(); ++i) m_graphics[i]->RenderPendingText();
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->RenderPendingTexts();
}

// A loaded object ends the walk for its whole branch. As with RenderPendingTexts, asShown is not
// passed on to the children.
void cObject::CollectPictures(std::vector<std::string>& files, bool asShown) const {
    if (m_loaded || !(m_visible || asShown)) return;
    for (const cGraphics* graphics : m_graphics) graphics->CollectPictures(files);
    for (const cObject* child : m_children) child->CollectPictures(files);
}

// Unlike CollectPictures, this tests neither visibility nor m_loaded, so it walks the complete
// subtree.
void cObject::CollectUnloadedPictures(std::vector<std::string>& files) const {
    for (const cGraphics* graphics : m_graphics) graphics->CollectPictures(files);
    for (const cObject* child : m_children) child->CollectUnloadedPictures(files);
}

void cObject::DropTextsRenderedAhead() {
    for (cGraphics* graphics : m_graphics) graphics->DropTextRenderedAhead();
    for (cObject* child : m_children) {
        // A loaded child is passed over together with everything below it.
        if (!child->m_loaded) child->DropTextsRenderedAhead();
    }
}

void cObject::UnloadResources() {
    // An object that was not loaded may still hold texts rendered ahead of loading, so those are
    // released instead.
    if (!m_loaded) {
        DropTextsRenderedAhead();
        return;
    }
    for (size_t i = 0; i < m_graphics.size(); ++i) m_graphics[i]->Unload();
    // Each child checks its own state, so one that stayed hidden and unloaded drops its texts
    // here.
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->UnloadResources();
    m_loaded = false;
}

void cObject::OnLoaded() {
    bool any = false;
    for (const cGraphics* graphics : m_graphics) any = any || graphics->IsGlint() || graphics->IsGlintHo();
    if (!any) return;
    const PG50::TRect bounds = ComputeBoundingRect(false);
    for (cGraphics* graphics : m_graphics) {
        if (!(graphics->IsGlint() || graphics->IsGlintHo())) continue;
        // A position of exactly (0, 0) is taken as not set. Bounds 200 wide and 80 high move such
        // a glint to (100, 40); after that it is no longer at zero, and a later load leaves it
        // there.
        if (graphics->GetPosition() != PG50::TVec2(0.0f, 0.0f)) continue;
        graphics->SetPosition(PG50::TVec2(float(bounds.Width()) * 0.5f, float(bounds.Height()) * 0.5f));
    }
}

// --- Duplicate names ---

namespace {

void CollectNames(const cObject* object, std::unordered_set<std::string>& names, const std::string& folder) {
    const std::string& name = object->GetName();
    if (!name.empty()) {
        // A name starting with '$' leaves out the object and its whole subtree, while an unnamed
        // object is only skipped itself and its children are still checked.
        if (name[0] == '$') return;
        // Each repeat after the first gives a line, so three objects sharing a name are reported
        // twice.
        if (!names.insert(name).second) {
            PG50::pfWriteDbg("There is the duplicated object %s in %s", name.c_str(), folder.c_str());
        }
    }
    for (const cObject* child : object->GetChildren()) CollectNames(child, names, folder);
}

}  // namespace

void cObject::ReportDuplicateNames() {
    std::unordered_set<std::string> names;
    // Names are compared across the whole subtree, not just among siblings; the asset folder
    // serves only as a label in the message.
    CollectNames(this, names, GetScriptHost().GetAssetFolder());
}
