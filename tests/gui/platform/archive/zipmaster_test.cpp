// The archive component in process: setting the name, extracting, its boxes, and its busy state.
#include "box_answerer/box_answerer.h"
#include "fixtures.h"
#include "temp_folder/temp_folder.h"

#include "vorn/archive/zipmaster.h"
#include "vorn/forms/application.h"
#include "vorn/forms/screen.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>

using vorn::archive::TZipMaster;
using namespace vorn;

namespace {

// A file that cannot be opened reads as an empty string, so comparing with "content of ..." fails
// for a missing file as well as for a wrong one.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every name under the folder, hidden ones too.
QStringList tree(const QString& folder) {
    QStringList names;
    // The iterator promises no order, so the names are sorted; two listings of an unchanged folder
    // then compare equal. Only names are compared, not what the files hold.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next();
    names.sort();
    return names;
}

// The system's own words for why this folder cannot be made; empty when it can.
QString mkdirRefusal(const char* folder) {
    // Asks the system by really making the folder, so the answer fits the rights the test runs
    // with. A folder that was made is removed again at once, and errno is read before another call
    // can change it.
    if (::mkdir(folder, 0777) == 0) {
        ::rmdir(folder);
        return QString();
    }
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

// Each test gets a new component and a new temporary folder that is also the current folder, which
// lets tests use relative archive names and an empty target. The calls follow one order: set the
// archive name, fill fSpecArgs, set extrBaseDir, then call extract, whose boxes a local
// BoxAnswerer has to answer.
class ZipMasterTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> folder;
    std::optional<vorn::test::CurrentFolder> current; // the folder, while a test runs
    // Made by newZip in init and deleted in cleanup, so a test must not delete it or keep it
    // beyond its own run.
    TZipMaster* zip = nullptr;

    TZipMaster* newZip() {
        zip = new TZipMaster(forms::Application);
        // The extract rows depend on all three options: stored folders such as sub/ are kept, an
        // existing file is replaced, and a missing target folder is made.
        zip->extrOptions = TZipMaster::ExtrDirNames | TZipMaster::ExtrOverWrite | TZipMaster::ExtrForceDirs;
        return zip;
    }
    QString path(const QString& name) const { return folder->filePath(name); }

private slots:
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        current.emplace(folder->path().toStdString());
        newZip();
    }
    void cleanup() {
        // The component goes first, while its folder still exists, and the folder stops being the
        // current one before it is removed. The last two calls undo what single tests leave
        // behind: a terminated application and an hourglass cursor.
        delete zip;
        current.reset();
        folder.reset();
        forms::Application->resetForTests();
        forms::Screen->setCursor(forms::crDefault);
    }

