// The dialog's stored description makes the dialog the program shows: its components and controls,
// the frame, the buttons' roles, the handlers, and the settings of the components that decide what
// "Unzip" and "Update file" do. Settings that nothing in the program uses are the reader's business
// (its own tests read every kind of value).
#include "dialog_fixture.h"

#include "vorn/forms/dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace vorn;
using dialogtest::DialogFixture;

// Every test makes its own DialogFixture, and with it a fresh dialog built from the stored
// description, then reads the settings back through the dialog's published references and
// properties. The _data functions give references() and controls() one run per component or
// control. Nothing here calls the fixture's show(), so what is checked is the state straight after
// creation, before the show step has opened the table or filled in the update folder.
class DescriptionTest : public QObject {
    Q_OBJECT

private slots:
    void references_data();
    void references();
    void controls_data();
    void controls();
    void dialogSettings();
    void buttons();
    void handlers();
    void components();
};

// A row's name serves three times in references(): as the published property, as the component's
// objectName and as the key for findComponent.
void DescriptionTest::references_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    // In declaration order.
    const std::pair<const char*, const char*> references[] = {
        {"OKBtn", "TButton"},  {"CancelBtn", "TButton"},     {"Label1", "TLabel"},
        {"Label2", "TLabel"},  {"ZipMaster1", "TZipMaster"}, {"btnfile", "TButton"},
        {"editfile", "TEdit"}, {"Label3", "TLabel"},         {"OpenDialog1", "TOpenDialog"},
        {"Label4", "TLabel"},  {"editdir", "TEdit"},         {"ctl", "TApolloTable"}};
    for (const auto& [name, className] : references)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className);
}

void DescriptionTest::references() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    DialogFixture f;
    // property() gives an invalid QVariant for a name that is not published, and value<QObject*>()
    // turns that into null, so a missing reference fails the next check instead of being
    // dereferenced.
    auto* component = f.dialog()->property(name.toLatin1().constData()).value<QObject*>();
    QVERIFY2(component, "the published reference is set");
    QCOMPARE(component::plainClassName(*component->metaObject()), className);
    QCOMPARE(component->objectName(), name);
    // Name and class could also match a second component of the same name; comparing the pointers
    // proves that the published reference and the lookup lead to one object.
    QCOMPARE(f.dialog()->findComponent(name), component);
}

// The tab order values 0 to 4 are the path that the Tab row in keys_test.cpp walks: Unzip, Cancel,
// Update file, archive path, target folder. A change to one table needs the other changed too.
void DescriptionTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width"); // -1: the control sizes itself to its text
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tabOrder"); // -1: not in the tab order
    // At the text height the layout was made at; labels and edits fit their size to the font.
    QTest::newRow("Label1")
        << "Label1" << 4 << 6 << -1 << -1
        << "This option will unzip the files included in VORN updates sent via email from "
           "time to time."
        << -1;
    QTest::newRow("Label2") << "Label2" << 4 << 30 << -1 << -1
                            << "The file is of the form vorn567a.zip where \"5.67\" would be the version and "
                               "\"a\" the revision"
                            << -1;
    QTest::newRow("Label3") << "Label3" << 6 << 52 << -1 << -1
                            << "The file must be located in a directory that is accessible from the Citrix "
                               "server. ie it can NOT be on the local c: drive"
                            << -1;
    QTest::newRow("Label4") << "Label4" << 11 << 113 << -1 << -1 << "Target directory" << -1;
    QTest::newRow("OKBtn") << "OKBtn" << 219 << 145 << 75 << 25 << "Unzip" << 0;
    QTest::newRow("CancelBtn") << "CancelBtn" << 299 << 145 << 75 << 25 << "Cancel" << 1;
    QTest::newRow("btnfile") << "btnfile" << 7 << 80 << 75 << 25 << "Update file" << 2;
    QTest::newRow("editfile") << "editfile" << 91 << 82 << 487 << -1 << "" << 3;
    QTest::newRow("editdir") << "editdir" << 92 << 107 << 159 << -1 << "c:\\vorn" << 4;
}

