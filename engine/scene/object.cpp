// cObject: life, the tree, searches, geometry and copying.
#include "scene/object.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "core/geometry.h"
#include "pg50/debug.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object_factory.h"
#include "scene/part_animation.h"
#include "scene/render_target_pool.h"
#include "scene/transform_controller.h"
#include "scene/voice_over_player.h"
#include "script/action_record.h"
#include "script/script_host.h"

namespace {

// Walks under way, and the objects whose deletion waits for them to end.
int g_walkDepth = 0;
// Holds an object at most once, since DestroyObject looks before it adds, and the destructor takes
// its own entry out, so no entry outlives its object.
std::vector<cObject*> g_pendingDeletes;

// The destructor calls this for an object deleted directly while it waits here; without it the
// flush would delete the same object twice. An object not in the list changes nothing.
void ForgetPendingDelete(cObject* object) {
    g_pendingDeletes.erase(std::remove(g_pendingDeletes.begin(), g_pendingDeletes.end(), object),
                           g_pendingDeletes.end());
}

// Takes the newest entry first and tests the depth again on each round, because a destructor can
// queue more objects or flush the list itself through a guard of its own.
void FlushPendingDeletes() {
    // Taken one by one: a destructor may start (and end) a walk of its own.
    while (g_walkDepth == 0 && !g_pendingDeletes.empty()) {
        cObject* object = g_pendingDeletes.back();
        // The entry leaves the list before the delete, so a nested flush started by the destructor
        // cannot take the same object again.
        g_pendingDeletes.pop_back();
        // DestroyObject has already unlinked the object, so a parent found here was given to it
        // while it waited. It is deleted all the same, and must leave that parent's list first.
        if (cObject* parent = object->GetParent()) parent->RemoveChild(object);
        delete object;
    }
}

}  // namespace

cObjectWalkGuard::cObjectWalkGuard() {
    // Guards nest by counting. With two alive the depth is 2; the inner one ending leaves 1 and
    // deletes nothing, and the outer one brings it to 0 and flushes.
    ++g_walkDepth;
}

cObjectWalkGuard::~cObjectWalkGuard() {
    if (--g_walkDepth == 0) FlushPendingDeletes();
}

// The object leaves its parent's child list at once, even during a walk; only the freeing waits
// for the outermost cObjectWalkGuard to end. Until then a pointer held by the walk can still be
// read, but the object is no longer found through its former parent. Null is ignored, and a second
// call during the same walk adds nothing.
void DestroyObject(cObject* object) {
    if (!object) return;
    if (cObject* parent = object->GetParent()) parent->RemoveChild(object);
    if (g_walkDepth == 0) {
        delete object;
        return;
    }
    if (std::find(g_pendingDeletes.begin(), g_pendingDeletes.end(), object) == g_pendingDeletes.end())
        g_pendingDeletes.push_back(object);
}

// --- Life ---

cObject::cObject() = default;

// Deletes the whole subtree. The object first drops out of the pending list and out of its parent,
// then gives up what it holds, and the host is told last.
cObject::~cObject() {
    ForgetPendingDelete(this);
    if (m_parent) m_parent->RemoveChild(this);
    cScriptHost& host = GetScriptHost();
    // Objects a screen keeps outside every tree (the match-three board's
    // spare chips) go after the controller at shut-down: with no controller
    // no list holds them, and there is no one to tell.
    const bool hosted = IsScriptHostInstalled();
    // Every entry goes, so no later object at this address inherits a
    // picture or a queued render.
    cRenderTargetPool& pool = GetRenderTargetPool();
    pool.ReleaseEveryFrame(this);
    pool.TakePending(this);
    pool.Release(this);
    if (hosted) host.RemoveModal(this, false);
    // A flight landing on this object must not read it again.
    cAnimator::ForgetEndObject(this);
    delete m_partAnimation;
    m_partAnimation = nullptr;
    delete m_voiceOverCutscene;
    m_voiceOverCutscene = nullptr;
    // The owner goes first, so a graphic kept alive elsewhere never fires on
    // a destroyed object.
    for (cGraphics* graphics : m_graphics) {
        graphics->SetOwner(nullptr);
        graphics->Release();
    }
    m_graphics.clear();
    // Points at a graphic without holding a reference of its own, as RemoveGraphics shows, so it
    // is only cleared.
    m_backRenderTarget = nullptr;
    for (cPlayingSound* record : m_sounds) LetGoOfSound(record, true);
    m_sounds.clear();
    m_pausedSounds.clear();
    m_delayedSounds.clear();
    // Detached first, so each child does not look for itself in this list.
    std::vector<cObject*> children;
    children.swap(m_children);
    for (cObject* child : children) {
        // With no parent set, the child's destructor skips RemoveChild on this half-destroyed
        // object.
        child->m_parent = nullptr;
        delete child;
    }
    // Comes after the children are gone, so the host forgets a subtree from the leaves up.
    if (hosted) host.ForgetObject(this);
}

