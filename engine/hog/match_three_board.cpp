// cMatchThreeState: finding a level, building its board in the level's
// location (cells, frame pieces, ice, dirt, the first fill) and refreshing it
// on a later visit.
#include <cstdio>

#include "core/xml_document.h"
#include "script/event.h"
#include "game/game_controller.h"
#include "hog/ho_plus_m3.h"
#include "hog/match_three_state.h"
#include "pg50/debug.h"
#include "pg50/random.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/object_factory.h"

using PG50::TiXmlElement;
using PG50::TiXmlNode;

namespace {

// The loop relies on DestroyObject taking the child out of its parent's list; otherwise it would
// not end. Null is accepted.
void DestroyChildren(cObject* object) {
    if (!object) return;
    while (!object->GetChildren().empty()) DestroyObject(object->GetChildren().back());
}

// Looks below root/matchthree/, so "frozen_cell" is read from root/matchthree/frozen_cell. Without
// settings, or when the node is absent or is no element, the result is null and BuildCells goes on
// without that decoration.
const TiXmlElement* SettingsElement(const cXmlDocument* settings, const char* name) {
    const TiXmlNode* node = settings ? XmlFindNode(settings->GetDocument(), std::string("root/matchthree/") + name)
                                     : nullptr;
    return node ? node->ToElement() : nullptr;
}

void ShowGraphic(cObject* object, const char* name, bool show) {
    if (cGraphics* graphics = object ? object->FindGraphics(name) : nullptr) graphics->SetVisible(show, 0.0f);
}

}  // namespace

// --- Finding and building ---

bool cMatchThreeState::CanBuild(const cMatchThreeLevel& level, std::string& reason) const {
    // These limits match the ones m_grid.Reset applies. They are tested here as well because Reset
    // runs only after the old board has been forgotten and the game has been sent to the level's
    // location.
    if (!level.HasKinds() || level.width > cMatchThreeGrid::kMaxSide || level.height > cMatchThreeGrid::kMaxSide) {
        reason = "it has no cell kinds of its size (its form image did not load)";
        return false;
    }
    if (m_chipElements.empty()) {
        reason = "there is no \"chip\" element to draw chips from";
        return false;
    }
    // The reason is left untouched on success. BuildBoard takes an empty reason as leave to go on,
    // so a refusal has to write a text.
    return true;
}

// Walks the children of the field beside m_cells, passing over the null entries of void cells.
// Both lists must hold the same objects in the same order: a row of cell, void, cell matches
// exactly two children. One child too many or too few makes the board count as gone, so nothing
// but cells may be added straight under the field.
bool cMatchThreeState::IsBoardStillThere(cObject* root) const {
    // Pointers are only compared here: a board whose location was unloaded
    // and loaded again is not the one built, and is built anew.
    if (!root || root != m_root || !m_gameField || m_cells.empty()) return false;
    // The field found now is compared with m_gameField before any child list is read, because
    // after an unload the old pointer may lead nowhere.
    if (root->FindChild("game_field", true) != m_gameField) return false;
    size_t next = 0;
    const std::vector<cObject*>& children = m_gameField->GetChildren();
    for (cObject* cell : m_cells) {
        if (!cell) continue;
        if (next >= children.size() || children[next] != cell) return false;
        ++next;
    }
    return next == children.size();
}

