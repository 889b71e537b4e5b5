#include "play/Game.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/AddsManager.h"
#include "board/TileCollection.h"
#include "platform/AdServices.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "play/MenuWindow.h"
#include "play/SolvableDeal.h"
#include "play/SystemPlayer.h"
#include "play/TableSolver.h"
#include "play/UiResultWindow.h"

namespace mj {

void Game::Start() {
    Instance = this;
    TileController::SetInstance(this);
    const auto& faces = TileCollection::TileSet();
    for (const auto& face : faces) {
        _tileSet.push_back(Tile::Create(*face, static_cast<int32_t>(_tileSet.size())));
    }
    OpenMenu();
    if (OstPlayer) OstPlayer->Play();
    CacheMainMenuInterstitial();
}

int64_t Game::DealSeed() {
    if (_hasSeedOverride) {
        _hasSeedOverride = false;
        return _seedOverride;
    }
    return engine().TickMs();
}

std::vector<Tile*> Game::TilesOnTable() const {
    std::vector<Tile*> onTable;
    for (auto& p : Tplist)
        if (p->GameTile && !p->GameTile->Released) onTable.push_back(p->GameTile);
    return onTable;
}

void Game::TableChanged() {
    if (Clearability) Clearability->TableChanged(TilesOnTable());
}

void Game::CacheMainMenuInterstitial() {
    if (auto* ads = engine().services().secondaryAds)
        ads->CacheInterstitial(ads->MainMenuLocation());
}

void Game::OpenMenu() {
    _isGame = false;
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
    if (!PairList.empty()) _isGame = true;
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
}

void Game::Reset(std::unique_ptr<Maper> maper, const Layout& map) {
    StopRunningRoutines();
    if (SelectedTile) {
        SelectedTile->Select(false);
        SelectedTile = nullptr;
    }
    GameTimer = 0;
    _timerCarryMs = 0;
    RemovedStack.clear();
    for (Tile* t : _tileSet) {
        // Until the deal completes no tile is free: freedom left from the last game must
        // not let a touch take anything.
        t->IsFree = false;
        // Tiles that fell come back under the table's control.
        if (auto* body = t->gameObject().GetComponent<RigidBody>()) {
            body->isKinematic = true;
            body->velocity = {};
            body->angularVelocity = 0;
        }
    }
    _maper = std::move(maper);
    if (Clearability) Clearability->TableChanged({});
    if (solvableDealsOnly) {
        SeedChoice choice =
            FindClearableSeed(*_maper, map, _tileSet, engine().TickMs(), 40, solvableSearch);
        if (!choice.proven)
            engine().log().Info("No deal proven clearable in " + std::to_string(choice.tries) +
                                " tries; dealing an unchecked table");
        _hasSeedOverride = true;
        _seedOverride = choice.seed;
    }
    auto done = [this] { OnDealComplete(); };
    _deal = StartRoutine(_maper->Place(map, _tileSet, done, TilePlaceSpeed));
}

void Game::OnDealComplete() {
    for (Tile* t : _tileSet) t->CheckFreedom();
    _isGame = true;
    CalculatePairs();
    TableChanged();
}

void Game::SelectTile(Tile* t) {
    if (!SelectedTile) {
        SelectedTile = t;
        return;
    }
    Tile* s = SelectedTile;
    if (Tile::Compare(s, t)) {
        RemovedStack.push_back({s, t});
        s->Release();
        t->Release();
        if (auto* source = gameObject().GetComponent<AudioSource>()) source->PlayOneShot(MatchClip);
        CalculatePairs();
        TableChanged();
    }
    s->Select(false);
    t->Select(false);
    SelectedTile = nullptr;
}

void Game::PlayTileSound(TileSound sound) {
    auto* source = gameObject().GetComponent<AudioSource>();
    if (!source) return;
    source->PlayOneShot(sound == TileSound::Select ? SelectClip : WrongClip);
}

void Game::CalculatePairs() {
    std::vector<Tile*> free;
    for (Tile* t : _tileSet)
        if (t->IsFree && !t->Released) free.push_back(t);
    PairList.clear();
    for (size_t i = 0; i < free.size(); ++i)
        for (size_t j = i + 1; j < free.size(); ++j)
            if (free[i]->TyleType->CompareTag == free[j]->TyleType->CompareTag)
                PairList.push_back({free[i], free[j]});
    _tileCount = static_cast<int32_t>(
        std::count_if(_tileSet.begin(), _tileSet.end(), [](Tile* t) { return !t->Released; }));
    _pairCount = static_cast<int32_t>(PairList.size());
    if (PairList.empty()) Result();
}

void Game::Result() {
    bool win = std::all_of(_tileSet.begin(), _tileSet.end(), [](Tile* t) { return t->Released; });
    if (ResultWindow) ResultWindow->Show(win);
    _isGame = false;
    if (TableCamera) TableCamera->blur = true;
    if (HUD) HUD->SetActive(false);
}

void Game::Update() {
    float dt = engine().time().deltaTime;
    _undoTimeout += dt;
    if (engine().input().GetKey(Key::Escape) && _undoTimeout > 0.2f) {
        Undo();
        _undoTimeout = 0;
    }
    // Nothing runs under an ad in front of the game: the clock neither.
    if (!_isGame || engine().HasFrontLayer()) return;
    // Whole milliseconds, with the fraction carried to the next frame: rounding every frame
    // alone would run the clock 2 % fast at 60 frames per second.
    _timerCarryMs += static_cast<double>(dt) * 1000.0;
    auto whole = static_cast<int64_t>(std::floor(_timerCarryMs + 1e-6));
    GameTimer += whole;
    _timerCarryMs -= static_cast<double>(whole);
    RefreshStatus();
}

void Game::RefreshStatus() {
    if (!LabelStatusTime) return;
    int64_t minutes = (GameTimer / 60000) % 60;
    int64_t seconds = (GameTimer / 1000) % 60;
    LabelStatusTime->text = std::to_string(minutes) + ":" + std::to_string(seconds) +
                            " | Number of pairs: " + std::to_string(_pairCount) +
                            " | left bones: " + std::to_string(_tileCount);
}

void Game::Undo() {
    if (!_isGame || RemovedStack.empty()) return;
    TilePair pair = RemovedStack.back();
    pair[0]->Return();
    pair[1]->Return();
    RemovedStack.pop_back();
    CalculatePairs();
    TableChanged();
    engine().log().Info("Undo");
}

void Game::Mute(bool on) {
    _mute = on;
    if (OstPlayer) OstPlayer->SetMute(on);
    if (auto* source = gameObject().GetComponent<AudioSource>()) source->SetMute(_mute);
    if (ResultWindow && ResultWindow->As) ResultWindow->As->SetMute(_mute);
}

const TilePair* Game::GetRandomPair() {
    Random random = engine().NewRandom();
    // While a deal runs the list still describes the last table.
    if (PairList.empty() || Dealing()) return nullptr;
    return &PairList[static_cast<size_t>(random.Next(static_cast<int32_t>(PairList.size())))];
}

void Game::BlinkRandomPair() {
    if (const TilePair* pair = GetRandomPair()) {
        (*pair)[0]->Blink(BlinkTypes::Hover);
        (*pair)[1]->Blink(BlinkTypes::Hover);
    }
}

void Game::BlinkWinningPair() {
    if (Clearability && !Dealing()) {
        if (auto pair = Clearability->WinningPair()) {
            _tileSet[static_cast<size_t>((*pair)[0])]->Blink(BlinkTypes::Hover);
            _tileSet[static_cast<size_t>((*pair)[1])]->Blink(BlinkTypes::Hover);
            return;
        }
    }
    BlinkRandomPair();
}

void Game::BlinkAllFree() {
    for (Tile* t : _tileSet)
        if (t->IsFree) t->Blink(BlinkTypes::Hover);
}

void Game::ReleaseRandomPair() {
    const TilePair* found = GetRandomPair();
    if (!found) return;
    TilePair pair = *found;  // CalculatePairs rebuilds the list it points into
    RemovedStack.push_back(pair);
    pair[0]->Release();
    pair[1]->Release();
    CalculatePairs();
    TableChanged();
}

void Game::PlayGameCheat() {
    _selfPlay = StartRoutine(PlayGameCheatCoroutine());
}

Routine Game::PlayGameCheatCoroutine() {
    while (!PairList.empty() && !Dealing()) {
        if (!engine().HasFrontLayer()) ReleaseRandomPair();  // held still under an ad
        co_await WaitForSeconds(0.1f);
    }
}

void Game::TilesFall() {
    for (Tile* t : _tileSet) {
        if (!t->Released) continue;
        t->gameObject().SetActive(true);
        t->Released = false;
        if (auto* body = t->gameObject().GetComponent<RigidBody>()) body->isKinematic = false;
    }
}

}  // namespace mj
