// cMatchThreeState: the search for a move that would make a run, the
// reshuffle of a board that offers none, and the hint that points one out.
#include <cmath>

#include "core/geometry.h"
#include "script/event.h"
#include "hog/match_three_state.h"
#include "pg50/random.h"
#include "scene/object.h"
#include "game/game_state_table.h"

PG50::TRect cMatchThreeState::CellRect(int cell) {
    // The cell's own square: its frame pieces reach outside it and would
    // move the hint off the shared edge at the board's rim.
    cObject* object = cell >= 0 && cell < int(m_cells.size()) ? m_cells[size_t(cell)] : nullptr;
    if (!object || !m_level) return PG50::TRect();
    const int32_t size = int32_t(std::lround(m_level->cellSize));
    return TransformRectBounds(PG50::TRect(0, 0, size, size), object->GetWorldMatrix());
}

void cMatchThreeState::PlaceHintMarker(const stMatchThreeMove& move) {
    if (!m_hintMarker || !move.IsValid()) return;
    const int width = m_grid.Width();
    const int dx = move.target % width - move.source % width;
    const int dy = move.target / width - move.source / width;
    int direction = 0;
    for (int d = 0; d < 4; ++d) {
        if (cMatchThreeGrid::kDirectionX[d] == dx && cMatchThreeGrid::kDirectionY[d] == dy) direction = d;
    }
    const PG50::TVec2 center = RectCenter(CellRect(move.source));
    const float half = m_level->cellSize * 0.5f;
    m_hintMarker->SetPosition({center.x + float(dx) * half, center.y + float(dy) * half});
    m_hintMarker->SetRotation(float(direction) * 90.0f);
}

bool cMatchThreeState::TestSwapForMatch(int y, int x, int direction) {
    if (!m_level || m_grid.Size() == 0 || direction < 0 || direction > 3) return false;
    bool idle = true;
    bool holes = false;
    IsBoardIdle(idle, holes);
    m_lastMove = stMatchThreeMove();
    if (!m_grid.TestSwap(x, y, direction)) return false;
    m_lastMove = {m_grid.Index(x + cMatchThreeGrid::kDirectionX[direction], y + cMatchThreeGrid::kDirectionY[direction]),
                  m_grid.Index(x, y)};
    if (!m_randomHint) PlaceHintMarker(m_lastMove);
    return true;
}

bool cMatchThreeState::CheckNoMoves() {
    if (!m_level || m_grid.Size() == 0) return true;
    bool idle = true;
    bool holes = false;
    IsBoardIdle(idle, holes);
    stMatchThreeMove move;
    if (m_grid.FindMove(move)) {
        m_lastMove = move;
        if (!m_randomHint) PlaceHintMarker(move);
        return true;
    }
    m_lastMove = stMatchThreeMove();
    // The fill on the board already failed to offer a move: drawing it again
    // would not help until play changes the board.
    if (m_fillWithoutMove) return false;
    for (int x = 0; x < m_grid.Width(); ++x) {
        for (int y = 0; y < m_grid.Height(); ++y) SendOff(m_cells[size_t(m_grid.Index(x, y))]);
    }
    m_rebuildDue = true;
    return false;
}

void cMatchThreeState::ShowHint() {
    if (!m_level || m_grid.Size() == 0) return;
    if (m_randomHint) {
        bool idle = true;
        bool holes = false;
        IsBoardIdle(idle, holes);
        std::vector<stMatchThreeMove> candidates;
        m_grid.CollectMoves(candidates);
        m_lastMove = candidates.empty() ? stMatchThreeMove()
                                        : candidates[PG50::TRandom::Rand32() % candidates.size()];
    }
    if (m_lastMove.IsValid() && m_lastMove.target < m_grid.Size() && m_lastMove.source < m_grid.Size()) {
        const PG50::TRect target = CellRect(m_lastMove.target);
        const PG50::TRect source = CellRect(m_lastMove.source);
        for (int cell : {m_lastMove.target, m_lastMove.source}) {
            if (cObject* chip = GetCellChip(m_cells[size_t(cell)])) chip->FireEvent(EventKind::OnHelpRequest, false);
        }
        if (m_hintMarker) {
            m_hintMarker->SetPosition({float((target.left + source.right) / 2), float((target.top + source.bottom) / 2)});
            m_hintMarker->SetRotation(source.top == target.top ? 90.0f : 0.0f);
        }
    }
    if (m_hintMarker && !m_hintMarker->IsVisible()) m_hintMarker->SetVisible(true, 0.0f, false);
    m_idleTimer = 0.0f;
}

bool cMatchThreeState::CmdShowHint(int, cObject*) {
    auto* screen = dynamic_cast<cMatchThreeState*>(g_GameStates[GAME_STATE_MATCH_THREE]);
    if (!screen) return true;
    // The hint shows at the next frame step that finds the board at rest.
    screen->m_idleTimer = (screen->m_level ? screen->m_level->helpTime : cMatchThreeLevel().helpTime) + 1.0f;
    return true;
}
