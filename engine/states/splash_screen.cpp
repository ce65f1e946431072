/*
 * Plays the items of a branding file as a small state machine driven by frame time. The
 * constructor reads the items once; StartItem copies one into m_current, and Update counts that
 * copy's times down through fade-in, hold and fade-out before it starts the next. Update leaves
 * its result in m_alpha and m_currentColor, which Draw reads, so a frame needs Update before Draw.
 * While m_currentIndex is -1 both return at once. The scene is owned here, and the items only
 * point into it.
 */
#include "states/splash_screen.h"

#include <algorithm>

#include "core/app_services.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "media/input_manager.h"
#include "media/media_services.h"
#include "media/playing_sound.h"
#include "media/sound_manager.h"
#include "media/theora_video.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "scene/object.h"
#include "script/event.h"

namespace {

// Enough for any branding sequence; the rest of a longer file is ignored.
constexpr size_t kMostItems = 256;

// Fields that are not written keep the defaults of stSplashItem. An object name that is not found
// leaves item.object null, so StartItem then treats the item as a picture or video.
void ReadItem(const PG50::TiXmlNode* node, cObject* scene, cSplashScreen::stSplashItem& item) {
    XmlGetString(node, "image", item.image);
    XmlGetString(node, "sound", item.sound);
    XmlGetBool(node, item.video, "video");
    XmlGetInt(node, "skip", item.skip);
    XmlGetFloat(node, "fadeintime", item.fadeInTime);
    XmlGetFloat(node, "fadeouttime", item.fadeOutTime);
    XmlGetFloat(node, "showtime", item.showTime);
    XmlGetFloat(node, "volume", item.volume);
    XmlGetFloat(node, "scale", item.scale);
    XmlGetColor("fadeincolor", node, item.fadeInColor);
    XmlGetColor("fadeoutcolor", node, item.fadeOutColor);
    std::string objectName;
    if (scene && XmlGetString(node, "object", objectName)) {
        item.object = scene->FindChild(objectName, true);
        if (!item.object) PG50::pfWriteDbg("Splash: the scene has no object \"%s\"", objectName.c_str());
    }
}

}  // namespace

cSplashScreen::cSplashScreen(const std::string& fileName) {
    cXmlDocument file(fileName);
    if (!file.IsLoaded()) {
        PG50::pfWriteDbg("Splash: %s not read; no splash items", fileName.c_str());
        return;
    }
    const PG50::TiXmlNode* root = XmlFindNode(file.GetDocument(), "root");
    if (!root) return;
    std::string sceneFile;
    // The scene has to be loaded before the items are read, because ReadItem looks their objects
    // up in it.
    if (XmlGetString(root, "scene", sceneFile) && !sceneFile.empty()) m_scene = LoadObjectFile(sceneFile);

    std::vector<PG50::TiXmlNode*> nodes;
    XmlCollectChildren(&file, root, "splash", nodes);
    if (nodes.size() > kMostItems) {
        PG50::pfWriteDbg("Splash: %zu items; the first %zu are played", nodes.size(), kMostItems);
        nodes.resize(kMostItems);
    }
    m_items.reserve(nodes.size());
    for (const PG50::TiXmlNode* node : nodes) {
        stSplashItem item;
        ReadItem(node, m_scene, item);
        m_items.push_back(item);
    }
}

cSplashScreen::~cSplashScreen() {
    ReleaseItemResources();
}

