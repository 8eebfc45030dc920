#pragma once
// What the dialog tests share: the program's units run around the tests, the dialog made as the
// program makes it, and an answerer for the modal boxes it brings up.
#include "box_answerer/box_answerer.h"
#include "dlgunzipupdate.h"
#include "temp_folder/temp_folder.h"

#include "vorn/forms/application.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace dialogtest {

// The family a font resolves to, without the foundry fontconfig may add in brackets.
QString faceOf(const QFont& font);

// Makes the dialog through the application's form creation, with the classes registered, in an
// empty current folder (no archive, no control table).
class DialogFixture {
public:
    DialogFixture();
    ~DialogFixture();
    Tdfunzipupdate* dialog() const { return dfunzipupdate; }
    QWidget* window() const { return dfunzipupdate->clientArea(); }
    // Shows the dialog as the message loop does, answering the boxes of the show step, and waits
    // until its window is active.
    bool show();
    BoxAnswerer boxes{false}; // on from show()

private:
    vorn::test::CurrentTempFolder folder_;
};

// Runs the program's units around the tests of one class, as the program runs them around its loop.
int runWithUnits(int argc, char** argv, QObject* tests);

} // namespace dialogtest

#define VORN_DIALOG_TEST_MAIN(Class)                                                                         \
    int main(int argc, char** argv) {                                                                        \
        Class tests;                                                                                         \
        return dialogtest::runWithUnits(argc, argv, &tests);                                                 \
    }
