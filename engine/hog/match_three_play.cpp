// cMatchThreeState: the frame step of a running board, the player's
// selection and swaps, runs with what they do to ice, dirt and goals, chips
// leaving through their own scripts, refills and the win rules.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "script/event.h"
#include "game/game_controller.h"
#include "script/script_host.h"
#include "hog/ho_plus_m3.h"
#include "hog/match_three_state.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "game/game_state_table.h"

namespace {

cMatchThreeState* Screen() {
    return dynamic_cast<cMatchThreeState*>(g_GameStates[GAME_STATE_MATCH_THREE]);
}

// Shows (at full opacity, a particle effect from its start) or hides a
// graphic at once.
void SetMark(cObject* object, const char* name, bool show) {
    cGraphics* graphics = object ? object->FindGraphics(name) : nullptr;
    if (!graphics) return;
    graphics->SetVisible(show, 0.0f);
    if (!show) return;
    graphics->SetOpacity(1.0f);
    if (graphics->GetType() == kGraphicsParticles) graphics->Restart();
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

}  // namespace

// --- The frame step ---

void cMatchThreeState::Update(float dt) {
    StepBoard(dt);
    if (IsReporting()) {
        // Once each time the board comes to rest: the end-to-end tests read
        // their moves from it.
        const bool rest = IsAtRest();
        if (rest && !m_restReported) ReportBoard();
        m_restReported = rest;
    }
    StepEffects(dt);
}

void cMatchThreeState::StepBoard(float dt) {
    cPlayState::Update(dt);
    if (m_pauseCount > 0) return;
    StepRules(dt);
}

void cMatchThreeState::StepRules(float dt) {
    if (!m_level || m_grid.Size() == 0) return;

    bool idle = true;
    bool holes = false;
    IsBoardIdle(idle, holes);
    SetInputBlocked(idle && !holes && !m_finished);
    if (!idle) return;
    if (!m_deleteQueue.empty()) {
        DeleteQueuedChips();
        IsBoardIdle(idle, holes);
    }

    if (holes && !m_cleanField) {
        if (m_rebuildDue) {
            RebuildChips();
            m_resolveDue = true;
            m_rebuildDue = false;
            Signal(BoardRoot(), "$match3_reset");
        } else {
            m_resolveDue = Refill();
        }
        m_noMoveCheckDue = true;
        return;
    }

    if (m_winDue && !m_settling) {
        m_winDue = false;
        Complete();
    }
    if (m_noMoveCheckDue) {
        CheckNoMoves();
        m_noMoveCheckDue = false;
    }
    const bool moved = m_swapX != 0 || m_swapY != 0;
    if (m_resolveDue || moved) {
        const bool matched = ResolveMatches();
        if (moved && !matched) TrySwap(m_selectedX, m_selectedY, m_swapX, m_swapY);
        if (matched && IsWon()) {
            m_idleTimer = 0.0f;
            m_finished = true;
            if (m_settling) {
                m_winDue = true;
            } else {
                Complete();
            }
        }
        m_resolveDue = false;
        m_selected = nullptr;
        m_swapX = m_swapY = 0;
    }
    if (!m_finished && m_level) {
        m_idleTimer += dt;
        if (m_idleTimer > m_level->helpTime) ShowHint();
    }
}

void cMatchThreeState::Complete() {
    m_completed = true;
    if (cObject* root = BoardRoot()) root->FireEvent(EventKind::OnComplete, false);
    cGameController* controller = Controller();
    if (cObject* gui = controller ? controller->GetGuiRoot() : nullptr) gui->FireEvent(EventKind::OnComplete, false);
    GetHoPlusM3().Reset();
}

void cMatchThreeState::FinishMoveAtOnce() {
    if (!m_level || m_grid.Size() == 0) return;
    // Everything a pass can change. A pass that changes none of it leaves
    // nothing for the next (a hole no rule reaches, or a field being
    // cleaned): the board stays as it is.
    const auto snapshot = [this] {
        std::vector<intptr_t> seen{m_swapX, m_swapY, m_resolveDue, m_noMoveCheckDue, m_rebuildDue};
        seen.push_back(intptr_t(m_sentOff.size()));
        seen.push_back(intptr_t(m_deleteQueue.size()));
        for (size_t i = 0; i < m_cells.size(); ++i) {
            const cObject* chip = m_cells[i] ? GetCellChip(m_cells[i]) : nullptr;
            seen.push_back(reinterpret_cast<intptr_t>(chip));
            seen.push_back(chip && chip->GetController());
            seen.push_back(m_grid.Kind(int(i)));
        }
        seen.insert(seen.end(), m_goalCounters.begin(), m_goalCounters.end());
        return seen;
    };
    constexpr int kMaxPasses = 1000;
    m_settling = true;
    for (int pass = 0; pass < kMaxPasses && !IsAtRest(); ++pass) {
        const std::vector<intptr_t> before = snapshot();
        for (cObject* cell : m_cells) {
            if (cObject* chip = GetCellChip(cell)) chip->FinishTransformAnimation();
        }
        TakeOffSentOffChips();
        StepRules(0.0f);
        if (snapshot() == before) break;
    }
    m_settling = false;
    if (IsReporting() && IsAtRest() && !m_restReported) {
        ReportBoard();
        m_restReported = true;
    }
}

void cMatchThreeState::TakeOffSentOffChips() {
    for (cObject* cell : m_cells) {
        cObject* chip = GetCellChip(cell);
        if (!chip || !m_sentOff.count(chip)) continue;
        chip->SetTimer(0.0f, 0.0f, 0.0f);
        if (std::find(m_deleteQueue.begin(), m_deleteQueue.end(), cell) == m_deleteQueue.end()) {
            m_deleteQueue.push_back(cell);
        }
    }
}

void cMatchThreeState::IsBoardIdle(bool& idle, bool& holes) {
    idle = true;
    holes = false;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const cObject* chip = m_cells[i] ? GetCellChip(m_cells[i]) : nullptr;
        if (m_cells[i] && !chip) holes = true;
        const bool moving = chip && chip->GetController();
        if (moving) idle = false;
        m_grid.SetChip(int(i), !chip                ? cMatchThreeGrid::kNoChip
                               : m_sentOff.count(chip) ? cMatchThreeGrid::kSentOff
                                                       : chip->GetTag());
        m_grid.SetMoving(int(i), moving);
    }
}

