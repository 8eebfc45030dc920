/*
 * Ends the run: exit procedures first, then unit finalization, with failures reported on the way
 * and the exit code kept in one shared variable. Both halt and haltOnException go through
 * runEndSteps before std::exit. A report is written to standard error first and then handed to the
 * installed box, if there is one.
 */
#include "vorn/rtl/halt.h"

#include "vorn/rtl/exception.h"
#include "vorn/rtl/units.h"

#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <vector>

namespace vorn::rtl {

namespace {
int code = 0;
std::vector<std::function<void()>> exitProcs;
SystemBox systemBox = nullptr;

void report(const QString& caption, const QString& text) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    std::fflush(stderr);
    if (systemBox) systemBox(caption, text);
}

// The module holding an address and the address relative to the module's start.
struct Location {
    QString module;
    quintptr offset = 0;
};
Location locate(const void* address) {
    Dl_info info{};
    if (address && dladdr(address, &info) && info.dli_fname)
        return {QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName(),
                reinterpret_cast<quintptr>(address) - reinterpret_cast<quintptr>(info.dli_fbase)};
    // An address in no known module, null included, is given whole under the program's name; null
    // prints as 00000000.
    return {QStringLiteral("vornupdate"), reinterpret_cast<quintptr>(address)};
}

QString hex(quintptr value) {
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}
} // namespace

int& exitCode() {
    return code;
}

void addExitProc(std::function<void()> proc) {
    exitProcs.push_back(std::move(proc));
}

void setSystemBox(SystemBox box) {
    systemBox = box;
}

int runEndSteps() {
    while (!exitProcs.empty()) {
        // Moved out before the call, and the list is looked at afresh each round, so a procedure
        // registered by a running one runs next.
        auto proc = std::move(exitProcs.back());
        exitProcs.pop_back();
        try {
            proc();
        } catch (...) {
            // As an exception out of the main program block: reported, and the other steps still run.
            report(QStringLiteral("Application Error"), lastResortText(std::current_exception()));
            code = 1;
        }
    }
    const FinalizeResult result = finalizeUnits();
    if (result.failed) {
        // Replaces a 1 set by an exit procedure above.
        code = 217;
        report(QStringLiteral("Error"),
               QStringLiteral("Runtime error 217 at %1").arg(hex(locate(result.address).offset)));
    }
    return code;
}

void resetForTests() {
    exitProcs.clear();
    forgetUnits();
    code = 0;
    systemBox = nullptr;
}

void halt(int exit) {
    // Set before the end steps, so that they can read it through exitCode and a failing one can
    // replace it.
    code = exit;
    std::exit(runEndSteps());
}

QString lastResortText(std::exception_ptr e) {
    const ExceptionInfo info = describe(e);
    const Location where = locate(info.address);
    // The four texts go in with a single arg call, so a "%1" inside the message stays as it is.
    QString text = QStringLiteral("Exception %1 in module %2 at %3.\n%4")
                       .arg(info.className, where.module, hex(where.offset), info.message);
    // The test is by character order: "failed" gets a full stop, while "failed." and "failed!" do
    // not, since neither '.' nor '!' sorts above '.'.
    if (!info.message.isEmpty() && info.message.back() > QLatin1Char('.')) text += QLatin1Char('.');
    return text;
}

int lastResort(std::exception_ptr e) {
    report(QStringLiteral("Application Error"), lastResortText(e));
    code = 1;
    return runEndSteps();
}

void haltOnException(std::exception_ptr e) {
    std::exit(lastResort(e));
}

} // namespace vorn::rtl