// An index out of range changes nothing: the running item, if there is one, goes on.
void cSplashScreen::StartItem(int index) {
    if (index < 0 || size_t(index) >= m_items.size()) return;
    // Has to come before m_current is overwritten, which holds the only link to the outgoing
    // item's object.
    if (m_currentIndex >= 0 && m_current.object && m_current.object->IsVisible()) {
        m_current.object->SetVisible(false, 0.0f, false);
        m_current.object->SetOpacity(0.0f);
    }
    m_currentIndex = index;
    // A copy, because Update counts the times down in place; the entry in m_items keeps its full
    // times and can be started again.
    m_current = m_items[size_t(index)];
    m_runningFadeIn = m_current.fadeInTime;
    m_runningFadeOut = m_current.fadeOutTime;
    m_currentColor = m_current.fadeInColor;

    ReleaseSound();

    if (!m_current.object) {
        if (m_current.video) {
            if (!m_video) m_video = std::make_unique<cTheoraVideo>();
            m_texture.reset();
            // The texture is made after opening, since only then is the frame size known. If the
            // video does not open, the item still runs its times, with just the backdrop drawn.
            if (!m_video->Open(m_current.image, false, -1)) {
                PG50::pfWriteDbg("Splash: video %s does not play: %s", m_current.image.c_str(),
                                 m_video->GetRefusal().c_str());
            } else if (m_video->width > 0 && m_video->height > 0) {
                m_texture = PG50::TTexture::Create(uint32_t(m_video->width), uint32_t(m_video->height), false,
                                                   PG50::TTexture::kTypeVideo);
            }
        } else {
            m_texture = m_current.image.empty() ? PG50::TTextureRef() : PG50::TTexture::Get(m_current.image);
            if (m_video) {
                m_video->Close();
                m_video.reset();
            }
        }
    } else {
        m_current.object->SetVisible(true, 0.0f, false);
        m_current.object->FireEvent(EventKind::OnStart, true);
        // Fully transparent until Draw sets the opacity from m_alpha.
        m_current.object->SetOpacity(0.0f);
    }

    cSoundManager* sound = GetAppSoundManager();
    if (!m_current.sound.empty() && sound) {
        m_sound = sound->PlaySound(m_current.sound, false);
        SetSoundLevel(0.0f);
    }
    m_alpha = 0.0f;
}

// The stages are tried in order, and a stage whose time has run out falls through to the next
// within the same call, so no frame is lost between them. The timers of finished stages stay at or
// below zero, which keeps them from running again.
bool cSplashScreen::Update(float dt) {
    if (m_currentIndex < 0) return false;

    if (m_current.object) m_current.object->Update(dt);
    if (m_video && m_video->Advance(dt) && m_video->IsOpen() && m_texture) m_video->DecodeFrame(m_texture);

    if (m_current.fadeInTime > 0.0f) {
        m_current.fadeInTime -= dt;
        if (m_current.fadeInTime >= 0.0f) {
            m_currentColor = m_current.fadeInColor;
            // The share of the fade already done: with a 2 s fade and 1.5 s left, 1 - 1.5 / 2
            // gives 0.25.
            m_alpha = 1.0f - m_current.fadeInTime / m_runningFadeIn;
            SetSoundLevel(m_current.volume * m_alpha);
            return true;
        }
    }

    if (m_current.showTime > 0.0f) {
        m_currentColor = m_current.fadeInColor;
        m_current.showTime -= dt;
        m_alpha = 1.0f;
        bool escape = false;
        // Input is asked for only during the hold, so a press during a fade has no effect.
        if (m_current.skip != 0 && SkipRequested(escape)) {
            m_current.showTime = 0.0f;
            m_current.fadeInTime = 0.0f;
            // Moving the index to the last item makes the end check below finish the sequence.
            // With skip 3 in a file of three items, the index becomes 2 and 2 + 1 >= 3 holds. The
            // current item still plays its own fade-out first, as its times are in m_current.
            if (size_t(m_current.skip) == m_items.size() || escape) m_currentIndex = int(m_items.size()) - 1;
        }
        return true;
    }

    if (m_current.fadeOutTime > 0.0f) {
        m_current.fadeOutTime -= dt;
        if (m_current.fadeOutTime >= 0.0f) {
            m_alpha = m_current.fadeOutTime / m_runningFadeOut;
            const PG50::TColor& from = m_current.fadeInColor;
            const PG50::TColor& to = m_current.fadeOutColor;
            // Alpha falls from 1 to 0, so the colour moves from the fade-in to the fade-out one.
            // With 0.5 s left of 2 s, alpha is 0.25 and a quarter of the fade-in colour remains.
            m_currentColor = PG50::TColor(to.r + m_alpha * (from.r - to.r), to.g + m_alpha * (from.g - to.g),
                                          to.b + m_alpha * (from.b - to.b), 1.0f);
            if (m_current.object) m_current.object->FireEvent(EventKind::OnFail, false);
            SetSoundLevel(m_current.volume * m_alpha);
            return true;
        }
    }

    // The index must be -1 before the return below, which is how the caller learns that the
    // sequence has ended.
    if (size_t(m_currentIndex) + 1 >= m_items.size()) {
        m_currentIndex = -1;
        ReleaseItemResources();
    } else {
        StartItem(m_currentIndex + 1);
    }
    return m_currentIndex != -1;
}

