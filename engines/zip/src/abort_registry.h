#pragma once
// The extractions that are running, so that DZ_Abort can find one by its caller context.
#include <atomic>

namespace vorn::zip {

// Registers itself for its lifetime.
class AbortToken {
public:
    explicit AbortToken(void* context);
    ~AbortToken();
    AbortToken(const AbortToken&) = delete;
    AbortToken& operator=(const AbortToken&) = delete;

    bool requested() const { return stop_.load(std::memory_order_relaxed); }
    void request() { stop_.store(true, std::memory_order_relaxed); }
    void* context() const { return context_; }

private:
    void* context_;
    std::atomic<bool> stop_{false};
};

// Asks every running extraction with this context to stop; false when there is none.
bool request_abort(void* context);

} // namespace vorn::zip
