/*
 * Fills a font from the first of its .xml, .fnt and .ini files that loads, and answers lookups of
 * glyphs, kerning and page textures. LoadXml reads the metrics first, then the page textures, the
 * glyph rectangles and last the kerning pairs, which are stored inside the glyphs. Glyphs and
 * pairs are keyed by 16-bit character codes. A lookup that finds nothing gives null, or 0 for
 * kerning, so callers must check the pointers.
 */
#include "media/text_font.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/xml_document.h"
#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/xml.h"

using PG50::TiXmlElement;

namespace {

// A part that cannot be read leaves its field as it was: "2,3" sets both, "2" sets only x, and
// ",3" sets nothing because reading stops at the first part. The comma must follow the number
// directly.
void ParseSpacing(const std::string& text, PG50::TVec2& spacing) {
    const char* p = text.c_str();
    char* end = nullptr;
    const float x = std::strtof(p, &end);
    if (end == p) return;
    spacing.x = x;
    if (*end != ',') return;
    p = end + 1;
    const float y = std::strtof(p, &end);
    if (end != p) spacing.y = y;
}

}  // namespace

cTextFont::cTextFont() = default;

cTextFont::~cTextFont() = default;

void cTextFont::Load(const PG50::str& fontName) {
    // Set before any loading, since FolderOfName works from it when LoadXml looks for the page
    // files.
    name = fontName;
    if (LoadXml(fontName + ".xml")) return;
    if (LoadFnt(fontName + ".fnt")) return;
    if (LoadIni(fontName + ".ini")) return;
    // The font stays empty and kept, so this is said once per face.
    PG50::pfWriteDbg("cTextFont: the font \"%s\" has no .xml, .fnt or .ini file; its texts draw nothing",
                     fontName.c_str());
}

// Keeps the slash so that a file name can be appended: "fonts/main" gives "fonts/", and a name
// without a slash gives an empty folder.
PG50::str cTextFont::FolderOfName() const {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? PG50::str() : PG50::str(name.substr(0, slash + 1));
}

bool cTextFont::LoadXml(const PG50::str& file) {
    if (!PG50::TFile::Exists(file.c_str())) return false;
    cXmlDocument document(file);
    if (!document.IsLoaded()) return false;
    const TiXmlElement* root = document.GetDocument()->FirstChildElement("font");
    // A readable file without a "font" element still counts as loaded, so Load does not go on to
    // the other formats.
    if (!root) return true;

    if (const TiXmlElement* info = root->FirstChildElement("info")) {
        XmlGetInt(info, "size", size);
        XmlGetFloat(info, "stretchH", stretchH);
        std::string text;
        if (XmlGetString(info, "padding", text)) SetPadding(text);
        if (XmlGetString(info, "spacing", text)) ParseSpacing(text, spacing);
    }
    if (const TiXmlElement* common = root->FirstChildElement("common")) {
        XmlGetFloat(common, "lineHeight", lineHeight);
        XmlGetFloat(common, "base", base);
        XmlGetFloat(common, "scaleW", scale.x);
        XmlGetFloat(common, "scaleH", scale.y);
        XmlGetInt(common, "pages", pages);
        XmlGetInt(common, "packed", packed);
        XmlGetInt(common, "alphaChnl", alphaChnl);
        XmlGetInt(common, "redChnl", redChnl);
        XmlGetInt(common, "greenChnl", greenChnl);
        XmlGetInt(common, "blueChnl", blueChnl);
        if (pages < 0 || pages > kMaxPages)
            PG50::pfWriteDbg("cTextFont: \"%s\" asks for %d pages", file.c_str(), int(pages));
        // Only the list is limited, so a huge count cannot claim memory: -3 gives no entries and
        // anything above kMaxPages gives kMaxPages. The pages field keeps the number from the
        // file.
        pageTextures.resize(size_t(pages < 0 ? 0 : pages > kMaxPages ? kMaxPages : pages));
    }
    if (const TiXmlElement* list = root->FirstChildElement("pages")) {
        for (const TiXmlElement* page = list->FirstChildElement("page"); page;
             page = page->NextSiblingElement("page")) {
            int id = 0;
            std::string pageFile;
            XmlGetInt(page, "id", id);
            if (!XmlGetString(page, "file", pageFile) || pageFile.empty()) continue;
            // A page beyond the declared count grows the list; ids no font
            // could use are dropped.
            if (id < 0 || id >= kMaxPages) {
                PG50::pfWriteDbg("cTextFont: \"%s\" has a page with id %d", file.c_str(), id);
                continue;
            }
            // Page id 3 with two entries grows the list to four; a slot left without a texture
            // makes GetPageTexture answer null.
            if (size_t(id) >= pageTextures.size()) pageTextures.resize(size_t(id) + 1);
            pageTextures[size_t(id)] = PG50::TTexture::Get(FolderOfName() + pageFile);
        }
    }
    if (const TiXmlElement* list = root->FirstChildElement("chars")) {
        // Must come before the kerning pairs are read: they live in the glyphs, and clearing
        // afterwards would lose them.
        glyphs.clear();
        for (const TiXmlElement* ch = list->FirstChildElement("char"); ch; ch = ch->NextSiblingElement("char")) {
            int id = 0;
            XmlGetInt(ch, "id", id);
            stGlyph& glyph = glyphs[uint16_t(id)];
            // Turns the stored edges back into position and size, so that a repeated id starts
            // from the rectangle the glyph already has.
            int x = glyph.left, y = glyph.top, width = glyph.right - glyph.left, height = glyph.bottom - glyph.top;
            XmlGetInt(ch, "x", x);
            XmlGetInt(ch, "y", y);
            XmlGetInt(ch, "width", width);
            XmlGetInt(ch, "height", height);
            XmlGetFloat(ch, "xoffset", glyph.xoffset);
            XmlGetFloat(ch, "yoffset", glyph.yoffset);
            XmlGetFloat(ch, "xadvance", glyph.xadvance);
            XmlGetInt(ch, "page", glyph.page);
            XmlGetInt(ch, "chnl", glyph.chnl);
            glyph.SetRect(x, y, width, height);
        }
    }
    if (const TiXmlElement* list = root->FirstChildElement("kernings")) {
        for (const TiXmlElement* k = list->FirstChildElement("kerning"); k; k = k->NextSiblingElement("kerning")) {
            int first = 0, second = 0;
            float amount = 0.0f;
            XmlGetInt(k, "first", first);
            XmlGetInt(k, "second", second);
            XmlGetFloat(k, "amount", amount);
            // Stored with the second character under the code of the first, so GetKerning needs
            // just the glyph to be placed and the code before it. A pair 65, 86 with amount -2
            // becomes glyphs[86].kerning[65] = -2.
            glyphs[uint16_t(second)].kerning[uint16_t(first)] = amount;
        }
    }
    return true;
}

