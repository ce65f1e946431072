// cCutscene: reading the file and its template, the clock, the subtitles with
// their voice lines, the buttons and the skip. Drawing is in
// cutscene_draw.cpp.
#include "game/cutscene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/geometry.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "media/fmod_sound.h"
#include "media/input_manager.h"
#include "media/media_services.h"
#include "media/playing_sound.h"
#include "media/sound_manager.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "pg50/text_graphic.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "script/event.h"

namespace {

using PG50::TiXmlNode;

// Times from data: NaN and negatives give 0, and nothing lasts longer than
// the longest time, so a skip's fast-forward stays bounded.
float ClampTime(float seconds) {
    // The test is negated because a comparison with NaN is false, so NaN lands here together with
    // zero and negatives.
    if (!(seconds > 0.0f)) return 0.0f;
    return std::min(seconds, cCutscene::kLongestTime);
}

// A subtitle's length: 0 or less (or NaN) lasts until the next one starts.
float ClampLength(float seconds) {
    if (!(seconds > 0.0f)) return cCutscene::kLongestTime;
    return std::min(seconds, cCutscene::kLongestTime);
}

cGameController* Controller() {
    return GetGameController();
}

cObject* LocationRoot() {
    cGameController* controller = Controller();
    return controller ? controller->GetCurrentLocationRoot() : nullptr;
}

// A colour component of 0..1 as the byte it is stored as.
uint8_t ColourByte(float value) {
    // NaN fails the comparison and gives 0. The product is cut, not rounded: 0.5 gives 127.5 and
    // is stored as 127.
    if (!(value > 0.0f)) return 0;
    return value >= 1.0f ? 255 : uint8_t(std::trunc(value * 255.0f));
}

// "t", "t,l", "t,l,b" or "t,l,b,r"; any other count gives no padding.
void ReadPadding(const std::string& text, uint8_t padding[4]) {
    std::vector<std::string> values;
    SplitString(text, ",", values, false);
    int v[4] = {0, 0, 0, 0};
    // Clamped to 0..255 so that the casts to bytes below cannot wrap; text that is no number
    // counts as 0.
    for (size_t i = 0; i < values.size() && i < 4; ++i) v[i] = std::clamp(std::atoi(values[i].c_str()), 0, 255);
    int top = 0, left = 0, bottom = 0, right = 0;
    // The short forms mirror sides: "4,10" gives 4 above and below and 10 left and right, and
    // "4,10,6" changes just the bottom to 6. Five values reach the default and leave zeros.
    switch (values.size()) {
        case 1: top = left = bottom = right = v[0]; break;
        case 2: top = bottom = v[0]; left = right = v[1]; break;
        case 3: top = v[0]; left = right = v[1]; bottom = v[2]; break;
        case 4: top = v[0]; left = v[1]; bottom = v[2]; right = v[3]; break;
        default: break;
    }
    // The stored order is top, left, bottom, right; FitBackPlate relies on it when it adds entries
    // 0 and 2 to the text height.
    padding[0] = uint8_t(top);
    padding[1] = uint8_t(left);
    padding[2] = uint8_t(bottom);
    padding[3] = uint8_t(right);
}

// The alignment flags of "halign" and "valign"; false when neither is given.
bool ReadTextFlags(const TiXmlNode* element, int32_t& flags) {
    std::string horizontal, vertical;
    const bool hasH = XmlGetString(element, "halign", horizontal);
    const bool hasV = XmlGetString(element, "valign", vertical);
    if (!hasH && !hasV) return false;
    // Cleared only once an attribute was found, so an element with neither keeps the flags read
    // before. Giving just one of the two drops the earlier flag of the other direction as well.
    // Words not tested below, such as "left" or "top", add no flag.
    flags = 0;
    if (horizontal == "center") flags |= PG50::TTextGraphic::kHCenter;
    if (horizontal == "right") flags |= PG50::TTextGraphic::kHRight;
    if (vertical == "center") flags |= PG50::TTextGraphic::kVCenter;
    if (vertical == "bottom") flags |= PG50::TTextGraphic::kVBottom;
    return true;
}

PG50::str LookUpSubtitle(const std::string& id) {
    const PG50::TStringTable* table = PG50::TPlatform::GetStringTable();
    // Without a string table the lookup counts as a missing entry, so the id itself is shown in
    // place of the text.
    PG50::str text = table ? table->GetString(id) : PG50::str(PG50::TStringTable::kMissing);
    if (text == PG50::TStringTable::kMissing) {
        PG50::pfWriteDbg("Cutscene: strings.xml doesn't contain text for subtitle %s", id.c_str());
        return PG50::str(id);
    }
    return text;
}

}  // namespace

