#pragma once
// Holds the component busy for one operation, and lets it go also when an exception passes.
#include "vorn/archive/zipmaster.h"

namespace vorn::archive {

class BusyState {
public:
    explicit BusyState(TZipMaster& zip) : zip_(zip) { zip_.busy_ = true; }
    ~BusyState() { zip_.busy_ = false; }
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

private:
    TZipMaster& zip_;
};

} // namespace vorn::archive