bool cMatchThreeState::IsAtRest() {
    if (!m_level || m_grid.Size() == 0) return false;
    bool idle = true;
    bool holes = false;
    IsBoardIdle(idle, holes);
    return idle && !holes && m_deleteQueue.empty() && m_sentOff.empty() && !m_resolveDue && !m_noMoveCheckDue &&
           !m_rebuildDue && m_swapX == 0 && m_swapY == 0;
}

void cMatchThreeState::SetInputBlocked(bool playable) {
    if (m_blocker) m_blocker->SetEnabled(!playable, false);
}

// --- Cells and chips ---

cObject* cMatchThreeState::GetCellChip(const cObject* cell) const {
    if (!cell) return nullptr;
    const std::vector<cObject*>& children = cell->GetChildren();
    if (m_keepDirtOnTop) {
        for (cObject* child : children) {
            if (child->GetName() != "dirt_container") return child;
        }
    } else {
        for (size_t i = children.size(); i-- > 0;) {
            if (children[i]->GetName() != "dirt_container") return children[i];
        }
    }
    return nullptr;
}

cObject* cMatchThreeState::GetChipAt(int row, int column) const {
    if (!m_grid.Inside(column, row)) return nullptr;
    return GetCellChip(m_cells[size_t(m_grid.Index(column, row))]);
}

int cMatchThreeState::FindCellOfChip(const cObject* chip) const {
    const cObject* cell = chip ? chip->GetParent() : nullptr;
    if (!cell) return -1;
    const int index = cell->GetTag();
    if (index < 0 || index >= int(m_cells.size()) || m_cells[size_t(index)] != cell) return -1;
    return GetCellChip(cell) == chip ? index : -1;
}

void cMatchThreeState::RestackDirt(cObject* cell) {
    cObject* dirt = cell ? cell->FindChild("dirt_container", false) : nullptr;
    if (!dirt) return;
    if (m_keepDirtOnTop) {
        cell->MoveChildToTop(dirt);
    } else {
        cell->MoveChildToBottom(dirt);
    }
}

void cMatchThreeState::MoveChipInto(cObject* chip, int cell, int offsetX, int offsetY, float time) {
    cObject* target = m_cells[size_t(cell)];
    const float cellSize = m_level->cellSize;
    const PG50::TVec2 rest = chip->GetPivot();
    chip->SetPosition({rest.x + float(offsetX) * cellSize, rest.y + float(offsetY) * cellSize});
    target->AddChild(chip, true);
    RestackDirt(target);
    cTransformation::AnimateProperty(chip, kPropertyPosition, time, false, false, false, rest.x, rest.y);
    // The move runs to its end even on a chip its script hid: the board waits
    // for it.
    if (chip->GetController()) chip->SetControllerRunning(true);
}

