/*
 * Makes test archives by running a Python script as a child process, and starts the form units
 * under the title the tests expect on boxes.
 */
#include "fixtures.h"

#include "vorn/forms/application.h"
#include "vorn/forms/units.h"

#include <QProcess>
#include <QtTest>

bool makeArchive(const QString& kind, const QString& path, int n) {
    QProcess p;
    QStringList args{QStringLiteral(MAKE_ARCHIVE), kind, path};
    if (n) args << QString::number(n);
    p.start(QStringLiteral("python3"), args);
    // A python3 that cannot start, a run past 120 seconds and a nonzero exit code all return
    // false.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning() << "make_archive" << kind << p.readAllStandardError();
        return false;
    }
    return true;
}

void startFormLayer() {
    static const vorn::rtl::Unit units[] = {vorn::forms::controlsUnit};
    vorn::rtl::initUnits(units);
    vorn::forms::Application->setTitle(QStringLiteral("VORN Update"));
}
