// A paving spread over threads.
//
// The paving's boxes form a binary tree (each bisected box has its two
// halves as children), and both orders visit it in a fixed way: depth first
// in preorder, breadth first level by level, each level from left to right.
// So the tree is split: its top levels are classified here, until a level
// holds enough undecided boxes to keep every thread busy; each of those
// boxes (a task) is then paved on its own by the next free thread, in the
// same order, its final boxes kept with their depths. Putting the final
// boxes together gives the one-thread order: depth first, the top's
// preorder with each task's boxes in its place; breadth first, the top's
// final boxes (all above the tasks' level), then level by level the tasks'
// boxes of that level, task after task. The counts and areas are summed in
// that order as one thread sums them, so they are equal to the last bit.
#include "ParallelPaving.h"

#include "PavingObservers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Undecided boxes per thread that the top of the tree is split into: enough
// for threads that finish early to find work while others pave large parts.
constexpr std::size_t kTasksPerJob = 32;
// The top stops here whatever its width: a paving whose undecided boxes are
// this deep and still few is small.
constexpr int kMaxTopDepth = 24;
// A smaller budget is not shared: such a paving is over in a moment.
constexpr long long kLeastSharedBudget = 1 << 16;
// How often the calling thread looks for a cancellation while the threads
// pave (a cancelled paving is waited for by the window, which must answer
// within a frame), and how often it reports progress.
constexpr auto kCancelInterval = std::chrono::milliseconds(1);
constexpr auto kReportInterval = std::chrono::milliseconds(20);

// A box of the top of the tree: classified here as final or bisected (its
// halves are the next two nodes of `first`), or left as a task.
struct TopNode {
    enum class Kind { Final, Split, Task } kind = Kind::Task;
    SiviaRow row = srUndecided;  // a final box's row
    int depth = 0;
    std::size_t first = 0;  // a split box: the index of its first half
    std::size_t task = 0;   // a task: its index among the tasks
};

// Vectors for the tasks' final boxes, kept from one paving to the next up to
// a bound: the memory of a new vector is mapped in page by page as it
// fills, and the threads of one process wait for each other to map pages,
// which made a paving of a million boxes on two threads hardly faster than
// on one.
class FinalsPool {
public:
    static std::vector<PaintedBox> Take()
    {
        FinalsPool& pool = Instance();
        std::lock_guard lock(pool.mutex_);
        if (pool.kept_.empty())
            return {};
        std::vector<PaintedBox> v = std::move(pool.kept_.back());
        pool.kept_.pop_back();
        pool.keptBoxes_ -= v.capacity();
        return v;
    }
    static void Give(std::vector<PaintedBox>&& v)
    {
        FinalsPool& pool = Instance();
        v.clear();
        std::lock_guard lock(pool.mutex_);
        if (pool.keptBoxes_ + v.capacity() > kKeptBoxes)
            return;  // freed as it goes
        pool.keptBoxes_ += v.capacity();
        pool.kept_.push_back(std::move(v));
    }

private:
    // About 40 MB: the final boxes of a paving of two million boxes.
    static constexpr std::size_t kKeptBoxes = std::size_t{1} << 20;
    static FinalsPool& Instance()
    {
        static FinalsPool pool;
        return pool;
    }
    std::mutex mutex_;
    std::vector<std::vector<PaintedBox>> kept_;
    std::size_t keptBoxes_ = 0;
};

// A part of the paving one thread makes, and what it gives.
struct Task {
    const box* root = nullptr;
    int depth = 0;
    std::vector<PaintedBox> finals;  // in the task's order, depths from the paved box
    PavingResult result;
};

// Keeps a task's final boxes, with their depth from the paved box.
class TaskCollector : public PavingObserver {
public:
    explicit TaskCollector(Task& task) : PavingObserver(Watches::FinalBoxes), task_(task)
    {
        task_.finals = FinalsPool::Take();
    }
    void OnPaint(const box& b, SiviaRow row, int depth, std::size_t /*waiting*/) override
    {
        task_.finals.push_back(PaintedBox{inf(b[1]), sup(b[1]), inf(b[2]), sup(b[2]), row, task_.depth + depth});
    }

private:
    Task& task_;
};

