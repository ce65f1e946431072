#include "pg50/text_graphic.h"

#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "pg50/work_counters.h"

namespace PG50 {

namespace {

constexpr int32_t kMaxPointSize = 512;

// DejaVu Sans opened once per point size for the life of the process.
class TFontLibrary {
public:
    static TFontLibrary& Get() {
        static TFontLibrary library;
        return library;
    }

    TTF_Font* Font(int32_t size) {
        if (size <= 0 || size > kMaxPointSize) return nullptr;
        if (!Start()) return nullptr;
        auto it = m_fonts.find(size);
        if (it != m_fonts.end()) return it->second;
        // From the mapped file when there is one: the font engine reads its
        // tables a few bytes at a time, each read a seek and often a system
        // call through a file.
        TTF_Font* font = m_mapped ? TTF_OpenFontRW(SDL_RWFromConstMem(m_mapped, int(m_mappedSize)), 1, size)
                                  : TTF_OpenFont(m_path.c_str(), size);
        if (!font) PG50::pfWriteDbg("TTextGraphic: cannot open \"%s\": %s", m_path.c_str(), TTF_GetError());
        // A first measure makes the shaper's plan for the face, which the
        // first text of the size would otherwise make as it is laid out.
        int w = 0, h = 0;
        if (font) TTF_SizeUTF8(font, "a", &w, &h);
        m_fonts[size] = font;
        return font;
    }

    ~TFontLibrary() {
        for (auto& entry : m_fonts)
            if (entry.second) TTF_CloseFont(entry.second);
        m_fonts.clear();
        if (m_started) TTF_Quit();
        if (m_mapped) munmap(m_mapped, m_mappedSize);
    }

private:
    bool Start() {
        if (m_tried) return m_started;
        m_tried = true;
        static const char* const kCandidates[] = {
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/TTF/DejaVuSans.ttf",
            "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
            "/usr/local/share/fonts/DejaVuSans.ttf",
        };
        std::error_code ec;
        for (const char* candidate : kCandidates) {
            if (std::filesystem::exists(candidate, ec)) {
                m_path = candidate;
                break;
            }
        }
        if (m_path.empty()) {
            PG50::pfWriteDbg("TTextGraphic: DejaVuSans.ttf not found (install fonts-dejavu-core); no text is drawn");
            return false;
        }
        if (TTF_Init() != 0) {
            PG50::pfWriteDbg("TTextGraphic: TTF_Init failed: %s", TTF_GetError());
            return false;
        }
        m_started = true;
        MapFile();
        return true;
    }

    // The font file mapped read-only for every size's face; only the pages
    // the font engine reads are ever loaded. Without it each face reads the file.
    void MapFile() {
        const int fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat info{};
        if (fstat(fd, &info) == 0 && info.st_size > 0 && info.st_size <= INT_MAX) {
            void* at = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (at != MAP_FAILED) {
                m_mapped = at;
                m_mappedSize = size_t(info.st_size);
            }
        }
        close(fd);
    }

