#pragma once
// The program's table of units: each unit is initialized once, in table order, and finalized once,
// in exactly the reverse order, at the end of the run.
#include <cstdint>
#include <functional>
#include <span>

namespace vorn::rtl {

struct Unit {
    const char* name;
    void (*initialization)(); // may be null
    void (*finalization)();   // may be null
};

// Runs the initialization of every unit in order. Each unit is counted as begun before its step
// runs, so that an exception out of it still has it finalized.
void initUnits(std::span<const Unit> table);

// Runs the finalization of every begun unit, the last first, each counted off before it runs.
// A step that raises does not stop the others; the result says whether any raised, and where.
struct FinalizeResult {
    bool failed = false;
    const void* address = nullptr;
};
FinalizeResult finalizeUnits();

// How many units have begun their initialization and are not yet finalized.
int initializedUnitCount();

// For tests: forgets the begun units without finalizing them.
void forgetUnits();

// The initialization counter of a unit of the program's own: the initialization subtracts one,
// the finalization adds one and releases the unit's data only when that brings it back to zero.
class InitCounter {
public:
    void initialization() { --value_; }
    bool finalization() { return ++value_ == 0; }
    std::int32_t value() const { return value_; }

private:
    std::int32_t value_ = 0;
};

} // namespace vorn::rtl
