/*
 * Finds out whether the table can still be cleared and shows the answer in the overlay.
 * TableChanged gives each table a new generation number, describes it for the solver and searches
 * at once, in slices or on the worker thread. Update collects what the last two find, and Publish
 * stores the verdict with its winning line and refreshes the controls. A worker's result carries
 * its generation across threads, so the main thread can drop an answer for an older table.
 */
#include "play/TableSolver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "play/SolverTables.h"
#include "solver/Solver.h"

namespace mj {

namespace {

constexpr auto kSearchTimeLimit = std::chrono::milliseconds(5000);
constexpr uint64_t kSliceNodes = 2000;  // one frame's share of a search without threads

std::vector<std::array<int, 2>> LineOf(const SolveResult& result) {
    std::vector<std::array<int, 2>> line;
    for (const auto& pair : result.line) line.push_back({pair.first, pair.second});
    return line;
}

}  // namespace

SolveLimits TableSolver::DefaultLimits() {
    SolveLimits limits;
    limits.maxTime = kSearchTimeLimit;
    limits.transpositionSlots = 1u << 16;  // a few megabytes: play keeps a small footprint
    return limits;
}

// One worker thread that runs the newest search; a newer table cancels the running one.
struct TableSolver::Worker {
    struct Job {
        uint64_t generation;
        SolverTable table;
        SolveLimits limits;
    };
    struct Done {
        uint64_t generation;
        SolveResult result;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Job> next;
    std::optional<Done> done;
    std::atomic<bool> cancel{false};
    std::atomic<bool> busy{false};
    bool quit = false;
    std::thread thread;
    // Ends the frame loop's sleep once a result waits; callable from this thread.
    std::function<void()> wakeLoop;

    // For the sliced mode: the search being stepped frame by frame.
    std::unique_ptr<Solver> sliced;
    uint64_t slicedGeneration = 0;

    void Submit(Job job) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            next = std::move(job);
            cancel = true;  // the running search, if any, is for an older table
            // The thread starts with the first submitted search, so the other two modes run
            // without one.
            if (!thread.joinable()) thread = std::thread([this] { Run(); });
        }
        wake.notify_one();
    }

    void Run() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // The condition is checked under the lock before sleeping, so a job submitted
                // while nobody waits is not missed; quit wins over a waiting job.
                wake.wait(lock, [this] { return quit || next.has_value(); });
                if (quit) return;
                job = std::move(*next);
                // Moving out of an optional leaves it engaged; without the reset the same job
                // would be taken again.
                next.reset();
                // Cleared under the lock that takes the job: a Submit or Cancel after this point
                // sets it again and stops this search.
                cancel = false;
                busy = true;
            }
            // The search runs without the lock, so the main thread can submit or cancel meanwhile.
            SolveResult result = Solve(job.table, job.limits, &cancel);
            std::lock_guard<std::mutex> lock(mutex);
            busy = false;
            // With a newer job waiting, this result is already out of date. After a bare Cancel it
            // is still stored, and Update drops it by its generation.
            if (!next) {
                done = Done{job.generation, std::move(result)};
                if (wakeLoop) wakeLoop();
            }
        }
    }

    // Drops the waiting search and stops the running one: their tables are gone.
    void Cancel() {
        std::lock_guard<std::mutex> lock(mutex);
        next.reset();
        done.reset();
        cancel = true;
    }

    std::optional<Done> TakeDone() {
        std::lock_guard<std::mutex> lock(mutex);
        std::optional<Done> out = std::move(done);
        done.reset();
        return out;
    }

    // Runs from both OnDestroy and the destructor; joinable() lets the second call pass without a
    // join. The thread must end before the members it uses do.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
            cancel = true;
        }
        wake.notify_one();
        if (thread.joinable()) thread.join();
    }
};

TableSolver::TableSolver() : _worker(std::make_unique<Worker>()) {}

TableSolver::~TableSolver() {
    _worker->Stop();
}

void TableSolver::OnDestroy() {
    _worker->Stop();
}

