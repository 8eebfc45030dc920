/*
 * Makes and takes down one dialog per test around the global application object, and runs a test
 * class between the units' start and end steps.
 */
#include "dialog_fixture.h"

#include "program_units.h"

#include "vorn/forms/fonts.h"
#include "vorn/rtl/halt.h"
#include "vorn/table/apollotable.h"

#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>

namespace dialogtest {

QString faceOf(const QFont& font) {
    return vorn::forms::faceName(font);
}

DialogFixture::DialogFixture() {
    vorn::forms::Application->resetForTests();
    vorn::forms::Application->createForm(dfunzipupdate);
}

DialogFixture::~DialogFixture() {
    boxes.stop();
    // The dialog pointer is a global, so only one fixture may exist at a time.
    if (dfunzipupdate) dfunzipupdate->free();
    dfunzipupdate = nullptr;
    vorn::forms::Application->resetForTests();
}

bool DialogFixture::show() {
    // Must come before show(): the missing table brings up a box that would otherwise wait for an
    // answer.
    boxes.start();
    dfunzipupdate->show();
    return QTest::qWaitForWindowActive(window());
}

int runWithUnits(int argc, char** argv, QObject* tests) {
    QApplication toolkit(argc, argv);
    using namespace vorn;
    rtl::initUnits(vornupdate::units());
    forms::Application->initialize();
    forms::Application->setTitle(QStringLiteral("VORN Update"));
    const int failed = QTest::qExec(tests, argc, argv);
    // A failing end step makes the exit code 1 even when the tests passed.
    return rtl::runEndSteps() == 0 ? failed : 1;
}

} // namespace dialogtest
