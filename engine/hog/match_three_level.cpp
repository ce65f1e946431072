/*
 * Turns one level element of the game file into a level object and hands it to the match-three
 * screen. Attributes are read one by one onto the level's defaults, and the form image supplies
 * the grid size, the cell kinds and the count of dirt layers. Lists are parsed as plain integers
 * first and then checked against the screen's chip and item counts, so those elements must be
 * known to the screen before a level is loaded. Bad input is logged, dropped or replaced, and does
 * not stop the load.
 */
#include "hog/match_three_level.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/geometry.h"
#include "core/xml_document.h"
#include "script/script_host.h"
#include "hog/match_three_grid.h"
#include "hog/match_three_state.h"
#include "pg50/debug.h"
#include "pg50/texture.h"

// Red is tested first, so blue counts only where red is exactly 0: 0x0000C8 is one-layer dirt, but
// 0x0100C8 is one-layer ice.
int ClassifyFormPixel(uint32_t pixel) {
    const uint32_t red = (pixel >> 16) & 0xFF;
    const uint32_t blue = pixel & 0xFF;
    if (red > 240) return kCellPlain;
    if (red > 80) return kCellIceTwo;
    if (red > 0) return kCellIceOne;
    if (blue >= 200) return kCellDirtOne;
    if (blue >= 100) return kCellDirtTwo;
    return kCellVoid;
}

// Text that is not a number reads as 0, which is a valid index: "2,x" gives 2 and 0. Range checks
// are left to the caller.
std::vector<int> ParseMatchThreeList(const std::string& text) {
    std::vector<int> values;
    if (text.empty()) return values;
    std::vector<std::string> parts;
    SplitString(text, ",", parts, false);
    values.reserve(parts.size());
    for (const std::string& part : parts) values.push_back(std::atoi(part.c_str()));
    return values;
}

namespace {

// Reads the form image into the level's size and kinds; a form that does not
// load, cannot be read or is larger than a board can be leaves no kinds.
void ReadForm(const std::string& path, cMatchThreeLevel& level) {
    PG50::TTextureRef texture = PG50::TTexture::Get(path);
    if (texture) texture->LoadNow();
    uint32_t pitch = 0;
    const uint32_t* pixels = texture ? texture->Lock(&pitch, PG50::TTexture::kLockRead) : nullptr;
    if (!pixels) {
        PG50::pfWriteDbg("Match-three level %s: its form %s cannot be read; the level has no cells",
                         level.name.c_str(), path.c_str());
        // The level keeps its default 8 by 8 size with no kinds, so HasKinds() is false.
        return;
    }
    const int width = int(texture->GetWidth());
    const int height = int(texture->GetHeight());
    if (width > cMatchThreeGrid::kMaxSide || height > cMatchThreeGrid::kMaxSide) {
        PG50::pfWriteDbg("Match-three level %s: its form %s is %dx%d, larger than %dx%d; the level has no cells",
                         level.name.c_str(), path.c_str(), width, height, cMatchThreeGrid::kMaxSide,
                         cMatchThreeGrid::kMaxSide);
        // The texture is locked by now, so this exit has to unlock it too.
        texture->Unlock();
        return;
    }
    level.width = width;
    level.height = height;
    level.kinds.reserve(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pitch counts pixels, not bytes, because it indexes a uint32_t pointer; it may
            // exceed the width.
            const int kind = ClassifyFormPixel(pixels[size_t(y) * pitch + size_t(x)]);
            // Layers are summed, not cells: one cell of each dirt kind adds up to 3.
            if (kind == kCellDirtOne) level.dirtTotal += 1;
            if (kind == kCellDirtTwo) level.dirtTotal += 2;
            level.kinds.push_back(kind);
        }
    }
    texture->Unlock();

    cMatchThreeGrid grid;
    // One chip kind is enough for Reset to accept the board, as the check looks at cell kinds
    // alone. The level is kept either way.
    if (grid.Reset(width, height, level.kinds, 1) && !grid.CanOfferMove()) {
        PG50::pfWriteDbg("Match-three level %s can never offer a move: no inner plain cell lies beside a swap cell",
                         level.name.c_str());
    }
}

}  // namespace

bool LoadMatchThreeLevel(cXmlDocument*, const PG50::TiXmlElement* element, cMatchThreeState& screen) {
    std::string name;
    if (!element || !XmlGetString(element, "name", name) || name.empty()) {
        PG50::pfWriteDbg("Match-three: a level without a name is skipped");
        return true;
    }
    auto level = std::make_unique<cMatchThreeLevel>();
    level->name = name;
    XmlGetFloat(element, "cell_size", level->cellSize);
    XmlGetInt(element, "type", level->type);
    XmlGetFloat(element, "help_time", level->helpTime);
    XmlGetString(element, "from_location", level->fromLocation);
    XmlGetInt(element, "targets", level->targets);
    // Read into a local, so a rejected value never reaches the level.
    float rate = level->persentage;
    if (XmlGetFloat(element, "persentage", rate)) {
        // The rate divides: only a positive, finite one is usable.
        if (std::isfinite(rate) && rate > 0.0f) {
            level->persentage = rate;
        } else {
            PG50::pfWriteDbg("Match-three level %s: persentage %g is not above 0; 1 is kept", name.c_str(),
                             double(rate));
        }
    }
    level->isAuto = level->fromLocation == "$auto";
    XmlGetString(element, "level_loc", level->levelLocation);

    std::string form;
    if (XmlGetString(element, "form", form) && !form.empty()) ReadForm(GetScriptHost().CompleteAssetPath(form), *level);

    std::string list;
    if (XmlGetString(element, "available_chips", list)) {
        for (int entry : ParseMatchThreeList(list)) {
            // With 5 chip elements, "0,7,2" leaves 0 and 2. If nothing is left, the empty list
            // means every chip kind.
            if (entry >= 0 && entry < screen.ChipElementCount()) level->availableChips.push_back(entry);
        }
    }
    list.clear();
    if (XmlGetString(element, "available_items", list)) {
        for (int entry : ParseMatchThreeList(list)) {
            // These indices count from 0 among the items, whereas the grid numbers items after the
            // chip kinds.
            if (entry >= 0 && entry < screen.ItemElementCount()) level->availableItems.push_back(entry);
        }
    }
    list.clear();
    if (XmlGetString(element, "goal_chips_number", list)) {
        // Goal i belongs to chip kind i, so a bad entry keeps its place: a
        // negative goal asks for nothing, as 0 does.
        for (int entry : ParseMatchThreeList(list)) {
            // Goals beyond the last chip kind are dropped: with 3 kinds, "5,-1,0,9" becomes 5, 0,
            // 0.
            if (int(level->goals.size()) >= screen.ChipElementCount()) break;
            level->goals.push_back(entry < 0 ? 0 : entry);
        }
    }
    // Ownership passes to the screen; the pointer is empty afterwards.
    screen.AddLevel(std::move(level));
    return true;
}