void TableSolver::TableChanged(const TableModel& model) {
    ++_generation;
    _status = Verdict::Unknown;
    _line.clear();
    if (!model.Dealt()) {
        // Another deal, or the same dealt again: nothing is known of it yet.
        _lastClearable.reset();
        _dealUnclearable = false;
    }
    _taken = model.TakenPairs();
    // Drops the older sliced search first, so Update cannot publish its verdict for this table.
    _worker->sliced.reset();
    SolverTable table = DescribeTable(model);
    _searching = !table.slots.empty();
    // With no tile on the table the status stays Unknown, and a worker still busy with an older
    // table is stopped.
    if (!_searching) {
        _worker->Cancel();
        ShowStatus();
        return;
    }
    switch (mode) {
        case Mode::Immediate:
            Publish(Solve(table, limits));
            return;
        case Mode::Sliced:
            _worker->sliced = std::make_unique<Solver>(table, limits);
            _worker->slicedGeneration = _generation;
            break;
        case Mode::Worker:
            // Fetched before Submit can start the thread that reads it.
            if (!_worker->wakeLoop) _worker->wakeLoop = engine().Waker();
            _worker->Submit({_generation, std::move(table), limits});
            break;
    }
    ShowStatus();
}

bool TableSolver::WorkerBusy() const {
    return _worker->busy;
}

void TableSolver::Update() {
    if (auto& solver = _worker->sliced) {
        // A sliced search advances only here, so the next frame is asked for at once.
        engine().WakeWithin(0);
        if (solver->Step(kSliceNodes)) {
            SolveResult result = solver->Result();
            solver.reset();
            Publish(result);
        }
        return;
    }
    if (auto done = _worker->TakeDone(); done && done->generation == _generation)
        Publish(done->result);
}

void TableSolver::Publish(const SolveResult& result) {
    _searching = false;
    _status = result.verdict;
    _line = LineOf(result);
    // Remembers the pairs taken at this table as the point undo can return to; PairsToClearable
    // measures from it.
    if (_status == Verdict::Clearable) _lastClearable = _taken;
    if (_status == Verdict::Stuck && _taken.empty()) _dealUnclearable = true;
    ShowStatus();
}

TableSolver::Outlook TableSolver::Situation() const {
    // Every table of a deal dealt stuck is stuck too: no need to wait for a search.
    if (_dealUnclearable) return Outlook::DealUnclearable;
    switch (_status) {
        case Verdict::Clearable:
            return Outlook::Clearable;
        case Verdict::Stuck:
            return _taken.empty() ? Outlook::DealUnclearable : Outlook::NoLongerClearable;
        case Verdict::Unknown:
            break;
    }
    return Outlook::Unknown;
}

// The proven table lies on the way back only if its pairs are the first of those taken now. With 3
// pairs taken then and the same 3 plus 2 more now, the answer is 5 - 3 = 2; after an undo to or
// past that table, or a different move before it, it is 1.
int TableSolver::PairsToClearable() const {
    if (!_lastClearable || _lastClearable->size() >= _taken.size() ||
        !std::equal(_lastClearable->begin(), _lastClearable->end(), _taken.begin()))
        return 1;
    return static_cast<int>(_taken.size() - _lastClearable->size());
}

void TableSolver::ShowStatus() {
    Outlook outlook = Situation();
    if (StatusLabel) {
        switch (outlook) {
            case Outlook::Clearable:
                StatusLabel->text = "can be cleared";
                break;
            case Outlook::DealUnclearable:
                StatusLabel->text = "This deal cannot be cleared";
                break;
            case Outlook::NoLongerClearable:
                StatusLabel->text = "cannot be cleared any more";
                break;
            case Outlook::Unknown:
                StatusLabel->text = "";
                break;
        }
        bool stuck = outlook == Outlook::DealUnclearable || outlook == Outlook::NoLongerClearable;
        StatusLabel->color = stuck ? warningColor : lineColor;
    }
    if (NewDealOffer) NewDealOffer->SetActive(outlook == Outlook::DealUnclearable);
    if (UndoOffer) UndoOffer->SetActive(outlook == Outlook::NoLongerClearable);
    if (UndoOfferCaption) {
        int pairs = PairsToClearable();
        UndoOfferCaption->text =
            "Undo " + std::to_string(pairs) + (pairs == 1 ? " pair" : " pairs");
    }
}

std::optional<std::array<int, 2>> TableSolver::WinningPair() const {
    if (_status != Verdict::Clearable || _line.empty()) return std::nullopt;
    return _line.front();
}

}  // namespace mj