// --- Tree ---

void cObject::AddChild(cObject* child, bool append) {
    // From here the parent owns the child, and its destructor deletes it. When the call is refused
    // the child stays where it was, and only the log tells.
    if (!child) return;
    // A cycle would leave the walks along m_parent, such as GetRoot, without an end.
    // IsDescendantOf does not count the object itself, hence the separate test.
    if (child == this || IsDescendantOf(child)) {
        PG50::pfWriteDbg("cObject::AddChild: %s cannot hold its own ancestor %s", m_name.c_str(),
                         child->m_name.c_str());
        return;
    }
    // Also covers a child already held here: adding a to [a, b, c] with append gives [b, c, a],
    // not a second entry.
    if (child->m_parent) child->m_parent->RemoveChild(child);
    child->m_parent = this;
    child->InvalidateMatrix();
    if (append) {
        m_children.push_back(child);
    } else {
        m_children.insert(m_children.begin(), child);
    }
}

bool cObject::InsertChildBefore(cObject* child, cObject* sibling) {
    if (!child || !sibling) return false;
    if (child == this || IsDescendantOf(child)) return false;
    if (child->m_parent) child->m_parent->RemoveChild(child);
    child->m_parent = this;
    child->InvalidateMatrix();
    // Looked up only after the child has left its old place, because that removal shifts the list
    // when both share this parent: c put before a in [a, b, c] goes through [a, b] to [c, a, b]. A
    // sibling that is not in the list gives end(), so the child is appended and the result is
    // still true.
    const auto at = std::find(m_children.begin(), m_children.end(), sibling);
    m_children.insert(at, child);
    return true;
}

// Unlinks without deleting: ownership passes to the caller. A child of another parent is left
// alone.
void cObject::RemoveChild(cObject* child) {
    if (!child || child->m_parent != this) return;
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    if (m_closeButton == child) m_closeButton = nullptr;
    child->m_parent = nullptr;
    // Its world matrix was built on this parent's and no longer holds.
    child->InvalidateMatrix();
}

void cObject::AddGraphics(cGraphics* graphics, bool append) {
    if (!graphics) return;
    // RemoveGraphics does not call Release, so the reference moves with the graphic from the old
    // owner to this one. The destructor gives it back.
    if (cObject* owner = graphics->GetOwner()) owner->RemoveGraphics(graphics);
    graphics->SetOwner(this);
    graphics->InvalidateMatrix();
    if (append) {
        m_graphics.push_back(graphics);
    } else {
        m_graphics.insert(m_graphics.begin(), graphics);
    }
    m_boundsValid = false;
}

// The caller takes over the reference this object held. The owner is cleared only if it is still
// this object.
void cObject::RemoveGraphics(cGraphics* graphics) {
    const auto it = std::find(m_graphics.begin(), m_graphics.end(), graphics);
    if (it == m_graphics.end()) return;
    m_graphics.erase(it);
    if (graphics->GetOwner() == this) graphics->SetOwner(nullptr);
    if (m_backRenderTarget == graphics) m_backRenderTarget = nullptr;
    m_boundsValid = false;
}

void cObject::MoveChildToTop(cObject* child) {
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    // The end of the list is the top. The rotation moves one child and keeps the order of the
    // others: b in [a, b, c, d] gives [a, c, d, b].
    if (it != m_children.end()) std::rotate(it, it + 1, m_children.end());
}

void cObject::MoveChildToBottom(cObject* child) {
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    // The mirror case: c in [a, b, c, d] gives [c, a, b, d].
    if (it != m_children.end()) std::rotate(m_children.begin(), it, it + 1);
}

void cObject::ReverseChildren() {
    std::reverse(m_children.begin(), m_children.end());
}

void cObject::ReverseGraphics() {
    std::reverse(m_graphics.begin(), m_graphics.end());
}

cObject* cObject::GetChildAt(int32_t index) const {
    if (index < 0 || size_t(index) >= m_children.size()) return nullptr;
    return m_children[size_t(index)];
}

cGraphics* cObject::GetGraphicsAt(int32_t index) const {
    if (index < 0 || size_t(index) >= m_graphics.size()) return nullptr;
    return m_graphics[size_t(index)];
}

