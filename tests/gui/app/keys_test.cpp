// The keyboard of the dialog: Enter and Escape, focus start, tab order, arrows, the default mark.
// Keys go to the dialog's window as the window system delivers them, so Qt's own handling of the
// focused widget comes first, as it would for a real key.
#include "dialog_fixture.h"

#include "vorn/forms/dialogs.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace vorn;
using dialogtest::DialogFixture;

namespace {

// Stands in for the buttons' handlers, to see which button a key clicked.
class ClickRecorder : public QObject {
    Q_OBJECT
public:
    QStringList clicked;
    // Has to be invokable because TNotifyEvent::find looks it up by name. Clicks are appended, so
    // a key that clicked twice leaves two entries and fails the comparison with a single name.
    Q_INVOKABLE void record(QObject* sender) { clicked << sender->objectName(); }
};

struct Modifier {
    const char* name;
    Qt::KeyboardModifiers value;
};
const Modifier modifiers[] = {{"", Qt::NoModifier},
                              {"Shift+", Qt::ShiftModifier},
                              {"Ctrl+", Qt::ControlModifier},
                              {"Alt+", Qt::AltModifier}};
// The controls that can take the focus, in tab order.
const char* const focusable[] = {"OKBtn", "CancelBtn", "btnfile", "editfile", "editdir"};

} // namespace

// Each test makes and shows its own dialog, puts the focus where it needs it, sends keys through
// press() and then looks at the focus, the recorded clicks or the application's terminate request.
// Tests that swap in ClickRecorder look at which button was chosen; the later ones keep the real
// handlers and check their effects.
class KeysTest : public QObject {
    Q_OBJECT

private slots:
    void enterAndEscape_data();
    void enterAndEscape();
    void focusStartsOnUnzip();
    void tabOrder_data();
    void tabOrder();
    void arrows_data();
    void arrows();
    void defaultMarkFollowsActiveButton_data();
    void defaultMarkFollowsActiveButton();
    void escapeAsksToEnd();
    void enterAtStartRunsUnzip();
    void enterOnUpdateFileRunsItsHandler();
    void cancelLeavesModalResult_data();
    void cancelLeavesModalResult();

private:
    static QString focusName(DialogFixture& f);
    static bool focus(DialogFixture& f, const QString& name);
    // The key reaches whichever widget has the focus, so a test aiming at a certain control calls
    // focus() first. The dialog must have been shown, since windowHandle() is null until the
    // native window exists.
    static void press(DialogFixture& f, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(f.window()->windowHandle(), key, mods);
    }
};

// Gives an empty name when nothing has the focus, so a comparison fails with a readable value.
QString KeysTest::focusName(DialogFixture& f) {
    forms::TControl* c = f.dialog()->focusedControl();
    return c ? c->name() : QString();
}

// Sets the focus on the Qt widget but waits, for up to 2 seconds, until the form reports the same
// control, because the tests go by the form's view. The name must belong to one of the dialog's
// controls.
bool KeysTest::focus(DialogFixture& f, const QString& name) {
    auto* c = qobject_cast<forms::TControl*>(f.dialog()->findComponent(name));
    c->widget()->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([&] { return f.dialog()->focusedControl() == c; }, 2000);
}

// Makes 45 rows: for each of 5 controls, 4 modifiers times 2 keys, plus keypad Enter. Plain Enter
// clicks the focused button, or OKBtn from an edit box; plain Escape clicks CancelBtn from
// everywhere; with Shift, Ctrl or Alt neither clicks a button. So Enter on editdir expects OKBtn,
// and Shift+Enter on btnfile expects nothing.
void KeysTest::enterAndEscape_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("clicked"); // empty: no button
    for (const char* control : focusable) {
        const QString name = QString::fromLatin1(control);
        // The match is case-sensitive: "Btn" finds OKBtn and CancelBtn but not btnfile, which
        // needs its own test.
        const bool button = name.endsWith(QLatin1String("Btn")) || name == QLatin1String("btnfile");
        for (const Modifier& m : modifiers) {
            const bool plain = m.value == Qt::NoModifier;
            QTest::addRow("%s Enter on %s", m.name, control)
                << name << int(Qt::Key_Return) << int(m.value)
                << (plain ? (button ? name : QStringLiteral("OKBtn")) : QString());
            QTest::addRow("%s Escape on %s", m.name, control)
                << name << int(Qt::Key_Escape) << int(m.value)
                << (plain ? QStringLiteral("CancelBtn") : QString());
        }
        // Qt marks keypad keys with KeypadModifier. It must count as no modifier, so the expected
        // button is the same as for plain Enter.
        QTest::addRow("keypad Enter on %s", control) << name << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                                     << (button ? name : QStringLiteral("OKBtn"));
    }
}

