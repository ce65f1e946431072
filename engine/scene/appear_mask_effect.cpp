/*
 * Builds a cloud of spinning sprites that fly between a ring around a mask picture and that
 * picture's opaque pixels, and fades them in and out on the way. Load only fills in settings;
 * Spawn turns them into sparkles, so it has to follow Load for new settings to show. Update then
 * advances each sparkle's own clock, and Draw derives opacity and placement from that clock and
 * the matrix set last. The sparkle list is the shared state: Update on an empty list ends the
 * effect at once, so Spawn comes before the first Update.
 */
#include "scene/appear_mask_effect.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/xml_document.h"
#include "pg50/debug.h"
#include "pg50/random.h"
#include "script/script_host.h"

namespace {

// A texture by a path completed like every graphics path; none for no path.
PG50::TTextureRef GetCompletedTexture(const std::string& path) {
    if (path.empty()) return PG50::TTextureRef();
    return PG50::TTexture::Get(GetScriptHost().CompleteAssetPath(path));
}

// Random draws for the inner ends, over the pixels of a locked mask.
class cMaskPicker {
public:
    cMaskPicker(const PG50::TTextureRef& mask) : m_mask(mask) {
        if (!mask) return;
        m_width = int32_t(mask->GetWidth());
        m_height = int32_t(mask->GetHeight());
        // The lock is held for the picker's whole life, so one lock serves all draws. m_pixels
        // stays null for an empty picture or a failed lock, and the destructor then unlocks
        // nothing.
        if (m_width > 0 && m_height > 0) m_pixels = mask->Lock(&m_pitch, PG50::TTexture::kLockRead);
    }
    ~cMaskPicker() {
        if (m_pixels) m_mask->Unlock();
    }
    // A copy would unlock the same texture a second time.
    cMaskPicker(const cMaskPicker&) = delete;
    cMaskPicker& operator=(const cMaskPicker&) = delete;

    // A random pixel with a non-zero alpha. Random draws are tried first; a
    // mask so sparse that they keep missing is searched through its list of
    // opaque pixels, and a mask without any (or one that cannot be locked)
    // gives the last random pixel.
    PG50::TVec2 Pick() {
        // Without a mask the size stays 0, so each inner end falls on the origin.
        if (m_width <= 0 || m_height <= 0) return {0.0f, 0.0f};
        int32_t x = PG50::TRandom::RandRange(0, m_width - 1);
        int32_t y = PG50::TRandom::RandRange(0, m_height - 1);
        if (!m_pixels) return {float(x), float(y)};
        // With the draw above this tests up to 65 positions; the last one is checked by the
        // condition after the loop.
        for (int attempt = 0; attempt < kRandomAttempts && !IsOpaque(x, y); ++attempt) {
            x = PG50::TRandom::RandRange(0, m_width - 1);
            y = PG50::TRandom::RandRange(0, m_height - 1);
        }
        if (!IsOpaque(x, y)) {
            BuildOpaqueList();
            if (!m_opaque.empty()) {
                const uint32_t index = m_opaque[size_t(PG50::TRandom::RandRange(0, int32_t(m_opaque.size()) - 1))];
                x = int32_t(index % uint32_t(m_width));
                y = int32_t(index / uint32_t(m_width));
            }
        }
        return {float(x), float(y)};
    }

private:
    static constexpr int kRandomAttempts = 64;

    // Alpha is the top byte: 0x01000000 counts as opaque, 0x00FFFFFF does not. The pitch scales an
    // index into 32-bit pixels, so it is used in pixels here, not bytes.
    bool IsOpaque(int32_t x, int32_t y) const { return (m_pixels[size_t(y) * m_pitch + size_t(x)] >> 24) != 0; }

    void BuildOpaqueList() {
        // The flag, not the list's size, marks the scan as done. A fully transparent mask leaves
        // the list empty and would otherwise be scanned again for each sparkle.
        if (m_listBuilt) return;
        m_listBuilt = true;
        // Indices are packed by width, not pitch, and Pick unpacks them the same way: with width
        // 100, index 250 is x 50, y 2.
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x)
                if (IsOpaque(x, y)) m_opaque.push_back(uint32_t(y) * uint32_t(m_width) + uint32_t(x));
    }

    // A reference, so the texture handle passed in must outlive the picker; Spawn passes the
    // effect's own member.
    const PG50::TTextureRef& m_mask;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_pitch = 0;
    const uint32_t* m_pixels = nullptr;
    bool m_listBuilt = false;
    std::vector<uint32_t> m_opaque;
};

}  // namespace

cAppearMaskEffect::cAppearMaskEffect() = default;

void cAppearMaskEffect::Load(const PG50::TiXmlNode* element) {
    if (!element) return;
    std::string path;
    if (XmlGetString(element, "mask", path)) m_mask = GetCompletedTexture(path);
    path.clear();
    if (XmlGetString(element, "glint", path)) m_glint = GetCompletedTexture(path);
    XmlGetBool(element, m_appear, "appear");
    XmlGetFloat(element, "duration", m_duration);
    XmlGetFloat(element, "radius", m_radius);
    XmlGetFloat(element, "scale", m_scale);
    XmlGetInt(element, "glints_number", m_glintsNumber);
    // A negative count would become a huge size_t in the reserve below.
    if (m_glintsNumber < 0) m_glintsNumber = 0;
    if (m_glintsNumber > kMaxGlints) {
        PG50::pfWriteDbg("appear_mask: glints_number %d cut to %d", m_glintsNumber, kMaxGlints);
        m_glintsNumber = kMaxGlints;
    }
    // Clearing a vector keeps its capacity, so restarts with this count do not allocate the list
    // again.
    m_sparkles.reserve(size_t(m_glintsNumber));
}

