// Showing the update dialog reads the update folder from CONTROL.DBF in the current folder; each
// failure is shown by the default exception display before the dialog appears, with an empty
// update folder, and the table is closed after every path.
#include "box_answerer/box_answerer.h"
#include "dlgunzipupdate.h"
#include "program_units.h"
#include "temp_folder/temp_folder.h"

#include "vorn/forms/application.h"
#include "vorn/rtl/units.h"
#include "vorn/table/apollopack.h"
#include "xbase_writer/cdx_writer.h"
#include "xbase_writer/dbf_writer.h"
#include "xbase_writer/little_endian.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <clocale>
#include <filesystem>

using namespace vorn;

namespace {

test::DbfTable control(const std::string& value, const std::string& field = "UPDDIR") {
    test::DbfTable t;
    t.fields = {{"VERSION", 'C', 8}, {field, 'C', 40}};
    t.records = {{{"5.67", value}}};
    return t;
}

// Makes the current folder hold what the row names.
void prepare(const QString& kind, const std::filesystem::path& dir) {
    const auto table = dir / "CONTROL.DBF";
    if (kind == "value") test::write_bytes(table, test::dbf_bytes(control("  /srv/vorn/updates  ")));
    if (kind == "high_bytes") test::write_bytes(table, test::dbf_bytes(control("/srv/\xe4nd\xfc\xff")));
    if (kind == "blank") test::write_bytes(table, test::dbf_bytes(control(" \t ")));
    if (kind == "folder") std::filesystem::create_directory(table);
    if (kind == "no_field") test::write_bytes(table, test::dbf_bytes(control("/upd", "UPDFOLDER")));
    if (kind == "header_lies") {
        std::vector<uint8_t> b = test::dbf_bytes(control("/upd"));
        test::put_le16(b, test::dbf_at::record_length, 0);
        test::write_bytes(table, b);
    }
    if (kind == "bad_tag") {
        test::DbfTable t = control("/upd");
        t.table_flags = 0x01;
        test::write_bytes(table, test::dbf_bytes(t));
        test::write_bytes(dir / "CONTROL.CDX", test::cdx_bytes({{{"UPDDIR", "", ""}}}));
    }
}

} // namespace

class FormShowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        rtl::initUnits(vornupdate::units());
        forms::Application->setTitle("VORN Update");
    }
    void cleanupTestCase() { rtl::finalizeUnits(); }

    // The run under a Turkish locale (its own CTest entry) must have it in force, in the C library
    // and in Qt, or it proves nothing.
    void turkishLocaleInForce() {
        if (!qEnvironmentVariable("LC_ALL").startsWith(QLatin1String("tr_"))) QSKIP("not the Turkish run");
        QVERIFY2(QByteArray(std::setlocale(LC_ALL, nullptr)).startsWith("tr_TR"),
                 std::setlocale(LC_ALL, nullptr));
        QCOMPARE(QLocale::system().toUpper(QStringLiteral("i")), QStringLiteral("\u0130"));
    }

    // The update folder read at the show is where "Update file" opens the file dialog.
    void fileDialogOpensInTheUpdateFolder() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        vorn::test::CurrentFolder current(dir.path().toStdString());
        const QString updates = dir.filePath("update archives");
        QVERIFY(QDir().mkpath(updates));
        test::DbfTable t;
        t.fields = {{"VERSION", 'C', 8}, {"UPDDIR", 'C', 200}};
        t.records = {{{"5.67", updates.toStdString()}}};
        test::write_bytes(dir.filePath("CONTROL.DBF").toStdString(), test::dbf_bytes(t));

        forms::Application->createForm(dfunzipupdate);
        QString opened;
        BoxAnswerer answer;
        answer.onFileDialog = [&](QFileDialog* fd) {
            opened = fd->directory().absolutePath();
            fd->reject();
        };
        dfunzipupdate->show();
        dfunzipupdate->btnfile->click();
        answer.stop();
        QCOMPARE(answer.fileDialogs, 1);
        QCOMPARE(answer.seen.size(), size_t(1)); // the file dialog, and no box
        QCOMPARE(opened, updates);

        dfunzipupdate->free();
        dfunzipupdate = nullptr;
        forms::Application->resetForTests();
    }

    void readsTheFolderOrShowsTheFailureFirst_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QString>("box"); // "%1" stands for the table's full name
        QTest::newRow("value") << "value" << QByteArray("  /srv/vorn/updates") << QString();
        QTest::newRow("bytes_above_127") << "high_bytes" << QByteArray("/srv/\xe4nd\xfc\xff") << QString();
        QTest::newRow("blanks_and_tabs") << "blank" << QByteArray() << QString();
        QTest::newRow("no_table") << "none" << QByteArray()
                                  << "Table, file or directory does not exist.\nFile: %1.";
        QTest::newRow("folder_named_control_dbf")
            << "folder" << QByteArray() << "Table, file or directory does not exist.\nFile: %1.";
        QTest::newRow("header_lies") << "header_lies" << QByteArray() << "Unable to open table: %1.";
        QTest::newRow("tag_without_key") << "bad_tag" << QByteArray() << "Invalid Index File or Tag.";
        QTest::newRow("no_upddir_field") << "no_field" << QByteArray() << "ctl: Field 'upddir' not found.";
    }

    void readsTheFolderOrShowsTheFailureFirst() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, folder);
        QFETCH(QString, box);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        vorn::test::CurrentFolder current(dir.path().toStdString());
        prepare(kind, dir.path().toStdString());

        forms::Application->createForm(dfunzipupdate);
        QVERIFY(dfunzipupdate);
        QVERIFY(!forms::Application->terminateRequested()); // the engine loaded
        // The stored field list comes before the table name, which empties it again.
        QCOMPARE(dfunzipupdate->ctl->tableName(), QString("CONTROL.DBF"));
        QCOMPARE(dfunzipupdate->ctl->fieldDefs()->count(), 0);
        QVERIFY(!dfunzipupdate->ctl->active());

        // Answers every box that comes up, noting whether the dialog was up yet.
        BoxAnswerer answer;
        std::vector<bool> dialogVisible;
        answer.onBox = [&](QWidget*) { dialogVisible.push_back(dfunzipupdate->visible()); };
        dfunzipupdate->show();
        answer.stop();
        const std::vector<SeenBox>& seen = answer.seen;

        if (box.isEmpty()) {
            QCOMPARE(seen.size(), size_t{0});
        } else {
            QCOMPARE(seen.size(), size_t{1});
            QCOMPARE(seen[0].text, QString(box).replace("%1", dir.path() + "/CONTROL.DBF"));
            QCOMPARE(seen[0].title, QString("VORN Update"));
            QCOMPARE(seen[0].icon, QMessageBox::Critical);
            QVERIFY(!dialogVisible[0]);
        }
        QVERIFY(dfunzipupdate->visible());
        QCOMPARE(dlgunzipupdate::updateFolder(), folder);
        QVERIFY(!dfunzipupdate->ctl->active());

        dfunzipupdate->free();
        dfunzipupdate = nullptr;
        forms::Application->resetForTests();
    }
};

QTEST_MAIN(FormShowTest)
#include "formshow_test.moc"
