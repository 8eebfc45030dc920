// "Update file": the file-open dialog as the update dialog runs it, driven in process.
#include "box_answerer/box_answerer.h"
#include "dlgunzipupdate.h"
#include "program_units.h"

#include "vorn/forms/application.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QtMath>
#include <functional>

using namespace vorn;

namespace {

QLineEdit* nameField(QFileDialog* box) {
    return box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QComboBox* typeField(QFileDialog* box) {
    return box->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

// Types a name into the dialog's name field and confirms it, as Return would.
void typeAndConfirm(QFileDialog* box, const QString& name) {
    QLineEdit* field = nameField(box);
    QVERIFY(field);
    field->setFocus();
    field->setText(name);
    static_cast<QDialog*>(box)->accept(); // QFileDialog::accept, which checks the name
}

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class OpenDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QString updates_; // the update folder, holding vorn567a.zip
    Tdfunzipupdate* form() { return dfunzipupdate; }
    QString settingsFile() const {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/QtProject.conf");
    }

    // Clicks "Update file" while `answer` deals with the file dialog.
    void clickUpdateFile(std::function<void(QFileDialog*)> answer) {
        BoxAnswerer a;
        a.onFileDialog = std::move(answer);
        form()->btnfile->click();
        QCOMPARE(a.fileDialogs, 1);
        QCOMPARE(a.seen.size(), size_t(1)); // no box beside the file dialog
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        QFile::remove(settingsFile());
        rtl::initUnits(vornupdate::units());
        forms::Application->setTitle(QStringLiteral("VORN Update"));
        forms::Application->createForm(dfunzipupdate);
        // Shown without its show handler: the control table is stood in for by the update folder.
        form()->clientArea()->show();
        QVERIFY(QTest::qWaitForWindowActive(form()->clientArea()));
        updates_ = home_.filePath(QStringLiteral("updates"));
        touch(updates_ + QStringLiteral("/vorn567a.zip"));
        touch(updates_ + QStringLiteral("/readme"));
    }

    void cleanupTestCase() {
        rtl::finalizeUnits();
        QVERIFY2(!QFile::exists(settingsFile()), "the file dialog wrote the user's settings");
    }

    void init() {
        dlgunzipupdate::setUpdateFolderForTests(QFile::encodeName(updates_));
        form()->btnfile->widget()->setFocus();
        form()->editfile->setText(QString());
    }

    // What each click hands to the dialog, and a cancel that changes nothing.
    void clickHandsOverSettingsAndCancelKeepsEverything() {
        form()->OpenDialog1->defaultExt = QStringLiteral("txt");
        form()->OpenDialog1->filterIndex = 2;
        form()->editfile->setText(QStringLiteral("typed by hand.zip"));
        struct {
            QString folder, suffix, title, typeText0, typeText1;
            int pair = 0;
            QStringList masks, allMasks;
            QFileDialog::FileMode mode;
            Qt::WindowModality modality;
            bool resizable = false, secondBox = false;
        } seen;
        clickUpdateFile([&](QFileDialog* box) {
            seen.folder = box->directory().absolutePath();
            seen.suffix = box->defaultSuffix();
            seen.title = box->windowTitle();
            seen.mode = box->fileMode();
            seen.modality = box->windowModality();
            seen.resizable = box->minimumSize() != box->maximumSize();
            if (QComboBox* types = typeField(box)) {
                seen.pair = types->currentIndex() + 1;
                seen.typeText0 = types->itemText(0);
                seen.typeText1 = types->itemText(1);
            }
            if (auto* model = box->findChild<QFileSystemModel*>()) {
                seen.masks = model->nameFilters();
                box->selectNameFilter(box->nameFilters().at(1));
                seen.allMasks = model->nameFilters();
            }
            // The update dialog takes no input meanwhile: Space on its focused "Update file" is lost.
            QTest::keyClick(form()->clientArea()->windowHandle(), Qt::Key_Space);
            QCoreApplication::processEvents();
            seen.secondBox = QApplication::activeModalWidget() != box;
            box->reject();
        });
        QCOMPARE(form()->OpenDialog1->defaultExt, QStringLiteral("zip"));
        QCOMPARE(form()->OpenDialog1->initialDir, updates_);
        QCOMPARE(form()->OpenDialog1->filterIndex, 1);
        QCOMPARE(seen.folder, updates_);
        QCOMPARE(seen.suffix, QStringLiteral("zip"));
        QCOMPARE(seen.title, QStringLiteral("Open"));
        QCOMPARE(seen.pair, 1);
        QCOMPARE(seen.typeText0, QStringLiteral("Zip files (*.zip)"));
        QCOMPARE(seen.typeText1, QStringLiteral("All files (*.*)"));
        QCOMPARE(seen.masks, QStringList{QStringLiteral("*.zip")});
        QCOMPARE(seen.allMasks, QStringList{QStringLiteral("*")}); // also names without a dot
        QCOMPARE(seen.mode, QFileDialog::AnyFile);
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        QVERIFY(seen.resizable);
        QVERIFY(!seen.secondBox);
        // Cancel: the archive box, the name and the filter index stay as they were.
        QCOMPARE(form()->editfile->text(), QStringLiteral("typed by hand.zip"));
        QCOMPARE(form()->OpenDialog1->fileName, QString());
        QCOMPARE(form()->OpenDialog1->filterIndex, 1);
        QTRY_COMPARE(QApplication::focusWidget(), form()->btnfile->widget());
    }

    void emptyOrMissingUpdateFolderStillOpens_data() {
        QTest::addColumn<QByteArray>("folder");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("missing") << QFile::encodeName(home_.filePath(QStringLiteral("no such folder")));
    }
    void emptyOrMissingUpdateFolderStillOpens() {
        QFETCH(QByteArray, folder);
        dlgunzipupdate::setUpdateFolderForTests(folder);
        clickUpdateFile([](QFileDialog* box) { box->reject(); });
        QCOMPARE(form()->OpenDialog1->initialDir, QFile::decodeName(folder));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // A confirmed run with the second pair; the next run starts on the first pair again, with the
    // name confirmed last in the name field, not the text of the archive box.
    void secondRunStartsOnFirstPairWithLastName() {
        const QString first = updates_ + QStringLiteral("/vorn567a.zip");
        clickUpdateFile([&](QFileDialog* box) {
            box->selectNameFilter(box->nameFilters().at(1));
            typeAndConfirm(box, first);
        });
        QCOMPARE(form()->editfile->text(), first);
        QCOMPARE(form()->OpenDialog1->fileName, first);
        QCOMPARE(form()->OpenDialog1->filterIndex, 2);

        form()->editfile->setText(QStringLiteral("/elsewhere/other.zip"));
        int startPair = -1;
        QString field;
        clickUpdateFile([&](QFileDialog* box) {
            startPair = typeField(box)->currentIndex() + 1;
            field = nameField(box)->text();
            static_cast<QDialog*>(box)->accept(); // QFileDialog::accept, which checks the name
        });
        QCOMPARE(startPair, 1);
        QCOMPARE(QFileInfo(updates_, field).absoluteFilePath(), first);
        QCOMPARE(form()->editfile->text(), first);
        QCOMPARE(form()->OpenDialog1->filterIndex, 1);
    }

    // Names typed into the dialog and what lands in the archive box; an empty result is a refusal.
    void typedName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        const QString u = updates_ + QLatin1Char('/');
        QTest::newRow("no extension gets .zip")
            << QStringLiteral("vorn567a") << u + QStringLiteral("vorn567a.zip");
        QTest::newRow("full path") << u + QStringLiteral("vorn567a.zip")
                                   << u + QStringLiteral("vorn567a.zip");
        QTest::newRow("missing file accepted")
            << QStringLiteral("vorn999z.zip") << u + QStringLiteral("vorn999z.zip");
        QTest::newRow("missing folder accepted")
            << u + QStringLiteral("gone/vorn567a.zip") << u + QStringLiteral("gone/vorn567a.zip");
        QTest::newRow("other extension kept")
            << QStringLiteral("vorn567a.ZIP") << u + QStringLiteral("vorn567a.ZIP");
        const QString blanks = home_.filePath(QStringLiteral(" my updates /vorn 567a .zip"));
        QTest::newRow("blanks kept whole") << blanks << blanks;

        // 4095 bytes and the terminating zero fill the room; one byte more is a failure. The path runs
        // through folders deep enough for the system's limit, each within the limit for one name.
        auto ofLength = [&](int bytes, const QString& tail = QString()) {
            QString path = home_.filePath(QStringLiteral("long/"));
            const int fixed = int(QFile::encodeName(tail).size()) + 4;
            while (QFile::encodeName(path).size() + fixed + 250 < bytes)
                path += QString(200, QLatin1Char('d')) + QLatin1Char('/');
            const int rest = bytes - int(QFile::encodeName(path).size()) - fixed;
            return path + QString(rest, QLatin1Char('f')) + tail + QStringLiteral(".zip");
        };
        QTest::newRow("4095 bytes fit") << ofLength(4095) << ofLength(4095);
        QTest::newRow("4096 bytes refused") << ofLength(4096) << QString();
        QTest::newRow("bytes counted, not characters")
            << ofLength(4096, QStringLiteral("\u00e9")) << QString();
    }
    void typedName() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        if (QFileInfo(typed).fileName().startsWith(QLatin1String("vorn 567a"))) touch(typed);
        form()->editfile->setText(QStringLiteral("before"));
        form()->OpenDialog1->fileName = QStringLiteral("earlier.zip");
        form()->OpenDialog1->filterIndex = 1;
        clickUpdateFile([&](QFileDialog* box) {
            box->selectNameFilter(box->nameFilters().at(1));
            typeAndConfirm(box, typed);
        });
        if (expected.isEmpty()) {
            QCOMPARE(form()->editfile->text(), QStringLiteral("before"));
            QCOMPARE(form()->OpenDialog1->fileName, QStringLiteral("earlier.zip"));
            QCOMPARE(form()->OpenDialog1->filterIndex, 1);
        } else {
            QCOMPARE(form()->editfile->text(), expected);
            QCOMPARE(form()->OpenDialog1->fileName, expected);
            QCOMPARE(form()->OpenDialog1->filterIndex, 2);
        }
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // During an extraction the archive component lets events through at its progress reports; a
    // click on "Update file" then runs inside such a report, which goes on only once the dialog closed.
    // Four archives in the update folder, one of them confirmed last: the dialog opens wide enough
    // for every column's text, and its list's current row, which the keys move from, is on that file.
    // Also with a font large enough that the dialog must grow for its columns.
    void columnsWholeAndCurrentRowOnTheNamedFile_data() {
        QTest::addColumn<int>("pixels");
        QTest::newRow("the dialog's font") << 0;
        QTest::newRow("a large font") << 13;
    }
    void columnsWholeAndCurrentRowOnTheNamedFile() {
        QFETCH(int, pixels);
        const QFont saved = QApplication::font();
        if (pixels) {
            QFont large = saved;
            large.setPixelSize(pixels);
            QApplication::setFont(large);
        }
        QTemporaryDir four;
        const QStringList names = {QStringLiteral("vorn567a.zip"), QStringLiteral("vorn567b.zip"),
                                   QStringLiteral("vorn568a.zip"), QStringLiteral("vorn570c.zip")};
        const qint64 sizes[] = {0, 1536, 123456, 2500000};
        for (int i = 0; i < 4; ++i) {
            QFile file(four.filePath(names[i]));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.resize(sizes[i]);
        }
        dlgunzipupdate::setUpdateFolderForTests(QFile::encodeName(four.path()));
        form()->OpenDialog1->fileName = four.filePath(names[2]);
        QStringList cut;
        QString current;
        clickUpdateFile([&](QFileDialog* box) {
            auto* view = box->findChild<QTreeView*>(QStringLiteral("treeView"));
            auto* model = box->findChild<QFileSystemModel*>();
            if (!view || !model) return box->reject();
            const QModelIndex root = model->index(four.path());
            if (!QTest::qWaitFor([&] { return model->rowCount(root) == 4 && view->isVisible(); }))
                return box->reject();
            QHeaderView* header = view->header();
            const QFontMetricsF fm(view->font());
            const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column) {
                    if (header->isSectionHidden(column)) continue;
                    const QModelIndex cell = model->index(row, column, root);
                    const QString text = cell.data().toString();
                    int needed = qCeil(fm.horizontalAdvance(text)) + 2 * margin;
                    if (column == 0) needed += view->iconSize().width() + 2 * margin;
                    const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
                    if (needed > header->sectionSize(column) || right > view->viewport()->width())
                        cut << QStringLiteral("%1 (%2 of %3, ends at %4 of %5)")
                                   .arg(text)
                                   .arg(needed)
                                   .arg(header->sectionSize(column))
                                   .arg(right)
                                   .arg(view->viewport()->width());
                }
            current = view->currentIndex().sibling(view->currentIndex().row(), 0).data().toString();
            box->reject();
        });
        QApplication::setFont(saved);
        form()->OpenDialog1->fileName.clear();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        QCOMPARE(current, names[2]);
    }

    void opensInsideAProgressReport() {
        const QString path = updates_ + QStringLiteral("/vorn567a.zip");
        bool dialogOpen = false, reportWentOnMeanwhile = false, clicked = false;
        BoxAnswerer a;
        a.onFileDialog = [&](QFileDialog* box) {
            dialogOpen = true;
            QCoreApplication::processEvents(); // a turn of the loop, in which a report would go on
            typeAndConfirm(box, path);
            dialogOpen = false;
        };
        QTimer::singleShot(0, form(), [&] {
            form()->btnfile->click();
            clicked = true;
        });
        QDeadlineTimer deadline(10000);
        while (!clicked && !deadline.hasExpired()) {
            forms::Application->processMessages(); // one progress report
            reportWentOnMeanwhile |= dialogOpen;
        }
        QVERIFY(clicked);
        QCOMPARE(a.fileDialogs, 1);
        QVERIFY(!reportWentOnMeanwhile);
        QCOMPARE(form()->editfile->text(), path);
    }

    // The end asked for while the dialog is open closes it at once as cancelled.
    void terminateClosesItAsCancelled() {
        form()->editfile->setText(QStringLiteral("before"));
        clickUpdateFile([](QFileDialog*) { forms::Application->terminate(); });
        QVERIFY(forms::Application->terminated());
        QCOMPARE(form()->editfile->text(), QStringLiteral("before"));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        forms::Application->resetForTests();
    }
};

QTEST_MAIN(OpenDialogTest)
#include "opendialog_test.moc"
