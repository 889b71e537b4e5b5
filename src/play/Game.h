#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/Tile.h"
#include "board/TileController.h"
#include "board/model/Layout.h"
#include "board/model/TableModel.h"
#include "dealing/DealId.h"
#include "dealing/DealPosition.h"
#include "dealing/Maper.h"
#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "play/DealStarter.h"
#include "play/GameResult.h"
#include "play/HintsAndSelfPlay.h"
#include "play/PlayClock.h"
#include "play/SolvableDeal.h"

namespace mj {

class MenuWindow;
class UiResultWindow;
class SystemPlayer;
class TableSolver;

// The game controller of the game scene. It coordinates: a touch becomes a move that the table
// model decides and makes, and the views show it (SelectTile); every change of the table goes
// through one place here (TableChanged), after which the selection frame, the takeable pairs,
// the counts, the solver and the result follow from it. Its other jobs are pieces of their
// own, which it forwards to: the clock and status line (PlayClock), the deal start and seed
// search (DealStarter), the end of a game (GameResult), hints and self-play
// (HintsAndSelfPlay). The menu's hand-offs, the music and the ad caching stay here.
class Game : public Component, public TileController, public SelfPlayTable {
  public:
    static inline Game* Instance = nullptr;
    Game();
    ~Game() override;
    // The menu has been opened at least once in this process.
    static inline bool isGamaStart = false;

    MenuWindow* Menu = nullptr;
    UiResultWindow* ResultWindow = nullptr;
    Camera* TableCamera = nullptr;
    Label* LabelStatusTime = nullptr;
    GameObject* HUD = nullptr;
    SystemPlayer* OstPlayer = nullptr;
    float TilePlaceSpeed = 0.01f;
    int64_t GameTimer = 0;  // milliseconds of play
    GameObject* resumeBtn = nullptr;
    GameObject* fbButton = nullptr;
    // Tells whether the table can still be cleared, and a winning line; may be null.
    TableSolver* Clearability = nullptr;
    // Deal only tables the solver proves clearable (off unless the player asks).
    bool solvableDealsOnly = false;
    // How much a deal start may spend looking for a clearable deal before dealing unchecked.
    SolveLimits solvableSearch = DefaultSeedSearch();
    // How a deal start looks for a clearable deal: spread over the next frames (the game: no
    // frame waits for it, and the table stays empty meanwhile), or at once inside Reset (the
    // driver and tests, whose output must not depend on frame timing).
    enum class SeedSearchMode { Sliced, Immediate };
    SeedSearchMode seedSearchMode = SeedSearchMode::Sliced;
    // The controller's own sounds: a tile taken up, a blocked tile, a pair removed.
    AudioClipPtr SelectClip, WrongClip, MatchClip;

    // Entry points.
    void Start() override;
    void Update() override;

    void NewGame(std::unique_ptr<Maper> maper, const Layout& map);
    // Starts a deal of the layout with the dealer, from a new seed (one proven clearable
    // when only solvable deals are wanted).
    void Reset(std::unique_ptr<Maper> maper, const Layout& map);
    // Starts the deal of an id as it stands: its layout, dealer and seed. False, and nothing
    // happens, for a layout that does not exist.
    bool Deal(const DealId& id);
    // Deals a position's deal and, once it is down, takes the position's pairs off at once
    // (no rise), leaves its undone pairs for redo and runs the clock on from its time. When
    // the pairs do not fit the deal, it logs one line and the deal starts from its start;
    // the reason is returned, empty when the position fits.
    std::string DealAt(const DealPosition& position);
    // Deals what a position's text names: the position, or the deal from its start (with one
    // log line) when only its id reads. False, and nothing happens, when no deal id reads.
    bool DealText(std::string_view text);
    // Deals the current deal again from the start and closes the menu.
    void RestartDeal();
    // The deal on the table or being dealt; none before the first, or for a layout that is
    // not one of the catalogue's.
    const std::optional<DealId>& CurrentDeal() const { return _dealId; }
    // The game on the table as a position (the one being restored while its deal is dealt);
    // none when there is no current deal.
    std::optional<DealPosition> CurrentPosition() const;