float cTextFont::GetKerning(int32_t previous, const stGlyph& glyph) const {
    // A negative code means no kerning. Without the upper limit the cast would wrap, and 65601
    // would be taken for 65.
    if (previous < 0 || previous > 0xFFFF) return 0.0f;
    auto it = glyph.kerning.find(uint16_t(previous));
    return it == glyph.kerning.end() ? 0.0f : it->second;
}

// The pointer leads into the glyph map, so it must not be kept across a load that clears the
// glyphs.
const cTextFont::stGlyph* cTextFont::FindGlyph(uint32_t code) const {
    auto it = glyphs.find(uint16_t(code));
    return it == glyphs.end() ? nullptr : &it->second;
}

// Null covers a page number outside the list, a page without a texture and a texture that is not
// loaded.
PG50::TTexture* cTextFont::GetPageTexture(const stGlyph& glyph) const {
    if (glyph.page < 0 || size_t(glyph.page) >= pageTextures.size()) return nullptr;
    PG50::TTexture* texture = pageTextures[size_t(glyph.page)].get();
    return texture && texture->IsLoaded() ? texture : nullptr;
}

// The size may be negative in the file: -32 gives 32. A size of 0 gives 0, which a caller must not
// divide by.
float cTextFont::GetDivisorSize() const {
    return std::fabs(float(size));
}

// Takes 64-bit values so that x + width cannot overflow before it is clamped: x 2147483647 with
// width 10 gives a right edge of 2147483647.
void cTextFont::stGlyph::SetRect(int64_t x, int64_t y, int64_t width, int64_t height) {
    auto clamp = [](int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
    left = clamp(x);
    top = clamp(y);
    right = clamp(x + width);
    bottom = clamp(y + height);
}

void cTextFont::SetPadding(const std::string& text) {
    // "a,b,c,d" in file order goes to the second, first, fourth and third field.
    static const int kOrder[4] = {1, 0, 3, 2};
    // "1,2,3,4" leaves padding as 2, 1, 4, 3. A shorter text such as "5,6" sets only the second
    // and first fields and leaves the others alone.
    const char* p = text.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p) return;
        // Clamped because long may be wider than the 32-bit field.
        padding[kOrder[i]] = int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
        if (*end != ',') return;
        p = end + 1;
    }
}
