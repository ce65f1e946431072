// cMatchThreeState: the match-three screen, laid over a location whose scene
// holds a board. It reads its settings and levels from "root/matchthree" of
// the game file, builds a level's board in the level's location (cells with
// frame pieces, ice, dirt, chips and items), and plays it: selection and swap
// by clicks or a drag, runs of three that break ice, sweep dirt and count
// towards goals, chips removed through their own scripts ("DeleteChip"),
// refills, the search for a possible move with a reshuffle when there is
// none, the hint, and the win rules.
//
// The rules live in cMatchThreeGrid; this class mirrors its scene objects
// into the grid (IsBoardIdle) and carries the grid's answers back to them.
// A chip is a scene object whose tag holds its kind; a cell is a plain object
// whose tag holds its index and whose children are its chip and, on dirty
// cells, "dirt_container".
//
// Split by concern: match_three_state.cpp (the screen, its settings, levels
// and the chip pool), match_three_board.cpp (building and refreshing a board),
// match_three_play.cpp (the frame step, swaps, runs, refills, wins) and
// match_three_moves.cpp (the move search, the reshuffle and the hint).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "game/match_three_link.h"
#include "hog/match_three_grid.h"
#include "hog/match_three_level.h"
#include "pg50/math.h"
#include "pg50/xml.h"
#include "states/play_state.h"

class cAnimator;
class cGameController;
class cGraphics;
class cObject;
class cXmlDocument;

class cMatchThreeState : public cPlayState, public cMatchThreeLink {
public:
    // The frame-piece lists of "root/matchthree/cell", in this order.
    enum eFramePiece : int {
        kPieceCenter,
        kPieceLeft,
        kPieceTopLeft,
        kPieceTop,
        kPieceTopRight,
        kPieceRight,
        kPieceBottomRight,
        kPieceBottom,
        kPieceBottomLeft,
        kPieceTopLeftInner,
        kPieceBottomLeftInner,
        kFramePieceCount
    };
    static const char* const kFramePieceNames[kFramePieceCount];

    cMatchThreeState();
    ~cMatchThreeState() override;

    int GetId() const override { return GAME_STATE_MATCH_THREE; }
    const char* GetName() const override { return "matchthree"; }
    // Shows the goals, builds (or refreshes) the board of the current
    // location and restores the level's counters; entering again while
    // active only clears clean-field.
    void OnEnter() override;
    // Marks the match-three entry of the scene the screen opens from.
    void PreInit() override;
    void OnLeave() override;
    // The play screen's draw, then the running flights.
    void Draw() override;
    // The level's saved counters ("matchthree"); read, never written, as
    // CanSave answers false.
    void Save(cSaveArchive& archive) override;
    void Load(cSaveArchive& archive) override;
    // Back to the level's from location, the move completed at once.
    void CloseOverlay() override;
    bool CanBeLocationState() const override { return false; }
    void LoadSettings() override;
    void Update(float dt) override;
    void OnClick(int button, cObject* target) override;
    void Reset() override;
    bool CanSave() const override { return false; }
    bool IsOverlay() const override { return true; }

    // The hidden-object exchange (GetHoPlusM3()).
    void AddHoTarget() override;
    void SaveLink(cSaveArchive& record) override;
    void LoadLink(cSaveArchive& record) override;
    void CollectBoardPictures(const std::string& locationId, std::vector<std::string>& files) const override;

    // --- Settings, levels and chips (match_three_state.cpp) ---

