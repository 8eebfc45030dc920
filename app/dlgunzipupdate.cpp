/*
 * Showing the dialog reads a folder name from the control table into a file-wide byte string,
 * which the browse handler turns into the file dialog's starting folder. The picked or typed
 * archive name then travels through the edit field to the OK handler, which extracts it into the
 * directory typed beside it. Browsing therefore relies on the show handler having run first.
 */
#include "dlgunzipupdate.h"

#include "vorn/forms/dialogs.h"
#include "vorn/forms/screen.h"
#include "vorn/rtl/files.h"

#include <QFile>

Tdfunzipupdate* dfunzipupdate = nullptr;

namespace dlgunzipupdate {

namespace {
vorn::rtl::InitCounter counter;
QByteArray folder;

void initialization() {
    counter.initialization();
}

void finalization() {
    if (counter.finalization()) folder = QByteArray();
}
} // namespace

const QByteArray& updateFolder() {
    return folder;
}

void setUpdateFolderForTests(const QByteArray& value) {
    folder = value;
}

QByteArray initialFolder(const QByteArray& f) {
    // Names are UTF-8, which never uses a separator or a colon byte inside a multi-byte character,
    // so looking at single bytes is exact. The colon rule keeps a drive root whole.
    const auto n = f.size();
    // Testing n > 1 first keeps f[n - 2] in range. "/a/" gives "/a" and "a//" gives "a/", while
    // "/" and "c:/" come back whole.
    if (n > 1 && f[n - 1] == '/' && f[n - 2] != ':') return f.left(n - 1);
    return f;
}

const vorn::rtl::Unit unit{"dlgunzipupdate", initialization, finalization};

} // namespace dlgunzipupdate

using namespace vorn;

void Tdfunzipupdate::OKBtnClick(QObject*) {
    // Setting the name reads the archive's directory, so the count tested below belongs to this
    // file.
    ZipMaster1->setZipFileName(editfile->text());
    if (!rtl::fileExists(ZipMaster1->zipFileName())) {
        forms::showMessage(QStringLiteral("Error - file not found"));
        return;
    }
    if (ZipMaster1->count() == 0) {
        forms::showMessage(QStringLiteral("Error - no files in the Zip file"));
        return;
    }
    forms::Screen->setCursor(forms::crHourGlass);
    try {
        ZipMaster1->fSpecArgs.append(QStringLiteral("*.*"));
        ZipMaster1->extrBaseDir = editdir->text();
        ZipMaster1->extract();
    } catch (...) {
        // The rethrow skips close(), so the dialog stays open after an exception.
        forms::Screen->setCursor(forms::crDefault);
        throw;
    }
    forms::Screen->setCursor(forms::crDefault);
    close();
}

void Tdfunzipupdate::btnfileClick(QObject*) {
    OpenDialog1->defaultExt = QStringLiteral("zip");
    OpenDialog1->initialDir = QFile::decodeName(dlgunzipupdate::initialFolder(dlgunzipupdate::folder));
    OpenDialog1->filterIndex = 1;
    if (OpenDialog1->execute()) editfile->setText(OpenDialog1->fileName);
}

void Tdfunzipupdate::CancelBtnClick(QObject*) {
    close();
}

void Tdfunzipupdate::FormShow(QObject*) {
    // Cleared before the read, so a failed open() leaves no folder from an earlier showing.
    dlgunzipupdate::folder.clear();
    ctl->open();
    try {
        ctl->first();
        dlgunzipupdate::folder = ctl->fieldByName(QStringLiteral("upddir"))->asString();
    } catch (...) {
        ctl->close();
        throw;
    }
    ctl->close();
}