void cMatchThreeState::DeleteQueuedChips() {
    std::vector<cObject*> queue;
    queue.swap(m_deleteQueue);
    for (cObject* cell : queue) {
        cObject* chip = GetCellChip(cell);
        if (!chip) continue;
        cell->RemoveChild(chip);
        m_sentOff.erase(chip);
        m_chipPool.push_back(chip);
        const int index = cell->GetTag();
        if (index >= 0 && index < m_grid.Size()) m_grid.SetChip(index, cMatchThreeGrid::kNoChip);
    }
}

bool cMatchThreeState::Refill() {
    if (!m_level) return false;
    std::vector<stMatchThreeFall> falls;
    m_grid.Refill(m_level->availableChips, falls);
    bool any = false;
    for (const stMatchThreeFall& fall : falls) {
        cObject* chip = fall.from < 0 ? TakeChipOfKind(fall.kind) : GetCellChip(m_cells[size_t(fall.from)]);
        if (!chip || !m_cells[size_t(fall.to)]) {
            m_grid.SetChip(fall.to, cMatchThreeGrid::kNoChip);
            continue;
        }
        if (fall.from >= 0) m_cells[size_t(fall.from)]->RemoveChild(chip);
        MoveChipInto(chip, fall.to, fall.offsetX, fall.offsetY, m_chipFallTime);
        if (fall.from < 0) {
            chip->SetOpacity(0.0f);
            cTransformation::AnimateProperty(chip, kPropertyOpacity, m_chipFallTime, false, false, false, 100.0f,
                                             0.0f);
            if (chip->GetController()) chip->SetControllerRunning(true);
        }
        any = true;
    }
    return any;
}

// --- Runs ---

bool cMatchThreeState::ResolveMatches() {
    ClearSelectionMarks();
    if (!m_level) return false;
    std::vector<int> marked;
    m_grid.FindRuns(m_swapX != 0 || m_swapY != 0, marked);
    if (marked.empty()) return false;

    m_idleTimer = 0.0f;
    // The board changed: a board that offered no move may reshuffle again.
    m_fillWithoutMove = false;
    bool matched = false;
    bool defrosted = false;
    bool swept = false;
    int sweptLayers = 0;
    for (int index : marked) {
        cObject* cell = m_cells[size_t(index)];
        cObject* chip = GetCellChip(cell);
        if (!chip) continue;
        if (BreakIce(chip)) {
            defrosted = true;
            continue;
        }
        if (SweepDirt(chip)) {
            ++sweptLayers;
            --m_level->dirtRemaining;
            swept = true;
        }
        const int kind = chip->GetTag();
        // The count stops at the top rather than wrapping to a negative one.
        if (kind >= 0 && kind < int(m_goalCounters.size()) && m_goalCounters[size_t(kind)] < INT32_MAX) {
            ++m_goalCounters[size_t(kind)];
        }
        SendOff(cell);
        FlyToGoal(cell, kind);
        matched = true;
    }

    cObject* root = BoardRoot();
    if (matched) Signal(root, "$match3_there_is_a_match");
    if (defrosted) Signal(root, "$match3_tile_defrosted");
    if (swept) {
        Signal(root, "$match3_tile_sweeped");
        ShowCounter();
    }
    UpdateGoals();
    GetHoPlusM3().BankSweptLayers(sweptLayers);
    return true;
}

bool cMatchThreeState::BreakIce(cObject* chip) {
    // The board's kinds decide, so a board without ice objects still thaws.
    const int index = FindCellOfChip(chip);
    if (index < 0) return false;
    const int kind = m_grid.Kind(index);
    if (kind != kCellIceTwo && kind != kCellIceOne) return false;
    cObject* ice = m_iceObjects[size_t(index)];
    if (kind == kCellIceTwo) {
        if (ice) {
            if (cGraphics* frozen = ice->FindGraphics("frozen")) frozen->SetVisible(false, 0.2f);
            Signal(ice, "ice_defrosts");
            SetMark(ice, "melted", true);
        }
        m_grid.SetKind(index, kCellIceOne);
    } else {
        if (ice) {
            ice->SetEnabled(false, false);
            if (cGraphics* melted = ice->FindGraphics("melted")) melted->SetVisible(false, 0.2f);
            Signal(ice, "ice_remove");
        }
        m_grid.SetKind(index, kCellPlain);
    }
    return true;
}

