// The description reader: values of every kind, references and handlers bound by name, and the
// faults a description can hold, each refused with a message that names the place.
#include "vorn/forms/application.h"
#include "vorn/forms/reader.h"
#include "vorn/forms/units.h"

#include <QtTest>

using namespace vorn;

// The MEMBER property and Q_INVOKABLE put Button1 and Button1Click in the form's meta-object,
// where they can be looked up by name at run time. A plain C++ member or method could not be found
// from the text of a description.
class TTestForm : public forms::TForm {
    Q_OBJECT
    Q_PROPERTY(vorn::forms::TButton* Button1 MEMBER Button1)

public:
    using TForm::TForm;
    // Null until a description with an object Button1 has been read, and null again once that
    // button is freed; values() checks both.
    forms::TButton* Button1 = nullptr;
    int clicks = 0;
    Q_INVOKABLE void Button1Click(QObject*) { ++clicks; }
};

namespace {
const rtl::Unit units[] = {forms::controlsUnit};

// Wraps body in a root object that matches TTestForm. The closing end follows %1 directly, so a
// body must consist of whole lines, the last one ending in a newline. An empty body still gives a
// complete description with just the caption.
QString described(const QString& body) {
    return QStringLiteral("object TestForm: TTestForm\n  Caption = 'Test'\n%1end\n").arg(body);
}
} // namespace

class ReaderTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. TTestForm has no member that could supply the class of Note, so
    // TLabel must be in the registry before values() reads it.
    void initTestCase() {
        rtl::initUnits(units);
        component::registerClass<forms::TLabel>();
    }
    void cleanupTestCase() { rtl::finalizeUnits(); }

    // Reads one description that mixes the kinds of value, then checks the form, the button bound
    // to a member and the label that has none.
    void values() {
        TTestForm form(nullptr);
        const auto objects = forms::readComponent(
            &form, described(QStringLiteral("  ClientWidth = 300\n"
                                            "  BorderIcons = [biSystemMenu, biMinimize]\n"
                                            "  object Button1: TButton\n"
                                            "    Left = -4\n"
                                            "    Top = $10\n"
                                            "    Caption = 'It''s' +\n      ' a'#13'b'\n"
                                            "    Default = True\n"
                                            "    OnClick = Button1Click\n"
                                            "  end\n"
                                            "  object Note: TLabel\n"
                                            "    Caption = 'plain'\n"
                                            "  end\n")));
        // The root counts as well: TestForm, Button1 and Note make three.
        QCOMPARE(objects.size(), size_t(3));
        QCOMPARE(form.name(), QStringLiteral("TestForm"));
        QCOMPARE(form.clientWidth(), 300);
        // A set is stored as an integer with the flags of its members combined by OR.
        QCOMPARE(form.property("BorderIcons").toInt(), forms::TForm::biSystemMenu | forms::TForm::biMinimize);
        QVERIFY(form.Button1);
        QCOMPARE(form.Button1->left(), -4);
        // The dollar sign marks a hexadecimal number, so $10 is 16.
        QCOMPARE(form.Button1->top(), 16);
        // A doubled quote inside a string stands for one apostrophe, the plus sign joins the piece
        // on the next line, and #13 between two quoted pieces is a carriage return.
        QCOMPARE(form.Button1->caption(), QStringLiteral("It's a\rb"));
        QVERIFY(form.Button1->isDefault());
        // OnClick held just the method's name, so a count of one shows that it was bound to this
        // form's Button1Click.
        form.Button1->click();
        QCOMPARE(form.clicks, 1);
        // A class without a reference comes from the registry.
        auto* note = qobject_cast<forms::TLabel*>(form.findComponent(QStringLiteral("Note")));
        QVERIFY(note);
        QCOMPARE(note->caption(), QStringLiteral("plain"));
        // Taking a component apart clears the reference of its name.
        form.Button1->free();
        QVERIFY(!form.Button1);
    }

    // Each row pairs a description with a piece of the message expected for it. The column names
    // and types must agree with the QFETCH calls in faults().
    void faults_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Written out in full because described() would supply the right root class.
        QTest::newRow("class of another root") << QStringLiteral("object X: TOther\nend\n")
                                               << QStringLiteral("The description is of class TOther");
        QTest::newRow("unknown class") << described(QStringLiteral("  object Thing: TNoSuchClass\n  end\n"))
                                       << QStringLiteral("Error reading Thing: Class TNoSuchClass not found");
        // TLabel is registered, so the class itself is found; the refusal comes from the member
        // Button1, which is declared as a TButton pointer.
        QTest::newRow("reference of another class")
            << described(QStringLiteral("  object Button1: TLabel\n  end\n"))
            << QStringLiteral("Error reading Button1: the reference Button1 is not of class TLabel");
        QTest::newRow("unknown property")
            << described(QStringLiteral("  Colour = 3\n"))
            << QStringLiteral("Error reading TestForm.Colour: Property Colour does not exist");
        QTest::newRow("unknown enumeration value") << described(QStringLiteral("  BorderStyle = bsRound\n"))
                                                   << QStringLiteral("Invalid property value bsRound");
        QTest::newRow("unknown set member") << described(QStringLiteral("  BorderIcons = [biClose]\n"))
                                            << QStringLiteral("Invalid property value biClose");
        QTest::newRow("value of the wrong kind")
            << described(QStringLiteral("  ClientWidth = 'wide'\n"))
            << QStringLiteral("TestForm.ClientWidth: Invalid property value");
        // The number is well formed but larger than 2147483647, the most a 32-bit int holds, and
        // is refused with the same message as a value of the wrong kind.
        QTest::newRow("integer out of range")
            << described(QStringLiteral("  ClientWidth = 99999999999\n"))
            << QStringLiteral("TestForm.ClientWidth: Invalid property value");
        QTest::newRow("handler not found")
            << described(QStringLiteral("  object Button1: TButton\n    OnClick = Missing\n  end\n"))
            << QStringLiteral("Error reading Button1.OnClick: Method Missing not found");
        QTest::newRow("unterminated string")
            << described(QStringLiteral("  Caption = 'open\n")) << QStringLiteral("unterminated string");
        // 99999 is above 65535, the largest value of one UTF-16 code unit.
        QTest::newRow("bad character code")
            << described(QStringLiteral("  Caption = #99999\n")) << QStringLiteral("bad character code");
        // Also written out in full, since described() would add the very end that has to be
        // absent.
        QTest::newRow("missing end") << QStringLiteral("object TestForm: TTestForm\n  Caption = 'x'\n")
                                     << QStringLiteral("'end' expected");
        // The empty body makes a complete description, so the extra word comes after the root's
        // own end.
        QTest::newRow("text after the end")
            << described(QString()) + QStringLiteral("object") << QStringLiteral("text after the last end");
        QTest::newRow("two components of one name")
            << described(QStringLiteral("  object Note: TLabel\n  end\n  object Note: TLabel\n  end\n"))
            << QStringLiteral("A component named Note already exists");
    }

    void faults() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        // A new form for each row keeps components made before a fault was met from reaching the
        // next row.
        TTestForm form(nullptr);
        try {
            forms::readComponent(&form, text);
            // Reached only when readComponent() returns normally, so a fault that goes unnoticed
            // fails the row.
            QFAIL("the description was accepted");
        } catch (const rtl::Exception& e) {
            // Looks for the expected piece anywhere in the message, so the text around it may
            // vary; on failure the whole message is printed.
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }
};

// This main creates no QApplication before the tests. The moc output is included below because the
// Q_OBJECT classes are declared in this .cpp file.
QTEST_APPLESS_MAIN(ReaderTest)
#include "reader_test.moc"
