// Reading an archive's central directory when the archive name is set.
#include "busy_state.h"
#include "message_pump.h"
#include "vorn/archive/zipmaster.h"
#include "vorn/forms/screen.h"

#include <QFile>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace vorn::archive {

namespace {

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

// Sets the hourglass for the read and puts back the cursor it found.
class HourGlass {
public:
    HourGlass() : found_(forms::Screen ? forms::Screen->cursor() : forms::crDefault) {
        if (forms::Screen) forms::Screen->setCursor(forms::crHourGlass);
    }
    ~HourGlass() {
        if (forms::Screen) forms::Screen->setCursor(found_);
    }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;

private:
    int found_;
};

QString libzipText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

bool isRegularFile(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

void TZipMaster::readDirectory() {
    BusyState busy(*this);
    HourGlass hourGlass;
    pumpMessages();
    const QByteArray path = QFile::encodeName(zipFileName_);
    // No file, or a folder: nothing to read and nothing to say; the name stays.
    if (zipFileName_.isEmpty() || !isRegularFile(path)) {
        pumpMessages();
        return;
    }
    int code = ZIP_ER_OK;
    ZipHandle zip(zip_open(path.constData(), ZIP_RDONLY, &code));
    if (!zip) {
        if (code == ZIP_ER_NOZIP) {
            showError(QStringLiteral("%1 is not a valid zip archive.").arg(zipFileName_));
        } else if (code == ZIP_ER_INCONS) {
            showError(QStringLiteral("The central directory of %1 is damaged: %2.")
                          .arg(zipFileName_, libzipText(code)));
            zipFileName_.clear();
        } else {
            showError(QStringLiteral("Cannot open %1: %2.").arg(zipFileName_, libzipText(code)));
        }
        pumpMessages();
        return;
    }
    const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            const QString reason = QString::fromUtf8(zip_strerror(zip.get()));
            directory_.clear();
            const QString name = std::exchange(zipFileName_, QString());
            showError(QStringLiteral("The central directory of %1 cannot be read to its end: entry %2: %3.")
                          .arg(name)
                          .arg(i + 1)
                          .arg(reason));
            pumpMessages();
            return;
        }
        const std::size_t n = std::strlen(st.name);
        if (useDirOnlyEntries || n == 0 || st.name[n - 1] != '/')
            directory_.push_back({QString::fromUtf8(st.name, qsizetype(n)), st.size, st.comp_size});
        pumpMessages();
    }
    pumpMessages();
}

} // namespace vorn::archive