// Leaves m_level null and logs why when there is no level or it cannot be built. Otherwise m_level
// is set, and the standing board is either refreshed or replaced by a new one. Without a
// controller nothing changes, not even m_level.
void cMatchThreeState::BuildBoard(const std::string& locationId) {
    cGameController* controller = Controller();
    if (!controller) return;
    cMatchThreeLevel* level = FindLevelForLocation(locationId);
    if (!level) {
        m_level = nullptr;
        PG50::pfWriteDbg("Match-three: no level for the location %s", locationId.c_str());
        return;
    }

    // Everything a board needs is checked before the game moves to it.
    std::string reason;
    cObject* root = nullptr;
    cObject* field = nullptr;
    cObject* frozen = nullptr;
    if (CanBuild(*level, reason)) {
        root = controller->GetLocationRoot(level->levelLocation);
        // The location may not be in memory yet, so it is loaded and its root asked for a second
        // time. A root that is still null becomes the reason for giving up.
        if (!root) {
            controller->LoadLocationById(level->levelLocation);
            root = controller->GetLocationRoot(level->levelLocation);
        }
        field = root ? root->FindChild("game_field", true) : nullptr;
        frozen = root ? root->FindChild("frozen_tiles", true) : nullptr;
        if (!root) {
            reason = "its location \"" + level->levelLocation + "\" does not load";
        } else if (!field || !frozen) {
            reason = "its location \"" + level->levelLocation + "\" has no \"game_field\" or no \"frozen_tiles\"";
        }
    }
    if (!reason.empty()) {
        m_level = nullptr;
        PG50::pfWriteDbg("Match-three level %s cannot be built: %s", level->name.c_str(), reason.c_str());
        return;
    }

    // An auto level makes no move here; it notes the previous location, which CmdGoBack later
    // returns to. Any other level sends the game to its location and leaves fromLocation as it is.
    if (level->isAuto) {
        level->fromLocation = controller->GetPreviousLocation();
    } else {
        controller->GoToLocation(level->levelLocation, controller->GetDefaultLocationFadeTime(),
                                 controller->GetDefaultLocationAppearTime(), 0);
    }
    m_level = level;

    const std::string current = controller->GetCurrentLocationId();
    // Has to be asked before ForgetBoard and DestroyChildren, since it compares the remembered
    // pointers with the scene as it stands.
    const bool sameBoard = IsBoardStillThere(root);
    // A board is kept only for a return from the place it was built from. One built from "hall" is
    // refreshed on the next visit from "hall", but a visit from "attic" builds it anew, even
    // though its cells are still there.
    if (m_entered && sameBoard && current == m_builtFrom) {
        RefreshCells();
        return;
    }

    // The centre pieces are graphics of the field itself, not children, so DestroyChildren below
    // would leave them behind under the new ones. They are touched only when the board is known to
    // stand; after an unload the pointers may be dead.
    if (sameBoard) {
        for (cGraphics* piece : m_centerPieces) {
            m_gameField->RemoveGraphics(piece);
            piece->Release();
        }
    }
    ForgetBoard();
    // The place the board is played from: entered on the board's own scene
    // (a game continued there), that is where its way back leads, so the
    // next visit from there finds this board. An auto level is entered on
    // its own scene at every visit: that is the place it is played from.
    const bool continued = !level->isAuto && current == level->levelLocation && !level->fromLocation.empty();
    m_builtFrom = continued ? level->fromLocation : current;
    m_grid.Reset(level->width, level->height, level->kinds, ChipElementCount());
    m_root = root;
    m_gameField = field;
    m_frozenTiles = frozen;
    // The blocker and the effects layer are optional, unlike "game_field" and "frozen_tiles": the
    // code below tests both before use.
    m_blocker = root->FindChild("game_field_blocker", true);
    m_hintMarker = root->FindChild("game_hint", true);
    m_fxLayer = root->FindChild("fx_layer", true);
    // One counter for each chip element, followed by one for each item element, so a kind number
    // is also the index of its counter.
    m_goalCounters.assign(size_t(ChipElementCount() + ItemElementCount()), 0);
    DestroyChildren(m_gameField);
    DestroyChildren(m_frozenTiles);

    GetHoPlusM3().SetLevelRate(level->targets, level->persentage);
    // Cells come before chips for two reasons. RebuildChips hangs each chip under an entry of
    // m_cells, and the sweep inside BuildCells can turn dirt cells plain, which opens them to
    // items and lets swaps start from them.
    BuildCells();
    RebuildChips();

    const float cellSize = level->cellSize;
    if (m_blocker) {
        // Measured at scale 1, so a board built again covers the same.
        const PG50::TVec2 scale = m_blocker->GetScale();
        m_blocker->SetPosition(m_gameField->GetPosition());
        m_blocker->SetScale({1.0f, 1.0f});
        m_blocker->InvalidateBounds();
        const PG50::TRect rect = m_blocker->GetBoundingRect(true);
        // An empty rectangle would mean a division by zero, so the blocker gets its former scale
        // back instead.
        if (rect.Width() > 0 && rect.Height() > 0) {
            // With cells of 64, a board 8 cells wide and a blocker measuring 256, the scale across
            // is 64 * 8 / 256 = 2.
            m_blocker->SetScale({cellSize * float(level->width) / float(rect.Width()),
                                 cellSize * float(level->height) / float(rect.Height())});
        } else {
            m_blocker->SetScale(scale);
        }
        m_blocker->InvalidateBounds();
        m_blocker->SetEnabled(false, false);
    }
    if (m_fxLayer) {
        DestroyChildren(m_fxLayer);
        // Effects are placed at the position of their cell, which is relative to the field, so the
        // layer has to share the field's origin.
        m_fxLayer->SetPosition(m_gameField->GetPosition());
    }
    InitGoals();
    m_noMoveCheckDue = true;
}