// Tells the observer of the final boxes in order and sums the counts and
// areas as the paver does.
class Replay {
public:
    Replay(PavingObserver* observer, SiviaStats& stats, const std::atomic<bool>* cancel)
        : observer_(observer), stats_(stats), cancel_(cancel), b_(2, true)
    {}

    // True once the paving is cancelled, looked at every few thousand boxes:
    // telling millions of boxes takes a while, and a cancelled paving is
    // not waited for.
    bool Cancelled()
    {
        if (cancel_ && ++told_ % kCancelInterval == 0 && cancel_->load(std::memory_order_relaxed))
            cancelled_ = true;
        return cancelled_;
    }

    void Final(const box& b, SiviaRow row, int depth)
    {
        stats_.CountFinal(b, row);
        if (observer_)
            observer_->OnPaint(b, row, depth, 0);
    }
    void Final(const PaintedBox& p)
    {
        b_[1] = interval(p.lo1, p.hi1);
        b_[2] = interval(p.lo2, p.hi2);
        Final(b_, p.row, p.cuts);
    }

private:
    static constexpr unsigned kCancelInterval = 4096;
    PavingObserver* observer_;
    SiviaStats& stats_;
    const std::atomic<bool>* cancel_;
    unsigned told_ = 0;
    bool cancelled_ = false;
    box b_;
};

// Classifies the top of the tree over `X` level by level until a level
// holds enough undecided boxes for `tasks` tasks. `boxes[i]` is node i's box.
struct Top {
    std::vector<TopNode> nodes;
    std::vector<std::unique_ptr<box>> boxes;
    std::vector<std::size_t> tasks;  // the tasks' nodes, from left to right
    long long classified = 0;
    long long bisections = 0;

    bool cancelled = false;

    // Looks at `cancel` before each box: a box of a costly scene can take
    // a good part of a millisecond, and a cancelled paving is not waited for.
    Top(const box& X, const FeasibilityTest& test, double precision, std::size_t wanted,
        const std::atomic<bool>* cancel)
    {
        nodes.push_back(TopNode{});
        boxes.push_back(std::make_unique<box>(X));
        std::vector<std::size_t> level{0};
        for (int depth = 0; !level.empty(); ++depth) {
            if (level.size() >= wanted || depth == kMaxTopDepth) {
                for (const std::size_t i : level) {
                    nodes[i].task = tasks.size();
                    tasks.push_back(i);
                }
                return;
            }
            std::vector<std::size_t> next;
            for (const std::size_t i : level) {
                if (cancel && cancel->load(std::memory_order_relaxed)) {
                    cancelled = true;
                    return;
                }
                const box& b = *boxes[i];
                ++classified;
                const tribool verdict = test(b);
                if (verdict != tribool() || IsNarrow(b[widest(b)], precision)) {
                    nodes[i].kind = TopNode::Kind::Final;
                    nodes[i].row = RowOfVerdict(verdict);
                    continue;
                }
                auto first = std::make_unique<box>(b);
                auto second = std::make_unique<box>(b);
                bisect(b, *first, *second);
                ++bisections;
                nodes[i].kind = TopNode::Kind::Split;
                nodes[i].first = nodes.size();
                for (auto* half : {&first, &second}) {
                    next.push_back(nodes.size());
                    nodes.push_back(TopNode{TopNode::Kind::Task, srUndecided, depth + 1, 0, 0});
                    boxes.push_back(std::move(*half));
                }
            }
            level = std::move(next);
        }
    }
};

