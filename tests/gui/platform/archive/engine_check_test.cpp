// The component's checks of the engine library, run once for each library the test is pointed at
// (LD_LIBRARY_PATH): VORN_ENGINE_EXPECT holds a part of the box it must show, or nothing.
#include "box_answerer/box_answerer.h"
#include "fixtures.h"
#include "temp_folder/temp_folder.h"

#include "vorn/archive/zipmaster.h"
#include "vorn/forms/application.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using vorn::archive::TZipMaster;

class EngineCheckTest : public QObject {
    Q_OBJECT
private slots:
    void loadedByPlainName() {
        // An unset variable reads as an empty string, so a plain run takes the branch for an
        // accepted engine library.
        const QString expected = qEnvironmentVariable("VORN_ENGINE_EXPECT");
        QTemporaryDir dir;
        // The stub engine writes its marker under a relative name, so the temporary folder has to
        // be the current one for the marker check below to look in the right place.
        vorn::test::CurrentFolder current(dir.path().toStdString());
        QVERIFY(makeArchive("files", dir.filePath("x.zip")));
        auto* zip = new TZipMaster(vorn::forms::Application);
        zip->extrOptions = TZipMaster::ExtrDirNames | TZipMaster::ExtrOverWrite | TZipMaster::ExtrForceDirs;
        BoxAnswerer boxes;
        zip->setZipFileName(dir.filePath("x.zip"));
        zip->fSpecArgs = QStringList{"*.*"};
        zip->extrBaseDir = dir.filePath("out");
        const int code = zip->extract();
        if (expected.isEmpty()) {
            QCOMPARE(code, 0);
            QCOMPARE(boxes.texts(), QStringList());
            QVERIFY(QFile::exists(dir.filePath("out/sub/b.txt")));
        } else {
            // A refused library gives zmEngine and exactly one box. That neither a.txt nor the
            // marker exists shows that extraction stopped before DZ_UnzExec was called, not merely
            // that it failed afterwards.
            QCOMPARE(code, int(vorn::archive::zmEngine));
            QCOMPARE(boxes.seen.size(), std::size_t(1));
            QVERIFY2(boxes.seen[0].text.contains(expected), qPrintable(boxes.seen[0].text));
            QVERIFY(!QFile::exists(dir.filePath("out/a.txt")));
            QVERIFY(!QFile::exists(dir.filePath("stub-was-used")));
        }
        delete zip;
    }
};

int main(int argc, char** argv) {
    startFormLayer();
    EngineCheckTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "engine_check_test.moc"
