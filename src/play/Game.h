#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "board/Layout.h"
#include "board/TablePosition.h"
#include "board/Tile.h"
#include "board/TileController.h"
#include "dealing/Maper.h"
#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "play/SolvableDeal.h"

namespace mj {

class MenuWindow;
class UiResultWindow;
class SystemPlayer;
class TableSolver;

using TilePair = std::array<Tile*, 2>;

// The game controller of the game scene: deals, follows the player's selection, removes
// matching pairs, keeps the undo stack and the takeable pairs, runs the timer and the
// status line, offers hints and self-play, and decides victory or defeat.
class Game : public Component, public TileController {
  public:
    static inline Game* Instance = nullptr;
    // The menu has been opened at least once in this process.
    static inline bool isGamaStart = false;

    MenuWindow* Menu = nullptr;
    UiResultWindow* ResultWindow = nullptr;
    Camera* TableCamera = nullptr;
    Label* LabelStatusTime = nullptr;
    GameObject* HUD = nullptr;
    SystemPlayer* OstPlayer = nullptr;
    Tile* SelectedTile = nullptr;
    std::vector<TilePair> PairList;
    std::vector<TilePair> RemovedStack;
    float TilePlaceSpeed = 0.01f;
    int64_t GameTimer = 0;  // milliseconds
    GameObject* resumeBtn = nullptr;
    GameObject* fbButton = nullptr;
    // Tells whether the table can still be cleared, and a winning line; may be null.
    TableSolver* Clearability = nullptr;
    // Deal only tables the solver proves clearable (off unless the player asks).
    bool solvableDealsOnly = false;
    // How much a deal start may spend looking for a clearable deal before dealing unchecked.
    SolveLimits solvableSearch = DefaultSeedSearch();

    // Entry points.
    void Start() override;
    void Update() override;

    void NewGame(std::unique_ptr<Maper> maper, const Layout& map);
    void Reset(std::unique_ptr<Maper> maper, const Layout& map);
    void ShowMenu(bool on);
    void ResumeGame();
    void OpenMenu();
    void SelectTile(Tile* t) override;
    void PlayTileSound(TileSound sound) override;
    // The controller's own sounds: a tile taken up, a blocked tile, a pair removed.
    AudioClipPtr SelectClip, WrongClip, MatchClip;
    void CalculatePairs();
    void Result();
    void Undo();
    void Mute(bool on);
    const TilePair* GetRandomPair();
    void ReleaseRandomPair();
    void PlayGameCheat();
    void BlinkRandomPair();
    void BlinkAllFree();
    void TilesFall();
    // Blinks the next pair of the solver's winning line, or a random pair without one.
    void BlinkWinningPair();
    std::vector<Tile*> TilesOnTable() const;

    int64_t DealSeed() override;
    // The controller is never cloned.
    std::unique_ptr<Component> Clone() const override { return nullptr; }

    // For the overlay, the driver and tests.
    const std::vector<Tile*>& TileSet() const { return _tileSet; }
    bool IsGame() const { return _isGame; }
    bool IsMuted() const { return _mute; }
    int PairCount() const { return _pairCount; }
    int TileCount() const { return _tileCount; }
    bool Dealing() const { return _deal.Running(); }
    bool SelfPlaying() const { return _selfPlay.Running(); }
    // Called once the last tile of a deal is linked with its neighbours.
    void OnDealComplete();

  private:
    Routine PlayGameCheatCoroutine();
    void StopRunningRoutines();
    void RefreshStatus();
    void CacheMainMenuInterstitial();
    void TableChanged();

    std::vector<Tile*> _tileSet;
    bool _isGame = false;
    bool _mute = false;
    int32_t _pairCount = 0;
    int32_t _tileCount = 0;
    float _undoTimeout = 10000;
    double _timerCarryMs = 0;
    bool _hasSeedOverride = false;
    int64_t _seedOverride = 0;
    std::unique_ptr<Maper> _maper;
    RoutineHandle _deal;
    RoutineHandle _selfPlay;
};

}  // namespace mj