// Creates the dialog under a faked text height, then checks one control in three steps: its place
// in the form, its text, and the size or focus rules of its kind.
void DescriptionTest::controls() {
    QFETCH(QString, name);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, text);
    QFETCH(int, tabOrder);
    // The text height function is static, shared by every form in the process, so the real one is
    // kept to be put back.
    const auto saved = forms::TForm::textHeightOf;
    // 13 is the dialog's own stored text height (see dialogSettings). With the measured height
    // equal to it, the row's numbers, such as 219 and 145 for OKBtn, can be compared as stored,
    // whatever font the machine has.
    forms::TForm::textHeightOf = [](const QFont&) { return 13; };
    DialogFixture f;
    // Put back before the first check: QVERIFY and QCOMPARE return from the function when they
    // fail, which would leave the fake height in place for the tests that follow.
    forms::TForm::textHeightOf = saved;
    auto* control = qobject_cast<forms::TControl*>(f.dialog()->findComponent(name));
    QVERIFY(control);
    QCOMPARE(control->parentForm(), f.dialog());
    QCOMPARE(control->widget()->parentWidget(), f.window());
    // Ties the form layer's numbers to the real widget, so the left, top, width and height
    // compared below are the ones on screen and not just stored values.
    QCOMPARE(control->widget()->geometry(), control->bounds());
    QCOMPARE(control->left(), left);
    QCOMPARE(control->top(), top);
    // A row with -1 skips the check here; the sizes of labels and the heights of edits are
    // compared with the font's metrics further down.
    if (width >= 0) QCOMPARE(control->width(), width);
    if (height >= 0) QCOMPARE(control->height(), height);
    QVERIFY(control->enabled());
    QVERIFY(control->visible());
    // Controls without a Caption property are read through Text. The choice depends on whether the
    // property exists, not on its being empty, so a button whose caption was lost still fails
    // against the row's text.
    QCOMPARE(control->property("Caption").isValid() ? control->property("Caption").toString()
                                                    : control->property("Text").toString(),
             text);
    // Measured with the widget's own font, so the expected sizes follow whatever font is in use on
    // the machine.
    const QFontMetrics fm(control->widget()->font());
    if (auto* label = qobject_cast<QLabel*>(control->widget())) {
        QCOMPARE(label->text(), text);
        // One line, as wide as its caption.
        QCOMPARE(control->width(), fm.horizontalAdvance(text));
        QCOMPARE(control->height(), fm.height());
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control->widget())) {
        QCOMPARE(edit->text(), text);
        QVERIFY(!edit->isReadOnly());
        // An edit is one line of text plus 8 pixels: a font 16 pixels high must give an edit 24
        // high.
        QCOMPARE(control->height(), fm.height() + 8);
    }
    // Labels fail this cast and take the other branch, where the row itself must say -1 and the
    // widget must refuse the focus, by mouse as well as by keyboard.
    if (auto* win = qobject_cast<forms::TWinControl*>(control)) {
        QCOMPARE(win->tabOrder(), tabOrder);
        QVERIFY(win->tabStop());
    } else {
        QCOMPARE(tabOrder, -1);
        QCOMPARE(control->widget()->focusPolicy(), Qt::NoFocus);
    }
}

void DescriptionTest::dialogSettings() {
    DialogFixture f;
    forms::TForm* d = f.dialog();
    QCOMPARE(d->name(), QStringLiteral("dfunzipupdate"));
    QCOMPARE(d->caption(), QStringLiteral("Unzip update"));
    QCOMPARE(f.window()->windowTitle(), QStringLiteral("Unzip update"));
    QCOMPARE(d->borderStyle(), forms::TForm::bsDialog);
    QCOMPARE(d->position(), forms::TForm::poScreenCenter);
    // controls() fakes its measured text height with this same number; the two have to change
    // together.
    QCOMPARE(d->textHeight(), 13);
    QCOMPARE(d->property("PixelsPerInch").toInt(), 96);
    QCOMPARE(d->owner(), forms::Application);
    QCOMPARE(forms::Application->mainForm(), d);
    // Creating the main form must not bring it up; that is left to a separate show().
    QVERIFY(!d->visible());
    // A fixed frame with a title and the close box alone.
    const Qt::WindowFlags flags = f.window()->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Equal minimum and maximum sizes are how Qt holds a window at one size, so the frame cannot
    // be dragged larger or smaller.
    QCOMPARE(f.window()->minimumSize(), f.window()->maximumSize());
    QCOMPARE(f.window()->font().pointSize(), 8);
}

void DescriptionTest::buttons() {
    DialogFixture f;
    Tdfunzipupdate* d = f.dialog();
    // The default and cancel roles decide what Enter and Escape click while an edit box has the
    // focus; enterAndEscape in keys_test.cpp relies on them.
    QVERIFY(d->OKBtn->isDefault());
    QVERIFY(!d->OKBtn->isCancel());
    QCOMPARE(d->OKBtn->modalResult(), int(forms::mrNone));
    QVERIFY(d->CancelBtn->isCancel());
    QVERIFY(!d->CancelBtn->isDefault());
    // This value ends up as the dialog's own modal result after a click on Cancel, which
    // keys_test.cpp checks for mouse, Space and Enter.
    QCOMPARE(d->CancelBtn->modalResult(), int(forms::mrCancel));
    QVERIFY(!d->btnfile->isDefault() && !d->btnfile->isCancel());
    QCOMPARE(d->btnfile->modalResult(), int(forms::mrNone));
    // No caption has an accelerator, so no Alt combination clicks a button.
    for (forms::TButton* b : {d->OKBtn, d->CancelBtn, d->btnfile})
        QVERIFY(!b->caption().contains(QLatin1Char('&')));
}

