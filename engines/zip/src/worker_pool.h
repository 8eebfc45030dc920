#pragma once
// A fixed set of threads that run submitted items, one at a time each, in the order submitted. The
// submitting thread learns of finished items through wait_for_finished(); what an item holds and
// how it reports its outcome is the caller's.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn::zip {

class WorkerPool {
public:
    // work(worker, item) runs on worker thread number worker (0..threads-1); it must not throw.
    using Work = std::function<void(unsigned worker, void* item)>;

    WorkerPool(unsigned threads, Work work);
    ~WorkerPool(); // lets the queued items run, then joins
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(void* item);
    // The number of events so far (items finished, pokes), waiting up to timeout for it to pass seen.
    uint64_t wait_for_event(uint64_t seen, std::chrono::milliseconds timeout);
    // From a worker: wakes wait_for_event().
    void poke();
    // From a worker: waits while paused() holds, which it checks again after each wake_workers().
    void pause_while(const std::function<bool()>& paused);
    // From the submitting thread, after changing what the paused workers wait for.
    void wake_workers();

private:
    void loop(unsigned worker);

    Work work_;
    std::mutex mutex_;
    std::condition_variable queued_, event_cv_, resume_cv_;
    std::deque<void*> queue_;
    uint64_t events_ = 0;
    unsigned idle_ = 0;               // workers waiting for an item
    std::atomic<unsigned> paused_{0}; // workers in pause_while()
    bool watched_ = false;            // the submitting thread waits in wait_for_finished
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

} // namespace vorn::zip
