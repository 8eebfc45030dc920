#include "worker_pool.h"

namespace vorn::zip {

WorkerPool::WorkerPool(unsigned threads, Work work) : work_(std::move(work)) {
    threads_.reserve(threads);
    try {
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back([this, i] { loop(i); });
    } catch (...) {
        // Fewer threads than asked (the system refused more): the ones that started do the work.
        if (threads_.empty()) throw;
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    queued_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

// Wake-ups go only to a thread that waits: with many small items they would cost more than the work.
void WorkerPool::submit(void* item) {
    bool wake;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(item);
        wake = idle_ > 0;
    }
    if (wake) queued_.notify_one();
}

uint64_t WorkerPool::wait_for_event(uint64_t seen, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    watched_ = true;
    event_cv_.wait_for(lock, timeout, [&] { return events_ != seen; });
    watched_ = false;
    return events_;
}

void WorkerPool::poke() {
    bool wake;
    {
        std::lock_guard lock(mutex_);
        ++events_;
        wake = watched_;
    }
    if (wake) event_cv_.notify_all();
}

void WorkerPool::pause_while(const std::function<bool()>& paused) {
    std::unique_lock lock(mutex_);
    ++paused_;
    resume_cv_.wait(lock, [&] { return !paused(); });
    --paused_;
}

void WorkerPool::wake_workers() {
    // A worker counts itself paused, under the lock, before it looks at what it waits for.
    if (paused_.load() == 0) return;
    std::lock_guard lock(mutex_);
    resume_cv_.notify_all();
}

void WorkerPool::loop(unsigned worker) {
    for (;;) {
        void* item;
        {
            std::unique_lock lock(mutex_);
            if (queue_.empty() && !closing_) {
                ++idle_;
                queued_.wait(lock, [&] { return closing_ || !queue_.empty(); });
                --idle_;
            }
            if (queue_.empty()) return;
            item = queue_.front();
            queue_.pop_front();
        }
        work_(worker, item);
        poke();
    }
}

} // namespace vorn::zip