    // Whether the screen in the state table has a level of that name.
    static bool HasLevel(const std::string& name);
    // Keeps the level unless one of its name is there already.
    void AddLevel(std::unique_ptr<cMatchThreeLevel> level);
    cMatchThreeLevel* FindLevel(const std::string& name) const;
    // The level a board built for the location plays: the one of its name,
    // else the first whose location it is.
    cMatchThreeLevel* FindLevelForLocation(const std::string& locationId) const;
    const std::map<std::string, std::unique_ptr<cMatchThreeLevel>>& GetLevels() const { return m_levels; }
    cMatchThreeLevel* GetCurrentLevel() const { return m_level; }
    int ChipElementCount() const { return int(m_chipElements.size()); }
    int ItemElementCount() const { return int(m_itemElements.size()); }
    // A chip of that kind from the pool, else loaded from element `index` of
    // the list, resources loaded; either way it receives "OnStart". None for
    // an index outside the list.
    cObject* TakeChip(int index, const std::vector<const PG50::TiXmlElement*>& elements, int kind);
    // A chip or item object of a chip kind (chips first, then items).
    cObject* TakeChipOfKind(int kind);
    size_t GetPoolSize() const { return m_chipPool.size(); }

    // --- Building a board (match_three_board.cpp) ---

    // Builds the board of the level named by the location id, or of the first
    // level whose location it is; refreshes the board built before when the
    // screen comes back from the same location. A level that cannot be built
    // leaves no level current, with one debug line.
    void BuildBoard(const std::string& locationId);
    void BuildCells();
    void RefreshCells();
    // Fills the empty cells with items and chips, drawn again until the board
    // offers a move (at most 100 fills).
    void RebuildChips();
    bool WouldMakeRun(int x, int y, int kind) const { return m_grid.WouldMakeRun(x, y, kind); }
    // A frame piece drawn at random from the list (with inner, "top_left" and
    // "bottom_left" from their inner lists when those have pieces), attached
    // to the owner and loaded; none for an empty list.
    cGraphics* MakeFramePiece(int list, bool inner, cObject* owner);

    // --- Play (match_three_play.cpp) ---

    // Mirrors the chips into the grid: holes when an existing cell holds no
    // chip, not idle while a chip has a running controller.
    void IsBoardIdle(bool& idle, bool& holes);
    // The board rests: a level is current, no chip moves or waits to leave,
    // no cell is empty, and no swap, deletion, resolve, check or rebuild
    // waits.
    bool IsAtRest();
    // The blocker is disabled while the board can be played, enabled else.
    void SetInputBlocked(bool playable);
    void DeleteQueuedChips();
    bool Refill();
    bool ResolveMatches();
    bool BreakIce(cObject* chip);
    bool SweepDirt(cObject* chip);
    bool TrySwap(int x, int y, int dx, int dy);
    bool IsSwapTarget(int x, int y) const { return m_grid.IsSwapTarget(x, y); }
    void SwapWithSelected(int cell);
    void MarkPossibleMoves(cObject* chip);
    void ClearSelectionMarks();
    bool IsWon() const;
    cObject* GetChipAt(int row, int column) const;
    // The cell index whose chip this is, or -1.
    int FindCellOfChip(const cObject* chip) const;
    void RestackDirt(cObject* cell);
    // The chip of a cell (its first child that is not the dirt container with
    // "keep_dirt_on_top", its last otherwise), or none.
    cObject* GetCellChip(const cObject* cell) const;

    // A chip's press or click: chooses it, or swaps it with the chosen
    // neighbour. Called from a chip's "OnMouseDown" as well, a drag may start
    // from any chip; the click of a press it answered then does nothing more.
    static bool CmdClickOnChip(int eventKind, cObject* target);
    static bool CmdDeleteChip(int eventKind, cObject* target);
    static bool CmdCleanField(int eventKind, cObject* target);
    static bool CmdGetItemFromInventory(int eventKind, cObject* target);
    static bool CmdDeleteFx(int eventKind, cObject* target);
    static bool CmdGoBack(int eventKind, cObject* target);

    // --- Goals and effects (match_three_effects.cpp) ---

    // The goal icons of "game_goals" for the current level (type 1: the
    // icons with a goal, centred, "count" reading "0/<goal>"; type 2: the
    // "goal" graphic alone), at every build.
    void InitGoals();
    // The icons' counts after a resolve or a restore.
    void UpdateGoals();
    // The removal effect registered for the cell's chip, on "fx_layer".
    void SpawnChipFx(cObject* cell);
    // A flight from the cell to the goal icon of the kind, when the icon is
    // shown and the kind has a "drop_fx_filename".
    void FlyToGoal(cObject* cell, int kind);
    // Runs the flights and destroys the effects that asked to go.
    void StepEffects(float dt);
    const std::vector<std::unique_ptr<cAnimator>>& GetFlyEffects() const { return m_flyEffects; }
    cObject* GetGameGoals() const { return m_gameGoals; }