    void settings() {
        QCOMPARE(zip->property("Version").toString(), QStringLiteral("1.79.08.07"));
        // Setting the version is accepted but has no effect, and the second property reports the
        // same text.
        zip->setProperty("Version", QStringLiteral("9.9"));
        QCOMPARE(zip->property("VersionInfo").toString(), QStringLiteral("1.79.08.07"));
        // The count is capped: 40 is stored as 15.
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
        // Compare with the damaged rows below: both kinds show one box and count 0, but a file
        // that is no zip at all keeps its name, while a damaged archive leaves the name empty.
        QTest::newRow("not a zip") << "not_zip" << false << 0 << true << "is not a valid zip archive";
        QTest::newRow("damaged central directory") << "damaged" << false << 0 << false << "damaged";
        QTest::newRow("broken directory record, end record intact")
            << "broken_record" << false << 0 << false << "damaged";
        // This archive holds two files and one folder entry. The count is 2 here, and 3 in the
        // next row, where useDirOnlyEntries is set.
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
        // An empty kind makes nothing, so the name then points to no file at all.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(name));
        else if (!kind.isEmpty())
            QVERIFY(makeArchive(kind, name));
        zip->useDirOnlyEntries = dirOnly;
        BoxAnswerer boxes;
        // The read lets events through from its start, busy and under the hourglass.
        bool pumped = false;
        // The zero timer fires only if events are processed inside setZipFileName, since nothing
        // else here runs an event loop before pumped is checked. A count of 0 at that moment means
        // that the entry list has not been filled yet.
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
            QCOMPARE(boxes.seen.size(), std::size_t(1));
            QVERIFY2(boxes.seen[0].text.contains(box), qPrintable(boxes.seen[0].text));
            // The title is the one startFormLayer gave the application.
            QCOMPARE(boxes.seen[0].title, QStringLiteral("VORN Update"));
            QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
        }
    }

    void emptyNameShowsNothing() {
        BoxAnswerer boxes;
        // Starting from the hourglass tells a restored cursor from one simply set to the default,
        // which would look the same if the test began with crDefault.
        forms::Screen->setCursor(forms::crHourGlass);
        zip->setZipFileName(QString());
        QCOMPARE(zip->count(), 0);
        QCOMPARE(boxes.seen.size(), std::size_t(0));
        // The cursor found is the one put back.
        QCOMPARE(forms::Screen->cursor(), int(forms::crHourGlass));
    }

    void extract_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("base");
        // Paths are relative to the test's folder, and the expected content follows from them by
        // cutting off the base and its slash. With base "out", "out/sub/b.txt" loses 4 characters
        // and must hold "content of sub/b.txt" and a newline; with an empty base the path is used
        // whole.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("box");
        // False in the rows refused because of the target folder, which leave fSpecArgs as it was.
        // True once the archive itself was worked on, even if that ended in an error, as with the
        // overlapping entries.
        QTest::addColumn<bool>("specsSpent");
        QTest::addColumn<QStringList>("specs");
        QTest::addColumn<QString>("old"); // a file there before, holding "old"
        const QStringList all{"*.*"};
        QTest::newRow("missing folder made with its parents")
            << "files"
            << "new/deeper/target" << QStringList{"new/deeper/target/a.txt", "new/deeper/target/sub/b.txt"}
            << "" << true << all << QString();
        QTest::newRow("empty base: the current folder")
            << "files"
            << "" << QStringList{"a.txt", "sub/b.txt"} << "" << true << all << QString();
        // "%1" stands for the test's folder.
        QTest::newRow("a file where a parent folder should be")
            << "files"
            << "blocker/target" << QStringList{}
            << "The folder %1/blocker/target cannot be created: %1/blocker is a file, not a folder." << false
            << all << QString();
        // The expected reason is taken from the parent, the first folder that would have to be
        // made, while the box names the full target. Where the system allows the folder there is
        // no refusal to test, and the row is left out.
        const QString refusal = mkdirRefusal("/sys/vorn-target");
        if (!refusal.isEmpty())
            QTest::newRow("the system refuses the folder: its reason")
                << "files"
                << "/sys/vorn-target/data" << QStringList{}
                << "The folder /sys/vorn-target/data cannot be created: " + refusal + "." << false << all
                << QString();
        // A drive of the other platform would be a relative folder named "c:\vorn" here.
        for (const char* drive : {"c:\\vorn", "C:", "c:/vorn/data", "Z:vorn"})
            QTest::newRow(qPrintable(QStringLiteral("drive letter %1").arg(QLatin1String(drive))))
                << "files" << QString::fromLatin1(drive) << QStringList{}
                << QStringLiteral(
                       "The target folder %1 begins with a drive letter, and drive letters name no "
                       "folder on this system. Type the folder of the installation instead.")
                       .arg(QLatin1String(drive))
                << false << all << QString();
        // This folder exists, so making it is not what fails; the refusal has to come from trying
        // whether a file can be created in it.
        QTest::newRow("a folder that accepts no new file")
            << "files"
            << "/proc" << QStringList{} << "accepts no new file" << false << all << QString();
        QTest::newRow("entries that share their data: the engine's reason")
            << "overlap"
            << "" << QStringList{}
            << "The archive is damaged (the entries \"a.txt\" and \"b.txt\" share their data" << true << all
            << QString();
        // The old file lies exactly where sub/b.txt goes, so reading the new content there proves
        // the overwrite. The second mask matches no entry and must cause neither a box nor an
        // error code.
        QTest::newRow(
            "existing files overwritten, stored folders kept, a mask beside *.* that matches nothing")
            << "files"
            << "out" << QStringList{"out/a.txt", "out/sub/b.txt"} << "" << true
            << QStringList{"*.*", "nothing-matches-this"} << "out/sub/b.txt";
        // A partly failed extraction: good.txt is written, yet a box appears and the code is not
        // 0.
        QTest::newRow("unsafe entry beside a good one")
            << "dotdot"
            << "out" << QStringList{"out/good.txt"} << "1 of 2 entries of x.zip" << true << all << QString();
    }
    void extract() {
        QFETCH(QString, kind);
        QFETCH(QString, base);
        QFETCH(QStringList, files);
        QFETCH(QString, box);
        QFETCH(bool, specsSpent);
        QFETCH(QStringList, specs);
        QFETCH(QString, old);
        // Qt Test calls the data function before init, when the folder does not exist yet, so the
        // rows can only carry a placeholder for its path.
        box.replace(QLatin1String("%1"), folder->path());
        QVERIFY(makeArchive(kind, path("x.zip")));
        // The file is made for every row, but only the row whose target lies below it runs into
        // it.
        QFile blocker(path("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        if (!old.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(path(old)).path()));
            // The object closes the file at the end of this block, so "old" is written out before
            // the extraction starts.
            QFile file(path(old));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        // Taken after the archive, the blocker and the old file are in place, so a later
        // difference can only come from the component.
        const QStringList before = tree(folder->path());
        BoxAnswerer boxes;
        // A relative name, found through the current folder. The box repeats it as given, which is
        // why the "dotdot" row expects "of x.zip" without a path.
        zip->setZipFileName(QStringLiteral("x.zip"));
        zip->fSpecArgs = specs;
        zip->extrBaseDir = base;
        const int code = zip->extract();
        // Each file written holds its own content, under the base folder with its stored folders.
        for (const QString& f : files)
            QCOMPARE(readAll(path(f)), "content of " + (base.isEmpty() ? f : f.mid(base.size() + 1)) + "\n");
        // With the base "out", an entry named ../escaped.txt would land here, directly in the
        // test's folder.
        QVERIFY(!QFile::exists(path("escaped.txt")));
        if (box.isEmpty()) {
            QCOMPARE(boxes.texts(), QStringList());
            QCOMPARE(code, 0);
        } else {
            QCOMPARE(boxes.seen.size(), std::size_t(1));
            QVERIFY2(boxes.seen[0].text.contains(box), qPrintable(boxes.seen[0].text));
            QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
            QVERIFY(code != 0);
            // Rows that expect no file must leave no new folder either. A drive-letter target
            // taken as a relative name would show up here.
            if (files.isEmpty()) QCOMPARE(tree(folder->path()), before);
        }
        QCOMPARE(zip->fSpecArgs, specsSpent ? QStringList() : specs);
        QVERIFY(!zip->busy());
    }

    // How many of how many, that the others were written, then one entry a line with one reason.
    void failedEntriesOneALine() {
        QVERIFY(makeArchive("dotdot", path("x.zip")));
        BoxAnswerer boxes;
        zip->setZipFileName(path("x.zip"));
        zip->fSpecArgs = QStringList{"*.*"};
        zip->extrBaseDir = path("out");
        zip->extract();
        // With two entries and one refused, a single one remains, so the text says "the other
        // entry was written" and not "the other 1 were written".
        QCOMPARE(boxes.texts(),
                 QStringList{"1 of 2 entries of " + path("x.zip") +
                             " could not be extracted; the other entry was written:\n\n"
                             "../escaped.txt: Refused: the name would lead outside the target folder"});
        QCOMPARE(readAll(path("out/good.txt")), QStringLiteral("content of good.txt\n"));
    }

    // A cancelled password box asks no more in this extraction; the box names the first entries
    // and counts the rest.
    void oneCancelForTheWholeExtraction() {
        QVERIFY(makeArchive("encrypted", path("e.zip"), 12));
        BoxAnswerer boxes;
        // The first answer cancels. The second would open the entries if the box came up again, so
        // a single password box and twelve failures together show that the cancel held for the
        // rest.
        boxes.passwords = {std::nullopt, QStringLiteral("secret")};
        zip->setZipFileName(path("e.zip"));
        zip->fSpecArgs = QStringList{"*.*"};
        zip->extrBaseDir = path("out");
        zip->extract();
        QCOMPARE(boxes.passwordBoxes, 1);
        // The 13 entries are 12 locked ones and plain.txt. The empty string is the blank line
        // between the heading and the list.
        QStringList expected{"12 of 13 entries of " + path("e.zip") +
                                 " could not be extracted; the other entry was written:",
                             ""};
        // Names the first ten, locked/00.txt to locked/09.txt, padded to two digits. The 12
        // failures less these 10 give the "2 more" below.
        for (int i = 0; i < 10; ++i)
            expected << QStringLiteral("locked/%1.txt: No password given").arg(i, 2, 10, QLatin1Char('0'));
        expected << "and 2 more.";
        QCOMPARE(boxes.seen.size(), std::size_t(1));
        QCOMPARE(boxes.seen[0].text.split(QLatin1Char('\n')), expected);
        QVERIFY(QFile::exists(path("out/plain.txt")));
        // The folder may have been made before its entries failed, so an empty one is accepted,
        // but no file may be left in it.
        QVERIFY(!QDir(path("out/locked")).exists() || QDir(path("out/locked")).isEmpty());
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
        // The dash stands for a cancel and is turned into an empty optional.
        for (const QString& a : answers)
            boxes.passwords.push_back(a == "-" ? std::nullopt : std::optional<QString>(a));
        zip->setZipFileName(path("e.zip"));
        zip->fSpecArgs = QStringList{"*.*"};
        zip->extrBaseDir = path("out");
        zip->extract();
        // One box in all three rows: a wrong password is not followed by a second question for the
        // entry.
        QCOMPARE(boxes.passwordBoxes, 1);
        QCOMPARE(QFile::exists(path("out/locked.txt")), extracted);
        QVERIFY(QFile::exists(path("out/plain.txt")));
        if (box.isEmpty()) {
            QCOMPARE(boxes.texts(), QStringList());
        } else {
            QCOMPARE(boxes.seen.size(), std::size_t(1));
            // The box ends with the failed entry and its reason. In each row plain.txt, which
            // needs no password, is written all the same.
            QCOMPARE(boxes.seen[0].text.split(QLatin1Char('\n')).last(), "locked.txt: " + box);
        }
    }

    // Once the end is asked for, the password box closes by itself (nothing answers it here: were it
    // to wait, the extraction would never end), while the failed-entries box waits for the user.
    void onceTerminatedOnlyTheFailedEntriesBoxWaits() {
        QVERIFY(makeArchive("encrypted", path("e.zip")));
        zip->setZipFileName(path("e.zip"));
        zip->fSpecArgs = QStringList{"*.*"};
        zip->extrBaseDir = path("out");
        // The call only asks for the end; processing messages then carries it out, and
        // terminated() becomes true. This comes after the name is set, so only the extraction runs
        // in the terminated state.
        forms::Application->terminate();
        forms::Application->processMessages();
        QVERIFY(forms::Application->terminated());
        BoxAnswerer boxes;
        boxes.answerPasswords = false;
        zip->extract();
        QCOMPARE(boxes.seen.size(), std::size_t(1));
        QCOMPARE(boxes.seen[0].text.split(QLatin1Char('\n')).last(),
                 QStringLiteral("locked.txt: No password given"));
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
        // The probe fires whenever the component lets events through, and tried limits it to the
        // first time it finds the component busy. Started after setZipFileName has returned, it
        // meets the extraction and not the directory read.
        connect(&probe, &QTimer::timeout, [&] {
            if (tried || !zip->busy()) return;
            tried = true;
            zip->setZipFileName(path("other.zip"));
            // The list is a public field, so this append goes through even while the component is
            // busy. The running extraction still ends with the list empty, which is checked below.
            zip->fSpecArgs.append("*.*");
            nestedResult = zip->extract();
        });
        probe.start(0);
        QCOMPARE(zip->extract(), 0);
        QVERIFY(tried);
        QCOMPARE(nestedResult, int(vorn::archive::zmBusy));
        // The name and the count of 20 still belong to big.zip, so the nested setZipFileName
        // neither took effect nor was carried out later.
        QCOMPARE(zip->zipFileName(), path("big.zip"));
        QCOMPARE(zip->count(), 20);
        QCOMPARE(zip->fSpecArgs, QStringList());
        QCOMPARE(boxes.texts(), QStringList());
        // The 20 files are numbered from 0, so f0019.bin is the last one; its presence shows that
        // the nested calls did not cut the extraction short.
        QVERIFY(QFile::exists(path("out/big/f0019.bin")));
    }
};

int main(int argc, char** argv) {
    // Has to come before the tests run, since newZip passes forms::Application to the component
    // and the expected box title is set here.
    startFormLayer();
    ZipMasterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "zipmaster_test.moc"
