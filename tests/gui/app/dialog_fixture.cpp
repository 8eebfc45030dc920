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

BoxAnswerer::BoxAnswerer() {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::answer);
}

void BoxAnswerer::answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    bool buttonIcons = false;
    for (QPushButton* b : modal->findChildren<QPushButton*>())
        buttonIcons |= !b->icon().isNull();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.push_back({box->windowTitle(), box->text(), box->icon(), buttonIcons, dialogtest::faceOf(box->font())});
        if (QAbstractButton* ok = box->defaultButton()) ok->click();
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        seen.push_back({dialog->windowTitle(), QString(), 0, buttonIcons, dialogtest::faceOf(dialog->font())});
        dialog->reject();
    }
}

DialogFixture::DialogFixture() : previous_(QDir::currentPath()) {
    QDir::setCurrent(folder_.path());
    vorn::forms::Application->resetForTests();
    vorn::forms::Application->createForm(dfunzipupdate);
}

DialogFixture::~DialogFixture() {
    boxes.stop();
    if (dfunzipupdate) dfunzipupdate->free();
    dfunzipupdate = nullptr;
    vorn::forms::Application->resetForTests();
    QDir::setCurrent(previous_);
}

bool DialogFixture::show() {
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
    return rtl::runEndSteps() == 0 ? failed : 1;
}

} // namespace dialogtest