void cAppearMaskEffect::Spawn() {
    m_ended = false;
    m_elapsed = 0.0f;
    m_sparkles.clear();
    const float width = m_mask ? float(m_mask->GetWidth()) : 0.0f;
    const float height = m_mask ? float(m_mask->GetHeight()) : 0.0f;
    // One picker for the whole cloud, so the mask is locked once and its opaque list is built at
    // most once.
    cMaskPicker picker(m_mask);
    for (int32_t i = 0; i < m_glintsNumber; ++i) {
        const float angle = PG50::TRandom::RandFloat() * 6.2835f;
        const float rx = PG50::TRandom::RandFloat();
        const float ry = PG50::TRandom::RandFloat();
        // Each axis gets its own factor, 0.5 to 1 for draws between 0 and 1, so the points fill a
        // band rather than lie on one circle. With width 200, radius 800 and angle 0, x runs from
        // 500 to 900.
        const PG50::TVec2 outer(width * 0.5f + (0.5f + 0.5f * rx) * std::cos(angle) * m_radius,
                                height * 0.5f + (0.5f + 0.5f * ry) * std::sin(angle) * m_radius);
        const PG50::TVec2 inner = picker.Pick();
        const PG50::TVec2& start = m_appear ? outer : inner;
        const PG50::TVec2& end = m_appear ? inner : outer;

        // This one draw ties delay, life, size and spin together: a sparkle that starts later
        // lives shorter, is larger and spins faster. Delay plus life equals the duration, so
        // sparkles finish together: with duration 3 and r 0.4 the clock starts at -0.4, the life
        // is 2.6 and the end comes 3 seconds after Spawn.
        const float r = PG50::TRandom::RandFloat();
        stGlintParticle sparkle;
        sparkle.time = -r;
        // Below a duration of one second the delay can eat the whole life.
        sparkle.lifetime = m_duration - r;
        // Keeps the divisor in Update and SparkleAlpha positive; the negated test also catches
        // NaN. With duration 0.5 and r 0.8 the life would be -0.3 and becomes 0.01.
        if (!(sparkle.lifetime > kMinLifetime)) sparkle.lifetime = kMinLifetime;
        sparkle.startX = start.x;
        sparkle.startY = start.y;
        sparkle.endX = end.x;
        sparkle.endY = end.y;
        sparkle.currentX = start.x;
        sparkle.currentY = start.y;
        sparkle.scale = (0.25f + 0.8f * r) * m_scale;
        sparkle.rotation = 0.0f;
        sparkle.rotationSpeed = 400.0f + 300.0f * r;
        m_sparkles.push_back(sparkle);
    }
}

void cAppearMaskEffect::Update(float dt) {
    bool allDone = true;
    for (stGlintParticle& s : m_sparkles) {
        s.time += dt;
        // Tested before the waiting sparkles are skipped: a negative time gives a negative ratio,
        // so a sparkle still waiting keeps the effect alive.
        if (!(s.time / s.lifetime > 1.0f)) allDone = false;
        if (s.time < 0.0f) continue;
        // The flight takes the first 70 % of the life.
        const float p = std::min(1.0f, s.time / (0.7f * s.lifetime));
        // Computed from the start point rather than added up, so frame steps leave no drift. With
        // a life of 2 the sparkle arrives at 1.4 seconds, then spins in place while it fades.
        s.currentX = s.startX + p * (s.endX - s.startX);
        s.currentY = s.startY + p * (s.endY - s.startY);
        s.rotation += dt * s.rotationSpeed;
    }
    // Sparkles are not removed one by one; the list goes as a whole once the last has passed its
    // life. The elapsed time does not count this closing frame.
    if (allDone) {
        m_sparkles.clear();
        m_ended = true;
    } else {
        m_elapsed += dt;
    }
}

float cAppearMaskEffect::SparkleAlpha(const stGlintParticle& sparkle) {
    // Expects a time of 0 or more, which Draw ensures by skipping waiting sparkles. The cap keeps
    // a sparkle past its life at opacity 0 instead of below it. Halfway through either fade, at q
    // 0.075 or 0.85, the result is 0.5.
    const float q = std::min(1.0f, sparkle.time / sparkle.lifetime);
    if (q < 0.15f) return q / 0.15f;
    if (q > 0.7f) return 1.0f - (q - 0.7f) / 0.3f;
    return 1.0f;
}

void cAppearMaskEffect::Draw() {
    // Without a glint picture nothing is drawn, yet Update still runs the effect to its end.
    if (!m_glint) return;
    const PG50::TVec2 pivot(float(m_glint->GetWidth()) * 0.5f, float(m_glint->GetHeight()) * 0.5f);
    stDrawParams params;
    params.blendMode = PG50::kBlendAdditive;
    for (const stGlintParticle& s : m_sparkles) {
        if (s.time < 0.0f) continue;
        // The order matters: the sprite's centre goes to the origin first, so scaling and spinning
        // happen around it; then it moves to its place in mask pixels, and the owner's matrix
        // comes last.
        PG50::TMat3 m = PG50::TMat3::Translation(-pivot.x, -pivot.y);
        m *= PG50::TMat3::Scale(s.scale, s.scale);
        m *= PG50::TMat3::Rotation(s.rotation * 3.1415927f / 180.0f);
        m *= PG50::TMat3::Translation(s.currentX, s.currentY);
        m *= m_matrix;
        params.matrix = m;
        params.alpha = SparkleAlpha(s);
        m_glint->Draw(params);
    }
}
