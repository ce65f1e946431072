/*
 * Multiplies the alpha of an object's textured graphics by that of one hidden graphic, writing the
 * result straight into their private textures. Loading records each graphic's untouched alpha and
 * applies the mask once; after that the frame update applies it again to visible graphics that
 * have a controller. Each pass starts from the recorded alpha and not from the pixels on the
 * texture, so passes can repeat without the picture fading further. The recorded rows, the mask
 * graphic's pointer and the texture references belong together and are dropped together.
 */
#include "objects/alpha_mask.h"

#include <algorithm>
#include <cmath>

#include "scene/graphics.h"

namespace {

const std::string kMaskName = "alpha_mask";

// The part of the graphic's rectangle that lies on its texture, in texels.
struct stWalk {
    int64_t left = 0, top = 0;   // the rectangle's corner
    int64_t x0 = 0, x1 = 0;      // columns of the rectangle on the texture
    int64_t y0 = 0, y1 = 0;      // rows likewise
};

stWalk WalkOf(const cGraphics& graphics, const PG50::TTexture& texture) {
    const PG50::TRect& r = graphics.GetImageRect();
    stWalk walk;
    walk.left = r.left;
    walk.top = r.top;
    // A rectangle that begins off the texture loses its first columns: with left -3, right 10 and
    // a texture 8 wide, x0 is 3 and x1 is 11, which are texels 0 to 7.
    walk.x0 = std::max<int64_t>(0, -walk.left);
    walk.y0 = std::max<int64_t>(0, -walk.top);
    // The outer max keeps x1 from falling below x0, so a rectangle wholly off the texture gives an
    // empty range and not a negative size.
    walk.x1 = std::max<int64_t>(walk.x0, std::min<int64_t>(int64_t(r.right), texture.GetWidth()) - walk.left);
    walk.y1 = std::max<int64_t>(walk.y0, std::min<int64_t>(int64_t(r.bottom), texture.GetHeight()) - walk.top);
    return walk;
}

// 2.7 gives 2 and -2.7 gives -2. NaN and infinities give 0, and the clamp keeps the cast within
// what the integer type can hold.
int64_t TruncateToward0(float value) {
    if (!std::isfinite(value)) return 0;
    return int64_t(std::clamp(value, -1.0e9f, 1.0e9f));
}

}  // namespace

cAlphaMask::cAlphaMask() {
    SetClassCode(kClassAlphaMask);
}

bool cAlphaMask::ReadAlpha(const cGraphics& graphics, AlphaRows& rows) {
    const PG50::TTextureRef& texture = graphics.GetTexture();
    if (!texture) return false;
    uint32_t pitch = 0;
    const uint32_t* pixels = texture->Lock(&pitch, PG50::TTexture::kLockRead);
    if (!pixels) return false;
    const stWalk walk = WalkOf(graphics, *texture);
    for (int64_t y = walk.y0; y < walk.y1; ++y) {
        // The pitch counts pixels, not bytes, since it is added to a uint32_t pointer. Rows are
        // stored from walk.y0 on, so the first stored row is not always row 0 of the rectangle.
        const uint32_t* row = pixels + size_t(walk.top + y) * pitch;
        std::vector<uint8_t> alpha;
        alpha.reserve(size_t(walk.x1 - walk.x0));
        for (int64_t x = walk.x0; x < walk.x1; ++x) alpha.push_back(uint8_t(row[size_t(walk.left + x)] >> 24));
        rows.push_back(std::move(alpha));
    }
    texture->Unlock();
    return true;
}

void cAlphaMask::Forget() {
    m_maskRows.clear();
    m_maskOriginX = m_maskOriginY = 0;
    m_loadedAlpha.clear();
    m_maskGraphic = nullptr;
}

void cAlphaMask::OnLoaded() {
    cObject::OnLoaded();
    // ReadAlpha appends to m_maskRows, so rows left from an earlier load would shift the whole
    // mask.
    Forget();
    const std::vector<cGraphics*>& graphics = GetGraphics();
    bool maskRead = false;
    for (size_t i = 0; i < graphics.size(); ++i) {
        cGraphics* g = graphics[i];
        // Only the first graphic with this name becomes the mask; a second one is masked like the
        // others.
        if (!m_maskGraphic && g->GetName() == kMaskName) {
            m_maskGraphic = g;
            // A picture that did not load masks nothing now; graphics moved
            // later find no mask row and go transparent.
            if (ReadAlpha(*g, m_maskRows)) {
                const PG50::TTextureRef& texture = g->GetTexture();
                // Mask rows start where its rectangle meets its texture.
                const stWalk walk = WalkOf(*g, *texture);
                m_maskOriginX = walk.x0;
                m_maskOriginY = walk.y0;
                maskRead = true;
            }
            g->SetVisible(false, 0.0f);
            continue;
        }
        // The private copy must exist before the texture is stored below, because ApplyMask writes
        // only while the graphic still shows that very texture.
        if (!g->GetTexture() || !g->MakeTexturePrivate()) continue;
        stMasked& entry = m_loadedAlpha[i];
        entry.texture = g->GetTexture();
        ReadAlpha(*g, entry.alpha);
    }
    // A second loop, since the mask may stand anywhere in the list and its rows must be read
    // before they are applied.
    for (auto& [index, entry] : m_loadedAlpha) {
        if (maskRead) ApplyMask(index);
        graphics[index]->KeepPixelsAcrossRefresh();
    }
}