    // --- Moves and the hint (match_three_moves.cpp) ---

    bool TestSwapForMatch(int y, int x, int direction);
    // True when a move exists; otherwise every chip is sent off and the
    // board is refilled once at rest (unless the last fill had no move and
    // nothing changed since).
    bool CheckNoMoves();
    void ShowHint();
    static bool CmdShowHint(int eventKind, cObject* target);

    // --- What tests and the screen's other parts read ---

    const cMatchThreeGrid& GetGrid() const { return m_grid; }
    const std::vector<cObject*>& GetCells() const { return m_cells; }
    const std::vector<cObject*>& GetIceObjects() const { return m_iceObjects; }
    const std::vector<int>& GetGoalCounters() const { return m_goalCounters; }
    const stMatchThreeMove& GetLastMove() const { return m_lastMove; }
    cObject* GetSelectedCell() const { return m_selected; }
    PG50::TPoint GetSwapDirection() const { return {m_swapX, m_swapY}; }
    bool IsFinished() const { return m_finished; }
    bool IsRebuildDue() const { return m_rebuildDue; }
    bool IsCleanField() const { return m_cleanField; }
    float GetIdleTimer() const { return m_idleTimer; }
    float GetChipFallTime() const { return m_chipFallTime; }
    float GetChipSwapTime() const { return m_chipSwapTime; }
    bool IsRandomHint() const { return m_randomHint; }
    bool IsDirtKeptOnTop() const { return m_keepDirtOnTop; }
    const std::vector<const PG50::TiXmlElement*>& GetFramePieces(int list) const { return m_framePieces[list]; }

protected:
    // The dirt layers hidden-object play has swept for this board, at a build
    // and since the last build or refresh.
    virtual int LayersSweptAtBuild();
    virtual int LayersSweptSinceVisit();
    // Marks the current location's entry in the match-three list of the
    // hidden-object scene of that state id (GAME_STATE_HOG for the word-list
    // scene, which minigames share, GAME_STATE_HOG_BY_FORM for silhouettes).
    virtual void MarkSceneEntryDone(int sceneStateId);

private:
    cGameController* Controller() const;
    cObject* LocationRoot() const;
    // The root of the scene the board was built in (the current location's
    // while the board is played), which the board's signals go to.
    cObject* BoardRoot() const;
    void Signal(cObject* object, const char* flag);
    // Forgets the board's objects (they live in the level's location tree).
    void ForgetBoard();
    bool IsBoardStillThere(cObject* root) const;
    bool CanBuild(const cMatchThreeLevel& level, std::string& reason) const;
    void AddFramePieces(int x, int y, cObject* cell);
    void MakeDirt(cObject* cell, const cObject& dirtTemplate, const PG50::TiXmlElement* dirtyCell, int kind);
    // A new object read from an element of the settings.
    cObject* LoadObject(const PG50::TiXmlElement* element);
    void SendSweeps(const std::vector<stMatchThreeSweep>& swept);
    void ShowCounter();
    // Moves a chip into a cell, starting `offset` cells away, over `time`.
    void MoveChipInto(cObject* chip, int cell, int offsetX, int offsetY, float time);
    void SelectCell(int cell, bool withMarks);
    // Fires "OnMessage" on the cell's chip (and starts its removal effect),
    // which from then on waits to be deleted.
    void SendOff(cObject* cell);
    // The cell's square in game coordinates.
    PG50::TRect CellRect(int cell);
    void PlaceHintMarker(const stMatchThreeMove& move);

