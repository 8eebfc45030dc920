// Reading an archive's central directory when the archive name is set.
#include "busy_state.h"
#include "message_pump.h"
#include "messages.h"
#include "vorn/archive/zipmaster.h"
#include "vorn/forms/screen.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <malloc.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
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

// Whether the file ends in an end-of-central-directory record: its signature within the last 64 KiB
// and the record's 22 bytes, with its comment, inside the file. An archive with one is a zip archive,
// damaged or not.
bool hasEndRecord(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    QByteArray tail;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        constexpr off_t record = 22, reach = record + 0xFFFF;
        const off_t start = std::max<off_t>(0, st.st_size - reach);
        tail.resize(qsizetype(st.st_size - start));
        const ssize_t n = ::pread(fd, tail.data(), std::size_t(tail.size()), start);
        tail.resize(n < 0 ? 0 : qsizetype(n));
    }
    ::close(fd);
    for (qsizetype at = tail.size() - 22; at >= 0; --at) {
        if (std::memcmp(tail.constData() + at, "PK\x05\x06", 4) != 0) continue;
        const auto comment = qsizetype(uchar(tail[at + 20]) | (uchar(tail[at + 21]) << 8));
        if (at + 22 + comment <= tail.size()) return true;
    }
    return false;
}

// Runs work on a thread of its own while the events are served, and gives its result. libzip reads
// the whole directory in zip_open and frees it in zip_discard: for a million entries, the one takes
// most of a second, the other and giving the memory back a few tenths.
template <typename Work> auto servingEvents(Work work) {
    auto done = std::async(std::launch::async, std::move(work));
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        pumpMessages();
    return done.get();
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
    ZipHandle zip =
        servingEvents([&path, &code] { return ZipHandle(zip_open(path.constData(), ZIP_RDONLY, &code)); });
    if (!zip) {
        // libzip takes an archive whose directory records are broken for no archive at all; one
        // with an end record is damaged, and its name goes as for every damaged directory.
        if (code == ZIP_ER_NOZIP && !hasEndRecord(path)) {
            showError(notZipText(zipFileName_));
        } else if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS) {
            const QString name = std::exchange(zipFileName_, QString());
            showError(directoryDamagedText(name, libzipText(ZIP_ER_INCONS)));
        } else {
            showError(cannotOpenText(zipFileName_, libzipText(code)));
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
            fileEntries_ = 0;
            const QString name = std::exchange(zipFileName_, QString());
            showError(directoryCutShortText(name, i + 1, reason));
            pumpMessages();
            return;
        }
        const std::size_t n = std::strlen(st.name);
        if (useDirOnlyEntries || n == 0 || st.name[n - 1] != '/') ++fileEntries_;
        pumpMessages();
    }
    // libzip's copy of a large directory goes, and its pages back, before an extraction needs memory
    // of its own.
    servingEvents([zip = std::move(zip)]() mutable {
        zip.reset();
        ::malloc_trim(0);
    });
    pumpMessages();
}

} // namespace vorn::archive
