#include "scene/render_target_pool.h"

#include "core/app_services.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "scene/graphics.h"
#include "media/image_reloader.h"
#include "scene/object.h"
#include "script/event.h"

namespace {

// The game's screen: the widescreen resolution while the widescreen flag is
// set, else the normal one; and how far a render is shifted right then.
struct stScreen {
    uint32_t width = 0;
    uint32_t height = 0;
    float shift = 0.0f;
};

stScreen CurrentScreen() {
    stScreen screen;
    const cDisplayConfig* config = GetAppDisplayConfig();
    if (!config) return screen;
    const PG50::TDisplayMode& mode = config->widescreenActive ? config->widescreenMode : config->normalMode;
    screen.width = mode.width;
    screen.height = mode.height;
    if (config->widescreenActive) {
        screen.shift = (float(config->widescreenMode.width) - float(config->normalMode.width)) * 0.5f;
    }
    return screen;
}

// The objects of the map a render visits: the one asked for, or all.
template <typename Map>
std::vector<cObject*> KeysToRender(const Map& map, cObject* onlyObject) {
    std::vector<cObject*> keys;
    if (onlyObject) {
        if (map.count(onlyObject)) keys.push_back(onlyObject);
        return keys;
    }
    keys.reserve(map.size());
    for (const auto& entry : map) keys.push_back(entry.first);
    return keys;
}

}  // namespace

cRenderTargetPool::~cRenderTargetPool() {
    Clear();
}

// --- Entries ---

bool cRenderTargetPool::CreateTexture(Entry& entry) {
    const stScreen screen = CurrentScreen();
    PG50::TTextureRef texture;
    if (screen.width > 0 && screen.height > 0) {
        texture = PG50::TTexture::Create(screen.width, screen.height, true, PG50::TTexture::kTypeRenderTarget);
    }
    if (!texture) {
        PG50::pfWriteDbg("cRenderTargetPool: no render texture of %ux%u", screen.width, screen.height);
        return false;
    }
    entry = m_textures.insert(m_textures.end(), texture);
    return true;
}

void cRenderTargetPool::AcquireInto(EntryMap& map, cObject* object) {
    if (!object || m_everyFrame.count(object) || m_oneShot.count(object)) return;
    Entry entry;
    if (!m_free.empty()) {
        entry = m_free.front();
        m_free.erase(m_free.begin());
    } else if (!CreateTexture(entry)) {
        return;
    }
    map[object] = entry;
}

void cRenderTargetPool::Acquire(cObject* object) {
    AcquireInto(m_oneShot, object);
}

void cRenderTargetPool::AcquireNow(cObject* object) {
    AcquireInto(m_everyFrame, object);
}

PG50::TTextureRef cRenderTargetPool::FreeEntry(EntryMap& map, cObject* object) {
    const auto it = map.find(object);
    if (it == map.end()) return PG50::TTextureRef();
    const Entry entry = it->second;
    map.erase(it);
    m_free.push_back(entry);
    return *entry;
}

PG50::TTextureRef cRenderTargetPool::GetTexture(cObject* object) {
    const auto kept = m_kept.find(object);
    if (kept != m_kept.end()) return *kept->second;
    for (EntryMap* map : {&m_everyFrame, &m_oneShot}) {
        const auto it = map->find(object);
        if (it == map->end()) continue;
        const Entry entry = it->second;
        map->erase(it);
        m_kept[object] = entry;
        return *entry;
    }
    return PG50::TTextureRef();
}

void cRenderTargetPool::Release(cObject* object) {
    if (!m_kept.count(object)) return;
    FreeEntry(m_kept, object);
    TrimFreeTextures();
}

PG50::TTextureRef cRenderTargetPool::ReleaseEveryFrame(cObject* object) {
    return FreeEntry(m_everyFrame, object);
}

PG50::TTextureRef cRenderTargetPool::TakePending(cObject* object) {
    return FreeEntry(m_oneShot, object);
}