// --- Cells ---

void cMatchThreeState::ShowCounter() {
    cObject* counter = m_level ? m_level->frozenCounter : nullptr;
    cGraphics* text = counter ? counter->FindGraphics("counter") : nullptr;
    if (!text) return;
    char buffer[32];
    // Three layers left of twelve read "03 / 12". Two ints of up to 11 characters, the separator
    // and the terminator need 26 bytes, so the buffer holds any value.
    std::snprintf(buffer, sizeof buffer, "%02d / %02d", m_level->dirtRemaining, m_level->dirtTotal);
    text->SetText(buffer, false, false);
}

// Turns the kinds held by m_grid into objects: a cell object for each kind but void, with ice or
// dirt where the kind asks for it. The grid must have been reset for this level first, and the
// layers already swept are taken off before any object is made, so the objects show what is left.
void cMatchThreeState::BuildCells() {
    cMatchThreeLevel* level = m_level;
    if (!level || !m_gameField || !m_frozenTiles) return;
    int layers = LayersSweptAtBuild();
    // Worked out before SweepLayers, which takes the count by reference and lowers it. With 12
    // layers in all and 5 swept, 7 remain.
    level->dirtRemaining = level->dirtTotal - layers;
    level->frozenCounter = m_root ? m_root->ResolveObject("frozen_counter") : nullptr;
    ShowCounter();
    // Layers hidden-object play has swept are found swept: the dirt is never
    // made for them.
    std::vector<stMatchThreeSweep> swept;
    // The list of swept cells is dropped, unlike in RefreshCells: no cell object exists yet that
    // could be signalled.
    if (layers > 0) m_grid.SweepLayers(layers, swept);

    const TiXmlElement* frozenCell = SettingsElement(m_settings.get(), "frozen_cell");
    const TiXmlElement* dirtyCell = SettingsElement(m_settings.get(), "dirty_cell");
    // Loaded once and used as a pattern: MakeDirt copies its graphics into each dirt cell, and it
    // is destroyed after the loop.
    cObject* dirtTemplate = dirtyCell ? LoadObject(dirtyCell) : nullptr;

    const float cellSize = level->cellSize;
    m_cells.assign(size_t(m_grid.Size()), nullptr);
    m_iceObjects.assign(size_t(m_grid.Size()), nullptr);
    for (int y = 0; y < m_grid.Height(); ++y) {
        for (int x = 0; x < m_grid.Width(); ++x) {
            const int index = m_grid.Index(x, y);
            const int kind = m_grid.Kind(index);
            // The entry in m_cells stays null for a void cell, so code that reads the list has to
            // allow for null.
            if (kind == kCellVoid) continue;
            const PG50::TVec2 position(float(x) * cellSize, float(y) * cellSize);
            char name[32];
            std::snprintf(name, sizeof name, "cell_%dx%d", x, y);
            cObject* cell = new cObject();
            cell->SetName(name);
            // The tag is the row-major index, the same number that addresses m_cells, m_iceObjects
            // and the grid.
            cell->SetTag(index);
            cell->SetPosition(position);
            cell->SetEnabled(false, false);
            // The board is built anew or kept for the run; never saved.
            cell->SetSavingEnabled(false);
            AddFramePieces(x, y, cell);
            cell->LoadResources();
            m_gameField->AddChild(cell, true);
            m_cells[size_t(index)] = cell;

            // Without the "frozen_cell" element the cell keeps its ice kind and its rules, but no
            // ice object is made and its entry in m_iceObjects stays null.
            if ((kind == kCellIceOne || kind == kCellIceTwo) && frozenCell) {
                cObject* ice = LoadObject(frozenCell);
                ice->LoadResources();
                std::snprintf(name, sizeof name, "frost_%dx%d", x, y);
                ice->SetName(name);
                ice->SetVisible(true, 0.0f, false);
                ice->SetEnabled(true, false);
                ice->SetPosition(position);
                // Only the thinner ice is switched to its "melted" look. The thicker kind keeps
                // the graphics as the element loaded them.
                if (kind == kCellIceOne) {
                    ShowGraphic(ice, "melted", true);
                    ShowGraphic(ice, "frozen", false);
                }
                // Ice goes under "frozen_tiles" and not under the field, whose child list must
                // hold the cells alone for IsBoardStillThere.
                m_frozenTiles->AddChild(ice, true);
                m_iceObjects[size_t(index)] = ice;
            }
            if ((kind == kCellDirtOne || kind == kCellDirtTwo) && dirtTemplate) {
                MakeDirt(cell, *dirtTemplate, dirtyCell, kind);
            }
        }
    }
    if (dirtTemplate) DestroyObject(dirtTemplate);
}

