// The layout scaled by the text height of the screen, and the placement when the dialog is shown.
#include "dialog_fixture.h"
#include "vorn/forms/placement.h"

#include <QScreen>

using namespace vorn;
using dialogtest::DialogFixture;

// Checks the arithmetic behind the dialog's layout and then the layout of real dialogs built by
// DialogFixture. Two table-driven tests call mulDiv and centredOn directly, so a wrong rounding or
// a wrong clamp shows up apart from any window. The others build a dialog and compare its controls
// or window with numbers from the same arithmetic. The text height comes through the replaceable
// function textHeightOf, which belongs to the form class and not to one dialog, so a test that
// swaps it has to put it back for the tests that follow.
class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void rounding_data();
    void rounding();
    void scaling_data();
    void scaling();
    void centring_data();
    void centring();
    void shownCentred();
    void labelsFitWithTheDefaultFont();
};

void LayoutTest::rounding_data() {
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("expected");
    QTest::newRow("half up") << 1 << 1 << 2 << 1;
    QTest::newRow("half up, even below") << 5 << 1 << 2 << 3; // not to the even neighbour
    QTest::newRow("negative half away from zero") << -3 << 1 << 2 << -2;
    // 6/13 is 0.46 and gives 0, while 7/13 in the next row is 0.54 and gives 1; an odd divisor has
    // no exact half.
    QTest::newRow("just below half") << 6 << 1 << 13 << 0;
    QTest::newRow("just above half") << 7 << 1 << 13 << 1;
    // The product is 6000000000, past the range of a 32-bit int, though the quotient fits again;
    // multiplying in int would overflow before the division.
    QTest::newRow("product beyond 32 bits") << 2000000000 << 3 << 4 << 1500000000;
    QTest::newRow("exact") << 91 << 16 << 13 << 112;
}

void LayoutTest::rounding() {
    QFETCH(int, v);
    QFETCH(int, m);
    QFETCH(int, d);
    QFETCH(int, expected);
    QCOMPARE(forms::mulDiv(v, m, d), expected);
}

// Values are streamed in the order of the columns and with their exact types, and scaling()
// fetches them by these names.
void LayoutTest::scaling_data() {
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<int>("clientHeight");
    QTest::addColumn<QRect>("OKBtn");
    QTest::addColumn<QRect>("CancelBtn");
    QTest::addColumn<QRect>("btnfile");
    QTest::addColumn<QPoint>("editfile");
    QTest::addColumn<int>("editfileWidth");
    QTest::addColumn<QPoint>("editdir");
    QTest::addColumn<QPoint>("Label4");
    QTest::newRow("13 unchanged") << 13 << 593 << 177 << QRect(219, 145, 75, 25) << QRect(299, 145, 75, 25)
                                  << QRect(7, 80, 75, 25) << QPoint(91, 82) << 487 << QPoint(92, 107)
                                  << QPoint(11, 113);
    // Left, top, width and height are each multiplied by 16/13 and rounded separately: for OKBtn
    // 219 gives 269.54, so 270, 145 gives 178, 75 gives 92 and 25 gives 31.
    QTest::newRow("16") << 16 << 730 << 218 << QRect(270, 178, 92, 31) << QRect(368, 178, 92, 31)
                        << QRect(9, 98, 92, 31) << QPoint(112, 101) << 599 << QPoint(113, 132)
                        << QPoint(14, 139);
    // The factor also shrinks the layout: 593 * 10 / 13 is 456.15, so 456.
    QTest::newRow("10 smaller") << 10 << 456 << 136 << QRect(168, 112, 58, 19) << QRect(230, 112, 58, 19)
                                << QRect(5, 62, 58, 19) << QPoint(70, 63) << 375 << QPoint(71, 82)
                                << QPoint(8, 87);
}

