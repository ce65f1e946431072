// What both cursor managers share: the cursor file, selecting cursors and
// their frame animation.
#include <algorithm>
#include <cmath>

#include "core/xml_document.h"
#include "media/input_manager_impl.h"
#include "pg50/debug.h"
#include "pg50/platform.h"

namespace {

// Applies when the element gives no usable fps: 1 / 4 makes a frame last 0.25 s, the value
// stCursor starts with.
constexpr float kDefaultFps = 4.0f;

}  // namespace

// Leaves customCursors false, so SetCursor looks names up among the system cursors until something
// turns the flag on.
template <class TImage>
cInputManagerImpl<TImage>::cInputManagerImpl() {
    // The framework's arrow until a cursor is chosen.
    SwitchCursor(TImage(), PG50::TPoint(), cursorVisible, false, PG50::TTextureRef());
    InstallGuard();
}

template <class TImage>
cInputManagerImpl<TImage>::~cInputManagerImpl() {
    RemoveGuard();
}

// ---- The cursor file ----

template <class TImage>
void cInputManagerImpl<TImage>::LoadCursors(const std::string& fileName) {
    cXmlDocument document(fileName);
    if (!document.IsLoaded()) {
        PG50::pfWriteDbg("Cursors: %s cannot be read", fileName.c_str());
        return;
    }
    const PG50::TiXmlNode* root = XmlFindNode(document.GetDocument(), "root");
    if (!root) {
        PG50::pfWriteDbg("Cursors: %s has no root element", fileName.c_str());
        return;
    }
    XmlGetString(root, "default_cursor", m_defaultCursorName);
    XmlForEachChild(
        root, &document, "cursor",
        [](cXmlDocument* doc, PG50::TiXmlNode* node, void* self) {
            static_cast<cInputManagerImpl*>(self)->ReadCursor(node, doc);
            return true;
        },
        this);
}

// Builds the record as a local and stores it as the last step, so an element that is left out
// leaves nothing in the tables.
template <class TImage>
void cInputManagerImpl<TImage>::ReadCursor(PG50::TiXmlNode* node, cXmlDocument* document) {
    std::string id, source;
    XmlGetString(node, "id", id);
    XmlGetString(node, "source", source);
    if (id.empty() || source.empty()) {
        PG50::pfWriteDbg("Cursors: a cursor without %s is left out", id.empty() ? "an id" : "a source");
        return;
    }
    bool system = false;
    XmlGetBool(node, system, "system");

    stCursor cursor;
    if (system) {
        PG50::TTextureRef texture = PG50::TTexture::Get(source);
        if (texture && texture->IsLoaded()) cursor.systemTexture = texture;
    } else {
        cursor.image = LoadImage(source);
        XmlForEachChild(
            node, document, "frame",
            [](cXmlDocument*, PG50::TiXmlNode* frame, void* out) {
                std::string frameSource;
                XmlGetString(frame, "source", frameSource);
                if (frameSource.empty()) return true;
                if (TImage image = LoadImage(frameSource)) static_cast<stCursor*>(out)->frames.push_back(image);
                return true;
            },
            &cursor);
        // The source image is the still picture, not one of the frames. When it fails to load, the
        // first loaded frame takes its place.
        if (!cursor.image && !cursor.frames.empty()) cursor.image = cursor.frames.front();
    }
    if (!cursor.image && !cursor.systemTexture) {
        PG50::pfWriteDbg("Cursors: cursor %s has no picture that loads; left out", id.c_str());
        return;
    }
    XmlGetInt(node, "hotspot_x", cursor.hotspot.x);
    XmlGetInt(node, "hotspot_y", cursor.hotspot.y);
    XmlGetInt(node, "attach_point_x", cursor.attachPoint.x);
    XmlGetInt(node, "attach_point_y", cursor.attachPoint.y);
    if (!cursor.frames.empty()) {
        float fps = kDefaultFps;
        XmlGetFloat(node, "fps", fps);
        // A frame time of 0, below 0 or beyond float would stall the
        // animation or pick frames outside the list.
        const float frameTime = 1.0f / fps;
        // An fps of 8 passes with 0.125 s a frame. NaN and 0 fail the first test, a tiny fps whose
        // inverse overflows fails the second, and an infinite fps the third.
        if (fps > 0.0f && std::isfinite(frameTime) && frameTime > 0.0f) {
            cursor.frameTime = frameTime;
        } else {
            PG50::pfWriteDbg("Cursors: cursor %s has fps %g; %g is used", id.c_str(), double(fps), double(kDefaultFps));
            cursor.frameTime = 1.0f / kDefaultFps;
        }
        XmlGetBool(node, cursor.loop, "loop");
    }
    CursorTable& table = system ? m_systemCursors : m_customCursors;
    // Insertion into a map does not move its records, so m_currentRecord and m_animating stay
    // valid when more cursors are loaded.
    if (!table.emplace(id, std::move(cursor)).second)
        PG50::pfWriteDbg("Cursors: cursor %s is defined twice; the first stays", id.c_str());
}

// ---- Selecting a cursor ----