void cSplashScreen::Draw() {
    if (m_currentIndex < 0) return;
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    if (!renderer) return;
    const PG50::TMat4* screenMatrix = GetAppScreenMatrix();
    const PG50::TMat4 screen = screenMatrix ? *screenMatrix : PG50::TMat4::Identity();
    // The backdrop is filled under the identity matrix, so the screen matrix does not shift or
    // scale it.
    renderer->SetWorldMatrix(PG50::TMat4::Identity());
    renderer->FillRect(renderer->GetViewport(), m_currentColor);

    if (m_current.object) {
        renderer->SetWorldMatrix(screen);
        m_current.object->SetOpacity(std::clamp(m_alpha, 0.0f, 1.0f));
        m_current.object->Draw();
    } else if (m_texture) {
        uint32_t width = 0, height = 0;
        PG50::TPlatform::GetDrawableSize(width, height);
        PG50::TVec2 scale(1.0f, 1.0f);
        GetAppScreenScale(scale);
        PG50::TDrawParams params;
        // The texture is centred in the drawable: a 640 x 480 texture gets the point (-320, -240),
        // and a 1920 x 1080 drawable moves the centre to (960, 540).
        params.matrix = PG50::TMat3::Scale(m_current.scale * scale.x, m_current.scale * scale.y) *
                        PG50::TMat3::Translation(float(width) * 0.5f, float(height) * 0.5f);
        params.point = PG50::TVec2(-float(m_texture->GetWidth()) * 0.5f, -float(m_texture->GetHeight()) * 0.5f);
        params.alpha = std::clamp(m_alpha, 0.0f, 1.0f);
        m_texture->Draw(params);
    }
    renderer->SetWorldMatrix(screen);
}

void cSplashScreen::SetSoundLevel(float level) {
    m_soundLevel = level;
    if (m_sound) m_sound->SetVolume(level, 0.0f);
}

// Runs at the end of the sequence and again from the destructor; each pointer is cleared after
// use, so the second call finds nothing left to free.
void cSplashScreen::ReleaseItemResources() {
    m_texture.reset();
    if (m_video) {
        m_video->Close();
        m_video.reset();
    }
    ReleaseSound();
    // These point into the scene's tree and would dangle once it is deleted.
    for (stSplashItem& item : m_items) item.object = nullptr;
    m_current.object = nullptr;
    delete m_scene;
    m_scene = nullptr;
}

// Without an input manager escape is left untouched, so the caller sets it to false beforehand.
bool cSplashScreen::SkipRequested(bool& escape) {
    cInputManager* input = GetAppCursorManager();
    if (!input) return false;
    escape = input->GetKeyState(cInputManager::kSlotEscape) == cInputManager::kPressed;
    return escape || input->AnyButtonPressed() ||
           input->GetKeyState(cInputManager::kSlotSpace) == cInputManager::kPressed;
}

void cSplashScreen::ReleaseSound() {
    if (!m_sound) return;
    cPlayingSound* sound = m_sound;
    m_sound = nullptr;
    sound->Release(false);
}