// --- Loading ---

cCutscene::cCutscene(const std::string& source, const cXmlDocument* templateDocument) : m_source(source) {
    bool fullscreen = false;
    // The display width serves as the text width when no box width is given, so it must be known
    // before the documents are loaded.
    PG50::TPlatform::GetDisplay(m_textBoxWidth, m_displayHeight, fullscreen);
    // The template goes first, so that the file is read on top of it and can replace its values
    // and objects.
    if (templateDocument && templateDocument->IsLoaded()) LoadDocument(*templateDocument);
    const cXmlDocument file(source);
    if (file.IsLoaded()) {
        LoadDocument(file);
    } else {
        PG50::pfWriteDbg("Cutscene: %s cannot be read", source.c_str());
    }
    // The times are clamped after both documents are read, and before anything is derived from
    // them.
    m_appearTime = ClampTime(m_appearTime);
    m_disappearTime = ClampTime(m_disappearTime);
    m_length = ClampTime(m_length);
    // The clock value at which the closing part begins: a length of 10 with a disappear time of 1
    // gives 9.
    m_disappearStart = m_length - m_disappearTime;
    // Needs the final m_length, since in need-click mode the last subtitle is stretched to it.
    ApplyListRules();
    // The voices are prepared ahead of play and the results are held in m_preparedVoices. Without
    // a sound manager, or when a sound cannot be prepared, the cutscene goes on without them.
    if (cSoundManager* sound = GetSoundManager()) {
        for (const stSubtitle& subtitle : m_subtitles) {
            if (subtitle.voice.empty()) continue;
            if (auto prepared = sound->PrepareSound(subtitle.voice)) m_preparedVoices.push_back(std::move(prepared));
        }
    }
}

// Finds the pictures, and on request the voice names, that a cutscene will need without creating
// any of its objects. It has to follow the same reading rules as LoadDocument, so a change there
// needs its match here.
void cCutscene::CollectPictures(const std::string& source, const cXmlDocument* templateDocument,
                                std::vector<std::string>& files, std::vector<std::string>* voices) {
    const cXmlDocument file(source);
    // As the documents are read: the template, then the file, whose objects
    // replace the template's; a document's single-step button is made only
    // while a click is waited for as far as that document.
    bool needClick = false;
    // One slot for each name in the loop below. A later document overwrites the slot, so pictures
    // of a replaced object are not collected.
    const TiXmlNode* objects[3] = {nullptr, nullptr, nullptr};
    for (const cXmlDocument* document : {templateDocument, &file}) {
        if (!document || !document->IsLoaded()) continue;
        if (const TiXmlNode* subtitles = XmlFindNode(document->GetDocument(), "root/subtitles")) {
            XmlGetBool(subtitles, needClick, "need_click");
            // A document's subtitles replace the ones read before, as in
            // the player.
            if (voices) {
                voices->clear();
                for (const TiXmlNode* child = subtitles->FirstChild("subtitle"); child;
                     child = child->NextSibling("subtitle")) {
                    std::string voice;
                    if (child->ToElement() && XmlGetString(child, "vo", voice) && !voice.empty())
                        voices->push_back(std::move(voice));
                }
            }
        }
        int i = 0;
        for (const char* name : {"skip", "skip_all", "subtitles_back"}) {
            const TiXmlNode* node = XmlFindNode(document->GetDocument(), std::string("root/") + name);
            // Slot 0 is the single-step button, the one that depends on need_click. A node left
            // out here keeps what the template put in the slot.
            if (node && (i != 0 || needClick)) objects[i] = node;
            ++i;
        }
    }
    // The nodes belong to their documents, so they are used while both are still loaded.
    for (const TiXmlNode* node : objects) {
        if (const PG50::TiXmlElement* element = node ? node->ToElement() : nullptr)
            cGraphics::CollectPicturesFromXml(element, files);
    }
}

