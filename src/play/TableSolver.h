#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "board/model/TableModel.h"
#include "platform/Component.h"
#include "platform/Threads.h"
#include "platform/Ui.h"
#include "solver/SolverTable.h"

namespace mj {

// Whether the table can still be cleared, decided by the solver off the frame's path.
// Every change of the table starts a new search; a newer table cancels an older search, and
// so does a table with no tile on it (a new deal empties the table). Results come back to
// the main thread in the frame loop (Update).
class TableSolver : public Component {
  public:
    TableSolver();
    ~TableSolver() override;

    // How searches run: on a worker thread (the default), in slices of the frame loop
    // (where no threads exist), or at once inside TableChanged (the scripted driver, so
    // that its output does not depend on timing).
    enum class Mode { Worker, Sliced, Immediate };
    Mode mode = kHasThreads ? Mode::Worker : Mode::Sliced;
    // The overlay line that shows the verdict, and its colours while the table can be
    // cleared (or is not known yet) and once it cannot; may be null.
    Label* StatusLabel = nullptr;
    Color lineColor{0.85f, 0.95f, 0.85f, 1};
    Color warningColor{1.0f, 0.78f, 0.42f, 1};
    // Overlay controls beside that line, shown only when they help (may be null): a new
    // deal when the deal itself cannot be cleared, undo (with its caption saying how many
    // pairs) when a move made the table unclearable.
    GameObject* NewDealOffer = nullptr;
    GameObject* UndoOffer = nullptr;
    Label* UndoOfferCaption = nullptr;
    // How far one search may go before it answers Unknown: in the game, 5 s of searching.
    // Tests and the driver give a budget of search nodes instead, so that their verdicts do
    // not depend on the machine's speed. Read when a search starts.
    SolveLimits limits = DefaultLimits();
    static SolveLimits DefaultLimits();

    // The tiles on the table changed: decide again.
    void TableChanged(const TableModel& table);
    // The verdict for the table as it is now; Unknown until a search has decided.
    Verdict Status() const { return _status; }
    // What the overlay tells of the table as it is now. A deal whose dealt table is stuck
    // cannot be cleared whatever is done; a later stuck table of a deal could have been
    // cleared but for some move since.
    enum class Outlook { Unknown, Clearable, DealUnclearable, NoLongerClearable };
    Outlook Situation() const;
    // How many of the taken pairs to take back to reach the last table of this deal the
    // solver proved clearable; 1 when no such table lies on the way back.
    int PairsToClearable() const;
    // A search for the table as it is now has not answered yet.
    bool Searching() const { return _searching; }
    // The worker thread is running a search, whichever table it was for.
    bool WorkerBusy() const;
    // The next pair of the winning line for the table as it is now, as tile ids.
    std::optional<std::array<int, 2>> WinningPair() const;
    // The winning line for the table as it is now (tile ids in play order).
    const std::vector<std::array<int, 2>>& WinningLine() const { return _line; }

    void Update() override;
    void OnDestroy() override;
    std::unique_ptr<Component> Clone() const override { return nullptr; }

  private:
    struct Worker;
    void Publish(const SolveResult& result);
    void ShowStatus();

    std::unique_ptr<Worker> _worker;
    uint64_t _generation = 0;
    Verdict _status = Verdict::Unknown;
    bool _searching = false;
    std::vector<std::array<int, 2>> _line;
    // What is known of the deal on the table: the pairs taken off it now, those taken when
    // a table of it was last proven clearable, and whether its dealt table is stuck.
    std::vector<TileIdPair> _taken;
    std::optional<std::vector<TileIdPair>> _lastClearable;
    bool _dealUnclearable = false;
};

}  // namespace mj