cObject* cObject::GetRoot() {
    cObject* object = this;
    while (object->m_parent) object = object->m_parent;
    return object;
}

// Starts with the object itself and falls back to the root when nothing on the way is modal, so
// the result is never null.
cObject* cObject::GetModalAncestor() {
    cObject* object = this;
    for (;;) {
        if (object->m_modal || !object->m_parent) return object;
        object = object->m_parent;
    }
}

bool cObject::IsDescendantOf(const cObject* ancestor) const {
    if (!ancestor) return false;
    for (const cObject* p = m_parent; p; p = p->m_parent) {
        if (p == ancestor) return true;
    }
    return false;
}

bool cObject::IsVisibleInHierarchy() const {
    for (const cObject* p = this; p; p = p->m_parent) {
        if (!p->m_visible) return false;
    }
    return true;
}

// Opacities multiply up to the root: 0.5 under a parent of 0.5 gives 0.25.
float cObject::GetWorldAlpha() const {
    float alpha = m_opacity;
    for (const cObject* p = m_parent; p; p = p->m_parent) alpha *= p->m_opacity;
    return alpha;
}

cTransformController* cObject::FindTransformController() {
    // The object's own controller counts even when it loops; an ancestor's must not loop. Either
    // needs position keys.
    if (m_controller && m_controller->GetKeyCount(kPropertyPosition) > 0) return m_controller;
    for (cObject* p = m_parent; p; p = p->m_parent) {
        cTransformController* c = p->m_controller;
        if (c && c->GetKeyCount(kPropertyPosition) > 0 && !c->IsLooping()) return c;
    }
    // The last resort is taken without looking at its keys, and may be null.
    return GetRoot()->m_controller;
}

// Returns a reference, so a side outside 0 to 3 needs a string that outlives the call.
const std::string& cObject::GetHintScroller(int32_t side) const {
    static const std::string none;
    return side >= 0 && side < 4 ? m_hintScrollers[side] : none;
}

// --- Searches ---

cObject* cObject::FindChild(const std::string& name, bool recursive) const {
    // Depth first: a child's whole subtree is searched before its next sibling, so a deep match
    // under the first child wins over a direct second child of that name. The object's own name is
    // not compared.
    for (cObject* child : m_children) {
        if (child->m_name == name) return child;
        if (recursive) {
            if (cObject* found = child->FindChild(name, true)) return found;
        }
    }
    return nullptr;
}

// Searches level by level, so the match nearest to this object wins. The class code must be equal,
// but the name need only contain namePart; an empty one fits any name.
cObject* cObject::FindChildBreadthFirst(const std::string& namePart, int32_t classCode) const {
    // One queue for every search; no handler runs during one.
    static std::vector<const cObject*> queue;
    queue.clear();
    queue.insert(queue.end(), m_children.begin(), m_children.end());
    cObject* found = nullptr;
    // Goes by index because the insert below may move the queue's storage.
    for (size_t head = 0; head < queue.size(); ++head) {
        const cObject* object = queue[head];
        if (object->m_classCode == classCode && object->m_name.find(namePart) != std::string::npos) {
            found = const_cast<cObject*>(object);
            break;
        }
        queue.insert(queue.end(), object->m_children.begin(), object->m_children.end());
    }
    queue.clear();
    return found;
}

cGraphics* cObject::FindGraphics(const std::string& name) const {
    // "#2" means the third graphic. The whole rest must be a number: "#", "#2x" and a value too
    // large for int32_t give null, and "#-1" is turned down by GetGraphicsAt. Such a name is never
    // compared with the graphics' names.
    if (!name.empty() && name[0] == '#') {
        const char* first = name.data() + 1;
        const char* last = name.data() + name.size();
        int32_t index = -1;
        const auto [end, error] = std::from_chars(first, last, index);
        if (first == last || error != std::errc() || end != last) return nullptr;
        return GetGraphicsAt(index);
    }
    for (cGraphics* graphics : m_graphics) {
        if (graphics->GetName() == name) return graphics;
    }
    return nullptr;
}

namespace {

// The object itself when its name matches, else its descendant of the name.
cObject* SelfOrDescendant(cObject* object, const std::string& name) {
    if (!object) return nullptr;
    if (object->GetName() == name) return object;
    return object->FindChild(name, true);
}

}  // namespace