// Runs once for the template and once for the file, so each step has to work on top of an earlier
// read. The bar height comes before the subtitles, which choose their box by it.
void cCutscene::LoadDocument(const cXmlDocument& document) {
    const TiXmlNode* root = XmlFindNode(document.GetDocument(), "root");
    if (!root) return;
    XmlGetFloat(root, "duration", m_length);
    XmlGetInt(root, "bar_height", m_barHeight);
    XmlGetFloat(root, "appear_time", m_appearTime);
    XmlGetFloat(root, "disappear_time", m_disappearTime);
    XmlGetString(root, "driven_object", m_drivenObject);
    XmlGetBool(root, m_renderGui, "render_gui");
    XmlGetBool(root, m_rewindScene, "rewind_scene");
    XmlGetBool(root, m_pauseMusic, "pause_music");
    // Starts from the present colour, and m_barColor is written again only when the document gives
    // one.
    PG50::TColor colour = m_barColor.ToColor();
    if (XmlGetColor("bar_color", root, colour)) {
        m_barColor = PG50::TColor32(ColourByte(colour.r), ColourByte(colour.g), ColourByte(colour.b),
                                    ColourByte(colour.a));
    }
    if (const TiXmlNode* subtitles = XmlFindNode(root, "subtitles")) LoadSubtitles(subtitles);
    // LoadSubtitles has to run first, because it reads need_click. The previous object is passed
    // in each time and comes back unchanged when this document does not define a new one.
    if (m_needClick) m_skip = LoadObject(document, "skip", m_skip, true);
    m_skipAll = LoadObject(document, "skip_all", m_skipAll, true);
    m_back = LoadObject(document, "subtitles_back", m_back, false);
}

void cCutscene::LoadSubtitles(const TiXmlNode* element) {
    // A document's subtitles replace the earlier list instead of adding to it. m_current is an
    // index into that list, so it is reset along with it.
    m_subtitles.clear();
    m_current = -1;
    // Without bars the subtitles have a box of their own. With bars these attributes are ignored,
    // and LoadText falls back to the bar height when no box height was set.
    if (m_barHeight == 0) {
        XmlGetInt(element, "width", m_boxWidth);
        XmlGetInt(element, "height", m_boxHeight);
        XmlGetFloat(element, "x", m_boxPosition.x);
        XmlGetFloat(element, "y", m_boxPosition.y);
    }
    XmlGetBool(element, m_needClick, "need_click");
    std::string padding;
    if (XmlGetString(element, "padding", padding)) ReadPadding(padding, m_padding);
    // Comes after the box is read, because the framework text is created with that size.
    LoadText(element);
    m_subtitles.reserve(8);
    for (const TiXmlNode* child = element->FirstChild("subtitle"); child; child = child->NextSibling("subtitle")) {
        if (child->ToElement()) LoadSubtitle(child);
    }
}

void cCutscene::LoadText(const TiXmlNode* element) {
    std::string type;
    // A non-empty type selects the scene graphic, otherwise the framework text is used. At most
    // one of the two exists at a time, and the code that shows or measures text tests both
    // pointers.
    if (XmlGetString(element, "type", type) && !type.empty()) {
        // A scene graphic read from the element itself.
        delete m_frameworkText;
        // Must be cleared, since this branch returns without making a new framework text and later
        // code tests the pointer.
        m_frameworkText = nullptr;
        if (m_sceneText) m_sceneText->Release();
        m_sceneText = new cGraphics();
        m_sceneText->LoadFromXml(element);
        m_sceneText->Load();
        return;
    }
    XmlGetString(element, "font", m_font);
    XmlGetInt(element, "font_size", m_fontSize);
    XmlGetColor("font_color", element, m_fontColor);
    ReadTextFlags(element, m_textFlags);
    // A scene text of the template keeps its own look; otherwise the
    // framework text is made anew with what both documents gave.
    if (m_sceneText) return;
    delete m_frameworkText;
    // The display width is unsigned, so it is capped at the largest signed value before the cast.
    // A box size of 0 or less means none was given.
    const int32_t width = m_boxWidth > 0 ? m_boxWidth : int32_t(std::min<uint32_t>(m_textBoxWidth, INT32_MAX));
    const int32_t height = m_boxHeight > 0 ? m_boxHeight : m_barHeight;
    m_frameworkText =
        PG50::TTextGraphic::Create(PG50::str(), width, height, m_textFlags, PG50::str(m_font), m_fontSize, m_fontColor);
}