void KeysTest::enterAndEscape() {
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QString, clicked);
    DialogFixture f;
    QVERIFY(f.show());
    ClickRecorder recorder;
    // Replaces the real handlers, so a click leaves only its record and does not unzip, open the
    // file dialog or ask for the end of the run.
    for (forms::TButton* b : {f.dialog()->OKBtn, f.dialog()->CancelBtn, f.dialog()->btnfile})
        b->onClick = component::TNotifyEvent::find(&recorder, QStringLiteral("record"));
    QVERIFY(focus(f, control));
    const QString textBefore = f.dialog()->editdir->text();
    press(f, Qt::Key(key), Qt::KeyboardModifiers(mods));
    QCOMPARE(recorder.clicked, clicked.isEmpty() ? QStringList() : QStringList{clicked});
    // Clicking a button by key must not move the focus to it: after Enter on editdir, OKBtn is
    // recorded but editdir keeps the focus.
    QCOMPARE(focusName(f), control);
    QCOMPARE(f.dialog()->editdir->text(), textBefore);
    // Holds for the Escape rows too, because CancelBtn's own handler was replaced: the request to
    // end comes from that handler, not from the key or the button's modal result.
    QVERIFY(!forms::Application->terminateRequested());
}

void KeysTest::focusStartsOnUnzip() {
    DialogFixture f;
    QVERIFY(f.show());
    QCOMPARE(focusName(f), QStringLiteral("OKBtn"));
    QVERIFY(f.dialog()->OKBtn->button()->isDefault());
}

void KeysTest::tabOrder_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QStringList>("path"); // focus after each press, starting on OKBtn
    // Five presses visit the other four controls and come back to the start.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier)
                         << QStringList{"CancelBtn", "btnfile", "editfile", "editdir", "OKBtn"};
    // Qt delivers Shift+Tab as Key_Backtab with Shift held, so the row sends that instead of
    // Key_Tab.
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier)
                               << QStringList{"editdir", "editfile", "btnfile", "CancelBtn", "OKBtn"};
    // Ctrl+Tab does not move the focus; the second press shows that it stays put.
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier)
                              << QStringList{"OKBtn", "OKBtn"};
}

void KeysTest::tabOrder() {
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QStringList, path);
    DialogFixture f;
    QVERIFY(f.show());
    QStringList seen;
    // One press per entry of the path. The walk relies on the focus starting on OKBtn, which
    // focusStartsOnUnzip checks.
    for (qsizetype i = 0; i < path.size(); ++i) {
        press(f, Qt::Key(key), Qt::KeyboardModifiers(mods));
        seen << focusName(f);
    }
    QCOMPARE(seen, path);
}

void KeysTest::arrows_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::newRow("Right on Unzip") << "OKBtn" << int(Qt::Key_Right) << "CancelBtn";
    QTest::newRow("Down on Unzip") << "OKBtn" << int(Qt::Key_Down) << "CancelBtn";
    QTest::newRow("Left on Cancel") << "CancelBtn" << int(Qt::Key_Left) << "OKBtn";
    QTest::newRow("Up on Cancel") << "CancelBtn" << int(Qt::Key_Up) << "OKBtn";
    // From a button the arrows follow the whole tab order, edit boxes included, so going left from
    // the first control lands on the last one.
    QTest::newRow("Left on Unzip wraps") << "OKBtn" << int(Qt::Key_Left) << "editdir";
    QTest::newRow("Right on Update file") << "btnfile" << int(Qt::Key_Right) << "editfile";
    QTest::newRow("Left in an edit box moves the caret") << "editdir" << int(Qt::Key_Left) << "editdir";
    QTest::newRow("Down in an edit box") << "editfile" << int(Qt::Key_Down) << "editfile";
}

void KeysTest::arrows() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    DialogFixture f;
    QVERIFY(f.show());
    QVERIFY(focus(f, from));
    QLineEdit* edit = f.dialog()->editdir->lineEdit();
    // Done after focus() so that nothing moves the caret afterwards, and away from both ends of
    // the text so that Left has room: from 3 it must reach 2. Only the editdir row looks at the
    // result.
    edit->setCursorPosition(3);
    press(f, Qt::Key(key));
    QCOMPARE(focusName(f), to);
    if (from == QLatin1String("editdir")) QCOMPARE(edit->cursorPosition(), 2);
}

void KeysTest::defaultMarkFollowsActiveButton_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("marked");
    QTest::newRow("Unzip") << "OKBtn"
                           << "OKBtn";
    QTest::newRow("Cancel") << "CancelBtn"
                            << "CancelBtn";
    QTest::newRow("Update file") << "btnfile"
                                 << "btnfile";
    QTest::newRow("archive path, back to Unzip") << "editfile"
                                                 << "OKBtn";
    QTest::newRow("target folder") << "editdir"
                                   << "OKBtn";
}