// Searches from near to far and stops at the first match: this object, the two special names, its
// descendants, the top object's tree, its own root's tree, the GUI, and last a location named
// before a colon. An empty name means this object; null gives null.
cObject* cObject::ResolveObject(const char* rawName) {
    if (!rawName) return nullptr;
    const std::string name(rawName);
    if (name.empty() || name == m_name) return this;
    cScriptHost& host = GetScriptHost();
    // With no parent, or below with nothing carried, the special name goes on through the searches
    // as an ordinary one.
    if (name == "$parent" && m_parent) return m_parent;
    if (name == "$used_object") {
        if (cObject* carried = host.GetCursorObject()) return carried;
    }
    if (cObject* found = FindChild(name, true)) return found;
    // The top object (the location root when this is the top). A tree
    // searched already is not searched again: this one (whose own name was
    // compared above) and the top's.
    cObject* top = host.GetTopObject();
    if (top == this) top = host.GetCurrentLocationRoot();
    if (top != this) {
        if (cObject* found = SelfOrDescendant(top, name)) return found;
    }
    cObject* root = GetRoot();
    if (root != this && root != top) {
        if (cObject* found = SelfOrDescendant(root, name)) return found;
    }
    if (cObject* found = host.FindGuiObject(name)) return found;
    // Split at the first colon: "cellar:door:2" looks for "door:2" in location "cellar". The
    // location root's own name is not compared.
    const size_t colon = name.find(':');
    if (colon != std::string::npos) {
        const std::string id = name.substr(0, colon);
        if (cObject* root = host.GetLocationRoot(id)) {
            cObject* found = root->FindChild(name.substr(colon + 1), true);
            // Resolving a name has a side effect here: the location is marked as changed whenever
            // its root exists, even if the name is not found in it.
            host.MarkLocationChanged(id);
            return found;
        }
    }
    return nullptr;
}

// Gives the item of the first AddToInventory action: the handler's direct actions come first, then
// each block's actions and else actions. Conditions are not evaluated, so the item may belong to a
// branch that would not run. The pointer leads into the action record and is good only as long as
// that record.
const std::string* cObject::GetClickItemName() const {
    const cEvent* handler = GetHandler(EventKind::OnMouseClick);
    if (!handler) return nullptr;
    auto first = [](const cActionList& list) -> const std::string* {
        for (const cActionRecord* record : list.Items()) {
            if (record->kind == ActionKind::AddToInventory) {
                return &record->texts[ActionParamSlot(ActionKind::AddToInventory, "item")];
            }
        }
        return nullptr;
    };
    if (const std::string* name = first(handler->GetActions())) return name;
    for (const auto& block : handler->GetBlocks()) {
        if (const std::string* name = first(block->GetActions())) return name;
        if (const std::string* name = first(block->GetElseActions())) return name;
    }
    return nullptr;
}

// Looks at the given list alone; actions inside a handler's blocks need a call of their own.
bool cObject::HasInventoryAction(const cActionList& actions) {
    for (const cActionRecord* record : actions.Items()) {
        if (record->kind == ActionKind::AddToInventory || record->kind == ActionKind::IncCollectionValue) return true;
    }
    return false;
}

// --- Geometry ---

const PG50::TMat3& cObject::GetWorldMatrix() {
    if (m_matrixValid) return m_worldMatrix;
    // Descendants have built on the old matrix, so their caches are dropped along with this one's.
    InvalidateTransform();
    UpdateMatrix();
    // The local matrix stands on the left and the parent's on the right, so for a > b > c the
    // result is c * b * a. The parent brings its own matrix up to date first if needed.
    m_worldMatrix = m_parent ? m_localMatrix * m_parent->GetWorldMatrix() : m_localMatrix;
    // Set only after the parent's call: a parent that was out of date clears this flag throughout
    // its subtree, this object included.
    m_matrixValid = true;
    return m_worldMatrix;
}

void cObject::InvalidateTransform() {
    m_matrixValid = false;
    m_boundsValid = false;
    for (cGraphics* graphics : m_graphics) {
        graphics->InvalidateMatrix();
        graphics->InvalidateBounds();
    }
    for (cObject* child : m_children) child->InvalidateTransform();
}

void cObject::InvalidateBounds() {
    // Children first, so their rectangles are fresh when this object's is computed at the end.
    // Unlike InvalidateTransform, this leaves the bounds recomputed.
    for (cObject* child : m_children) child->InvalidateBounds();
    m_matrixValid = false;
    m_boundsValid = false;
    for (cGraphics* graphics : m_graphics) {
        graphics->InvalidateMatrix();
        graphics->InvalidateBounds();
    }
    GetBoundingRect(true);
}

const PG50::TRect& cObject::GetBoundingRect(bool includeChildren) {
    if (!m_boundsValid) {
        m_boundingRect = ComputeBoundingRect(includeChildren);
        // Set after the computation, which can reach GetWorldMatrix through GetAreaRect and clear
        // the flag on the way.
        m_boundsValid = true;
    }
    return m_boundingRect;
}