void cCutscene::LoadSubtitle(const TiXmlNode* element) {
    stSubtitle subtitle;
    XmlGetFloat(element, "start_time", subtitle.start);
    subtitle.start = ClampTime(subtitle.start);
    // Starts from the default length, so a subtitle without a duration goes through the same
    // clamp. A duration of 0 becomes the longest time here, and ApplyListRules then cuts it at the
    // next start.
    float length = subtitle.length;
    XmlGetFloat(element, "duration", length);
    subtitle.length = ClampLength(length);
    std::string id;
    if (XmlGetString(element, "text", id)) subtitle.text = LookUpSubtitle(id);
    XmlGetString(element, "vo", subtitle.voice);
    XmlGetString(element, "icon", subtitle.icons);
    XmlGetBool(element, subtitle.noBack, "no_back");
    std::string align;
    // Any other word leaves the default alignment.
    if (XmlGetString(element, "align", align) && align == "top") subtitle.align = kAlignTop;
    XmlGetInt(element, "x", subtitle.x);
    XmlGetInt(element, "y", subtitle.y);
    XmlGetFloat(element, "scale_x", subtitle.scaleX);
    XmlGetVec2("offset", element, subtitle.offset);
    // Before the first later start; equal starts keep the file's order.
    auto at = std::find_if(m_subtitles.begin(), m_subtitles.end(),
                           [&](const stSubtitle& other) { return other.start > subtitle.start; });
    // The list stays sorted by start, which ApplyListRules and Skip need when they take the
    // following entry as the next one in time.
    m_subtitles.insert(at, std::move(subtitle));
}

cObject* cCutscene::LoadObject(const cXmlDocument& document, const char* name, cObject* previous, bool button) {
    const TiXmlNode* node = XmlFindNode(document.GetDocument(), std::string("root/") + name);
    const PG50::TiXmlElement* element = node ? node->ToElement() : nullptr;
    // Without the element the earlier object stays, so a template's button survives a file that
    // does not mention it.
    if (!element) return previous;
    // The old object goes before its replacement is made; the caller stores the returned pointer
    // over the old one.
    if (previous) DestroyObject(previous);
    std::string type;
    XmlGetString(element, "type", type);
    cObject* object = CreateObjectByType(type);
    object->LoadFromXml(const_cast<cXmlDocument*>(&document), element);
    object->LoadResources();
    // The buttons fade in with the bars; the back object is there at once.
    if (button) {
        // Hidden at once first, so that the fade on the next line starts from a hidden button.
        object->SetVisible(false, 0.0f, false);
        object->SetVisible(true, m_appearTime, false);
    } else {
        object->SetVisible(true, 0.0f, false);
    }
    return object;
}

// Settles the lengths once the whole list is known. Afterwards no subtitle runs into the next one,
// so at most one matches a given time.
void cCutscene::ApplyListRules() {
    if (m_subtitles.size() >= 2) {
        for (size_t i = 0; i + 1 < m_subtitles.size(); ++i) {
            stSubtitle& subtitle = m_subtitles[i];
            const float next = m_subtitles[i + 1].start;
            // A subtitle at 2 lasting 5 with the next at 4 is cut to 2. Of two with equal starts
            // the earlier gets length 0, so it never matches a time in UpdateSubtitles. Shorter
            // ones keep their length and leave a gap.
            if (subtitle.start + subtitle.length > next) subtitle.length = next - subtitle.start;
        }
    }
    // In need-click mode the last subtitle stays until the final click.
    if (m_needClick && !m_subtitles.empty()) {
        stSubtitle& last = m_subtitles.back();
        // Replaces the length given in the file: with a cutscene of 20 and a start of 15 it
        // becomes 5. Skip uses this end as its target for the final click.
        last.length = m_length - last.start;
    }
}

// --- Destruction ---