    bool m_tried = false;
    bool m_started = false;
    void* m_mapped = nullptr;
    size_t m_mappedSize = 0;
    std::string m_path;
    std::map<int32_t, TTF_Font*> m_fonts;
};

// UTF-8 characters: every byte that does not continue one.
size_t Characters(std::string_view text) {
    size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The text up to its first `count` characters.
std::string_view Prefix(std::string_view text, size_t count) {
    size_t i = 0;
    for (size_t seen = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == count) break;
    }
    return text.substr(0, i);
}

// A laid-out line whose width is still to be measured.
constexpr int32_t kUnmeasured = -1;

// Everything handed to the font engine is counted, measured or rendered.
int32_t TextWidth(TTF_Font* font, const std::string& text) {
    if (text.empty()) return 0;
    CountWork(EWork::kTextCharacters, Characters(text));
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// A line rendered as the font engine's blended glyphs in ARGB8888, white (the
// draw tints them with the colour); null when the font engine draws nothing.
SDL_Surface* RenderLine(TTF_Font* font, const std::string& text) {
    CountWork(EWork::kTextCharacters, Characters(text));
    static const SDL_Color kWhite = {255, 255, 255, 255};
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, text.c_str(), kWhite);
    // The font engine's blended lines come as ARGB8888 already, which the
    // render reads as it stands; a copy of each line in that format cost as
    // much as rendering its glyphs.
    if (glyphs && glyphs->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(glyphs);
        return converted;
    }
    return glyphs;
}

// Whether the text has no more than `limit` characters, counting no further
// than it must.
bool AtMostCharacters(std::string_view text, size_t limit) {
    if (text.size() <= limit) return true;
    // A character takes at most four bytes.
    return text.size() / 4 <= limit && Characters(text) <= limit;
}

// The words of a paragraph that wraps as it stands, as [begin, end) offsets:
// one space between words, none at its start, and no word longer than a line
// may be. Only the start that `lines` lines can reach is looked at: the
// lines hold no more than `maxLineChars` characters each and the space after
// it, a line is tried with no more than a line more, and a character takes
// at most four bytes. A word cut there lies past all of that. False for any
// other paragraph.
bool PlainWords(std::string_view paragraph, size_t lines, size_t maxLineChars,
                std::vector<std::pair<size_t, size_t>>& words) {
    words.clear();
    const uint64_t reach = 4u * (uint64_t(lines) + 1u) * (uint64_t(maxLineChars) + 1u);
    const std::string_view part = paragraph.substr(0, size_t(std::min<uint64_t>(reach, paragraph.size())));
    for (size_t i = 0; i <= part.size();) {
        size_t end = part.find(' ', i);
        if (end == std::string_view::npos) end = part.size();
        if (end == i) return i == part.size() && part.size() < paragraph.size();
        if (!AtMostCharacters(part.substr(i, end - i), maxLineChars)) return false;
        words.emplace_back(i, end);
        i = end + 1;
    }
    return !words.empty();
}

// Held in the int range: boxes and gaps set at run time may reach its bound,
// where sums of them overflowed.
int32_t HeldInInt(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

TTextGraphic* TTextGraphic::Create(const str& text, int32_t width, int32_t height, int32_t flags, const str& font,
                                   int32_t size, const TColor& color) {
    return new TTextGraphic(text, width, height, flags, font, size, color);
}

TTextGraphic::TTextGraphic(const str& text, int32_t width, int32_t height, int32_t flags, const str& font,
                           int32_t size, const TColor& color)
    : m_text(text), m_fontName(font), m_width(width), m_height(height), m_flags(flags), m_size(size),
      m_color(color) {
    // The face of the size is opened with the text, which is made as its
    // screen loads, rather than in the frame that first shows it.
    TFontLibrary::Get().Font(m_size);
}

TTextGraphic::~TTextGraphic() = default;

void TTextGraphic::TFreeSurface::operator()(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}

void TTextGraphic::SetText(const str& text) {
    if (text == m_text) return;
    m_text = text;
    m_layoutDirty = m_textureDirty = true;
}

void TTextGraphic::SetRotation(float degrees, int32_t pivotX, int32_t pivotY) {
    m_rotation = degrees;
    m_pivot = TVec2(float(pivotX), float(pivotY));
}

void TTextGraphic::SetLinePadding(int32_t pixels) {
    if (pixels == m_linePadding) return;
    m_linePadding = pixels;
    m_layoutDirty = m_textureDirty = true;
}

void TTextGraphic::SetTextRect(int32_t width, int32_t height) {
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    m_layoutDirty = m_textureDirty = true;
}

void TTextGraphic::Layout(bool forRender) {
    if (!m_layoutDirty) return;
    m_layoutDirty = false;
    m_renderedLines.clear();
    m_lines.clear();
    m_lineHeight = 0;
    m_top = 0;
    TTF_Font* font = TFontLibrary::Get().Font(m_size);
    if (!font || m_text.empty()) return;
    m_lineHeight = TTF_FontLineSkip(font);

    // Only what the box can show is laid out, so a text of any length costs
    // what a box full of it costs: no more lines than start inside the box,
    // and no line of more characters than the box is pixels wide (a glyph
    // that shows is at least a pixel wide). A box without a size stands for
    // the largest texture.
    const int64_t boxWidth = m_width > 0 ? std::min<int64_t>(m_width, TTexture::kMaxSize) : TTexture::kMaxSize;
    const int64_t boxHeight = m_height > 0 ? std::min<int64_t>(m_height, TTexture::kMaxSize) : TTexture::kMaxSize;
    const int64_t pitch = std::max<int64_t>(int64_t(m_lineHeight) + m_linePadding, 1);
    const size_t maxLines = size_t(std::max<int64_t>((boxHeight + pitch - 1) / pitch, 1));
    const size_t maxLineChars = size_t(boxWidth);

    // Greedy wrapping at spaces; the spaces at a wrap are dropped.
    const std::string_view text(m_text);
    std::vector<std::pair<size_t, size_t>> words;
    bool dropped = false;
    size_t pos = 0;
    while (pos <= text.size()) {
        if (m_lines.size() == maxLines) {
            dropped = true;
            break;
        }
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view paragraph = text.substr(pos, end - pos);
        pos = end + 1;
        // A paragraph that fits the box whole is one line, measured once: each
        // start of it that the wrapping below would measure fits as well, its
        // glyphs standing where they stand in the whole. So is a single word,
        // which the wrapping never breaks. Wrapping drops a space at either
        // end, so a paragraph with one there is left to it.
        int32_t wholeWidth = kUnmeasured;
        if (!paragraph.empty() && paragraph.front() != ' ' && paragraph.back() != ' ' &&
            AtMostCharacters(paragraph, maxLineChars)) {
            std::string whole(paragraph);
            // For a render, a paragraph that would fit at half an em a glyph
            // is rendered rather than measured: the line rendered is as wide
            // as the measure says, and the render draws it, so a line that
            // fits is shaped once instead of twice. One that does not fit
            // after all costs its rendering more.
            TSurface rendered;
            if (forRender && int64_t(Characters(whole)) * m_size <= 2 * boxWidth) rendered.reset(RenderLine(font, whole));
            wholeWidth = rendered ? rendered->w : TextWidth(font, whole);
            if (m_width <= 0 || wholeWidth <= m_width || whole.find(' ') == std::string::npos) {
                if (rendered) m_renderedLines.emplace_back(m_lines.size(), std::move(rendered));
                m_lines.push_back({std::move(whole), 0, wholeWidth});
                continue;
            }
        }
        if (m_width > 0 && PlainWords(paragraph, maxLines - m_lines.size(), maxLineChars, words)) {
            dropped |= WrapWords(paragraph, words, wholeWidth, maxLines, maxLineChars);
            continue;
        }
        std::string line;
        int32_t lineWidth = kUnmeasured;
        for (size_t i = 0; i < paragraph.size();) {
            size_t wordEnd = paragraph.find(' ', i);
            if (wordEnd == std::string_view::npos) wordEnd = paragraph.size();
            const std::string_view word = Prefix(paragraph.substr(i, wordEnd - i), maxLineChars);
            dropped |= word.size() < wordEnd - i;
            i = wordEnd + 1;
            std::string candidate = line;
            if (!line.empty()) candidate += ' ';
            candidate += word;
            if (line.empty()) {
                line = std::move(candidate);
                lineWidth = kUnmeasured;
                continue;
            }
            if (Characters(candidate) <= maxLineChars) {
                const int32_t width = m_width <= 0 ? kUnmeasured : TextWidth(font, candidate);
                if (m_width <= 0 || width <= m_width) {
                    line = std::move(candidate);
                    lineWidth = width;
                    continue;
                }
            }
            m_lines.push_back({line, 0, lineWidth});
            line = word;
            lineWidth = kUnmeasured;
            if (m_lines.size() == maxLines) {
                dropped = true;
                break;
            }
        }
        if (m_lines.size() < maxLines) m_lines.push_back({line, 0, lineWidth});
    }
    if (dropped && !m_toldCut) {
        m_toldCut = true;
        pfWriteDbg("TTextGraphic: \"%.24s...\" (%zu bytes) is more than its %d x %d box shows; the rest is left out",
                   m_text.c_str(), m_text.size(), m_width, m_height);
    }
    // Aligned in 64 bits: a box set at run time may be as wide as -2^31.
    for (stLine& line : m_lines) {
        if (line.width == kUnmeasured) line.width = TextWidth(font, line.text);
        if (m_flags & kHCenter)
            line.x = HeldInInt((int64_t(m_width) - line.width) / 2);
        else if (m_flags & kHRight)
            line.x = HeldInInt(int64_t(m_width) - line.width);
    }
    const int64_t textHeight = TextHeight();
    if (m_flags & kVCenter)
        m_top = int32_t((m_height - textHeight) / 2);
    else if (m_flags & kVBottom)
        m_top = int32_t(m_height - textHeight);
}

bool TTextGraphic::WrapWords(std::string_view paragraph, const std::vector<std::pair<size_t, size_t>>& words,
                             int32_t wholeWidth, size_t maxLines, size_t maxLineChars) {
    TTF_Font* font = TFontLibrary::Get().Font(m_size);
    // Whether the words `from` to `to` fit a line; `width` is what they measured.
    const auto fits = [&](size_t from, size_t to, int32_t& width) {
        const std::string_view line = paragraph.substr(words[from].first, words[to].second - words[from].first);
        if (!AtMostCharacters(line, maxLineChars)) return false;
        width = TextWidth(font, std::string(line));
        return width <= m_width;
    };
    // A line takes the words the greedy wrapping would: its first one, and
    // each next one while the line still fits. A longer line fits no better
    // than a shorter one, so the longest that fits is searched for, starting
    // from as many words as the line before took (the first line from the
    // share of the paragraph the box holds): a line is measured a few times,
    // not once for every word it takes.
    const size_t count = words.size();
    size_t guess = 1;  // words added to a line's first
    if (wholeWidth > 0) {
        const uint64_t perLine = uint64_t(count) * uint64_t(m_width) / uint64_t(wholeWidth);
        if (perLine > 1) guess = size_t(perLine - 1);
    }
    size_t first = 0;
    while (first < count) {
        const size_t most = count - 1 - first;  // words the line can add to its first
        size_t added = 0;
        int32_t width = kUnmeasured;
        if (most > 0) {
            int32_t measured = 0;
            added = std::clamp<size_t>(guess, 1, most);
            if (fits(first, first + added, measured)) {
                width = measured;
                while (added < most && fits(first, first + added + 1, measured)) {
                    ++added;
                    width = measured;
                }
            } else {
                while (--added > 0) {
                    if (fits(first, first + added, measured)) {
                        width = measured;
                        break;
                    }
                }
            }
        }
        const size_t last = first + added;
        m_lines.push_back({std::string(paragraph.substr(words[first].first, words[last].second - words[first].first)),
                           0, width});
        guess = added;
        first = last + 1;
        if (m_lines.size() == maxLines) break;
    }
    return first < count || words.back().second < paragraph.size();
}

int64_t TTextGraphic::TextHeight() const {
    const int64_t lines = int64_t(m_lines.size());
    return lines * m_lineHeight + (lines - 1) * m_linePadding;
}

TRect TTextGraphic::GetTextBounds(float scale) {
    Layout();
    if (m_lines.empty()) return TRect();
    int32_t left = INT32_MAX, right = INT32_MIN;
    for (const stLine& line : m_lines) {
        left = std::min(left, line.x);
        right = std::max(right, line.x + line.width);
    }
    const int32_t bottom = HeldInInt(int64_t(m_top) + TextHeight());
    return TRect(int32_t(std::floor(left * scale)), int32_t(std::floor(m_top * scale)),
                 int32_t(std::ceil(right * scale)), int32_t(std::ceil(bottom * scale)));
}

int32_t TTextGraphic::GetLineCount() {
    Layout();
    return int32_t(m_lines.size());
}

int32_t TTextGraphic::GetLineHeight() {
    if (TTF_Font* font = TFontLibrary::Get().Font(m_size)) return TTF_FontLineSkip(font);
    return 0;
}

void TTextGraphic::Render() {
    if (!m_textureDirty) return;
    m_textureDirty = false;
    m_texture.reset();
    m_textureOrigin = TPoint();
    const bool box = m_width > 0 && m_height > 0;
    Layout(box);
    // The lines the layout rendered already; the rest are rendered here.
    std::vector<std::pair<size_t, TSurface>> laid;
    laid.swap(m_renderedLines);
    size_t nextLaid = 0;
    TTF_Font* font = TFontLibrary::Get().Font(m_size);
    if (!font || m_lines.empty() || !box) return;
    const int64_t boxWidth = std::min<int64_t>(m_width, TTexture::kMaxSize);
    const int64_t boxHeight = std::min<int64_t>(m_height, TTexture::kMaxSize);

    // The lines first, so the texture holds only the part of the box they
    // reach (a message's box is the whole screen, its text a line of it),
    // with a transparent texel around it that the draw stretches over the
    // rest of the box.
    struct stRendered {
        SDL_Surface* surface;
        int64_t x, y;
    };
    std::vector<stRendered> rendered;
    int64_t left = boxWidth, top = boxHeight, right = 0, bottom = 0;
    int64_t lineTop = m_top;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const stLine& line = m_lines[i];
        TSurface ready;
        if (nextLaid < laid.size() && laid[nextLaid].first == i) ready = std::move(laid[nextLaid++].second);
        if (!line.text.empty() && lineTop < boxHeight && lineTop + m_lineHeight > 0) {
            SDL_Surface* surface = ready ? ready.release() : RenderLine(font, line.text);
            if (surface) {
                rendered.push_back({surface, line.x, lineTop});
                left = std::min(left, std::max<int64_t>(line.x, 0));
                top = std::min(top, std::max<int64_t>(lineTop, 0));
                right = std::max(right, std::min<int64_t>(line.x + surface->w, boxWidth));
                bottom = std::max(bottom, std::min<int64_t>(lineTop + surface->h, boxHeight));
            }
        }
        lineTop += m_lineHeight + m_linePadding;
    }
    if (right <= left || bottom <= top) left = top = right = bottom = 0;  // nothing inked: one clear texel
    // The border only where the box goes on past the ink: the texture never
    // outgrows the box (nor, with it, the largest texture there is).
    if (left > 0) --left;
    if (top > 0) --top;
    if (right < boxWidth) ++right;
    if (bottom < boxHeight) ++bottom;
    m_texture = TTexture::Create(uint32_t(right - left), uint32_t(bottom - top), true, TTexture::kTypeRenderTarget);
    m_textureOrigin = TPoint(int32_t(left), int32_t(top));
    uint32_t pitch = 0;
    uint32_t* pixels = m_texture ? m_texture->Lock(&pitch, TTexture::kLockWrite) : nullptr;
    if (!pixels) m_texture.reset();
    for (const stRendered& line : rendered) {
        SDL_Surface* surface = line.surface;
        if (pixels && SDL_LockSurface(surface) == 0) {
            for (int y = 0; y < surface->h; ++y) {
                const int64_t ty = line.y + y;
                if (ty < 0 || ty >= boxHeight) continue;
                const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                                    size_t(y) * size_t(surface->pitch));
                uint32_t* row = pixels + size_t(ty - top) * pitch;
                for (int x = 0; x < surface->w; ++x) {
                    const int64_t tx = line.x + x;
                    if (tx < 0 || tx >= boxWidth) continue;
                    const uint32_t alpha = src[x] >> 24;
                    if (alpha) row[size_t(tx - left)] = (alpha << 24) | 0x00FFFFFFu;
                }
            }
            SDL_UnlockSurface(surface);
        }
        SDL_FreeSurface(surface);
    }
    if (m_texture) m_texture->Unlock();
}

TTextureRef TTextGraphic::GetTexture() {
    Render();
    return m_texture;
}

void TTextGraphic::Draw(const TVec2& position, int32_t, float scale, float opacity, int32_t, int32_t) {
    Render();
    if (!m_texture) return;
    // The text grows or shrinks about the point its alignment holds still,
    // so it stays aligned in the box as laid out at its own size.
    const float anchorX = (m_flags & kHCenter) ? float(m_width) * 0.5f : (m_flags & kHRight) ? float(m_width) : 0.0f;
    const float anchorY = (m_flags & kVCenter) ? float(m_height) * 0.5f : (m_flags & kVBottom) ? float(m_height) : 0.0f;
    TDrawParams params;
    // The whole box, its texels taken from the texture where it lies in the
    // box; outside it the clamped edge is the transparent border.
    params.flags |= TDrawParams::kFlagSourceRect;
    const int32_t boxWidth = int32_t(std::min<int64_t>(m_width, TTexture::kMaxSize));
    const int32_t boxHeight = int32_t(std::min<int64_t>(m_height, TTexture::kMaxSize));
    params.sourceRect = TRect(-m_textureOrigin.x, -m_textureOrigin.y, boxWidth - m_textureOrigin.x,
                              boxHeight - m_textureOrigin.y);
    params.matrix = TMat3::Translation(-m_pivot.x, -m_pivot.y) * TMat3::Rotation(DegToRad(m_rotation)) *
                    TMat3::Translation(m_pivot.x, m_pivot.y) * TMat3::Translation(-anchorX, -anchorY) *
                    TMat3::Scale(scale, scale) * TMat3::Translation(anchorX, anchorY) *
                    TMat3::Translation(position.x, position.y);
    params.r = m_color.r;
    params.g = m_color.g;
    params.b = m_color.b;
    params.a = m_color.a;
    params.alpha = opacity;
    TRenderer* renderer = TRenderer::GetInstance();
    params.blendMode = renderer ? renderer->GetEffect()->GetBlendMode() : kBlendNormal;
    m_texture->Draw(params);
}

}  // namespace PG50