// Expects a non-null element. BuildCells ensures that, since the template exists only when the
// element does.
void cMatchThreeState::MakeDirt(cObject* cell, const cObject& dirtTemplate, const TiXmlElement* dirtyCell, int kind) {
    // The cell answers "$dirt_sweep" and "$dirt_remove" with these handlers.
    for (const TiXmlElement* event = dirtyCell->FirstChildElement("event"); event;
         event = event->NextSiblingElement("event")) {
        cell->LoadEvent(m_settings.get(), event);
    }
    cObject* dirt = new cObject();
    dirt->SetName("dirt_container");
    dirt->SetSavingEnabled(false);
    for (const cGraphics* from : dirtTemplate.GetGraphics()) {
        cGraphics* graphics = new cGraphics();
        graphics->SetOwner(dirt);
        graphics->CopyFrom(*from);
        dirt->AddGraphics(graphics, true);
    }
    // The layer graphic the kind shows; the graphics decide nothing, the
    // kinds do, but they should agree.
    ShowGraphic(dirt, "dirt", kind == kCellDirtOne);
    ShowGraphic(dirt, "dirt_x_2", kind == kCellDirtTwo);
    dirt->LoadResources();
    dirt->SetEnabled(false, false);
    cell->AddChild(dirt, true);
    RestackDirt(cell);
}

// --- Frame pieces ---

cGraphics* cMatchThreeState::MakeFramePiece(int list, bool inner, cObject* owner) {
    // Yields null for an unknown list, a null owner or a list without pieces, and the callers then
    // leave that piece out. With `inner` set, the two left corners use their own inner lists when
    // these have entries and fall back to the outer pieces when they do not.
    if (list < 0 || list >= kFramePieceCount || !owner) return nullptr;
    int source = list;
    if (inner && list == kPieceTopLeft && !m_framePieces[kPieceTopLeftInner].empty()) source = kPieceTopLeftInner;
    if (inner && list == kPieceBottomLeft && !m_framePieces[kPieceBottomLeftInner].empty()) {
        source = kPieceBottomLeftInner;
    }
    const std::vector<const TiXmlElement*>& pieces = m_framePieces[source];
    if (pieces.empty()) return nullptr;
    // A list may hold several variants of a piece; one is drawn at random for each place.
    const TiXmlElement* element = pieces[PG50::TRandom::Rand32() % pieces.size()];
    cGraphics* graphics = new cGraphics();
    owner->AddGraphics(graphics, true);
    graphics->LoadFromXml(element);
    graphics->Load();
    return graphics;
}

namespace {

// Cuts `thickness` off the start and/or the end of a side piece along its
// length, moving a piece cut at its start one thickness further along.
void ShortenSide(cGraphics& piece, bool vertical, int thickness, bool atStart, bool atEnd) {
    if (!atStart && !atEnd) return;
    // A tiled piece keeps its length in the texture mode rectangle, any other in the source
    // rectangle. For a vertical side 64 long and a thickness of 10, a cut at the start moves top
    // from 0 to 10, leaves 54 and shifts the piece down by 10, so its far end stays where it was.
    PG50::TRect rect = piece.IsTiled() ? piece.GetTextureModeRect() : piece.GetSourceRect();
    int32_t& start = vertical ? rect.top : rect.left;
    int32_t& end = vertical ? rect.bottom : rect.right;
    if (atStart) start += thickness;
    if (atEnd) end -= thickness;
    // Two cuts can take more than the piece has; the length then stops at zero instead of turning
    // negative.
    if (end < start) end = start;
    if (piece.IsTiled()) {
        // A tiling rectangle starts at 0: only its length changes.
        piece.SetTextureModeRect(PG50::TRect(0, 0, rect.Width(), rect.Height()));
    } else {
        piece.SetSourceRect(rect);
    }
    if (atStart) {
        PG50::TVec2 position = piece.GetPosition();
        (vertical ? position.y : position.x) += float(thickness);
        piece.SetPosition(position);
    }
}

}  // namespace