void DescriptionTest::handlers() {
    DialogFixture f;
    Tdfunzipupdate* d = f.dialog();
    const std::pair<component::TNotifyEvent, const char*> bound[] = {
        {d->OKBtn->onClick, "OKBtnClick"},
        {d->CancelBtn->onClick, "CancelBtnClick"},
        {d->btnfile->onClick, "btnfileClick"},
        {d->onShow, "FormShow"}};
    for (const auto& [event, handler] : bound) {
        QCOMPARE(event.handlerName(), QString::fromLatin1(handler));
        // The name alone would not tell whose handler it is; comparing with one looked up on the
        // dialog does.
        QVERIFY(event == component::TNotifyEvent::find(d, QString::fromLatin1(handler)));
    }
    QVERIFY(!d->onCreate);
    QVERIFY(!d->onDestroy);
}

void DescriptionTest::components() {
    DialogFixture f;
    Tdfunzipupdate* d = f.dialog();
    archive::TZipMaster* zip = d->ZipMaster1;
    using Z = archive::TZipMaster;
    // The archive checked at start-up; folders kept, files overwritten, folders made; one password
    // request per entry; the engine loaded by its plain name when first needed; its boxes shown; no
    // room kept free on the target.
    QCOMPARE(zip->zipFileName(), QStringLiteral("QM7 help.zip"));
    // Compared as a whole set, so an extra option fails just as a missing one does.
    QCOMPARE(zip->getExtrOptions(), Z::ExtrOpts(Z::ExtrDirNames | Z::ExtrOverWrite | Z::ExtrForceDirs));
    QCOMPARE(zip->passwordReqCount(), 1);
    QVERIFY(!zip->dllLoad && !zip->unattended);
    QVERIFY(zip->active);
    QVERIFY(zip->dllDirectory.isEmpty());
    QCOMPARE(zip->keepFreeOnAllDisks + zip->keepFreeOnDisk1, 0);
    // Whatever is stored, the component reports its own version.
    QCOMPARE(zip->version(), QStringLiteral("1.79.08.07"));
    // Plays the part of a different stored version: after writing 9.9, both Version and
    // VersionInfo must still read 1.79.08.07.
    zip->setProperty("Version", QStringLiteral("9.9"));
    QCOMPARE(zip->property("Version").toString(), QStringLiteral("1.79.08.07"));
    QCOMPARE(zip->property("VersionInfo").toString(), QStringLiteral("1.79.08.07"));

    // Two entries, each a caption and a pattern. The "Update file" handler sets filterIndex to 1,
    // as keys_test.cpp checks.
    QCOMPARE(d->OpenDialog1->filter, QStringLiteral("Zip files (*.zip)|*.zip|All files (*.*)|*.*"));
    QCOMPARE(d->OpenDialog1->options, forms::TOpenDialog::TOpenOptions(forms::TOpenDialog::ofHideReadOnly |
                                                                       forms::TOpenDialog::ofEnableSizing));
    QVERIFY(d->OpenDialog1->title.isEmpty() && d->OpenDialog1->fileName.isEmpty());

    table::TApolloTable* ctl = d->ctl;
    // A bare name, and databaseName below is empty: no folder is stored, and the tests in
    // formshow_test.cpp expect the table in the current folder.
    QCOMPARE(ctl->tableName(), QStringLiteral("CONTROL.DBF"));
    QVERIFY(!ctl->oemTranslate);
    QCOMPARE(ctl->accessMethod, table::TApolloTable::amLocal);
    QCOMPARE(ctl->tableType, table::TApolloTable::ttSXFOX);
    QVERIFY(ctl->databaseName.isEmpty());
    QVERIFY(!ctl->exclusive && !ctl->readOnly);
    // The stored field definitions come before the table name, which empties them again.
    auto* fieldDefs = qobject_cast<component::TCollection*>(ctl->property("FieldDefs").value<QObject*>());
    // The cast gives null if the property is missing or holds another type; stopping here keeps
    // count() from being called on null.
    QVERIFY(fieldDefs);
    QCOMPARE(fieldDefs->count(), 0);
    // The table stays closed after creation; it is read during the show and closed again
    // afterwards.
    QVERIFY(!ctl->property("Active").toBool());
}

VORN_DIALOG_TEST_MAIN(DescriptionTest)
#include "description_test.moc"