template <class TImage>
void cInputManagerImpl<TImage>::SetCursor(const std::string& name) {
    CursorTable& table = customCursors ? m_customCursors : m_systemCursors;
    auto it = table.find(name);
    if (it == table.end()) return;
    stCursor& cursor = it->second;
    // Compared by record, not by name: once customCursors has changed, the same name finds the
    // other table's record and is switched to.
    if (&cursor == m_currentRecord) return;
    m_currentRecord = &cursor;
    m_currentCursorName = name;
    SwitchCursor(cursor.image, cursor.hotspot, cursorVisible, customCursors, cursor.systemTexture);
}

template <class TImage>
void cInputManagerImpl<TImage>::SwitchCursor(const TImage& image, const PG50::TPoint& cursorHotspot, bool visible,
                                             bool custom, const PG50::TTextureRef& systemTexture) {
    customCursors = custom;
    cursorVisible = visible;
    hotspot = cursorHotspot;
    m_currentImage = image;
    // A looping animation belongs to the cursor being left; a one-shot plays on.
    if (m_animating && m_animating->loop) {
        m_animating->elapsed = 0.0f;
        m_animating = nullptr;
    }
    if (customCursors) {
        PG50::TPlatform::ShowCursor(false);
        ShowSystemCursor(visible);
        // While a one-shot plays, Update supplies the picture, and applying the new image now
        // would flash it between two frames. It shows once the one-shot ends.
        if (visible && !m_animating) ApplyCursor();
    } else {
        PG50::TPlatform::SetCursor(systemTexture, hotspot);
        PG50::TPlatform::ShowCursor(visible);
    }
}

template <class TImage>
void cInputManagerImpl<TImage>::SetDefaultCursor() {
    if (!m_defaultCursorName.empty()) {
        SetCursor(m_defaultCursorName);
        return;
    }
    m_currentRecord = nullptr;
    SwitchCursor(TImage(), PG50::TPoint(), cursorVisible, false, PG50::TTextureRef());
}

template <class TImage>
void cInputManagerImpl<TImage>::SetCursorAlpha(float alpha) {
    // NaN has to go first: it compares unequal to everything, and clamp would hand it through.
    if (std::isnan(alpha) || alpha == cursorAlpha) return;
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha == cursorAlpha) return;
    cursorAlpha = alpha;
    ApplyCursor();  // nothing for the texture kind, which draws with the alpha
}

// Overwrites the caller's point and returns it: pointer (100, 50) with attach point (8, 4) gives
// (108, 54), and without a record the pointer itself.
template <class TImage>
PG50::TPoint& cInputManagerImpl<TImage>::GetAttachPointPosition(PG50::TPoint& point) {
    point = pointer;
    if (m_currentRecord) {
        point.x += m_currentRecord->attachPoint.x;
        point.y += m_currentRecord->attachPoint.y;
    }
    return point;
}

// ---- Animation ----

template <class TImage>
void cInputManagerImpl<TImage>::StartAnimation() {
    if (m_animating || !m_currentRecord || m_currentRecord->frames.empty()) return;
    m_animating = m_currentRecord;
    m_animating->elapsed = 0.0f;
}

// Picks the frame from the time played. With 4 frames of 0.25 s, total is 1 s; at elapsed 0.6 the
// position is 4 * 0.6 = 2.4, which shows frame 2. While the cursor is hidden or the custom cursors
// are off, elapsed does not grow.
template <class TImage>
void cInputManagerImpl<TImage>::Update(float dt) {
    if (!m_currentImage || !cursorVisible || !customCursors) return;
    if (!m_animating) {
        // A looping cursor starts by itself here, while a one-shot waits for StartAnimation. The
        // first frame shows on the next Update.
        if (m_currentRecord && m_currentRecord->loop && !m_currentRecord->frames.empty()) StartAnimation();
        return;
    }
    stCursor& cursor = *m_animating;
    // One infinite or NaN step would stay in elapsed and spoil later positions.
    if (std::isfinite(dt)) cursor.elapsed += dt;
    const size_t count = cursor.frames.size();
    const float n = float(count);
    const float total = cursor.frameTime * n;
    const float position = n * (cursor.elapsed / total);
    if (position >= 0.0f && position < n) {
        m_currentImage = cursor.frames[std::min(size_t(position), count - 1)];
    } else if (cursor.loop) {
        // Removes whole rounds at once, however long the step: 2.3 s of a 1 s round leaves 0.3. A
        // negative time such as -0.25 is lifted by one round to 0.75.
        cursor.elapsed -= total * std::trunc(cursor.elapsed / total);
        if (cursor.elapsed < 0.0f) cursor.elapsed += total;
        const float wrapped = n * cursor.elapsed / total;
        // Adding total to a tiny negative time can round to total itself; the position then equals
        // n, and frame 0 is taken.
        const size_t index = wrapped >= 0.0f && wrapped < n ? size_t(wrapped) : 0;
        m_currentImage = cursor.frames[std::min(index, count - 1)];
    } else {
        cursor.elapsed = 0.0f;
        m_animating = nullptr;
        // SwitchCursor lets a one-shot run on, so the current record may differ from the one that
        // just played; the cursor selected last gets its still image.
        m_currentImage = m_currentRecord ? m_currentRecord->image : TImage();
    }
    ApplyCursor();
    ShowSystemCursor(true);
}

// The member templates are defined in this source file and the header declares both instantiations
// extern, so other files link against the ones made here.
template class cInputManagerImpl<PG50::desktop::TCursorRef>;
template class cInputManagerImpl<PG50::TTextureRef>;