// Cell-relative coordinates are used throughout: `board` asks about a neighbour by its offset, and
// positions count from the cell's upper left corner. Needs m_level and a filled m_grid. The centre
// piece goes to the field, the frame pieces to the cell.
void cMatchThreeState::AddFramePieces(int x, int y, cObject* cell) {
    const float cellSize = m_level->cellSize;
    auto board = [&](int dx, int dy) { return m_grid.Exists(x + dx, y + dy); };
    auto place = [&](cGraphics* piece, float px, float py) {
        if (piece) piece->SetPosition({px, py});
        return piece;
    };

    if (cGraphics* center = MakeFramePiece(kPieceCenter, false, m_gameField)) {
        const PG50::TVec2 pivot(float(center->GetWidth()) * 0.5f, float(center->GetHeight()) * 0.5f);
        center->SetPivot(pivot);
        // The pivot is added back so that the upper left corner lands on the cell. For x = 2,
        // cells of 64 and a piece 64 wide the position is 128 + 32 = 160.
        center->SetPosition({float(x) * cellSize + pivot.x, float(y) * cellSize + pivot.y});
        m_centerPieces.push_back(center);
    }

    // Sides where the neighbour is off the board, cut short where the board
    // turns a corner beyond their ends.
    struct stSide {
        int list;
        int dx, dy;
        bool vertical;
    };
    for (const stSide& side : {stSide{kPieceLeft, -1, 0, true}, stSide{kPieceRight, 1, 0, true},
                               stSide{kPieceTop, 0, -1, false}, stSide{kPieceBottom, 0, 1, false}}) {
        if (board(side.dx, side.dy)) continue;
        cGraphics* piece = MakeFramePiece(side.list, false, cell);
        if (!piece) continue;
        const float w = float(piece->GetWidth());
        const float h = float(piece->GetHeight());
        if (side.vertical) {
            place(piece, side.dx < 0 ? -w : cellSize, 0.0f);
            // If the cell diagonally above is on the board, its bottom side and this side meet in
            // one small square. Both are cut there, which leaves the square to an inner corner
            // piece. The lower end works the same way.
            ShortenSide(*piece, true, piece->GetWidth(), board(side.dx, -1), board(side.dx, 1));
        } else {
            place(piece, 0.0f, side.dy < 0 ? -h : cellSize);
            ShortenSide(*piece, false, piece->GetHeight(), board(-1, side.dy), board(1, side.dy));
        }
    }

    // Outer corners where the three neighbours around them are off the board.
    struct stCorner {
        int list;
        int dx, dy;
    };
    for (const stCorner& corner : {stCorner{kPieceTopLeft, -1, -1}, stCorner{kPieceBottomLeft, -1, 1},
                                   stCorner{kPieceTopRight, 1, -1}, stCorner{kPieceBottomRight, 1, 1}}) {
        if (board(corner.dx, 0) || board(corner.dx, corner.dy) || board(0, corner.dy)) continue;
        cGraphics* piece = MakeFramePiece(corner.list, false, cell);
        if (!piece) continue;
        place(piece, corner.dx < 0 ? -float(piece->GetWidth()) : cellSize,
              corner.dy < 0 ? -float(piece->GetHeight()) : cellSize);
    }

    // Inner corners where the board turns around a diagonal neighbour. The
    // lower ones sit a piece's height above or below the cell's bottom edge.
    enum { kAtTop, kAboveBottom, kBelowBottom };
    // The negative scales mirror a piece across its position. This is why the piece below the cell
    // is set at cellSize + h: flipped upwards from there it fills the strip from cellSize to
    // cellSize + h.
    auto inner = [&](int list, int at, const PG50::TVec2& scale) {
        cGraphics* piece = MakeFramePiece(list, true, cell);
        if (!piece) return;
        const float h = float(piece->GetHeight());
        const float py = at == kAtTop ? 0.0f : at == kAboveBottom ? cellSize - h : cellSize + h;
        piece->SetPosition({0.0f, py});
        piece->SetScale(scale);
    };
    // Only the left diagonals are tested. A turn towards a right diagonal neighbour is drawn by
    // that neighbour, for which this cell lies on the left, so no turn is drawn twice. When both
    // cells between the two are off the board, two pieces are placed.
    if (board(-1, -1)) {
        if (!board(0, -1)) inner(kPieceTopLeft, kAtTop, {1.0f, -1.0f});
        if (!board(-1, 0)) inner(kPieceTopLeft, kAtTop, {-1.0f, 1.0f});
    }
    if (board(-1, 1)) {
        if (!board(-1, 0)) inner(kPieceBottomLeft, kAboveBottom, {-1.0f, 1.0f});
        if (!board(0, 1)) inner(kPieceBottomLeft, kBelowBottom, {1.0f, -1.0f});
    }
}

