// The main program block: the table of units, start-up, message loop, halt.
#include "dlgunzipupdate.h"
#include "program_units.h"

#include "vorn/forms/application.h"
#include "vorn/rtl/halt.h"

#include <cstdlib>

namespace {

// libzip turns every entry's DOS time into a time_t with mktime(), and glibc, with TZ unset, stats
// /etc/localtime at each call: a third of the time of reading a large directory. Naming the same
// zone file in TZ lets glibc keep it; the zone in use does not change. setenv is not safe once other
// threads run, so this is the first thing the program does.
void keepTimeZone() {
    if (!std::getenv("TZ")) ::setenv("TZ", ":/etc/localtime", 0);
}

} // namespace

int main() {
    using namespace vorn;
    keepTimeZone();
    try {
        rtl::initUnits(vornupdate::units());
        forms::Application->initialize();
        forms::Application->setTitle(QStringLiteral("VORN Update"));
        forms::Application->createForm(dfunzipupdate);
        forms::Application->run();
    } catch (...) {
        rtl::haltOnException(std::current_exception());
    }
    rtl::halt(0);
}