cCutscene::~cCutscene() {
    delete m_frameworkText;
    // A button may be the one whose click is running this.
    for (cObject* object : {m_skip, m_skipAll, m_back}) {
        if (object) DestroyObject(object);
    }
    if (m_sceneText) m_sceneText->Release();
    std::vector<cPlayingSound*> sounds;
    // The list is swapped out first, so m_voiceSounds is already empty while the records are being
    // released.
    sounds.swap(m_voiceSounds);
    for (cPlayingSound* record : sounds) record->Release(false);
    if (m_drivenObject.empty()) return;
    // Only the name of the driven object is kept, so it is looked up in the location that is
    // current now and may not be found. Its resources are unloaded only if it is not visible, as a
    // visible one still needs them.
    cObject* root = LocationRoot();
    cObject* driven = root ? root->ResolveObject(m_drivenObject) : nullptr;
    if (driven && !driven->IsVisible()) driven->UnloadResources();
}

void DeleteCutscene(cCutscene* cutscene) {
    // The class is complete here, so its destructor runs even for callers that only know the name.
    // Null does nothing.
    delete cutscene;
}

// --- Queries ---

bool cCutscene::HasVoiceOver() const {
    return std::any_of(m_subtitles.begin(), m_subtitles.end(), [](const stSubtitle& s) { return !s.voice.empty(); });
}

const cCutscene::stSubtitle* cCutscene::GetCurrentSubtitle() const {
    // Covers both -1, for no subtitle, and an index past the list. The returned pointer goes into
    // m_subtitles and is valid only until that list changes.
    if (m_current < 0 || size_t(m_current) >= m_subtitles.size()) return nullptr;
    return &m_subtitles[size_t(m_current)];
}

bool cCutscene::IsSkipShown() const {
    return (m_skip && m_skip->IsVisible()) || (m_skipAll && m_skipAll->IsVisible());
}

cGraphics* cCutscene::GetBackPlate() const {
    // Null without a back object or a "back" graphic in it, so callers check the result.
    return m_back ? m_back->FindGraphics("back") : nullptr;
}

cObject* cCutscene::GetIconHolder() const {
    return m_back ? m_back->FindChild("icons", true) : nullptr;
}

void cCutscene::PauseVoiceOver(bool paused) {
    // m_paused is also the flag for waiting on a click. Setting it here therefore stops subtitle
    // changes as well and, once the bars are in, the clock.
    if (m_paused == paused) return;
    m_paused = paused;
    for (cPlayingSound* record : m_voiceSounds) record->SetPaused(paused, false, false);
}

// --- The clock ---

void cCutscene::Update(float dt) {
    // In the closing part just the clock runs on; subtitles and buttons are no longer updated.
    if (m_playTime >= m_disappearStart) {
        m_playTime += dt;
        return;
    }
    // Runs before the clock moves, because it may set m_paused, which then holds the clock in this
    // same frame.
    UpdateSubtitles(dt);
    if (m_sceneText) m_sceneText->Update(dt, false);
    // Waiting for a click holds the clock, once the bars are in.
    if (!(m_paused && m_appearTime < m_playTime)) m_playTime += dt;
    if (m_appearTime < m_playTime) {
        // The skip-all button must come first: the single-step button reads m_skipAllHovered to
        // ignore a release over it, and needs this frame's value.
        UpdateButton(m_skipAll, m_skipAllHovered, true, dt);
        UpdateButton(m_skip, m_skipHovered, false, dt);
    }
}

void cCutscene::UpdateSubtitles(float dt) {
    const stSubtitle* current = GetCurrentSubtitle();
    // The icons go on being updated while a click is waited for, so this stands before the test of
    // m_paused.
    if (current && !current->icons.empty()) {
        if (cObject* holder = GetIconHolder()) holder->Update(dt);
    }
    if (m_paused) return;

    // The time the clock will reach in this frame, as Update adds dt only afterwards.
    const float at = m_playTime + dt;
    int32_t candidate = -1;
    for (size_t i = 0; i < m_subtitles.size(); ++i) {
        const stSubtitle& s = m_subtitles[i];
        // The start belongs to the subtitle and the end does not: with 2 to 4 and 4 to 6, time 4
        // picks the second. A gap leaves -1.
        if (s.start <= at && at < s.start + s.length) candidate = int32_t(i);
    }
    if (candidate == m_current) return;
    // The time of the shown subtitle is over, but without a click it must not change. The first
    // pass sets m_paused, and later ones return above until Skip clears it and sets m_advance,
    // which lets one change through.
    if (m_needClick && !m_advance && m_current >= 0) {
        // The subtitle stays until a click.
        m_paused = true;
        return;
    }
    // Used up by this change, so the next subtitle waits for its own click.
    m_advance = false;
    m_current = candidate;
    // In a gap the icons are hidden here; GetCurrentSubtitle gives null for as long as the gap
    // lasts.
    if (candidate < 0) {
        cObject* holder = GetIconHolder();
        if (holder && holder->IsVisible()) holder->SetVisible(false, 0.0f, false);
    } else {
        PresentSubtitle(m_subtitles[size_t(candidate)], dt);
    }
    // The last subtitle reaches to the end of the cutscene, so no later candidate would start the
    // wait for it. It begins as soon as the subtitle is shown.
    if (m_needClick && !m_paused && m_current >= 0 && size_t(m_current) + 1 == m_subtitles.size()) m_paused = true;
}