    // The frame step of the board itself (match_three_play.cpp): the scene,
    // then the rules.
    void StepBoard(float dt);
    void StepRules(float dt);
    // Plays a board that is still moving to rest at once: the chips' moves
    // end where they lead, chips sent off leave without waiting for their
    // scripts, holes fill and runs resolve and count as in play, until
    // nothing is due. Leaving runs it, so the board kept for the next visit
    // rests and the level keeps the move's runs. A win it reaches completes
    // at the next visit.
    void FinishMoveAtOnce();
    // "OnComplete" on the board's scene and the interface; the exchange
    // with hidden-object play starts over.
    void Complete();
    // Chips sent off are queued for deletion now, their scripts' timers
    // stopped so that none deletes the chip from the cell it is dealt to
    // next.
    void TakeOffSentOffChips();
    void FlushEffects();
    // Test runs: the board's cells and counters, as "Match-three board
    // <level> <how><width>x<height>:".
    void ReportBoard(const char* how = "");
    // The goal counters into the current level's saved counters.
    void KeepCounters();

    // Settings.
    float m_chipFallTime = 0.3f;
    float m_chipSwapTime = 0.3f;
    bool m_randomHint = false;
    bool m_keepDirtOnTop = false;
    // A copy of "root/matchthree": the element lists point into it.
    std::unique_ptr<cXmlDocument> m_settings;
    std::vector<const PG50::TiXmlElement*> m_chipElements;
    std::vector<const PG50::TiXmlElement*> m_itemElements;
    std::vector<const PG50::TiXmlElement*> m_framePieces[kFramePieceCount];
    // Removal effects by chip name; kept across resets, first element wins.
    std::map<std::string, std::unique_ptr<PG50::TiXmlElement>> m_chipEffects;
    std::map<std::string, std::unique_ptr<cMatchThreeLevel>> m_levels;
    cObject* m_gameGoals = nullptr;

    // The board.
    cMatchThreeLevel* m_level = nullptr;
    cMatchThreeGrid m_grid;
    std::vector<cObject*> m_cells;
    std::vector<cObject*> m_iceObjects;
    std::vector<cGraphics*> m_centerPieces;
    cObject* m_root = nullptr;
    cObject* m_gameField = nullptr;
    cObject* m_blocker = nullptr;
    cObject* m_frozenTiles = nullptr;
    cObject* m_hintMarker = nullptr;
    cObject* m_fxLayer = nullptr;
    std::string m_builtFrom;
    std::vector<int> m_goalCounters;
    std::vector<cObject*> m_deleteQueue;
    std::vector<cObject*> m_chipPool;
    // Chips sent off whose scripts have not yet had them taken off: they take
    // no part in runs, swaps or moves, so a quick swap meanwhile cannot count
    // them twice. The pointers are only compared.
    std::unordered_set<const cObject*> m_sentOff;

    // Play.
    cObject* m_selected = nullptr;
    int m_selectedX = 0;
    int m_selectedY = 0;
    PG50::TPoint m_press;
    // The chip whose "OnMouseDown" called "ClickOnChip", until the release:
    // its click answers nothing more. Only compared.
    const cObject* m_pressAnswered = nullptr;
    int m_swapX = 0;
    int m_swapY = 0;
    bool m_finished = false;
    // Won while the board was played to rest as it was left: completed at
    // the next visit.
    bool m_winDue = false;
    // The board has been won and completed: the next visit deals a new one
    // and counts from nothing.
    bool m_completed = false;
    // FinishMoveAtOnce is running: no removal effects or flights are
    // started, and a win waits for the next visit.
    bool m_settling = false;
    bool m_resolveDue = false;
    bool m_noMoveCheckDue = false;
    bool m_rebuildDue = false;
    bool m_cleanField = false;
    // The last fill found no move: no reshuffle until the board changes.
    bool m_fillWithoutMove = false;
    float m_idleTimer = 0.0f;
    stMatchThreeMove m_lastMove;
    // Test runs: the board has been reported since it last came to rest.
    bool m_restReported = false;

    // Effects.
    std::vector<std::unique_ptr<cAnimator>> m_flyEffects;
    // Children of "fx_layer" that asked to go; only compared until flushed.
    std::vector<cObject*> m_fxDeleteList;
};
