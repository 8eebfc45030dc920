// The application object around the dialog: boxes after a terminate request, the default exception
// display, exceptions out of handlers, the screen cursor, the message loop's end.
#include "dialog_fixture.h"

#include "vorn/forms/dialogs.h"
#include "vorn/forms/screen.h"

#include <QMessageBox>

using namespace vorn;
using dialogtest::DialogFixture;

namespace {

VORN_EXCEPTION_CLASS(ETestError, rtl::Exception);

class Raiser : public QObject {
    Q_OBJECT
public:
    QString message;
    int calls = 0;
    Q_INVOKABLE void raise(QObject*) {
        ++calls;
        throw ETestError(message);
    }
};

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void init() { forms::Application->resetForTests(); }
    void cleanup() { forms::Application->resetForTests(); }
    void exceptionText_data();
    void exceptionText();
    void exceptionFromHandlerIsShown();
    void boxAfterTerminateClosesAtOnce();
    void openBoxClosesWhenTerminated();
    void boxAnsweredNormally();
    void runtimeReportWaitsAfterTerminate();
    void cursor();
    void loopEndsOnTerminateFromHandler();
    void sessionEndSetsFlagWithoutClose();
};

void ApplicationTest::exceptionText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Unable to open table: CONTROL.DBF"
                            << "Unable to open table: CONTROL.DBF.";
    QTest::newRow("full stop kept") << "Done."
                                    << "Done.";
    QTest::newRow("digit sorts after") << "Code 5"
                                       << "Code 5.";
    QTest::newRow("slash sorts after") << "c:/"
                                       << "c:/.";
    QTest::newRow("bang sorts before") << "Stop!"
                                       << "Stop!";
    QTest::newRow("comma sorts before") << "a,"
                                        << "a,";
    QTest::newRow("hyphen sorts before") << "a-"
                                         << "a-";
    QTest::newRow("closing bracket sorts before") << "(x)"
                                                  << "(x)";
    QTest::newRow("space sorts before") << "end "
                                        << "end ";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("beyond ASCII") << QString::fromUtf8("caf\u00e9") << QString::fromUtf8("caf\u00e9.");
}

void ApplicationTest::exceptionText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(forms::TApplication::exceptionText(message), shown);
}

void ApplicationTest::exceptionFromHandlerIsShown() {
    // A handler reached through the meta-object system raises; the click's guard shows it.
    DialogFixture f;
    QVERIFY(f.show());
    f.boxes.seen.clear();
    Raiser raiser;
    raiser.message = QStringLiteral("Unable to open table: CONTROL.DBF");
    f.dialog()->OKBtn->onClick = component::TNotifyEvent::find(&raiser, QStringLiteral("raise"));
    QTest::keyClick(f.window()->windowHandle(), Qt::Key_Return);
    QCOMPARE(raiser.calls, 1);
    QTRY_COMPARE(f.boxes.seen.size(), size_t(1));
    QCOMPARE(f.boxes.seen[0].title, QStringLiteral("VORN Update"));
    QCOMPARE(f.boxes.seen[0].text, QStringLiteral("Unable to open table: CONTROL.DBF."));
    QCOMPARE(f.boxes.seen[0].icon, QMessageBox::Critical);
    QVERIFY(f.dialog()->visible());
}

void ApplicationTest::boxAfterTerminateClosesAtOnce() {
    // Answers OK as soon as it finds a box: a box that waited for the user would return that.
    BoxAnswerer answerer;
    forms::Application->terminate();
    // The first box takes the quit event in its own loop; the next one finds the flag set.
    QCOMPARE(forms::messageBox(QStringLiteral("first"), QStringLiteral("VORN Update"), forms::BoxIcon::Stop),
             int(forms::mrCancel));
    QVERIFY(forms::Application->terminated());
    QCOMPARE(forms::messageBox(QStringLiteral("second"), QStringLiteral("VORN Update"), forms::BoxIcon::None),
             int(forms::mrCancel));
}

void ApplicationTest::openBoxClosesWhenTerminated() {
    // Nothing answers the box: only the end of the run can close it.
    QTimer::singleShot(0, [] { forms::Application->terminate(); });
    QCOMPARE(forms::messageBox(QStringLiteral("open"), QStringLiteral("VORN Update"), forms::BoxIcon::None),
             int(forms::mrCancel));
    QVERIFY(forms::Application->terminated());
}

void ApplicationTest::boxAnsweredNormally() {
    BoxAnswerer answerer{false};
    answerer.start();
    forms::showMessage(QStringLiteral("Error - no files in the Zip file"));
    QCOMPARE(answerer.seen.size(), size_t(1));
    QCOMPARE(answerer.seen[0].title, QStringLiteral("VORN Update"));
    QCOMPARE(answerer.seen[0].text, QStringLiteral("Error - no files in the Zip file"));
    QCOMPARE(answerer.seen[0].icon, QMessageBox::NoIcon);
    QVERIFY2(!answerer.seen[0].buttonIcons, "a plain text button, without the style's icon");
    QVERIFY(!forms::Application->terminated());
}

// The run-time's own report (an exception out of an end step) comes after the end was asked for;
// unlike the form layer's boxes it waits to be read.
void ApplicationTest::runtimeReportWaitsAfterTerminate() {
    forms::Application->terminate();
    forms::Application->processMessages();
    QVERIFY(forms::Application->terminated());
    BoxAnswerer answerer;
    QCOMPARE(forms::messageBox(QStringLiteral("Runtime error 217 at 00001234"), QStringLiteral("Error"),
                               forms::BoxIcon::Stop, forms::Ending::Waits),
             int(forms::mrOk));
    QCOMPARE(answerer.seen.size(), size_t(1));
    QCOMPARE(answerer.seen[0].title, QStringLiteral("Error"));
}

void ApplicationTest::cursor() {
    QCOMPARE(forms::Screen->cursor(), int(forms::crDefault));
    forms::Screen->setCursor(forms::crHourGlass);
    QCOMPARE(forms::Screen->cursor(), int(forms::crHourGlass));
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    forms::Screen->setCursor(forms::crHourGlass);
    forms::Screen->setCursor(forms::crDefault);
    QCOMPARE(forms::Screen->cursor(), int(forms::crDefault));
    QVERIFY(!QGuiApplication::overrideCursor());
}

void ApplicationTest::loopEndsOnTerminateFromHandler() {
    DialogFixture f;
    // Cancel twice in one turn: the run ends once.
    QTimer::singleShot(0, [&f] {
        f.dialog()->CancelBtn->click();
        f.dialog()->CancelBtn->click();
    });
    f.boxes.start();
    forms::Application->run();
    QVERIFY(forms::Application->terminated());
    QVERIFY(f.dialog()->visible()); // hidden only by the done step
}

void ApplicationTest::sessionEndSetsFlagWithoutClose() {
    DialogFixture f;
    QVERIFY(f.show());
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
    QTRY_VERIFY(forms::Application->terminated());
    QVERIFY(!forms::Application->terminateRequested());
    QVERIFY(f.dialog()->visible());
}

VORN_DIALOG_TEST_MAIN(ApplicationTest)
#include "application_test.moc"