void cCutscene::PresentSubtitle(const stSubtitle& subtitle, float dt) {
    cGameController* controller = Controller();
    // The controller's video subtitles object, if there is one, gets the same text in addition to
    // the cutscene's own.
    if (cObject* videoSubtitles = controller ? controller->GetVideoSubtitlesObject() : nullptr) {
        if (cGraphics* text = videoSubtitles->FindGraphics("text")) text->SetText(subtitle.text, true, true);
    }

    cGraphics* plate = GetBackPlate();
    if (plate) {
        // Both zero means no move. With the plate at x 100, shifts of 20 and then -5 put it at 120
        // and then 115.
        if (subtitle.x != 0 || subtitle.y != 0) {
            // Shifts add up: data gives moves relative to the last subtitle.
            const PG50::TVec2 shift(float(subtitle.x), float(subtitle.y));
            const PG50::TVec2& at = plate->GetPosition();
            plate->SetPosition(PG50::TVec2(at.x + shift.x, at.y + shift.y));
            if (m_frameworkText) m_frameworkText->SetTextRect(plate->GetWidth(), 400);
            if (m_sceneText) m_sceneText->SetTextRect(plate->GetWidth(), 400);
            // The single-step button moves along with the plate; the skip-all button stays where
            // it is.
            if (m_skip) {
                const PG50::TVec2& skipAt = m_skip->GetPosition();
                m_skip->SetPosition(PG50::TVec2(skipAt.x + shift.x, skipAt.y + shift.y));
            }
        }
        // Zero means the width scale is left alone. The vertical scale is kept here, because
        // FitBackPlate sets it from the text.
        if (subtitle.scaleX != 0.0f) plate->SetScale(PG50::TVec2(subtitle.scaleX, plate->GetScale().y));
    }

    // The new text must be set before FitBackPlate measures it below.
    if (m_frameworkText) m_frameworkText->SetText(subtitle.text);
    if (m_sceneText) {
        m_sceneText->SetText(subtitle.text, true, true);
        m_sceneText->Update(dt, false);
    }

    // A step of no length shows the subtitle but does not start its voice.
    if (dt > 0.0f && !subtitle.voice.empty()) {
        if (cSoundManager* sound = GetSoundManager()) {
            // The record is kept so that PauseVoiceOver can reach the playing voice and the
            // destructor can release it.
            if (cPlayingSound* record = sound->PlaySound(subtitle.voice, true)) m_voiceSounds.push_back(record);
        }
    }

    // Without padding the plate is neither shown, hidden nor fitted here. A no_back subtitle hides
    // it until the next one without that mark shows it again.
    if (HasPadding() && plate) {
        if (subtitle.noBack) {
            plate->SetVisible(false, 0.0f);
        } else {
            plate->SetVisible(true, 0.0f);
            FitBackPlate(plate);
        }
        plate->Update(dt, false);
    }

    // A subtitle without icons does not touch the holder, so icons already shown stay until a gap
    // or another list.
    if (m_back && !subtitle.icons.empty()) ShowIcons(subtitle);
}

