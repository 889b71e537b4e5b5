/*
 * Runs a game from the menu to its result: it starts deals, turns touches and keys into moves on
 * the table model, and keeps tiles, counts and windows in line with it. A deal passes through
 * LeaveTable, which ends the old game, then StartDeal, whose routine calls OnDealComplete when the
 * tiles are down. From then on a take, undo or redo changes the model first, then the tiles, and
 * ends in TableChanged. _isGame gates play: it goes on when a deal completes and off when the menu
 * opens or a result shows.
 */
#include "play/Game.h"

#include <string>

#include "ads/AddsManager.h"
#include "board/TileCollection.h"
#include "platform/AdServices.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "play/MenuWindow.h"
#include "play/SystemPlayer.h"
#include "play/TableSolver.h"
#include "play/UiResultWindow.h"

namespace mj {

Game::Game() = default;

Game::~Game() {
    // An older game destroyed after a newer one has started must not clear the newer one's
    // pointer.
    if (Instance == this) Instance = nullptr;
}

void Game::Start() {
    Instance = this;
    TileController::SetInstance(this);
    const auto& faces = TileCollection::TileSet();
    for (const auto& face : faces) {
        // A tile's id is its index in _tileSet (the first gets 0, the next 1), which TileWithId
        // relies on.
        _tileSet.push_back(Tile::Create(*face, static_cast<int32_t>(_tileSet.size())));
    }
    OpenMenu();
    if (OstPlayer) OstPlayer->Play();
    CacheMainMenuInterstitial();
    // A deal asked for by the set-up (the command line's --deal, the page's address) is dealt
    // at once: an id, or a position that goes on with a game.
    if (std::string asked = engine().settings().GetString("startDeal"); !asked.empty()) {
        if (DealText(asked))
            ShowMenu(false);
        else
            engine().log().Error("startDeal: not a deal id; the menu opens instead");
    }
}

Tile* Game::TileWithId(int32_t id) const {
    return id >= 0 && static_cast<size_t>(id) < _tileSet.size() ? _tileSet[static_cast<size_t>(id)]
                                                                : nullptr;
}

std::vector<TilePair> Game::TilePairs(const std::vector<TileIdPair>& pairs) const {
    std::vector<TilePair> tiles;
    tiles.reserve(pairs.size());
    for (const TileIdPair& p : pairs) tiles.push_back({TileWithId(p[0]), TileWithId(p[1])});
    return tiles;
}

std::vector<TilePair> Game::RemovedStack() const {
    return TilePairs(Table().TakenPairs());
}

std::vector<TilePair> Game::RedoStack() const {
    return TilePairs(Table().RedoPairs());
}

std::vector<Tile*> Game::TilesOnTable() const {
    std::vector<Tile*> onTable;
    for (const TablePosition& p : Table().Positions())
        if (Table().OnTable(p.GameTile)) onTable.push_back(TileWithId(p.GameTile));
    return onTable;
}

bool Game::TableCovered() const {
    return engine().ScreenCovered();
}

bool Game::Playable() const {
    return _isGame && !Dealing() && !TableCovered();
}

void Game::CacheMainMenuInterstitial() {
    if (auto* ads = engine().services().secondaryAds)
        ads->CacheInterstitial(ads->MainMenuLocation());
}

void Game::OpenMenu() {
    _isGame = false;
    // The flag is static, so only the first opening in the process skips the resume button and the
    // ads.
    if (isGamaStart) {
        if (fbButton) fbButton->SetActive(false);
        if (resumeBtn) resumeBtn->SetActive(true);
        if (AddsManager* manager = AddsManager::Instance(engine())) {
            manager->ShowAdds();
        } else {
            CacheMainMenuInterstitial();
        }
    } else {
        isGamaStart = true;
    }
    ShowMenu(true);
}

void Game::ShowMenu(bool on) {
    if (Menu) {
        if (on)
            Menu->Show(false);
        else
            Menu->Hide();
    }
    if (TableCamera) TableCamera->blur = on;
    if (HUD) HUD->SetActive(!on);
}

void Game::ResumeGame() {
    ShowMenu(false);
    // With no takeable pair the flag stays off, so Playable() is false and the clock stands still.
    if (!_pairList.empty()) _isGame = true;
}

void Game::NewGame(std::unique_ptr<Maper> maper, const Layout& map) {
    Reset(std::move(maper), map);
    ShowMenu(false);
}

void Game::StopRunningRoutines() {
    // Two routines moving the same tiles would tear the table apart: a new deal ends
    // the running deal and self-play first.
    _deal.Stop();
    _selfPlay.Stop();
    _dealStarter.Cancel();
}

// Picks one of three ways to a deal: the tick's seed unchecked, a search that finishes inside this
// call, or a sliced search that Update carries on. Only the sliced way returns with the table
// still empty.
void Game::Reset(std::unique_ptr<Maper> maper, const Layout& map) {
    const int64_t seed = DealId::SeedFromTick(engine().TickMs());
    if (!solvableDealsOnly) {
        StartDeal(DealStarter::OfSeed(std::move(maper), map, seed));
    } else if (seedSearchMode == SeedSearchMode::Immediate) {
        StartDeal(
            DealStarter::Clearable(std::move(maper), map, seed, solvableSearch, engine().log()));
    } else {
        // The old game is over at once; the new one is dealt once the search has chosen.
        LeaveTable();
        ShowEmptyTable(map);
        // Has to come after LeaveTable, which cancels any running search and would drop this one
        // too.
        _dealStarter.StartSearch(std::move(maper), map, seed, solvableSearch);
    }
}

void Game::ShowEmptyTable(const Layout& map) {
    // No deal is on the table while the search runs, so CurrentPosition has nothing to report.
    _dealId.reset();
    for (Tile* t : _tileSet) t->Hide();
    Table() = Maper::EmptyTable(map);
    CalculatePairs();
    RefreshStatus();
}

void Game::StepSeedSearch() {
    // The search needs the next frame even when nothing on the screen moves.
    engine().WakeWithin(0);
    if (auto chosen = _dealStarter.Step(engine().log())) StartDeal(std::move(*chosen));
}

bool Game::Deal(const DealId& id) {
    auto chosen = DealStarter::OfId(id);
    if (!chosen) return false;
    StartDeal(std::move(*chosen));
    return true;
}

// The position is checked first, but its deal starts either way. _restore is set only after Deal,
// because LeaveTable resets it on the way; set earlier, the position would be lost. OnDealComplete
// applies it once the tiles are down.
std::string Game::DealAt(const DealPosition& position) {
    std::string misfit = position.CheckAgainstDeal();
    if (!Deal(position.deal)) return misfit;
    if (misfit.empty())
        _restore = position;
    else
        engine().log().Error("The position does not fit deal " + position.deal.Text() + " (" +
                             misfit + "); it is dealt from its start");
    return misfit;
}

bool Game::DealText(std::string_view text) {
    PositionReading reading = DealPosition::Read(text);
    if (reading.position) {
        DealAt(*reading.position);
        return true;
    }
    if (!reading.deal) return false;
    engine().log().Error("The position of deal " + reading.deal->Text() + " does not read (" +
                         reading.error + "); it is dealt from its start");
    return Deal(*reading.deal);
}

std::optional<DealPosition> Game::CurrentPosition() const {
    if (_restore) return _restore;
    if (!_dealId) return std::nullopt;
    // The clock is kept in whole seconds: 75900 ms is stored as 75, and a restored game goes on
    // from 75000 ms.
    return DealPosition::Of(*_dealId, Table(), GameTimer / 1000);
}

void Game::RestartDeal() {
    // Deal gets a reference to _dealId itself; OfId copies the id before StartDeal overwrites the
    // member.
    if (!_dealId || !Deal(*_dealId)) return;
    ShowMenu(false);
}

// Ends the old game before anything new is put on the table. The routines stop first, so none can
// move a tile during the rest. The deal id is kept: StartDeal or ShowEmptyTable replaces it.
void Game::LeaveTable() {
    StopRunningRoutines();
    Table().Deselect();
    FollowSelection();
    // No game is in progress until the new table is dealt: the clock waits for it.
    _isGame = false;
    _clock.Restart();
    _restore.reset();
    _result.Clear(ResultViews());
    // The old table is gone: its search too.
    if (Clearability) Clearability->TableChanged(TableModel{});
}

void Game::StartDeal(ChosenDeal deal) {
    LeaveTable();
    _dealSeed = deal.seed;
    _dealId = deal.id;
    if (_dealId) engine().log().Info("Deal " + _dealId->Text());
    // This destroys the previous dealer, so its deal routine must have been stopped by LeaveTable.
    // The new one is held as a member because it has to outlive this call while its tiles are
    // placed.
    _maper = std::move(deal.maper);
    auto done = [this] { OnDealComplete(); };
    _deal = StartRoutine(_maper->Place(deal.map, _tileSet, done, TilePlaceSpeed));
    CalculatePairs();
    RefreshStatus();
}

void Game::OnDealComplete() {
    Table().FinishDeal();
    if (_restore) {
        // A restored game goes on where it was, its clock too.
        if (std::string misfit = _restore->ApplyTo(Table()); !misfit.empty())
            engine().log().Error("The position no longer fits its deal (" + misfit + ")");
        else
            GameTimer = _restore->seconds * 1000;
        _restore.reset();
    }
    // Tiles not on the table (not dealt, or taken in a restored game) are hidden at once,
    // with no rise.
    for (Tile* t : _tileSet)
        if (!t->OnTable()) t->Hide();
    // Set before TableChanged, which may find no takeable pair and call Result; the other way
    // round, a game that has just ended would be marked as running again.
    _isGame = true;
    TableChanged();
}

bool Game::Take(Tile* a, Tile* b) {
    // The model has the last word: tiles are released only when it accepts the pair.
    if (!a || !b || !Table().Take(a->Id, b->Id)) return false;
    ShowTaken(a, b);
    return true;
}

void Game::ShowTaken(Tile* a, Tile* b) {
    a->Release();
    b->Release();
    TableChanged();
}

// Only takes the frame off a tile that has lost the selection; ShowMove puts it on.
void Game::FollowSelection() {
    Tile* selected = SelectedTile();
    if (_shownSelection && _shownSelection != selected) _shownSelection->Select(false);
    _shownSelection = selected;
}

// The order matters: the pairs and counts are computed before the status line prints them.
// CalculatePairs may also end the game, so a caller that wants the game running sets _isGame
// before calling this.
void Game::TableChanged() {
    FollowSelection();
    CalculatePairs();
    if (Clearability) Clearability->TableChanged(Table());
    RefreshStatus();
}

void Game::SelectTile(Tile* t) {
    if (t) ShowMove(Table().Touch(t->Id));
}

// The table has already made the move when this runs, so the first tile of a taken pair is read
// from the move and not from the current selection.
void Game::ShowMove(const TableMove& move) {
    using Kind = TableMove::Kind;
    if (move.kind == Kind::Ignored) return;
    Tile* touched = TileWithId(move.touched);
    if (move.kind == Kind::Blocked) {
        touched->Blink(BlinkTypes::Wrong);
        PlayClip(WrongClip);
        return;
    }
    // The touched tile shows itself selected before the outcome shows.
    touched->Select(true);
    PlayClip(SelectClip);
    if (move.kind == Kind::Take) {
        ShowTaken(TileWithId(move.selected), touched);
        PlayClip(MatchClip);
    }
    FollowSelection();
    // Only a plain selection keeps its frame; after any other outcome the touched tile drops it
    // again.
    if (move.kind != Kind::Select) touched->Select(false);
}

void Game::PlayClip(const AudioClipPtr& clip) {
    if (auto* source = gameObject().GetComponent<AudioSource>()) source->PlayOneShot(clip);
}

void Game::CalculatePairs() {
    _pairList = TilePairs(Table().TakeablePairs());
    _tileCount = Table().TilesLeft();
    _pairCount = static_cast<int32_t>(_pairList.size());
    // Under a covering window EndsNow returns false and remembers the result, which Update shows
    // later through DueNow.
    if (_result.EndsNow(Table(), !_pairList.empty(), TableCovered())) Result();
}

void Game::Result() {
    _result.Show(Table(), ResultViews());
    _isGame = false;
}

GameResult::Views Game::ResultViews() const {
    return {ResultWindow, TableCamera, HUD};
}

void Game::Update() {
    if (SeekingDeal()) StepSeedSearch();
    float dt = engine().time().deltaTime;
    FollowBackKey(dt);
    // Checked before Playable(), so a result that was waiting stops the game before the clock can
    // advance.
    if (_result.DueNow(TableCovered())) Result();
    if (!Playable()) return;
    _clock.Advance(dt);
    RefreshStatus();
    engine().WakeWithin(_clock.SecondsToNextSecond());
}

// _undoTimeout counts the seconds since the last undo or redo by key. Right after one, a held key
// asks for a frame within 0.201 s; the extra millisecond carries the count past 0.2, which the
// strict comparison needs.
void Game::FollowBackKey(float dt) {
    _undoTimeout += dt;
    const Input& input = engine().input();
    // A press always acts; a held back key repeats every 0.2 s. Gating the press by the
    // repeat's pause too would swallow a quick second press (undo, then redo at once).
    const bool back = input.GetKey(Key::Escape);
    if (back && (input.GetKeyDown(Key::Escape) || _undoTimeout > kBackRepeatSeconds)) {
        if (input.GetKey(Key::Shift))
            Redo();
        else
            Undo();
        _undoTimeout = 0;
    }
    // A held key on a still table needs the frame of its next repeat.
    if (back) engine().WakeWithin(kBackRepeatSeconds - _undoTimeout + 0.001);
}

void Game::RefreshStatus() {
    if (LabelStatusTime)
        LabelStatusTime->text = PlayClock::StatusLine(GameTimer, _pairCount, _tileCount);
}

// Leaves TableChanged to the caller, so that UndoToClearable can put back several pairs and
// refresh once.
bool Game::PutBackLastPair() {
    auto pair = Table().Undo();
    if (!pair) return false;
    TileWithId((*pair)[0])->Return();
    TileWithId((*pair)[1])->Return();
    engine().log().Info("Undo");
    return true;
}

void Game::Undo() {
    if (!Playable() || !PutBackLastPair()) return;
    TableChanged();
}

bool Game::UndoLastPair() {
    // Playable() would not do here, since Result has already turned _isGame off.
    if (!_result.Lost(Table()) || Dealing()) return false;
    if (!PutBackLastPair()) return false;
    // The game that ended goes on, and the clock runs on from where it stopped.
    _result.GoOn(ResultViews());
    _isGame = true;
    TableChanged();
    return true;
}

void Game::UndoToClearable() {
    if (!Playable()) return;
    int count = Clearability ? Clearability->PairsToClearable() : 1;
    bool any = false;
    // Stops early when the undo stack runs out: with a count of 3 and two pairs taken, two go
    // back.
    for (int i = 0; i < count && PutBackLastPair(); ++i) any = true;
    if (any) TableChanged();
}

void Game::Redo() {
    if (!Playable()) return;
    auto pair = Table().Redo();
    if (!pair) return;
    TileWithId((*pair)[0])->Release();
    TileWithId((*pair)[1])->Release();
    TableChanged();
    engine().log().Info("Redo");
}

void Game::Mute(bool on) {
    _mute = on;
    if (OstPlayer) OstPlayer->SetMute(on);
    if (auto* source = gameObject().GetComponent<AudioSource>()) source->SetMute(_mute);
    if (ResultWindow && ResultWindow->As) ResultWindow->As->SetMute(_mute);
}

// The pointer leads into _pairList and holds only until CalculatePairs next rebuilds it. It is
// null during a deal or a seed search, and when no pair is takeable.
const TilePair* Game::GetRandomPair() {
    Random random = engine().NewRandom();
    if (Dealing()) return nullptr;
    return RandomPair(_pairList, random);
}

void Game::BlinkRandomPair() {
    if (const TilePair* pair = GetRandomPair()) BlinkPair(*pair);
}

void Game::BlinkWinningPair() {
    if (Clearability && !Dealing()) {
        // Without a winning pair this falls through to a random hint.
        if (auto pair = Clearability->WinningPair()) {
            BlinkPair({TileWithId((*pair)[0]), TileWithId((*pair)[1])});
            return;
        }
    }
    BlinkRandomPair();
}

void Game::BlinkAllFree() {
    BlinkFreeTiles(_tileSet);
}

void Game::ReleaseRandomPair() {
    const TilePair* found = GetRandomPair();
    if (!found) return;
    TilePair pair = *found;  // taking the pair rebuilds the list it points into
    Take(pair[0], pair[1]);
}

void Game::PlayGameCheat() {
    _selfPlay = StartRoutine(PlayGameCheatCoroutine());
}

Routine Game::PlayGameCheatCoroutine() {
    return SelfPlay(*this);
}

void Game::TilesFall() {
    for (Tile* t : _tileSet)
        if (t->Released()) t->Fall();
}

}  // namespace mj