namespace {

void Unite(PG50::TRect& into, const PG50::TRect& r) {
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

}  // namespace

PG50::TRect cObject::ComputeBoundingRect(bool includeChildren) {
    // Empty here means no width and no height. An area of width 0 and height 4 passes this test,
    // is skipped further down for want of width, and, if nothing else is shown, ends as the empty
    // rectangle at the bottom.
    const bool areaEmpty = m_area.right == m_area.left && m_area.bottom == m_area.top;
    if (m_graphics.empty() && areaEmpty && (!includeChildren || m_children.empty() || m_clipByBounds)) {
        return PG50::TRect();
    }
    // Inverted on purpose, so the first rectangle united replaces it whole: with (10, 20, 30, 40)
    // the minimums give 10 and 20, the maximums 30 and 40.
    PG50::TRect rect(INT_MAX, INT_MAX, -INT_MAX, -INT_MAX);
    for (cGraphics* graphics : m_graphics) {
        if (graphics->IsVisible() && graphics->IsLoaded() && graphics->GetType() != kGraphicsParticles) {
            Unite(rect, graphics->GetBoundingRect());
        }
    }
    if (m_area.Width() > 0 && m_area.Height() > 0) Unite(rect, GetAreaRect(true));
    // Under m_clipByBounds the children do not widen the rectangle.
    if (includeChildren && !m_clipByBounds) {
        for (cObject* child : m_children) {
            if (!child->m_visible || child == m_closeButton || child->m_ignoreInBounds) continue;
            // In a frame, children whose names start with '$' do not count; in other classes they
            // do.
            if (m_classCode == kClassFrame && !child->m_name.empty() && child->m_name[0] == '$') continue;
            Unite(rect, child->GetBoundingRect(true));
        }
    }
    // Nothing shown to bound (hidden pictures, hidden children): empty, like
    // an object without any, rather than the inverted start value, whose
    // width overflows in any caller's arithmetic.
    if (rect.left > rect.right || rect.top > rect.bottom) return PG50::TRect();
    return rect;
}

PG50::TRect cObject::GetAreaRect(bool transform) {
    if (!transform) return m_area;
    // A relative area follows the object's matrix, and the result is the upright rectangle around
    // the transformed one. Any other area is used without the matrix.
    if (m_areaRelative) return TransformRectBounds(m_area, GetWorldMatrix());
    // Held as transformed bounds are, so the sums callers make of its edges
    // stay in range whatever a location file says.
    const auto held = [](int32_t v) { return std::clamp(v, -kBoundsLimit, kBoundsLimit); };
    return PG50::TRect(held(m_area.left), held(m_area.top), held(m_area.right), held(m_area.bottom));
}

// --- Copying ---

void cObject::CopyFrom(const cObject& source) {
    // Copying is deep and adds to what is here: graphics and children already present stay, and
    // the copies go after them.
    if (&source == this || IsDescendantOf(&source)) {
        PG50::pfWriteDbg("cObject::CopyFrom: %s cannot copy itself or an ancestor", m_name.c_str());
        return;
    }
    CopyTransform(source);
    m_filePosition = source.m_filePosition;
    m_name = source.m_name;
    m_visible = source.m_visible;
    m_enabled = source.m_enabled;
    m_loaded = source.m_loaded;
    m_cursor = source.m_cursor;
    m_area = source.m_area;
    m_areaRelative = source.m_areaRelative;
    for (const cGraphics* from : source.m_graphics) {
        cGraphics* graphics = new cGraphics();
        // Gives the graphic an owner while it is filled. AddGraphics then asks this same object to
        // remove it, which does nothing as it is not listed yet, and links it.
        graphics->SetOwner(this);
        graphics->CopyFrom(*from);
        AddGraphics(graphics, true);
    }
    for (const cObject* from : source.m_children) {
        // Filled before it is linked, so it never copies its own new parent.
        cObject* child = CreateObjectByClassCode(from->m_classCode);
        child->CopyFrom(*from);
        AddChild(child, true);
    }
    for (size_t k = 0; k < m_handlers.size(); ++k) {
        // Kinds of event the source does not handle keep the handler this object already had.
        if (source.m_handlers[k]) m_handlers[k] = source.m_handlers[k];
    }
}

// Passes on this object's own graphics; no child object is visited.
void CenterAllGraphicPivots(cObject& object) {
    CenterAllGraphicPivots(object.GetGraphics());
}