void cCutscene::FitBackPlate(cGraphics* plate) {
    float textHeight = 0.0f;
    if (m_frameworkText) {
        // Spacing lies between lines, so one is taken off the end: two lines of 20 with spacing 4
        // give 2 * 24 - 4 = 44.
        const float spacing = float(m_frameworkText->GetLinePadding());
        textHeight = float(m_frameworkText->GetLineCount()) * (float(m_frameworkText->GetLineHeight()) + spacing) -
                     spacing;
    } else if (m_sceneText) {
        PG50::TRect bounds;
        // Widened to 64 bits so that the subtraction cannot overflow.
        if (m_sceneText->GetTextBounds(bounds)) textHeight = float(int64_t(bounds.bottom) - bounds.top);
    }
    const float wanted = textHeight + float(m_padding[0]) + float(m_padding[2]);
    const PG50::TVec2 scale = plate->GetScale();
    const float height = float(plate->GetHeight()) * scale.y;
    // A plate without height, or squashed flat, cannot be stretched to fit.
    if (height == 0.0f || scale.y == 0.0f) return;
    // Dividing by the present scale gives the plate's own height, so repeated fits do not build on
    // each other. With 54 wanted and a plate 27 high the scale becomes 2, whatever it was before.
    plate->SetScale(PG50::TVec2(scale.x, wanted / (height / scale.y)));
}

void cCutscene::ShowIcons(const stSubtitle& subtitle) {
    cObject* holder = GetIconHolder();
    if (!holder) return;
    holder->SetVisible(true, 0.0f, false);
    // Everything is hidden first, so that icons of an earlier subtitle do not stay beside the new
    // ones.
    for (cGraphics* graphics : holder->GetGraphics()) graphics->SetVisible(false, 0.0f);
    std::vector<std::string> names;
    SplitString(subtitle.icons, ",", names, false);
    // A first name starting with "-" leaves all the graphics hidden. Data can clear earlier icons
    // this way, which an empty list does not do, as PresentSubtitle then skips this call.
    if (names.empty() || (!names.front().empty() && names.front()[0] == '-')) return;
    cGameController* controller = Controller();
    for (const std::string& name : names) {
        if (cGraphics* icon = holder->FindGraphics(name)) icon->SetVisible(true, 0.0f);
        // Sent for each name, even when the holder has no graphic called that.
        if (controller) controller->SendMessageWithFlag(holder, "$" + name, false);
    }
}

// --- The buttons ---

void cCutscene::UpdateButton(cObject* button, bool& hovered, bool skipAll, float dt) {
    if (!button) return;
    cInputManager* input = GetAppCursorManager();
    const PG50::TPoint pointer = input ? input->pointer : PG50::TPoint();
    if (m_playTime < m_disappearStart || m_length < 0.0f) {
        // With a display 600 high and bars of 80, this is y below 80 or above 520. The sum is done
        // in 64 bits, since the height is unsigned and could wrap.
        const bool overBar =
            pointer.y < m_barHeight || int64_t(pointer.y) > int64_t(m_displayHeight) - int64_t(m_barHeight);
        if (overBar && !button->IsVisible()) button->SetVisible(true, kButtonShowFade, false);
        const bool inside = PointInRect(PG50::TVec2(float(pointer.x), float(pointer.y)), button->GetBoundingRect());
        // The events fire only when the pointer crosses the edge, not on each frame. The state is
        // held in the caller's member through the reference.
        if (inside != hovered) {
            hovered = inside;
            button->FireEvent(inside ? EventKind::OnMouseEnter : EventKind::OnMouseLeave, false);
        }
    } else if (button->IsVisible()) {
        // Update stops calling this once the closing part has begun, so it is reached in the frame
        // that crosses into it. The fade takes the time left: with a length of 10 and the clock at
        // 9.25 it lasts 0.75.
        button->SetVisible(false, m_length - m_playTime, false);
    }
    button->Update(dt);

    if (!(m_appearTime < m_playTime) || !input) return;
    const bool released = input->GetButtonState(0) == cInputManager::kReleased;
    // Skip-all needs a release over its button, or Escape. The single step takes a release
    // anywhere else on the screen, or Space, so its own button need not be under the pointer.
    const bool clicked =
        skipAll ? (released && m_skipAllHovered) ||
                      input->GetKeyState(cInputManager::kSlotEscape) == cInputManager::kPressed
                : (released && !m_skipAllHovered) ||
                      input->GetKeyState(cInputManager::kSlotSpace) == cInputManager::kPressed;
    if (!clicked) return;
    // The button's handlers run before Skip moves the clock.
    button->FireEvent(EventKind::OnMouseClick, false);
    if (skipAll) {
        m_skipAllRequested = true;
        Skip(true);
    } else {
        // With one subtitle or none there is nothing to step to, so the single step skips the
        // whole cutscene.
        Skip(m_subtitles.size() < 2);
    }
    if (m_playTime >= m_disappearStart) input->ApplyCursor();
}

