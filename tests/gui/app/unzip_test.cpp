// "Unzip" in the update dialog, in process: its checks with their messages, and what the dialog does
// while the press is inside the archive component (timers fire in the component's event pumping).
#include "box_answerer/box_answerer.h"
#include "dlgunzipupdate.h"
#include "fixtures.h"
#include "program_units.h"
#include "temp_folder/temp_folder.h"

#include "vorn/forms/application.h"
#include "vorn/forms/dialogs.h"
#include "vorn/forms/screen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

using namespace vorn;

class UnzipTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> folder;
    std::optional<vorn::test::CurrentFolder> current; // the folder, while a test runs
    std::unique_ptr<BoxAnswerer> answerer;
    Tdfunzipupdate* dialog = nullptr;

    QString path(const QString& name) const { return folder->filePath(name); }
    bool closeAsked() const { return forms::Application->terminateRequested(); }
    bool extracting() const { return dialog->ZipMaster1->busy() && !dialog->ZipMaster1->fSpecArgs.isEmpty(); }
    // A null target leaves the target box as it stands.
    void press(const QString& file, const QString& target) {
        dialog->editfile->setText(file);
        if (!target.isNull()) dialog->editdir->setText(target);
        dialog->OKBtn->click();
    }

private slots:
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        current.emplace(folder->path().toStdString());
        forms::Application->createForm(dfunzipupdate);
        dialog = dfunzipupdate;
        // Showing reads the control table; whatever that says is not this test's business.
        answerer = std::make_unique<BoxAnswerer>();
        dialog->show();
        QTRY_VERIFY(!QApplication::activeModalWidget());
        answerer = std::make_unique<BoxAnswerer>();
    }
    void cleanup() {
        answerer.reset();
        dialog->free();
        dfunzipupdate = dialog = nullptr;
        forms::Application->resetForTests();
        forms::Screen->setCursor(forms::crDefault);
        current.reset();
        folder.reset();
    }

    void refused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("editfile");
        QTest::addColumn<int>("componentBoxes");
        QTest::addColumn<QString>("message");
        const QString notFound = "Error - file not found", noFiles = "Error - no files in the Zip file";
        QTest::newRow("empty path") << ""
                                    << "" << 0 << notFound;
        QTest::newRow("no such file") << ""
                                      << "missing.zip" << 0 << notFound;
        QTest::newRow("a folder") << "folder"
                                  << "x.zip" << 0 << notFound;
        QTest::newRow("not a zip archive") << "not_zip"
                                           << "x.zip" << 1 << noFiles;
        QTest::newRow("damaged central directory") << "damaged"
                                                   << "x.zip" << 1 << notFound;
        QTest::newRow("broken directory record, end record intact") << "broken_record"
                                                                    << "x.zip" << 1 << notFound;
        QTest::newRow("folder entries only") << "folders_only"
                                             << "x.zip" << 0 << noFiles;
        QTest::newRow("no entries") << "empty"
                                    << "x.zip" << 0 << noFiles;
    }
    void refused() {
        QFETCH(QString, kind);
        QFETCH(QString, editfile);
        QFETCH(int, componentBoxes);
        QFETCH(QString, message);
        if (kind == "folder")
            QVERIFY(QDir().mkpath(path("x.zip")));
        else if (!kind.isEmpty())
            QVERIFY(makeArchive(kind, path("x.zip")));
        // A second press with the same path reads the archive again and ends the same way.
        for (int round = 0; round < 2; ++round) {
            answerer->seen.clear();
            press(editfile, path("out"));
            QCOMPARE(answerer->seen.size(), std::size_t(componentBoxes + 1));
            const SeenBox& last = answerer->seen.back();
            QCOMPARE(last.text, message);
            QCOMPARE(last.title, QStringLiteral("VORN Update"));
            QVERIFY(last.icon != QMessageBox::Critical);
            if (componentBoxes) QVERIFY(answerer->seen.front().icon == QMessageBox::Critical);
            QVERIFY(!closeAsked());
            QCOMPARE(forms::Screen->cursor(), int(forms::crDefault));
            QVERIFY(dialog->ZipMaster1->fSpecArgs.isEmpty());
        }
        QVERIFY(!QDir(path("out")).exists());
    }

    void extractsAndCloses_data() {
        QTest::addColumn<QString>("target"); // null: the stored preset, left as it is
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("componentBox");
        QTest::newRow("target made with parents") << "t/a/r"
                                                  << "t/a/r/sub/b.txt"
                                                  << "";
        QTest::newRow("relative path, empty target") << ""
                                                     << "sub/b.txt"
                                                     << "";
        QTest::newRow("target takes no file") << "/proc"
                                              << ""
                                              << "accepts no new file";
        QTest::newRow("preset c:\\vorn left in the box")
            << QString() << ""
            << "begins with a drive letter, and drive letters name no folder on this system";
    }
    void extractsAndCloses() {
        QFETCH(QString, target);
        QFETCH(QString, expected);
        QFETCH(QString, componentBox);
        QVERIFY(makeArchive("files", path("x.zip")));
        QCOMPARE(dialog->editdir->text(), QStringLiteral("c:\\vorn"));
        press("x.zip", target);
        if (!expected.isEmpty()) QVERIFY(QFile::exists(path(expected)));
        if (componentBox.isEmpty()) {
            QCOMPARE(answerer->texts(), QStringList());
        } else {
            QCOMPARE(answerer->seen.size(), std::size_t(1));
            QVERIFY2(answerer->seen[0].text.contains(componentBox), qPrintable(answerer->seen[0].text));
            // Nothing made anywhere, here least of all.
            QCOMPARE(QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{"x.zip"});
        }
        QVERIFY(closeAsked());
        QCOMPARE(forms::Screen->cursor(), int(forms::crDefault));
    }

    // "Cancel" or a second "Unzip" while the first press is inside the component, reading the
    // archive's directory or extracting. A cancel lets the press run to its end; during an extraction
    // the password box then closes by itself (nothing answers it here), but the report of the entries
    // that failed waits for the user: the update was not applied whole. A second press during an
    // extraction is refused without a word and leaves the first one's state alone; during the read
    // it meets the first one's list before its first entry (none yet), and the first press reads the
    // target folder only after the read, so it takes what the box holds then.
    void pressDuringPress_data() {
        QTest::addColumn<bool>("duringRead"); // else during the extraction
        QTest::addColumn<QString>("action");  // "cancel", "unzip other" or "unzip later"
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("written");   // a file, or the folder holding count files
        QTest::addColumn<QStringList>("boxes"); // "%1" stands for the archive
        QTest::addColumn<bool>("ended");        // else the end only asked for
        QTest::newRow("cancel during extraction, every entry written, nothing to say")
            << false << "cancel"
            << "large" << 20 << "out/big" << QStringList() << true;
        QTest::newRow("cancel during extraction, a failed entry still reported")
            << false << "cancel"
            << "large_then_locked" << 20 << "out/big"
            << QStringList{"1 of 21 entries of %1 could not be extracted; the other 20 were written:\n\n"
                           "locked.txt: No password given"}
            << true;
        QTest::newRow("second Unzip during extraction")
            << false << "unzip other"
            << "large" << 30 << "out/big" << QStringList() << true;
        QTest::newRow("cancel during the directory read")
            << true << "cancel"
            << "files" << 0 << "out/sub/b.txt" << QStringList() << true;
        QTest::newRow("second Unzip during the directory read")
            << true << "unzip later"
            << "files" << 0 << "later/sub/b.txt" << QStringList{"Error - no files in the Zip file"} << false;
    }
    void pressDuringPress() {
        QFETCH(bool, duringRead);
        QFETCH(QString, action);
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(QString, written);
        QFETCH(QStringList, boxes);
        QFETCH(bool, ended);
        QVERIFY(makeArchive(kind, path("a.zip"), count));
        QVERIFY(makeArchive("files", path("other.zip")));
        answerer->answerPasswords = false;
        bool acted = false, cursorDefault = false, stillBusy = false;
        QStringList specs;
        QString nameSeen;
        QTimer probe;
        connect(&probe, &QTimer::timeout, [&] {
            const bool reading = dialog->ZipMaster1->busy() && dialog->ZipMaster1->fSpecArgs.isEmpty();
            if (acted || !(duringRead ? reading : extracting())) return;
            acted = true;
            if (action == QLatin1String("cancel")) {
                dialog->CancelBtn->click();
                return;
            }
            if (action == QLatin1String("unzip other")) {
                press(path("other.zip"), path("elsewhere"));
            } else {
                dialog->editdir->setText(path("later"));
                dialog->OKBtn->click();
            }
            cursorDefault = forms::Screen->cursor() == forms::crDefault;
            stillBusy = dialog->ZipMaster1->busy();
            specs = dialog->ZipMaster1->fSpecArgs;
            nameSeen = dialog->ZipMaster1->zipFileName();
        });
        probe.start(0);
        press(path("a.zip"), path("out"));
        QVERIFY(acted);
        if (count)
            QCOMPARE(QDir(path(written)).entryList(QDir::Files).size(), count);
        else
            QVERIFY(QFile::exists(path(written)));
        QCOMPARE(answerer->texts(), boxes.replaceInStrings(QStringLiteral("%1"), path("a.zip")));
        QVERIFY(ended ? forms::Application->terminated() : closeAsked());
        if (action == QLatin1String("unzip other")) {
            QVERIFY(cursorDefault);
            QVERIFY(stillBusy);
            QCOMPARE(specs, (QStringList{"*.*", "*.*"}));
            QCOMPARE(dialog->ZipMaster1->fSpecArgs, QStringList());
            QCOMPARE(dialog->ZipMaster1->zipFileName(), path("a.zip"));
            QVERIFY(!QDir(path("elsewhere")).exists());
        }
        if (action == QLatin1String("unzip later")) QCOMPARE(nameSeen, path("a.zip"));
    }

    // After a cancel during the read, the refusal's message box closes by itself.
    void messageAfterCancelClosesItself() {
        QVERIFY(makeArchive("folders_only", path("x.zip")));
        answerer.reset();
        QTimer::singleShot(0, [&] { dialog->CancelBtn->click(); });
        QElapsedTimer t;
        t.start();
        press(path("x.zip"), path("out"));
        QVERIFY(t.elapsed() < 5000);
        QVERIFY(forms::Application->terminated());
        QCOMPARE(forms::messageBox("late", forms::Application->title(), forms::BoxIcon::None),
                 int(forms::mrCancel));
    }
};

int main(int argc, char** argv) {
    rtl::initUnits(vornupdate::units());
    forms::Application->setTitle(QStringLiteral("VORN Update"));
    UnzipTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "unzip_test.moc"