void KeysTest::defaultMarkFollowsActiveButton() {
    QFETCH(QString, control);
    QFETCH(QString, marked);
    DialogFixture f;
    QVERIFY(f.show());
    // Without this the rows that expect OKBtn would pass even if the mark never moved, since it
    // starts there.
    QVERIFY(focus(f, QStringLiteral("CancelBtn"))); // move the mark away first
    QVERIFY(focus(f, control));
    QStringList drawn;
    // Collects every marked button, so a mark left behind on the previous one shows up as a second
    // name and fails.
    for (forms::TButton* b : {f.dialog()->OKBtn, f.dialog()->CancelBtn, f.dialog()->btnfile})
        if (b->button()->isDefault()) drawn << b->name();
    QCOMPARE(drawn, QStringList{marked});
    QCOMPARE(f.dialog()->activeButton()->name(), marked);
}

void KeysTest::escapeAsksToEnd() {
    DialogFixture f;
    QVERIFY(f.show());
    // Starts in an edit box, so Escape has to find the cancel button by its role and not through
    // the focus.
    QVERIFY(focus(f, QStringLiteral("editfile")));
    press(f, Qt::Key_Escape);
    QVERIFY(forms::Application->terminateRequested());
    // Only asked: the dialog stays until the loop ends.
    QVERIFY(f.dialog()->visible());
    QCOMPARE(f.dialog()->modalResult(), int(forms::mrCancel));
}

void KeysTest::enterAtStartRunsUnzip() {
    DialogFixture f;
    QVERIFY(f.show());
    // Showing the dialog in the empty folder has already brought up a box about the missing table;
    // it must not be counted with the one from Unzip.
    f.boxes.seen.clear();
    press(f, Qt::Key_Return);
    QTRY_COMPARE(f.boxes.seen.size(), size_t(1));
    QCOMPARE(f.boxes.seen[0].title, QStringLiteral("VORN Update"));
    QCOMPARE(f.boxes.seen[0].text, QStringLiteral("Error - file not found"));
    QVERIFY(!forms::Application->terminateRequested());
    QVERIFY(f.dialog()->visible());
}

void KeysTest::enterOnUpdateFileRunsItsHandler() {
    DialogFixture f;
    QVERIFY(f.show());
    QVERIFY(focus(f, QStringLiteral("btnfile")));
    // The extension, filter index and archive path are first set to values the handler would not
    // leave by itself, so the checks below tell its work from the defaults: the first two must
    // change, the path must survive the cancelled dialog.
    f.dialog()->OpenDialog1->defaultExt.clear();
    f.dialog()->OpenDialog1->filterIndex = 2;
    f.dialog()->editfile->setText(QStringLiteral("before.zip"));
    f.boxes.seen.clear();
    press(f, Qt::Key_Return);
    QCOMPARE(f.dialog()->OpenDialog1->defaultExt, QStringLiteral("zip"));
    QCOMPARE(f.dialog()->OpenDialog1->filterIndex, 1);
    // The file dialog came up (the answerer cancels it), and a cancelled one leaves the archive box.
    QCOMPARE(f.boxes.seen.size(), size_t(1));
    QCOMPARE(f.boxes.seen[0].icon, QMessageBox::NoIcon);
    QCOMPARE(f.dialog()->editfile->text(), QStringLiteral("before.zip"));
}

void KeysTest::cancelLeavesModalResult_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse") << "mouse";
    QTest::newRow("Space") << "space";
    QTest::newRow("Enter on Cancel") << "enter";
}

// All three ways of clicking must end alike: mrCancel in the dialog, the end asked for, and the
// dialog still visible.
void KeysTest::cancelLeavesModalResult() {
    QFETCH(QString, how);
    DialogFixture f;
    QVERIFY(f.show());
    QPushButton* cancel = f.dialog()->CancelBtn->button();
    if (how == QLatin1String("mouse")) {
        // Goes straight to the button widget, so this way needs no focus() first, unlike the two
        // keys.
        QTest::mouseClick(cancel, Qt::LeftButton);
    } else {
        QVERIFY(focus(f, QStringLiteral("CancelBtn")));
        press(f, how == QLatin1String("space") ? Qt::Key_Space : Qt::Key_Return);
    }
    QCOMPARE(f.dialog()->modalResult(), int(forms::mrCancel));
    QVERIFY(forms::Application->terminateRequested());
    QVERIFY(f.dialog()->visible());
}

// Supplies main(), which runs the units around the tests. The .moc include that follows is needed
// because ClickRecorder and KeysTest declare Q_OBJECT in a .cpp file.
VORN_DIALOG_TEST_MAIN(KeysTest)
#include "keys_test.moc"