void LayoutTest::scaling() {
    QFETCH(int, h);
    QFETCH(int, clientWidth);
    QFETCH(int, clientHeight);
    QFETCH(QRect, OKBtn);
    QFETCH(QRect, CancelBtn);
    QFETCH(QRect, btnfile);
    QFETCH(QPoint, editfile);
    QFETCH(int, editfileWidth);
    QFETCH(QPoint, editdir);
    QFETCH(QPoint, Label4);
    const auto saved = forms::TForm::textHeightOf;
    forms::TForm::textHeightOf = [h](const QFont&) { return h; };
    DialogFixture f;
    // Restored before the first QCOMPARE, because a failing comparison returns from the function
    // at once and would leave the fixed height in place for later tests.
    forms::TForm::textHeightOf = saved;
    Tdfunzipupdate* d = f.dialog();
    QCOMPARE(d->clientWidth(), clientWidth);
    QCOMPARE(d->clientHeight(), clientHeight);
    QCOMPARE(f.window()->size(), QSize(clientWidth, clientHeight));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(f.window()->minimumSize(), f.window()->maximumSize());
    QCOMPARE(d->OKBtn->bounds(), OKBtn);
    QCOMPARE(d->CancelBtn->bounds(), CancelBtn);
    QCOMPARE(d->btnfile->bounds(), btnfile);
    QCOMPARE(d->editfile->bounds().topLeft(), editfile);
    QCOMPARE(d->editfile->width(), editfileWidth);
    QCOMPARE(d->editdir->bounds().topLeft(), editdir);
    QCOMPARE(d->Label4->bounds().topLeft(), Label4);
    // The Qt widget itself must have the scaled rectangle, not just the bounds the control
    // reports.
    QCOMPARE(d->OKBtn->widget()->geometry(), OKBtn);
    // The stored position of the dialog is not scaled; the centring replaces it anyway.
    QCOMPARE(d->left(), 676);
}

void LayoutTest::centring_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("expected");
    // The height leaves 768 - 239 = 529, and half of that, 264.5, drops to 264.
    QTest::newRow("fits") << QSize(1024, 768) << QSize(732, 239) << QPoint(146, 264);
    QTest::newRow("odd rest rounds down") << QSize(1025, 769) << QSize(732, 238) << QPoint(146, 265);
    QTest::newRow("exactly the screen") << QSize(732, 239) << QSize(732, 239) << QPoint(0, 0);
    // A negative rest is clamped to 0 on its own axis, keeping the left edge on the screen, while
    // the height is still centred: (480 - 239) / 2 gives 120.
    QTest::newRow("wider than the screen") << QSize(640, 480) << QSize(732, 239) << QPoint(0, 120);
    QTest::newRow("taller than the screen") << QSize(1024, 200) << QSize(732, 239) << QPoint(146, 0);
    QTest::newRow("one pixel too big") << QSize(731, 238) << QSize(732, 239) << QPoint(0, 0);
    QTest::newRow("far too big") << QSize(100, 100) << QSize(732, 239) << QPoint(0, 0);
}

void LayoutTest::centring() {
    QFETCH(QSize, screen);
    QFETCH(QSize, window);
    QFETCH(QPoint, expected);
    QCOMPARE(forms::centredOn(screen, window), expected);
}

void LayoutTest::shownCentred() {
    DialogFixture f;
    f.dialog()->setLeft(5000); // the stored position never counts
    QVERIFY(f.show());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = f.window()->frameGeometry();
    // centredOn works from sizes alone, so the screen's own origin is added for a primary screen
    // that does not start at 0,0.
    const QPoint expected = screen.topLeft() + forms::centredOn(screen.size(), frame.size());
    // A platform that tells its frame only once the window is shown leaves the centring off by at
    // most that frame; under a window manager the end-to-end test checks the exact place.
    const QMargins m = f.window()->windowHandle()->frameMargins();
    // With no frame margins the tolerance is zero and the position must match exactly.
    QVERIFY2(std::abs(frame.left() - expected.x()) <= m.left() &&
                 std::abs(frame.top() - expected.y()) <= m.top(),
             qPrintable(QStringLiteral("frame at %1,%2, centre at %3,%4")
                            .arg(frame.left())
                            .arg(frame.top())
                            .arg(expected.x())
                            .arg(expected.y())));
}

// With the platform's own font (no stand-in text height), the layout scales to the font the dialog
// shows and every line of explanation stays inside the client area.
void LayoutTest::labelsFitWithTheDefaultFont() {
    DialogFixture f;
    Tdfunzipupdate* d = f.dialog();
    // 593 is the client width at text height 13, so a font 16 high would give 730.
    QCOMPARE(d->clientWidth(),
             forms::mulDiv(593, forms::TForm::textHeightOf(f.window()->font()), 13));
    for (forms::TLabel* label : {d->Label1, d->Label2, d->Label3, d->Label4})
        QVERIFY2(label->left() + label->width() <= d->clientWidth(), qPrintable(label->name()));
    // Label4 stands to the left of editdir, so its text must also end before that field begins;
    // fitting the client area is not enough.
    QVERIFY(d->Label4->left() + d->Label4->width() <= d->editdir->left());
}

VORN_DIALOG_TEST_MAIN(LayoutTest)
#include "layout_test.moc"
