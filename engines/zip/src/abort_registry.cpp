#include "abort_registry.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace vorn::zip {

namespace {
std::mutex& registry_mutex() {
    static std::mutex m;
    return m;
}
std::vector<AbortToken*>& registry() {
    static std::vector<AbortToken*> tokens;
    return tokens;
}
} // namespace

AbortToken::AbortToken(void* context) : context_(context) {
    std::lock_guard lock(registry_mutex());
    registry().push_back(this);
}

AbortToken::~AbortToken() {
    std::lock_guard lock(registry_mutex());
    auto& tokens = registry();
    tokens.erase(std::remove(tokens.begin(), tokens.end(), this), tokens.end());
}

bool request_abort(void* context) {
    std::lock_guard lock(registry_mutex());
    bool found = false;
    for (AbortToken* token : registry())
        if (token->context() == context) {
            token->request();
            found = true;
        }
    return found;
}

} // namespace vorn::zip