void cAlphaMask::UnloadResources() {
    cObject::UnloadResources();
    Forget();
}

void cAlphaMask::ApplyMask(size_t index) {
    const std::vector<cGraphics*>& graphics = GetGraphics();
    const auto found = m_loadedAlpha.find(index);
    if (found == m_loadedAlpha.end() || index >= graphics.size() || !m_maskGraphic) return;
    cGraphics& g = *graphics[index];
    const stMasked& entry = found->second;
    if (!g.GetTexture() || g.GetTexture() != entry.texture) return;
    PG50::TTexture& texture = *entry.texture;

    // Mask and graphic are aligned in whole pixels. With the mask at x 100 and the graphic at x
    // 130, dx is -30, so the graphic's column 0 takes the mask's column 30.
    const int64_t dx = TruncateToward0(m_maskGraphic->GetPosition().x - g.GetPosition().x);
    const int64_t dy = TruncateToward0(m_maskGraphic->GetPosition().y - g.GetPosition().y);
    uint32_t pitch = 0;
    uint32_t* pixels = texture.Lock(&pitch, PG50::TTexture::kLockWrite);
    if (!pixels) return;
    const stWalk walk = WalkOf(g, texture);
    for (int64_t y = walk.y0; y < walk.y1; ++y) {
        // Only the rows read at load, as far as they reach.
        const size_t loadedRow = size_t(y - walk.y0);
        if (loadedRow >= entry.alpha.size()) break;
        const std::vector<uint8_t>& loaded = entry.alpha[loadedRow];
        // The origin is subtracted because m_maskRows begins at the first row that lay on the
        // mask's texture. A row above or below the mask gets a null maskRow, and thus alpha 0.
        const int64_t my = y - dy - m_maskOriginY;
        const std::vector<uint8_t>* maskRow =
            my >= 0 && my < int64_t(m_maskRows.size()) ? &m_maskRows[size_t(my)] : nullptr;
        uint32_t* row = pixels + size_t(walk.top + y) * pitch;
        for (int64_t x = walk.x0; x < walk.x1; ++x) {
            const size_t loadedColumn = size_t(x - walk.x0);
            if (loadedColumn >= loaded.size()) break;
            const int64_t mx = x - dx - m_maskOriginX;
            const uint8_t m = maskRow && mx >= 0 && mx < int64_t(maskRow->size()) ? (*maskRow)[size_t(mx)] : 0;
            const float factor = float(m) / 255.0f;
            const float product = std::clamp(float(loaded[loadedColumn]) / 255.0f * factor, 0.0f, 1.0f);
            // The product is cut, not rounded: a loaded alpha of 200 under a mask of 128 gives
            // 100.39, stored as 100. The colour bits stay as they are.
            const uint32_t alpha = uint32_t(product * 255.0f);
            uint32_t& pixel = row[size_t(walk.left + x)];
            pixel = (pixel & 0x00FFFFFFu) | (alpha << 24);
        }
    }
    texture.Unlock();
}

void cAlphaMask::Update(float dt) {
    cObjectWalkGuard walk;
    cObject::Update(dt);
    if (!m_maskGraphic) return;
    const std::vector<cGraphics*>& graphics = GetGraphics();
    // A script may take graphics away; the mask's position is read below.
    if (std::find(graphics.begin(), graphics.end(), m_maskGraphic) == graphics.end()) {
        Forget();
        return;
    }
    for (size_t i = 0; i < graphics.size(); ++i) {
        const cGraphics* g = graphics[i];
        // Fully transparent graphics are skipped at no loss: the next pass after they show again
        // works from the loaded alpha and the current positions.
        if (g != m_maskGraphic && g->GetController() && g->GetOpacity() > 0.0f) ApplyMask(i);
    }
}
