// cCutscene: plays one cutscene file over the running scene. Letterbox bars
// slide in, timed subtitles follow one another with their voice lines, icons
// and back plate, the player may step through them or skip the whole
// cutscene with two buttons (or Space and Escape), and the bars slide out.
// The location keeps running underneath; the cutscene's events drive it.
//
// Two owners: the cutscene screen (cCutsceneState), which runs, draws and
// ends a full cutscene, and a scene object, which keeps a player built by
// "PlayVOFromCutscene" to play a file's voice lines and subtitle texts only
// (through its base cVoiceOverPlayer: the object advances the play time
// while the player does not wait, and deletes it past its length).
//
// The base's play time is the cutscene's clock, its length the duration and
// its paused flag the waiting flag (need-click mode, or a paused voice-over).
//
// The file (and its template, read first with the same reader, so that
// whatever the file gives overrides the template):
//   <root duration= bar_height= appear_time= disappear_time= driven_object=
//         render_gui= rewind_scene= pause_music=>
//     <bar_color r= g= b= a=/>
//     <subtitles width= height= x= y= need_click= padding="t[,l[,b[,r]]]"
//                type=... (a scene text graphic)  |  font= font_size= halign= valign=>
//       <font_color .../>
//       <subtitle start_time= duration= text= vo= icon="a,b" no_back= align= x= y= scale_x=>
//         <offset x= y=/>
//       </subtitle>
//     </subtitles>
//     <skip .../> <skip_all .../> <subtitles_back .../>   (object elements)
//   </root>
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/quad_strip.h"
#include "pg50/math.h"
#include "pg50/str.h"
#include "pg50/xml.h"
#include "scene/voice_over_player.h"

class cGraphics;
class cObject;
class cPlayingSound;
class cXmlDocument;

namespace PG50 {
class TFMODSound;
class TTextGraphic;
}  // namespace PG50

class cCutscene : public cVoiceOverPlayer {
public:
    // Times from data are clamped to 0 ... this, which also bounds the
    // fast-forward of a skip.
    static constexpr float kLongestTime = 3600.0f;
    // The fast-forward's step: the location is updated this much at a time.
    static constexpr float kSkipStep = 0.2f;
    // The buttons come back with this fade when the pointer is over a bar.
    static constexpr float kButtonShowFade = 0.3f;
    // Subtitle alignments: in the top bar, or in the bottom one.
    static constexpr int32_t kAlignTop = 0;
    static constexpr int32_t kAlignBottom = 8;

    struct stSubtitle {
        float start = 0.0f;
        float length = kLongestTime;
        PG50::str text;
        std::string voice;
        // Comma-separated graphic names of the back object's "icons" holder.
        std::string icons;
        bool noBack = false;
        int32_t align = kAlignBottom;
        // Moves the back plate and the skip button when the subtitle starts.
        int32_t x = 0;
        int32_t y = 0;
        float scaleX = 0.0f;
        PG50::TVec2 offset{0.0f, 0.0f};
    };

    // Reads the template (when given and loaded), then the file. A file that
    // cannot be read leaves the defaults: duration 0, no bars, no subtitles.
    cCutscene(const std::string& source, const cXmlDocument* templateDocument);
    // Appends the pictures a player of the file over the template would load
    // for its buttons and back plate, read from the documents alone, and,
    // when asked, the sound ids its subtitles speak ("vo"), in file order.
    static void CollectPictures(const std::string& source, const cXmlDocument* templateDocument,
                                std::vector<std::string>& files, std::vector<std::string>* voices = nullptr);
    // Lets go of the voice lines (one still held elsewhere is stopped with
    // its fade) and the buttons, and unloads a hidden driven object.
    ~cCutscene() override;

    // The cutscene screen's step: subtitles, the clock and the buttons.
    void Update(float dt);
    // Brings the current subtitle up to the clock: its text, back plate,
    // icons and voice line (only for dt > 0).
    void UpdateSubtitles(float dt) override;
    // Bars, back object, subtitle text and buttons, faded by the phase.
    void Draw();
    // One step (to the next subtitle, or the end of the current one in
    // need-click mode) or the whole cutscene, fast-forwarding the location.
    void Skip(bool all);
    // At least one subtitle has a voice line.
    bool HasVoiceOver() const;
    // Pauses or resumes the voice lines with their fades, and makes the
    // clock wait; nothing when the waiting flag already has that value.
    void PauseVoiceOver(bool paused) override;

    // The phase factor: 0 -> 1 over the appear phase, 1 -> 0 over the
    // disappear phase.
    float GetPhaseFactor() const;
    // Either button is shown.
    bool IsSkipShown() const;

