/*
 * Tracks whether a game has ended and whether its result still waits for a covered table. EndsNow
 * sets both flags, Show turns the wait off, and GoOn or Clear resets them for further play.
 */
#include "play/GameResult.h"

#include "platform/GameObject.h"
#include "platform/Rendering.h"
#include "play/UiResultWindow.h"

namespace mj {

bool GameResult::EndsNow(const TableModel& table, bool pairsLeft, bool tableCovered) {
    // An ended game is not reported twice; GoOn or Clear has to come first.
    if (pairsLeft || !table.Dealt() || _ended) return false;
    _ended = true;
    _waiting = tableCovered;
    return !tableCovered;
}

void GameResult::Show(const TableModel& table, const Views& views) {
    _ended = true;
    _waiting = false;
    if (views.window) views.window->Show(table.State() == TableModel::Outcome::Victory);
    if (views.tableCamera) views.tableCamera->blur = true;
    if (views.hud) views.hud->SetActive(false);
}

bool GameResult::Lost(const TableModel& table) const {
    return _ended && table.State() == TableModel::Outcome::Defeat;
}

void GameResult::GoOn(const Views& views) {
    _ended = false;
    _waiting = false;
    if (views.window) views.window->Hide();
    if (views.tableCamera) views.tableCamera->blur = false;
    if (views.hud) views.hud->SetActive(true);
}

// Unlike GoOn, this leaves the blur and the overlay as they are.
void GameResult::Clear(const Views& views) {
    _ended = false;
    _waiting = false;
    if (views.window) views.window->Hide();
}

}  // namespace mj