// Threads that pave the tasks, the next free one taking the next task;
// joined when it goes.
class Workers {
public:
    Workers(std::vector<Task>& tasks, const FeasibilityTest& test, PavingOrder order, double precision,
            long long budget, int jobs)
        : tasks_(tasks), test_(test), order_(order), precision_(precision), budget_(budget)
    {
        const std::size_t threads = std::min(static_cast<std::size_t>(jobs), tasks.size());
        try {
            for (std::size_t i = 0; i < threads; ++i) {
                {
                    std::lock_guard lock(mutex_);
                    ++running_;
                }
                try {
                    threads_.emplace_back([this] { Run(); });
                } catch (...) {
                    std::lock_guard lock(mutex_);
                    --running_;
                    throw;
                }
            }
        } catch (...) {
            Stop();
            Join();
            throw;
        }
    }
    ~Workers()
    {
        Stop();
        Join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Waits until every thread is done or `interval` has passed; true when
    // every thread is done.
    bool WaitFor(std::chrono::milliseconds interval)
    {
        std::unique_lock lock(mutex_);
        return done_.wait_for(lock, interval, [this] { return running_ == 0; });
    }
    void Stop() { stop_.store(true, std::memory_order_relaxed); }
    // The boxes classified so far (those of finished tasks, and of running
    // ones up to their last report).
    long long Classified() const { return classified_.load(std::memory_order_relaxed); }
    int Depth() const { return depth_.load(std::memory_order_relaxed); }
    bool OverBudget() const { return overBudget_.load(std::memory_order_relaxed); }
    // Waits for every thread, then throws what one of them threw.
    void Finish()
    {
        Join();
        if (error_)
            std::rethrow_exception(std::exchange(error_, nullptr));
    }

private:
    void Join()
    {
        for (std::thread& t : threads_)
            if (t.joinable())
                t.join();
    }

    void Counted(long long boxes)
    {
        if (classified_.fetch_add(boxes, std::memory_order_relaxed) + boxes > budget_) {
            overBudget_.store(true, std::memory_order_relaxed);
            Stop();
        }
    }

    void Run()
    {
        try {
            for (;;) {
                const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
                if (i >= tasks_.size() || stop_.load(std::memory_order_relaxed))
                    break;
                Task& task = tasks_[i];
                long long reported = 0;
                PavingControl control;
                control.maxBoxes = budget_;
                control.cancel = &stop_;
                control.progress = [this, &task, &reported](long long boxes, int depth) {
                    Counted(boxes - reported);
                    reported = boxes;
                    int deepest = depth_.load(std::memory_order_relaxed);
                    while (task.depth + depth > deepest &&
                           !depth_.compare_exchange_weak(deepest, task.depth + depth, std::memory_order_relaxed)) {}
                };
                TaskCollector collector(task);
                task.result = Pave(*task.root, test_, order_, precision_, control, &collector);
                Counted(task.result.classified - reported);
                if (task.result.outcome == PavingOutcome::TooFine) {
                    overBudget_.store(true, std::memory_order_relaxed);
                    Stop();
                }
            }
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!error_)
                error_ = std::current_exception();
            Stop();
        }
        std::lock_guard lock(mutex_);
        if (--running_ == 0)
            done_.notify_all();
    }

    std::vector<Task>& tasks_;
    const FeasibilityTest& test_;
    const PavingOrder order_;
    const double precision_;
    const long long budget_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> overBudget_{false};
    std::atomic<long long> classified_{0};
    std::atomic<int> depth_{0};
    std::mutex mutex_;
    std::condition_variable done_;
    int running_ = 0;
    std::exception_ptr error_;
    std::vector<std::thread> threads_;
};

}  // namespace