void cRenderTargetPool::TrimFreeTextures() {
    if (m_free.size() < 2) return;
    for (size_t i = 1; i < m_free.size(); ++i) m_textures.erase(m_free[i]);
    m_free.resize(1);
}

void cRenderTargetPool::AddFreeTexture() {
    Entry entry;
    if (CreateTexture(entry)) m_free.push_back(entry);
}

void cRenderTargetPool::Clear() {
    for (PG50::TTextureRef& texture : m_textures) GetImageReloader().RemoveImage(&texture);
    // The maps point into the list, so they go with it.
    m_everyFrame.clear();
    m_oneShot.clear();
    m_kept.clear();
    m_free.clear();
    m_textures.clear();
}

float cRenderTargetPool::GetRenderShift() const {
    return CurrentScreen().shift;
}

std::vector<PG50::TTextureRef> cRenderTargetPool::GetFreeTextures() const {
    std::vector<PG50::TTextureRef> textures;
    for (const Entry& entry : m_free) textures.push_back(*entry);
    return textures;
}

// --- Rendering ---

void cRenderTargetPool::RenderInto(const PG50::TTextureRef& texture, cObject* drawn, cObject* current) {
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    if (!renderer || !texture || !drawn) return;
    renderer->FillRect(PG50::TRect(0, 0, int32_t(texture->GetWidth()), int32_t(texture->GetHeight())),
                       PG50::TColor(0.0f, 0.0f, 0.0f, 0.0f), texture);
    if (!renderer->BeginRenderTarget(texture)) return;
    if (renderer->Begin2d()) {
        const stScreen screen = CurrentScreen();
        // The scene is laid out for the normal width; in widescreen it sits
        // in the middle of the wider picture.
        if (screen.shift != 0.0f) {
            renderer->SetWorldMatrix(PG50::TMat4::FromMat3(PG50::TMat3::Translation(screen.shift, 0.0f)));
        }
        m_currentObject = current;
        drawn->Draw();
        m_currentObject = nullptr;
        renderer->SetWorldMatrix(PG50::TMat4::Identity());
        renderer->End2d();
    }
    renderer->EndRenderTarget();
}

void cRenderTargetPool::RenderAll(cObject* onlyObject) {
    // Objects deleted by a handler meanwhile stay alive until the end.
    cObjectWalkGuard walk;

    if (!m_everyFrame.empty()) {
        m_rendering = true;
        for (cObject* object : KeysToRender(m_everyFrame, onlyObject)) {
            const auto it = m_everyFrame.find(object);
            if (it == m_everyFrame.end()) continue;
            const PG50::TTextureRef texture = *it->second;
            RenderInto(texture, object, object);
        }
        m_rendering = false;
    }

    // Only the one-shot entries drawn here are converted: one queued by a
    // handler meanwhile, or left out by onlyObject, has no picture yet.
    std::vector<cObject*> drawn;
    if (!m_oneShot.empty()) {
        m_rendering = true;
        m_renderingOneShot = true;
        for (cObject* object : KeysToRender(m_oneShot, onlyObject)) {
            const auto it = m_oneShot.find(object);
            if (it == m_oneShot.end()) continue;
            const PG50::TTextureRef texture = *it->second;
            cObject* root = object->GetRoot();
            RenderInto(texture, root, object);
            // Each picture stops at its own object; the next starts afresh.
            m_backTargetDrawn = false;
            drawn.push_back(object);
            root->FireEvent(EventKind::OnRenderToTextureEnd, false);
        }
        m_rendering = false;
        m_renderingOneShot = false;
    }

    for (cObject* object : drawn) {
        // Taken off the one-shot map first, so an object without the graphic
        // never stays queued.
        if (!m_oneShot.count(object)) continue;
        const PG50::TTextureRef texture = TakePending(object);
        if (cGraphics* graphics = object->GetBackRenderTarget()) graphics->BuildEffectTexture(2, texture);
    }
    m_backTargetDrawn = false;
}

cRenderTargetPool& GetRenderTargetPool() {
    static cRenderTargetPool pool;
    return pool;
}