bool cMatchThreeState::SweepDirt(cObject* chip) {
    // The cell's dirt handlers change its pictures; the kinds say how much is
    // left.
    const int index = FindCellOfChip(chip);
    if (index < 0) return false;
    const int kind = m_grid.Kind(index);
    if (kind == kCellDirtTwo) {
        Signal(m_cells[size_t(index)], "$dirt_sweep");
        m_grid.SetKind(index, kCellDirtOne);
        return true;
    }
    if (kind == kCellDirtOne) {
        Signal(m_cells[size_t(index)], "$dirt_remove");
        m_grid.SetKind(index, kCellPlain);
        return true;
    }
    return false;
}

bool cMatchThreeState::IsWon() const {
    return m_level && m_grid.IsWon(m_level->type, m_level->goals, m_goalCounters);
}

// --- Swaps ---

bool cMatchThreeState::TrySwap(int x, int y, int dx, int dy) {
    if (!m_level || !m_grid.Inside(x, y)) return false;
    int tx = x;
    int ty = y;
    if (dx < 0) {
        tx = x - 1;
    } else if (dx > 0) {
        tx = x + 1;
    } else if (dy < 0) {
        ty = y - 1;
    } else if (dy > 0) {
        ty = y + 1;
    } else {
        return false;
    }
    if (!IsSwapTarget(tx, ty)) return false;
    const int source = m_grid.Index(x, y);
    const int target = m_grid.Index(tx, ty);
    cObject* moving = GetCellChip(m_cells[size_t(source)]);
    cObject* other = GetCellChip(m_cells[size_t(target)]);
    // Only chips trade places (a cell's dirt stays where it is), and not
    // those on their way out.
    if (!moving || !other || m_sentOff.count(moving) || m_sentOff.count(other)) return false;
    m_cells[size_t(source)]->RemoveChild(moving);
    m_cells[size_t(target)]->RemoveChild(other);
    MoveChipInto(moving, target, x - tx, y - ty, m_chipSwapTime);
    MoveChipInto(other, source, tx - x, ty - y, m_chipSwapTime);
    const int kind = m_grid.Chip(source);
    m_grid.SetChip(source, m_grid.Chip(target));
    m_grid.SetChip(target, kind);
    m_grid.SetMoving(source, true);
    m_grid.SetMoving(target, true);
    return true;
}

void cMatchThreeState::SwapWithSelected(int cell) {
    m_swapX = m_swapY = 0;
    if (m_grid.Size() == 0 || cell < 0 || cell >= m_grid.Size()) return;
    const int dx = cell % m_grid.Width() - m_selectedX;
    const int dy = cell / m_grid.Width() - m_selectedY;
    const bool beside = (dy == 0 && std::abs(dx) == 1) || (dx == 0 && std::abs(dy) == 1);
    if (!beside || !TrySwap(m_selectedX, m_selectedY, dx, dy)) return;
    m_swapX = dx;
    m_swapY = dy;
    Signal(BoardRoot(), "$match3_swap_tiles");
}

void cMatchThreeState::SelectCell(int cell, bool withMarks) {
    m_selected = m_cells[size_t(cell)];
    m_selectedX = cell % m_grid.Width();
    m_selectedY = cell / m_grid.Width();
    GetScriptHost().GetPointerPosition(m_press);
    if (withMarks) MarkPossibleMoves(GetCellChip(m_selected));
}

