// What the dialog looks like with the fonts installed: which face and size it takes, every text
// whole inside its control and the client area, and one face and plain buttons in its boxes.
// VORN_TEST_FACE names the face the run expects (the fonts the test is given decide it).
#include "dialog_fixture.h"

#include "vorn/forms/dialogs.h"
#include "vorn/forms/fonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

using namespace vorn;
using dialogtest::DialogFixture;

namespace {

QString expectedFace() {
    const QString face = qEnvironmentVariable("VORN_TEST_FACE");
    return face.isEmpty() ? QStringLiteral("Nimbus Sans") : face;
}

QString describe(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QPushButton*>(w)) return b->text();
    return QString::fromLatin1(w->metaObject()->className());
}

} // namespace

class LooksTest : public QObject {
    Q_OBJECT

private slots:
    void largestFittingSize_data();
    void largestFittingSize();
    void faceAndSize();
    void everyTextWhole();
    void boxesShowTheDialogsFaceAndPlainButtons();
};

// The size search: the largest quarter point not above 8 that fits, the smallest tried when none does.
void LooksTest::largestFittingSize_data() {
    QTest::addColumn<qreal>("limit");
    QTest::addColumn<qreal>("expected");
    QTest::newRow("8 fits") << 8.0 << 8.0;
    QTest::newRow("between quarters") << 6.3 << 6.25;
    QTest::newRow("just below 8") << 7.99 << 7.75;
    QTest::newRow("smallest fits") << 4.0 << 4.0;
    QTest::newRow("none fits") << 1.0 << 4.0;
}

void LooksTest::largestFittingSize() {
    QFETCH(qreal, limit);
    QFETCH(qreal, expected);
    QFont start(QStringLiteral("Sans Serif"));
    start.setPointSizeF(11);
    const QFont font = forms::largestFitting(start, [&](const QFont& f) { return f.pointSizeF() <= limit; });
    QCOMPARE(font.pointSizeF(), expected);
}

// The preferred face at 8 points, a fallback face at 8 points or less; the application's font, which
// the boxes and the file dialog take, is the dialog's.
void LooksTest::faceAndSize() {
    DialogFixture f;
    const QFont font = f.window()->font();
    QCOMPARE(dialogtest::faceOf(font), expectedFace());
    QCOMPARE(QApplication::font(), font);
    if (forms::isPreferredFace(font))
        QCOMPARE(font.pointSizeF(), 8.0);
    else
        QVERIFY(font.pointSizeF() <= 8.0);
}

// On the shown dialog: every label inside the client area, as wide as its text and clear of the
// other controls; every button's caption inside the room its style leaves for text.
void LooksTest::everyTextWhole() {
    DialogFixture f;
    QVERIFY(f.show());
    QWidget* client = f.window();
    const QRect area = client->rect();
    const auto widgets = client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    int labels = 0;
    for (QWidget* w : widgets) {
        if (!w->isVisible()) continue;
        const QFontMetrics fm(w->font());
        QCOMPARE(dialogtest::faceOf(w->font()), expectedFace());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            ++labels;
            const QRect r = label->geometry();
            QVERIFY2(area.contains(r), qPrintable(label->text()));
            QVERIFY2(fm.horizontalAdvance(label->text()) <= r.width() && fm.height() <= r.height(),
                     qPrintable(label->text()));
            for (QWidget* other : widgets)
                if (other != w && other->isVisible())
                    QVERIFY2(!other->geometry().intersects(r),
                             qPrintable(label->text() + QStringLiteral(" runs under ") + describe(other)));
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(button);
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            QVERIFY2(fm.horizontalAdvance(button->text()) <= room.width(), qPrintable(button->text()));
            QVERIFY2(area.contains(button->geometry()), qPrintable(button->text()));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            QVERIFY(area.contains(edit->geometry()));
            QVERIFY(fm.height() <= edit->height());
        }
    }
    QCOMPARE(labels, 4);
}

// The plain message box and the file dialog take the dialog's face, and their buttons carry text
// alone, without the style's icons.
void LooksTest::boxesShowTheDialogsFaceAndPlainButtons() {
    DialogFixture f;
    QVERIFY(f.show()); // with the box of the show step, which the answerer closes
    f.boxes.seen.clear();
    forms::showMessage(QStringLiteral("Error - file not found"));
    f.dialog()->btnfile->click();
    f.boxes.stop();
    QCOMPARE(f.boxes.seen.size(), size_t(2));
    for (const auto& box : f.boxes.seen) {
        QCOMPARE(box.face, expectedFace());
        QVERIFY2(!box.buttonIcons, qPrintable(box.title));
    }
}

VORN_DIALOG_TEST_MAIN(LooksTest)
#include "looks_test.moc"
