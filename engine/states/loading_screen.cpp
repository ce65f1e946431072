/*
 * Shows how far loading has come, either through an animated scene or through a background picture
 * with a growing bar. One progress number drives it all: Update passes it to the scene, the dots
 * and the percent text, then stores it for the bar and for the next step. The settings are shared
 * by all screens and must be read before LoadPictures, which takes the picture names from them. A
 * scene, once set, replaces both pictures in Draw.
 */
#include "states/loading_screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include <fmt/printf.h>

#include "core/app_services.h"
#include "core/geometry.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "objects/static_text.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/random.h"
#include "pg50/renderer.h"
#include "pg50/string_table.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

// The screen constructed last, not owned here.
cLoadingScreen* g_current = nullptr;

constexpr int32_t kStaticTextClassCode = 2;
void ShowGraphic(cGraphics* graphic, bool visible, float opacity) {
    graphic->SetVisible(visible, 0.0f);
    graphic->SetOpacity(opacity);
}

}  // namespace

cLoadingScreen::cLoadingScreen() {
    g_current = this;
}

cLoadingScreen::~cLoadingScreen() {
    // An older screen destroyed after a newer one was made must not clear the newer one's entry.
    if (g_current == this) g_current = nullptr;
    delete m_scene;
    m_scene = nullptr;
    m_background.reset();
    m_progressBar.reset();
}

cLoadingScreen* cLoadingScreen::GetCurrent() {
    return g_current;
}

stLoadingScreenSettings& cLoadingScreen::GetSettings() {
    static stLoadingScreenSettings settings;
    return settings;
}

bool cLoadingScreen::LoadSettings(const PG50::TiXmlNode* element, cXmlDocument*) {
    if (!element) return false;
    stLoadingScreenSettings& settings = GetSettings();
    XmlGetString(element, "back", settings.back);
    XmlGetString(element, "progress_bar", settings.progressBar);
    XmlGetString(element, "scene", settings.scene);
    XmlGetString(element, "dotted_progress", settings.dottedProgress);
    XmlGetString(element, "gameplay_tips", settings.gameplayTips);
    XmlGetFloat(element, "tips_per_second", settings.tipsPerSecond);
    XmlGetString(element, "percent_progress", settings.percentProgress);
    // The result depends only on the bar position; other values that cannot be read are not
    // reported.
    return XmlGetVec2("bar_position", element, settings.barPosition);
}

// Takes ownership: the earlier scene is deleted, and this one goes with the screen or the next
// call. The check for the same pointer keeps it from deleting the scene it is about to store. Null
// brings the pictures back.
void cLoadingScreen::SetScene(cObject* scene) {
    if (scene == m_scene) return;
    delete m_scene;
    m_scene = scene;
}

void cLoadingScreen::LoadPictures() {
    const stLoadingScreenSettings& settings = GetSettings();
    // An empty name gives an empty reference, which Draw skips.
    m_background = settings.back.empty() ? PG50::TTextureRef() : PG50::TTexture::Get(settings.back);
    m_progressBar = settings.progressBar.empty() ? PG50::TTextureRef() : PG50::TTexture::Get(settings.progressBar);
}

// ---- Progress ----

void cLoadingScreen::Update(float progress) {
    if (m_scene) {
        // The scene's animations advance with the loading, not with time.
        m_scene->Update(progress - m_progress);
        UpdateDots(progress);
        UpdateTips();
        // Sent on every call with full progress, not just the first, so the scene's handler has to
        // bear repeats.
        if (progress >= 1.0f)
            if (cGameController* controller = GetGameController())
                controller->SendMessageWithFlag(m_scene, "$loading_complete", false);
        UpdatePercent(progress);
    }
    // Stored last because the scene's step is the difference to the previous value: going from
    // 0.25 to 0.5 advances it by 0.25. The clamp also keeps the bar's cut within its picture.
    m_progress = std::clamp(progress, 0.0f, 1.0f);
}

// Spreads the progress over the dots in order. With four dots at 0.6, the first two are full, the
// third gets opacity 0.6 x 4 - 2 = 0.4 and the fourth is hidden.
void cLoadingScreen::UpdateDots(float progress) {
    const std::string& name = GetSettings().dottedProgress;
    if (name.empty()) return;
    cObject* dots = m_scene->FindChild(name, true);
    if (!dots) return;
    const std::vector<cGraphics*>& graphics = dots->GetGraphics();
    const float count = float(graphics.size());
    bool filling = true;
    for (size_t i = 0; i < graphics.size(); ++i) {
        cGraphics* dot = graphics[i];
        if (!filling) {
            ShowGraphic(dot, false, 0.0f);
            continue;
        }
        if (progress - float(i + 1) / count >= 0.0f) {
            ShowGraphic(dot, true, 1.0f);
            continue;
        }
        // At most one dot is partly lit; all later ones are hidden by the branch above.
        filling = false;
        const float share = progress * count - float(i);
        // Progress exactly on a dot's edge gives a share of 0: with four dots at 0.5 the third
        // stays hidden.
        if (share <= 0.0f)
            ShowGraphic(dot, false, 0.0f);
        else
            ShowGraphic(dot, true, std::min(share, 1.0f));
    }
}