void cMatchThreeState::MarkPossibleMoves(cObject* chip) {
    SetMark(chip, "click_selection", true);
    static constexpr int kOffsets[5][2] = {{0, 0}, {-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    for (const auto& offset : kOffsets) {
        SetMark(GetChipAt(m_selectedY + offset[1], m_selectedX + offset[0]), "possible_move", true);
    }
}

void cMatchThreeState::ClearSelectionMarks() {
    for (cObject* cell : m_cells) {
        cObject* chip = GetCellChip(cell);
        SetMark(chip, "possible_move", false);
        SetMark(chip, "click_selection", false);
    }
}

void cMatchThreeState::OnClick(int button, cObject* target) {
    cPlayState::OnClick(button, target);
    // The release ends the press.
    if (button == 0) m_pressAnswered = nullptr;
    if (m_swapX != 0 || m_swapY != 0 || !m_selected || !m_level) return;
    cObject* selectedChip = GetCellChip(m_selected);
    // A right click lets go of the chosen chip, as it puts back what the
    // pointer carries.
    if (button == 1) {
        m_selected = nullptr;
        ClearSelectionMarks();
        return;
    }
    if (button != 0) return;
    if (target == selectedChip) {
        MarkPossibleMoves(selectedChip);
        return;
    }
    // A click that was not pressed on the chosen chip is no drag: it lets go
    // of the chip. A click off the board moved the chip towards wherever it
    // was, the menu's and the hint's buttons too.
    if (GetScriptHost().GetPressedObject() != selectedChip) {
        m_selected = nullptr;
        ClearSelectionMarks();
        return;
    }
    // A drag: the larger movement picks the direction, a tie going vertical.
    PG50::TPoint pointer = m_press;
    GetScriptHost().GetPointerPosition(pointer);
    const int dx = pointer.x - m_press.x;
    const int dy = pointer.y - m_press.y;
    const int ux = std::abs(dx) > std::abs(dy) ? Sign(dx) : 0;
    const int uy = std::abs(dx) > std::abs(dy) ? 0 : Sign(dy);
    if ((ux != 0 || uy != 0) && TrySwap(m_selectedX, m_selectedY, ux, uy)) {
        m_swapX = ux;
        m_swapY = uy;
    } else {
        // No move there (off the board, or no movement): the chip is let go,
        // its marks with it.
        m_selected = nullptr;
        ClearSelectionMarks();
    }
}

// --- Named callbacks ---

bool cMatchThreeState::CmdClickOnChip(int eventKind, cObject* target) {
    cMatchThreeState* screen = Screen();
    if (!screen || !target) return true;
    cScriptHost& host = GetScriptHost();
    // A board whose chips answer the press (so that a drag may start from any
    // chip) may answer their click too: the click that ends a press the chip
    // answered is that same press, not a second choice. Taken as one, a press
    // on a neighbour held until its swap had gone back chose it at the
    // release.
    if (eventKind == EventKind::OnMouseDown) {
        screen->m_pressAnswered = target;
        // With something on the pointer the release is its use on the chip,
        // as a click is: the press chooses nothing.
        if (host.GetSelectedItem() || host.GetCursorObject()) return true;
    } else if (eventKind == EventKind::OnMouseClick && target == screen->m_pressAnswered &&
               host.GetPressedObject() == target) {
        return true;
    }
    if (screen->m_swapX != 0 || screen->m_swapY != 0) return true;
    screen->Signal(screen->BoardRoot(), "$match3_mouse_click");
    screen->ClearSelectionMarks();
    const int cell = screen->FindCellOfChip(target);
    if (cell < 0 || screen->m_sentOff.count(target)) return true;
    if (screen->m_selected) {
        screen->SwapWithSelected(cell);
        if (screen->m_swapX != 0 || screen->m_swapY != 0) {
            // The selected position stays: a swap without a run goes back from it.
            screen->m_selected = nullptr;
        } else {
            screen->SelectCell(cell, false);
        }
    } else {
        screen->SelectCell(cell, true);
    }
    return true;
}

bool cMatchThreeState::CmdDeleteChip(int, cObject* target) {
    cMatchThreeState* screen = Screen();
    const int cell = screen ? screen->FindCellOfChip(target) : -1;
    if (cell < 0) return true;
    cObject* object = screen->m_cells[size_t(cell)];
    for (const cObject* queued : screen->m_deleteQueue) {
        if (queued == object) return true;
    }
    screen->m_deleteQueue.push_back(object);
    return true;
}

void cMatchThreeState::SendOff(cObject* cell) {
    cObject* chip = GetCellChip(cell);
    if (!chip || m_sentOff.count(chip)) return;
    m_sentOff.insert(chip);
    m_grid.SetChip(cell->GetTag(), cMatchThreeGrid::kSentOff);
    chip->FireEvent(EventKind::OnMessage, false);
    SpawnChipFx(cell);
}

bool cMatchThreeState::CmdCleanField(int, cObject*) {
    cMatchThreeState* screen = Screen();
    if (!screen) return false;
    screen->m_cleanField = true;
    for (cObject* cell : screen->m_cells) screen->SendOff(cell);
    return true;
}
