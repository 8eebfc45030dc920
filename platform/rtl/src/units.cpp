/*
 * Keeps the begun units as a stack that initUnits pushes and finalizeUnits pops, so the reverse
 * order holds even after an initialization cut short by an exception.
 */
#include "vorn/rtl/units.h"

#include "vorn/rtl/exception.h"

#include <vector>

namespace vorn::rtl {

namespace {
std::vector<Unit> begun; // the units whose initialization has begun, in order
}

void initUnits(std::span<const Unit> table) {
    for (const Unit& unit : table) {
        begun.push_back(unit);
        if (unit.initialization) unit.initialization();
    }
}

FinalizeResult finalizeUnits() {
    FinalizeResult result;
    while (!begun.empty()) {
        // A copy, because pop_back destroys the element.
        const Unit unit = begun.back();
        begun.pop_back();
        if (!unit.finalization) continue;
        try {
            unit.finalization();
        } catch (...) {
            // The first failure's address is kept; it is null when the exception does not derive
            // from Exception.
            if (!result.failed) result.address = describe(std::current_exception()).address;
            result.failed = true;
        }
    }
    return result;
}

int initializedUnitCount() {
    return static_cast<int>(begun.size());
}

void forgetUnits() {
    begun.clear();
}

} // namespace vorn::rtl
