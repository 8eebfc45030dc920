// The archive component in process: setting the name, extracting, its boxes, and its busy state.
#include "box_answerer.h"
#include "fixtures.h"

#include "vorn/archive/zipmaster.h"
#include "vorn/forms/application.h"
#include "vorn/forms/screen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using vorn::archive::TZipMaster;
using namespace vorn;

namespace {

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class ZipMasterTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> folder;
    TZipMaster* zip = nullptr;

    TZipMaster* newZip() {
        zip = new TZipMaster(forms::Application);
        zip->extrOptions = TZipMaster::ExtrDirNames | TZipMaster::ExtrOverWrite | TZipMaster::ExtrForceDirs;
        return zip;
    }
    QString path(const QString& name) const { return folder->filePath(name); }

private slots:
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        QDir::setCurrent(folder->path());
        newZip();
    }
    void cleanup() {
        delete zip;
        QDir::setCurrent(QDir::tempPath());
        folder.reset();
        forms::Application->resetForTests();
        forms::Screen->setCursor(forms::crDefault);
    }

    void settings() {
        QCOMPARE(zip->property("Version").toString(), QStringLiteral("1.79.08.07"));
        zip->setProperty("Version", QStringLiteral("9.9"));
        QCOMPARE(zip->property("VersionInfo").toString(), QStringLiteral("1.79.08.07"));
        zip->setPasswordReqCount(40);
        QCOMPARE(zip->passwordReqCount(), 15);
        QVERIFY(zip->active && !zip->useDirOnlyEntries && zip->dllDirectory.isEmpty());
        QVERIFY(!zip->onCheckTerminate && !zip->onMessage && !zip->onProgress);
    }

    void setName_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("dirOnly");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("nameKept");
        QTest::addColumn<QString>("box");
        QTest::newRow("no file") << "" << false << 0 << true << "";
        QTest::newRow("folder") << "folder" << false << 0 << true << "";
        QTest::newRow("not a zip") << "not_zip" << false << 0 << true << "is not a valid zip archive";
        QTest::newRow("damaged central directory") << "damaged" << false << 0 << false << "damaged";
        QTest::newRow("files beside a folder entry") << "files" << false << 2 << true << "";
        QTest::newRow("folder entries counted when asked") << "files" << true << 3 << true << "";
        QTest::newRow("folders only") << "folders_only" << false << 0 << true << "";
        QTest::newRow("empty archive") << "empty" << false << 0 << true << "";
    }
    void setName() {
        QFETCH(QString, kind);
        QFETCH(bool, dirOnly);
        QFETCH(int, count);
        QFETCH(bool, nameKept);
        QFETCH(QString, box);
        const QString name = path(QStringLiteral("archive.zip"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(name));
        else if (!kind.isEmpty())
            QVERIFY(makeArchive(kind, name));
        zip->useDirOnlyEntries = dirOnly;
        BoxAnswerer boxes;
        // The read lets events through from its start, busy and under the hourglass.
        bool pumped = false;
        QTimer::singleShot(0, [&] {
            pumped = zip->busy() && forms::Screen->cursor() == forms::crHourGlass && zip->count() == 0;
        });
        zip->setZipFileName(name);
        QVERIFY(pumped);
        QVERIFY(!zip->busy());
        QCOMPARE(forms::Screen->cursor(), int(forms::crDefault));
        QCOMPARE(zip->count(), count);
        QCOMPARE(zip->zipFileName(), nameKept ? name : QString());
        if (box.isEmpty()) {
            QCOMPARE(boxes.texts(), QStringList());
        } else {
            QCOMPARE(boxes.boxes.size(), std::size_t(1));
            QVERIFY2(boxes.boxes[0].text.contains(box), qPrintable(boxes.boxes[0].text));
            QCOMPARE(boxes.boxes[0].caption, QStringLiteral("VORN Update"));
            QVERIFY(boxes.boxes[0].stopIcon);
        }
    }

    void emptyNameShowsNothing() {
        BoxAnswerer boxes;
        forms::Screen->setCursor(forms::crHourGlass);
        zip->setZipFileName(QString());
        QCOMPARE(zip->count(), 0);
        QCOMPARE(boxes.boxes.size(), std::size_t(0));
        // The cursor found is the one put back.
        QCOMPARE(forms::Screen->cursor(), int(forms::crHourGlass));
    }

    void extract_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("specsSpent");
        QTest::newRow("missing folder made with its parents")
            << "files"
            << "new/deeper/target" << QStringList{"new/deeper/target/a.txt", "new/deeper/target/sub/b.txt"}
            << "" << true;
        QTest::newRow("empty base: the current folder")
            << "files"
            << "" << QStringList{"a.txt", "sub/b.txt"} << "" << true;
        QTest::newRow("a file where a parent folder should be")
            << "files"
            << "blocker/target" << QStringList{} << "cannot be created" << false;
        QTest::newRow("a folder that accepts no new file")
            << "files"
            << "/proc" << QStringList{} << "accepts no new file" << false;
        QTest::newRow("unsafe entry beside a good one")
            << "dotdot"
            << "out" << QStringList{"out/good.txt"} << "1 entry of" << true;
    }
    void extract() {
        QFETCH(QString, kind);
        QFETCH(QString, base);
        QFETCH(QStringList, files);
        QFETCH(QString, box);
        QFETCH(bool, specsSpent);
        QVERIFY(makeArchive(kind, path("x.zip")));
        QFile blocker(path("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        BoxAnswerer boxes;
        zip->setZipFileName(QStringLiteral("x.zip"));
        zip->fSpecArgs = QStringList{"*.*"};
        zip->extrBaseDir = base;
        const int code = zip->extract();
        for (const QString& f : files)
            QVERIFY2(QFile::exists(path(f)), qPrintable(f));
        QVERIFY(!QFile::exists(path("escaped.txt")));
        if (box.isEmpty()) {
            QCOMPARE(boxes.texts(), QStringList());
            QCOMPARE(code, 0);
        } else {
            QCOMPARE(boxes.boxes.size(), std::size_t(1));
            QVERIFY2(boxes.boxes[0].text.contains(box), qPrintable(boxes.boxes[0].text));
            QVERIFY(boxes.boxes[0].stopIcon);
            QVERIFY(code != 0);
        }
        QCOMPARE(zip->fSpecArgs, specsSpent ? QStringList() : QStringList{"*.*"});
        QVERIFY(!zip->busy());
    }

    void failedEntriesNamed() {
        QVERIFY(makeArchive("dotdot", path("x.zip")));
        BoxAnswerer boxes;
        zip->setZipFileName(path("x.zip"));
        zip->fSpecArgs = QStringList{"*.*"};
        zip->extrBaseDir = path("out");
        zip->extract();
        QCOMPARE(boxes.boxes.size(), std::size_t(1));
        QVERIFY(boxes.boxes[0].text.contains("../escaped.txt: Unsafe name"));
        QCOMPARE(readAll(path("out/good.txt")), QStringLiteral("content of good.txt\n"));
    }

    void overwritesWithStoredFolders() {
        QVERIFY(makeArchive("files", path("x.zip")));
        QVERIFY(QDir().mkpath(path("out/sub")));
        QFile old(path("out/sub/b.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        zip->setZipFileName(path("x.zip"));
        zip->fSpecArgs = QStringList{"*.*", "nothing-matches-this"};
        zip->extrBaseDir = path("out");
        QCOMPARE(zip->extract(), 0);
        QCOMPARE(readAll(path("out/sub/b.txt")), QStringLiteral("content of sub/b.txt\n"));
        QCOMPARE(readAll(path("out/a.txt")), QStringLiteral("content of a.txt\n"));
    }

    void password_data() {
        QTest::addColumn<QStringList>("answers"); // "-" cancels
        QTest::addColumn<bool>("extracted");
        QTest::addColumn<QString>("box");
        QTest::newRow("right") << QStringList{"secret"} << true << "";
        QTest::newRow("wrong") << QStringList{"guess"} << false << "Wrong password";
        QTest::newRow("none") << QStringList{"-"} << false << "No password given";
    }
    void password() {
        QFETCH(QStringList, answers);
        QFETCH(bool, extracted);
        QFETCH(QString, box);
        QVERIFY(makeArchive("encrypted", path("e.zip")));
        BoxAnswerer boxes;
        for (const QString& a : answers)
            boxes.passwords.push_back(a == "-" ? std::nullopt : std::optional<QString>(a));
        zip->setZipFileName(path("e.zip"));
        zip->fSpecArgs = QStringList{"*.*"};
        zip->extrBaseDir = path("out");
        zip->extract();
        QCOMPARE(boxes.passwordBoxes, 1);
        QCOMPARE(QFile::exists(path("out/locked.txt")), extracted);
        QVERIFY(QFile::exists(path("out/plain.txt")));
        if (box.isEmpty()) {
            QCOMPARE(boxes.texts(), QStringList());
        } else {
            QCOMPARE(boxes.boxes.size(), std::size_t(1));
            QVERIFY2(boxes.boxes[0].text.contains("locked.txt: " + box), qPrintable(boxes.boxes[0].text));
        }
    }

    // Once the end is asked for, the password box and the failed-entries box close as cancelled.
    void boxesCloseOnceTerminated() {
        QVERIFY(makeArchive("encrypted", path("e.zip")));
        zip->setZipFileName(path("e.zip"));
        zip->fSpecArgs = QStringList{"*.*"};
        zip->extrBaseDir = path("out");
        forms::Application->terminate();
        forms::Application->processMessages();
        QVERIFY(forms::Application->terminated());
        QElapsedTimer t;
        t.start();
        zip->extract();
        QVERIFY(t.elapsed() < 5000);
        QVERIFY(!QFile::exists(path("out/locked.txt")));
        QVERIFY(QFile::exists(path("out/plain.txt")));
    }

    // While an extraction runs, a further operation does nothing and shows nothing.
    void busyRefusesOperations() {
        QVERIFY(makeArchive("large", path("big.zip"), 20));
        QVERIFY(makeArchive("files", path("other.zip")));
        BoxAnswerer boxes;
        zip->setZipFileName(path("big.zip"));
        zip->fSpecArgs = QStringList{"*.*"};
        zip->extrBaseDir = path("out");
        bool tried = false;
        int nestedResult = 0;
        QTimer probe;
        connect(&probe, &QTimer::timeout, [&] {
            if (tried || !zip->busy()) return;
            tried = true;
            zip->setZipFileName(path("other.zip"));
            zip->fSpecArgs.append("*.*");
            nestedResult = zip->extract();
        });
        probe.start(0);
        QCOMPARE(zip->extract(), 0);
        QVERIFY(tried);
        QCOMPARE(nestedResult, int(vorn::archive::zmBusy));
        QCOMPARE(zip->zipFileName(), path("big.zip"));
        QCOMPARE(zip->count(), 20);
        QCOMPARE(zip->fSpecArgs, QStringList());
        QCOMPARE(boxes.texts(), QStringList());
        QVERIFY(QFile::exists(path("out/big/f0019.bin")));
    }
};

int main(int argc, char** argv) {
    startFormLayer();
    ZipMasterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "zipmaster_test.moc"
