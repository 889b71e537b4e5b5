#pragma once

#include "board/model/TableModel.h"

namespace mj {

class Camera;
class GameObject;
class UiResultWindow;

// The end of a game: a dealt table with no takeable pair left ends it, in victory when no
// tile is left. Its window shows at once or, while another window covers the table, as soon
// as the table shows again; a lost game can go on once its last pair is taken back.
class GameResult {
  public:
    // What the end of a game changes on the screen.
    struct Views {
        UiResultWindow* window = nullptr;
        Camera* tableCamera = nullptr;
        GameObject* hud = nullptr;
    };

    // The game on this table has ended: its result is shown, or waits.
    bool Ended() const { return _ended; }
    // After every change of the table: true when the game ends with it and its window can
    // show now. Never a second window over one that covers the table: the result waits.
    bool EndsNow(const TableModel& table, bool pairsLeft, bool tableCovered);
    // The result waited for the table, and the table shows now.
    bool DueNow(bool tableCovered) const { return _waiting && !tableCovered; }
    // The window of the end, over the blurred table, without the overlay.
    void Show(const TableModel& table, const Views& views);
    // The game has ended in defeat.
    bool Lost(const TableModel& table) const;
    // The lost game goes on: its window gives way to the table as in play.
    void GoOn(const Views& views);
    // A new table: nothing has ended on it, and the last result is over with.
    void Clear(const Views& views);

  private:
    bool _ended = false;
    bool _waiting = false;
};

}  // namespace mj
