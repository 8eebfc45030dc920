// The main program block: the table of units, start-up, message loop, halt.
#include "dlgunzipupdate.h"
#include "qelUtils.h"

#include "vorn/forms/application.h"
#include "vorn/forms/units.h"
#include "vorn/rtl/halt.h"

int main() {
    using namespace vorn;
    // Each unit after the units it uses; finalized in the reverse order.
    const rtl::Unit units[] = {
        forms::controlsUnit,
        forms::formsUnit,
        forms::comUnit,
        qelUtils::unit,
        table::packUnit,
        dlgunzipupdate::unit,
        {"vornupdate", nullptr, nullptr},
    };
    try {
        rtl::initUnits(units);
        forms::Application->initialize();
        forms::Application->setTitle(QStringLiteral("VORN Update"));
        forms::Application->createForm(dfunzipupdate);
        forms::Application->run();
    } catch (...) {
        rtl::haltOnException(std::current_exception());
    }
    rtl::halt(0);
}