// --- Filling and refreshing ---

void cMatchThreeState::RebuildChips() {
    cMatchThreeLevel* level = m_level;
    if (!level || m_grid.Size() == 0) return;
    bool idle = true;
    bool holes = false;
    IsBoardIdle(idle, holes);

    std::vector<int> items;
    // The grid numbers items after the chips: with 6 chip elements, item 1 becomes kind 7.
    for (int index : level->availableItems) items.push_back(ChipElementCount() + index);
    std::vector<stMatchThreePlacement> placed;
    std::string problem;
    const cMatchThreeGrid::eFillResult result = m_grid.FillWithMove(level->availableChips, items, placed, &problem);
    if (!problem.empty()) PG50::pfWriteDbg("Match-three level %s: %s", level->name.c_str(), problem.c_str());
    // Set for both failing results, the fill that found no move in time and the board that can
    // never have one.
    m_fillWithoutMove = result != cMatchThreeGrid::eFillResult::kMove;
    if (result == cMatchThreeGrid::eFillResult::kNoMoveAfterFills) {
        PG50::pfWriteDbg("Match-three level %s: no move after %d fills; the last one stays", level->name.c_str(),
                         cMatchThreeGrid::kMaxFills);
    } else if (result == cMatchThreeGrid::eFillResult::kNeverMove) {
        PG50::pfWriteDbg("Match-three level %s can never offer a move as its cells lie now", level->name.c_str());
    }

    for (const stMatchThreePlacement& placement : placed) {
        cObject* cell = m_cells[size_t(placement.cell)];
        cObject* chip = cell ? TakeChipOfKind(placement.kind) : nullptr;
        if (!chip) {
            // The grid has counted this chip already. If its object cannot be made, the cell is
            // emptied again so that grid and scene agree.
            m_grid.SetChip(placement.cell, cMatchThreeGrid::kNoChip);
            continue;
        }
        chip->SetPosition(chip->GetPivot());
        chip->FireEvent(EventKind::OnDrop, false);
        cell->AddChild(chip, true);
        RestackDirt(cell);
    }
}

// A cell cleared from two layers at once gets both signals, the sweep before the removal. Two
// layers down to one sends only the sweep, one layer down to none only the removal.
void cMatchThreeState::SendSweeps(const std::vector<stMatchThreeSweep>& swept) {
    for (const stMatchThreeSweep& sweep : swept) {
        cObject* cell = m_cells[size_t(sweep.cell)];
        if (sweep.before == kCellDirtTwo) Signal(cell, "$dirt_sweep");
        if (sweep.after == kCellPlain) Signal(cell, "$dirt_remove");
    }
}

// The light path for a board that still stands: chips and ice stay as they are, and only the dirt
// swept elsewhere since the last visit is taken off.
void cMatchThreeState::RefreshCells() {
    cMatchThreeLevel* level = m_level;
    if (!level) return;
    int layers = LayersSweptSinceVisit();
    // Subtracted before SweepLayers counts the same variable down.
    level->dirtRemaining -= layers;
    ShowCounter();
    std::vector<stMatchThreeSweep> swept;
    if (layers > 0) m_grid.SweepLayers(layers, swept);
    // Sent after the grid has its new kinds, so a handler that looks at the board finds the result
    // of the sweep.
    SendSweeps(swept);
}
