/*
 * Lays out the program's units in start-up order for initUnits().
 */
#include "program_units.h"

#include "dlgunzipupdate.h"
#include "qelUtils.h"

#include "vorn/forms/units.h"
#include "vorn/table/apollopack.h"

namespace vornupdate {

std::span<const vorn::rtl::Unit> units() {
    using namespace vorn;
    // Static because the returned span only points at the array, which must outlive the call.
    static const rtl::Unit table[] = {
        forms::controlsUnit,
        forms::formsUnit,
        forms::comUnit,
        qelUtils::unit,
        table::packUnit,
        dlgunzipupdate::unit,
        {"vornupdate", nullptr, nullptr},
    };
    return table;
}

} // namespace vornupdate