void cLoadingScreen::UpdateTips() {
    const stLoadingScreenSettings& settings = GetSettings();
    if (settings.gameplayTips.empty()) return;
    cObject* tips = m_scene->FindChild(settings.gameplayTips, true);
    if (!tips || tips->GetGraphics().empty()) return;

    const uint32_t now = PG50::TPlatform::GetTime();
    // The first tip appears at once, whatever the rate.
    bool due = !m_tipShown;
    // A rate of 0 (or none, or nonsense) keeps the first tip for good.
    const float rate = settings.tipsPerSecond;
    if (!due && std::isfinite(rate) && rate > 0.0f) {
        // In float, as the rate is given: 0.2 tips a second is 5000 ms.
        const double period = std::floor(double(1000.0f / rate));
        // The comparison is strict, so with a period of 5000 ms the tip changes only after more
        // than 5000 ms.
        due = double(PG50::TPlatform::ElapsedMs(m_lastTipTime, now)) > period;
    }
    if (!due) return;

    const std::vector<cGraphics*>& graphics = tips->GetGraphics();
    const int shown = NextTip(int(graphics.size()));
    // Tips are switched by opacity alone, and just one is opaque at a time.
    for (size_t i = 0; i < graphics.size(); ++i) graphics[i]->SetOpacity(int(i) == shown ? 1.0f : 0.0f);
    m_lastTipTime = now;
    m_tipShown = true;
}

// Draws from a bag without putting back, so each tip of an unchanged list appears once before any
// repeats. The last tip of one bag can still be the first of the next.
int cLoadingScreen::NextTip(int count) {
    if (m_tipBag.empty())
        for (int i = 0; i < count; ++i) m_tipBag.push_back(i);
    // The bag may hold tips of a larger list of an earlier call.
    std::erase_if(m_tipBag, [count](int tip) { return tip >= count; });
    // Guards the remainder below against an empty bag, which happens with a count of 0 or when
    // only outdated tips were left.
    if (m_tipBag.empty()) return 0;
    const size_t position = PG50::TRandom::Rand32() % m_tipBag.size();
    const int tip = m_tipBag[position];
    m_tipBag.erase(m_tipBag.begin() + std::ptrdiff_t(position));
    return tip;
}

void cLoadingScreen::UpdatePercent(float progress) {
    const std::string& name = GetSettings().percentProgress;
    if (name.empty()) return;
    cObject* percentObject = m_scene->FindChild(name, true);
    if (!percentObject) return;

    // The fraction is cut off, so 0.999 shows 99 and full progress is needed for 100.
    const int percent = int(std::clamp(progress, 0.0f, 1.0f) * 100.0f);
    const PG50::TStringTable* table = PG50::TPlatform::GetStringTable();
    std::string format = table ? std::string(table->GetString(kPercentFormatId)) : std::string();
    // A missing table, an empty text and an unknown id all end in the default format.
    if (format.empty() || format == PG50::TStringTable::kMissing) format = kDefaultPercentFormat;
    const std::string text = FormatPercent(format, percent);

    // A graphic named "text" takes precedence; the widget's own text is set only when there is
    // none.
    if (cGraphics* graphic = percentObject->FindGraphics("text"))
        graphic->SetText(text, true, false);
    else if (percentObject->GetClassCode() == kStaticTextClassCode)
        GUI::cStaticText::SetText(text, percentObject, true);
}

std::string cLoadingScreen::FormatPercent(const std::string& format, int percent) {
    const bool usable = IsPercentFormat(format);
    // Static, so an unusable format is logged once per run instead of on every Update.
    static bool said = false;
    if (!usable && !said) {
        said = true;
        PG50::pfWriteDbg("Loading: \"%s\" is not a percent format; \"%s\" is used", format.c_str(),
                         kDefaultPercentFormat);
    }
    const std::string used = usable ? format : std::string(kDefaultPercentFormat);
    try {
        // The format comes from the string table at run time, so fmt can reject it only here, by
        // throwing. The handler then builds the text by hand, "42 %" for 42.
        return fmt::sprintf(used, percent);
    } catch (const fmt::format_error&) {
        return std::to_string(percent) + " %";
    }
}

// ---- Drawing ----

void cLoadingScreen::Draw() {
    if (m_scene) {
        m_scene->Draw();
        return;
    }
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    if (!renderer) return;
    const PG50::TMat4* screenMatrix = GetAppScreenMatrix();
    // Without a screen matrix from the application, the identity stands in, so drawing still
    // works.
    const PG50::TMat4 screen = screenMatrix ? *screenMatrix : PG50::TMat4::Identity();
    if (m_background && m_background->GetWidth() > 0) {
        uint32_t width = 0, height = 0;
        PG50::TPlatform::GetDrawableSize(width, height);
        PG50::TVec2 scale(1.0f, 1.0f);
        GetAppScreenScale(scale);
        // The background is placed in drawable pixels, so the world matrix is set to identity for
        // it and put back to the screen matrix afterwards.
        renderer->SetWorldMatrix(PG50::TMat4::Identity());
        PG50::TDrawParams params;
        params.matrix = PG50::TMat3::Scale(scale.x, scale.y) *
                        PG50::TMat3::Translation(float(width) * 0.5f, float(height) * 0.5f);
        // Shifts the picture by half its size so that its centre lands on the translation: a 1024
        // x 768 picture starts at -512, -384.
        params.point =
            PG50::TVec2(-float(m_background->GetWidth()) * 0.5f, -float(m_background->GetHeight()) * 0.5f);
        m_background->Draw(params);
        renderer->SetWorldMatrix(screen);
    }
    if (m_progressBar && m_progressBar->GetWidth() > 0 && m_progress > 0.0f) {
        const PG50::TVec2& at = GetSettings().barPosition;
        PG50::TDrawParams params;
        params.matrix = PG50::TMat3::Translation(at.x, at.y);
        // Cuts the bar from the left: at 0.25 a 400 pixel wide picture shows its first 100
        // columns. The flag set below goes with this rectangle.
        params.sourceRect = PG50::TRect(0, 0, int32_t(m_progress * float(m_progressBar->GetWidth())),
                                        int32_t(m_progressBar->GetHeight()));
        params.flags |= PG50::TDrawParams::kFlagSourceRect;
        m_progressBar->Draw(params);
    }
}