// --- Skipping ---

void cCutscene::Skip(bool all) {
    // The start of the closing part is the target unless a nearer one is found below. It also
    // serves a single step when no subtitle follows.
    float target = m_disappearStart;
    if (!all) {
        size_t running = m_subtitles.size();
        for (size_t i = 0; i < m_subtitles.size(); ++i) {
            const stSubtitle& s = m_subtitles[i];
            // Both ends are excluded, so a clock exactly on a start or an end counts as between
            // subtitles and goes to the next later start.
            if (s.start < m_playTime && m_playTime < s.start + s.length) {
                running = i;
                break;
            }
        }
        if (running == m_subtitles.size()) {
            for (const stSubtitle& s : m_subtitles) {
                // The list is sorted, so the first later start is the nearest one.
                if (s.start > m_playTime) {
                    target = s.start;
                    break;
                }
            }
        } else if (m_needClick) {
            // Goes to the end of the running subtitle and not to the next start, so a gap between
            // them still plays. With 0 to 3 and the next at 5, the target is 3. For the last
            // subtitle this is the end of the cutscene.
            target = m_subtitles[running].start + m_subtitles[running].length;
        } else if (running + 1 < m_subtitles.size()) {
            target = m_subtitles[running + 1].start;
        }
    } else {
        // Otherwise UpdateSubtitles could stop for a click again.
        m_needClick = false;
    }
    // Clearing m_paused lets the clock run, and m_advance lets UpdateSubtitles leave the current
    // subtitle without another wait.
    m_paused = false;
    m_advance = true;

    // Nothing new is heard while the scene runs ahead; the engine switch
    // goes back to what it was (a script may have had it off).
    cSoundManager* sound = GetSoundManager();
    bool engineWasOn = true;
    if (sound) {
        sound->StopGroup("sound");
        sound->StopGroup("vo");
        // Read before the switch is turned off, so that the true earlier state is put back at the
        // end.
        engineWasOn = sound->IsEngineEnabled();
        sound->SetEngineEnabled(false);
    }
    cGameController* controller = Controller();
    // A single step runs the scene forward even without rewind_scene, so that it stays in step
    // with the clock; only a full skip may jump.
    if (m_rewindScene || !all) {
        while (target > m_playTime) {
            // The clock is cut to the target on the last pass, while the scene still gets a full
            // step. With a step of 0.1, going from 3 to 3.25 takes three passes, so the scene can
            // end slightly ahead.
            m_playTime = std::min(m_playTime + kSkipStep, target);
            // Looked up on each pass, so that a location changed by an update is followed and no
            // old root is used.
            if (cObject* root = LocationRoot()) root->Update(kSkipStep);
            if (m_renderGui && controller) {
                if (cObject* gui = controller->GetGuiRoot()) gui->Update(kSkipStep);
            }
        }
    } else {
        // Puts the clock past the end at once, without running the scene in between.
        m_playTime = m_length + 1.0f;
    }
    // The handlers run above may have replaced the sound manager.
    if ((sound = GetSoundManager())) sound->SetEngineEnabled(engineWasOn);

    // Looked up again, because the steps above may have changed the location.
    cObject* root = LocationRoot();
    // The flag is set for a skip asked for through the skip-all button or Escape, not for a single
    // step that turned into a full skip. No root counts as not being in the main menu.
    if (m_skipAllRequested && !(root && root->GetName() == "main_menu")) {
        m_skipAllRequested = false;
        if (controller) controller->SetFlag("cutscene_has_been_skipped", true);
    }
    // A single step also clicks the driven object, so that it moves on with the subtitles. A full
    // skip leaves it alone.
    if (!all && !m_drivenObject.empty() && root) {
        if (cObject* driven = root->ResolveObject(m_drivenObject)) driven->FireEvent(EventKind::OnMouseClick, true);
    }
}