std::optional<PavingResult> PaveOnThreads(const box& X, const FeasibilityTest& test, PavingOrder order,
                                          double precision, const PavingControl& control, PavingObserver* observer)
{
    if (X.dim != 2 || X.empty || control.jobs < 2 || control.deadline || control.maxBoxes < kLeastSharedBudget ||
        (observer && observer->WatchesHalves()))
        return std::nullopt;
    const Top top(X, test, precision, kTasksPerJob * static_cast<std::size_t>(control.jobs), control.cancel);
    if (top.cancelled) {
        PavingResult cancelled;
        cancelled.outcome = PavingOutcome::Cancelled;
        cancelled.classified = top.classified;
        return cancelled;
    }
    if (top.classified >= control.maxBoxes)
        return std::nullopt;
    std::vector<Task> tasks(top.tasks.size());
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        tasks[t].root = top.boxes[top.tasks[t]].get();
        tasks[t].depth = top.nodes[top.tasks[t]].depth;
    }

    PavingResult result;
    {
        Workers workers(tasks, test, order, precision, control.maxBoxes - top.classified, control.jobs);
        bool cancelled = false;
        auto reported = std::chrono::steady_clock::now();
        while (!workers.WaitFor(kCancelInterval)) {
            if (control.cancel && control.cancel->load(std::memory_order_relaxed)) {
                cancelled = true;
                workers.Stop();
            }
            const auto now = std::chrono::steady_clock::now();
            if (control.progress && now - reported >= kReportInterval) {
                reported = now;
                control.progress(top.classified + workers.Classified(), workers.Depth());
            }
        }
        workers.Finish();
        // The whole count once the threads are done, as the last report.
        if (control.progress)
            control.progress(top.classified + workers.Classified(), workers.Depth());
        if (cancelled || (control.cancel && control.cancel->load(std::memory_order_relaxed))) {
            result.outcome = PavingOutcome::Cancelled;
            result.classified = top.classified + workers.Classified();
            return result;
        }
        if (workers.OverBudget())
            return std::nullopt;
    }
    result.classified = top.classified;
    result.stats.bisections = top.bisections;
    for (const Task& task : tasks) {
        result.classified += task.result.classified;
        result.stats.bisections += task.result.stats.bisections;
    }
    if (result.classified > control.maxBoxes)
        return std::nullopt;

    Replay replay(observer, result.stats, control.cancel);
    if (order == PavingOrder::DepthFirst) {
        // Preorder over the top, each task's boxes in its place.
        std::vector<std::size_t> stack{0};
        while (!stack.empty() && !replay.Cancelled()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            const TopNode& node = top.nodes[i];
            switch (node.kind) {
            case TopNode::Kind::Final:
                replay.Final(*top.boxes[i], node.row, node.depth);
                break;
            case TopNode::Kind::Split:
                stack.push_back(node.first + 1);
                stack.push_back(node.first);
                break;
            case TopNode::Kind::Task: {
                std::vector<PaintedBox> finals = std::move(tasks[node.task].finals);
                for (const PaintedBox& p : finals)
                    if (!replay.Cancelled())
                        replay.Final(p);
                FinalsPool::Give(std::move(finals));
                break;
            }
            }
        }
    } else {
        // The top's final boxes lie above the tasks' level, in the order of
        // the nodes; below it, level after level, task after task.
        for (std::size_t i = 0; i < top.nodes.size(); ++i)
            if (top.nodes[i].kind == TopNode::Kind::Final)
                replay.Final(*top.boxes[i], top.nodes[i].row, top.nodes[i].depth);
        std::vector<std::size_t> at(tasks.size(), 0);
        while (!replay.Cancelled()) {
            int depth = std::numeric_limits<int>::max();
            for (std::size_t t = 0; t < tasks.size(); ++t)
                if (at[t] < tasks[t].finals.size())
                    depth = std::min(depth, tasks[t].finals[at[t]].cuts);
            if (depth == std::numeric_limits<int>::max())
                break;
            for (std::size_t t = 0; t < tasks.size(); ++t) {
                std::vector<PaintedBox>& finals = tasks[t].finals;
                for (; at[t] < finals.size() && finals[at[t]].cuts == depth && !replay.Cancelled(); ++at[t])
                    replay.Final(finals[at[t]]);
                if (at[t] == finals.size() && finals.capacity() > 0)
                    FinalsPool::Give(std::move(finals));  // told: its memory goes back
            }
        }
    }
    if (replay.Cancelled())
        result.outcome = PavingOutcome::Cancelled;
    return result;
}
