// cSplashScreen: the branding sequence of "branding/settings.xml" that opens
// every run. Each item (a picture, a video or an object of the file's scene,
// with an optional sound) fades in from a colour, is held, and fades out to a
// colour; a skippable item ends early on a click, Space or Escape.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pg50/math.h"
#include "pg50/texture.h"

class cObject;
class cPlayingSound;
class cTheoraVideo;

class cSplashScreen {
public:
    struct stSplashItem {
        // The picture, or the video file when video is set; empty: none.
        std::string image;
        // An id of the sound table; empty: none.
        std::string sound;
        bool video = false;
        PG50::TColor fadeInColor{0.0f, 0.0f, 0.0f, 1.0f};
        PG50::TColor fadeOutColor{0.0f, 0.0f, 0.0f, 1.0f};
        float fadeInTime = 0.0f;
        float fadeOutTime = 0.0f;
        // 0: not skippable; the number of items: a skip ends the sequence.
        int skip = 0;
        float showTime = 1.0f;
        float volume = 1.0f;
        float scale = 1.0f;
        // A descendant of the file's scene (not owned); null without one.
        cObject* object = nullptr;
    };

    // Reads the file; a file that is missing or holds no "splash" element
    // gives no items.
    explicit cSplashScreen(const std::string& fileName);
    virtual ~cSplashScreen();
    cSplashScreen(const cSplashScreen&) = delete;
    cSplashScreen& operator=(const cSplashScreen&) = delete;

    // Starts the item at that position (the caller keeps it in range).
    void StartItem(int index);
    // One frame; false once the sequence has ended.
    bool Update(float dt);
    // The backdrop in the current colour and the item over it.
    void Draw();
    void SetSoundLevel(float level);
    // Lets go of the picture, the video, the sound and the scene.
    void ReleaseItemResources();

    // -1 when no item runs (not started, or ended).
    int GetCurrentIndex() const { return m_currentIndex; }
    // The running item with its remaining times.
    const stSplashItem& GetCurrentItem() const { return m_current; }
    const std::vector<stSplashItem>& GetItems() const { return m_items; }
    float GetAlpha() const { return m_alpha; }
    float GetSoundLevel() const { return m_soundLevel; }
    const PG50::TColor& GetCurrentColor() const { return m_currentColor; }
    cPlayingSound* GetSound() const { return m_sound; }
    cObject* GetScene() const { return m_scene; }
    // The picture, or the texture a video item's frames are written into.
    const PG50::TTextureRef& GetTexture() const { return m_texture; }
    cTheoraVideo* GetVideo() const { return m_video.get(); }

private:
    // Whether a pointer button, Space or Escape went down in this frame, and
    // which.
    static bool SkipRequested(bool& escape);
    void ReleaseSound();

    int m_currentIndex = -1;
    stSplashItem m_current;
    // The running item's own fade times: the remaining ones count down in
    // m_current, and a skip may move the index to another item.
    float m_runningFadeIn = 0.0f;
    float m_runningFadeOut = 0.0f;
    PG50::TTextureRef m_texture;
    std::unique_ptr<cTheoraVideo> m_video;
    cPlayingSound* m_sound = nullptr;
    cObject* m_scene = nullptr;
    float m_alpha = 0.0f;
    float m_soundLevel = 0.0f;
    PG50::TColor m_currentColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<stSplashItem> m_items;
};