    void ShowMenu(bool on);
    void ResumeGame();
    void OpenMenu();
    // A touch on a tile: the table decides and makes the move, and the views show it.
    void SelectTile(Tile* t) override;
    void CalculatePairs();
    void Result();
    void Undo();
    // Takes the last undone pair again.
    void Redo();
    // After a defeat, from the result window: the last pair goes back on the table, the
    // window gives way to it and the game goes on. False, and nothing changes, unless a
    // lost game with a pair to take back has ended.
    bool UndoLastPair();
    // Takes back the pairs taken since the table was last proven clearable (one when that
    // is not known): what the overlay offers once a move has made the table unclearable.
    void UndoToClearable();
    void Mute(bool on);
    const TilePair* GetRandomPair();
    void ReleaseRandomPair() override;
    void PlayGameCheat();
    void BlinkRandomPair();
    void BlinkAllFree();
    // The taken tiles fall off the screen; they stay out of the game.
    void TilesFall();
    // Blinks the next pair of the solver's winning line, or a random pair without one.
    void BlinkWinningPair();

    // The table as the game has always named it, read from the model.
    Tile* SelectedTile() const { return TileWithId(Table().Selected()); }
    // The takeable pairs as last computed, the lower id first in each.
    const std::vector<TilePair>& PairList() const override { return _pairList; }
    // The taken pairs, oldest first: the undo stack.
    std::vector<TilePair> RemovedStack() const;
    // The undone pairs, the next to redo last.
    std::vector<TilePair> RedoStack() const;
    const TablePositionList& Tplist() const { return Table().Positions(); }
    std::vector<Tile*> TilesOnTable() const;

    // A window covers the table (the menu, the result window, the more-games pager, an
    // ad…): the clock stops, and self-play, undo and redo wait.
    bool TableCovered() const override;
    // The table can be played now: a game is in progress, dealt and not covered.
    bool Playable() const;

    Tile* TileWithId(int32_t id) const override;
    int64_t DealSeed() override { return _dealSeed; }
    // The controller is never cloned.
    std::unique_ptr<Component> Clone() const override { return nullptr; }

    // For the overlay, the driver and tests.
    const std::vector<Tile*>& TileSet() const { return _tileSet; }
    bool IsGame() const { return _isGame; }
    int PairCount() const { return _pairCount; }
    int TileCount() const { return _tileCount; }
    // A deal is being dealt, or a deal start is still looking for a clearable deal.
    bool Dealing() const override { return _deal.Running() || SeekingDeal(); }
    bool SeekingDeal() const { return _dealStarter.Seeking(); }
    bool SelfPlaying() const { return _selfPlay.Running(); }
    // Called once the last tile of a deal is down: the game on that table begins.
    void OnDealComplete();

  private:
    Routine PlayGameCheatCoroutine();
    void StartDeal(ChosenDeal deal);
    void ShowEmptyTable(const Layout& map);
    void StepSeedSearch();
    void FollowBackKey(float dt);
    void LeaveTable();
    void StopRunningRoutines();
    bool Take(Tile* a, Tile* b);
    void ShowMove(const TableMove& move);
    void ShowTaken(Tile* a, Tile* b);
    void FollowSelection();
    void PlayClip(const AudioClipPtr& clip);
    // Puts the last taken pair back on the table and shows its tiles; the caller follows
    // with TableChanged.
    bool PutBackLastPair();
    void TableChanged();
    void RefreshStatus();
    GameResult::Views ResultViews() const;
    void CacheMainMenuInterstitial();
    std::vector<TilePair> TilePairs(const std::vector<TileIdPair>& pairs) const;

    std::vector<Tile*> _tileSet;
    // The tile showing the selection frame; it follows the table's selection.
    Tile* _shownSelection = nullptr;
    std::vector<TilePair> _pairList;
    bool _isGame = false;
    bool _mute = false;
    int32_t _pairCount = 0;
    int32_t _tileCount = 0;
    // How often a held back key undoes (or, with Shift, redoes) one more pair.
    static constexpr float kBackRepeatSeconds = 0.2f;
    float _undoTimeout = 10000;
    PlayClock _clock{GameTimer};
    GameResult _result;
    std::optional<DealId> _dealId;
    // The position to restore once the deal being dealt is down.
    std::optional<DealPosition> _restore;
    int64_t _dealSeed = 0;
    std::unique_ptr<Maper> _maper;
    RoutineHandle _deal;
    RoutineHandle _selfPlay;
    DealStarter _dealStarter;
};

}  // namespace mj