    float GetClock() const { return m_playTime; }
    void SetClock(float seconds) { m_playTime = seconds; }
    float GetDuration() const { return m_length; }
    float GetAppearTime() const { return m_appearTime; }
    float GetDisappearStart() const { return m_disappearStart; }
    int32_t GetBarHeight() const { return m_barHeight; }
    PG50::TColor32 GetBarColor() const { return m_barColor; }
    bool IsWaiting() const { return m_paused; }
    bool IsNeedClick() const { return m_needClick; }
    bool IsRenderGui() const { return m_renderGui; }
    bool IsRewindScene() const { return m_rewindScene; }
    bool IsPauseMusic() const { return m_pauseMusic; }
    bool IsSkipAllRequested() const { return m_skipAllRequested; }
    const std::string& GetSource() const { return m_source; }
    const std::string& GetDrivenObject() const { return m_drivenObject; }
    // Top, left, bottom, right.
    const uint8_t* GetPadding() const { return m_padding; }
    int32_t GetTextFlags() const { return m_textFlags; }
    const std::vector<stSubtitle>& GetSubtitles() const { return m_subtitles; }
    // Null while no subtitle shows.
    const stSubtitle* GetCurrentSubtitle() const;
    const std::vector<cPlayingSound*>& GetVoiceSounds() const { return m_voiceSounds; }
    PG50::TTextGraphic* GetFrameworkText() const { return m_frameworkText; }
    cGraphics* GetSceneText() const { return m_sceneText; }
    cObject* GetSkipObject() const { return m_skip; }
    cObject* GetSkipAllObject() const { return m_skipAll; }
    cObject* GetBackObject() const { return m_back; }

private:
    void LoadDocument(const cXmlDocument& document);
    void LoadSubtitles(const PG50::TiXmlNode* element);
    void LoadSubtitle(const PG50::TiXmlNode* element);
    void LoadText(const PG50::TiXmlNode* element);
    // The object element at root/<name>, replacing the template's; the
    // previous object when the document has none.
    cObject* LoadObject(const cXmlDocument& document, const char* name, cObject* previous, bool button);
    void ApplyListRules();

    void PresentSubtitle(const stSubtitle& subtitle, float dt);
    void FitBackPlate(cGraphics* plate);
    void ShowIcons(const stSubtitle& subtitle);
    void UpdateButton(cObject* button, bool& hovered, bool skipAll, float dt);
    void DrawText(float k);
    bool HasPadding() const { return m_padding[0] || m_padding[1] || m_padding[2] || m_padding[3]; }
    cGraphics* GetBackPlate() const;
    cObject* GetIconHolder() const;

    std::string m_source;
    uint32_t m_textBoxWidth = 0;
    uint32_t m_displayHeight = 0;
    int32_t m_barHeight = 0;
    int32_t m_boxWidth = 0;
    int32_t m_boxHeight = 0;
    PG50::TVec2 m_boxPosition{0.0f, 0.0f};
    float m_appearTime = 0.0f;
    float m_disappearTime = 0.0f;
    float m_disappearStart = 0.0f;
    PG50::TTextGraphic* m_frameworkText = nullptr;
    cGraphics* m_sceneText = nullptr;
    // What the framework text is made with; each document reads over it.
    std::string m_font;
    int32_t m_fontSize = 10;
    PG50::TColor m_fontColor{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_textFlags = 5;
    uint8_t m_padding[4] = {0, 0, 0, 0};
    cQuadStrip m_bars;
    cObject* m_skip = nullptr;
    cObject* m_skipAll = nullptr;
    bool m_skipAllRequested = false;
    cObject* m_back = nullptr;
    std::string m_drivenObject;
    bool m_skipHovered = false;
    bool m_skipAllHovered = false;
    bool m_advance = false;
    bool m_needClick = false;
    bool m_renderGui = false;
    PG50::TColor32 m_barColor{0xFF000000u};
    bool m_rewindScene = true;
    bool m_pauseMusic = false;
    std::vector<cPlayingSound*> m_voiceSounds;
    // The voice lines' sounds, decoding ahead of their subtitles from the load on.
    std::vector<boost::shared_ptr<PG50::TFMODSound>> m_preparedVoices;
    std::vector<stSubtitle> m_subtitles;
    // Index into m_subtitles; -1 when none shows.
    int32_t m_current = -1;
};

// Destroys a player and lets go of its voice lines; nothing for null.
void DeleteCutscene(cCutscene* cutscene);
