// Drives the archive component headless, as the program uses it, and reports time, peak memory and
// the longest time the events went unserved (a timer of no interval fires at each pass of the pump):
//   zipmaster_driver read ARCHIVE          sets ZipFileName (the directory read with its pumping)
//   zipmaster_driver extract ARCHIVE DIR   then FSpecArgs "*.*", ExtrBaseDir DIR and extract
#include "vorn/archive/zipmaster.h"
#include "vorn/forms/application.h"
#include "vorn/forms/units.h"
#include "vorn/rtl/units.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char** argv) {
    using namespace vorn;
    const bool extract = argc == 4 && std::strcmp(argv[1], "extract") == 0;
    if (!extract && !(argc == 3 && std::strcmp(argv[1], "read") == 0)) {
        std::fprintf(stderr, "usage: %s read ARCHIVE | extract ARCHIVE DIR\n", argv[0]);
        return 2;
    }
    // As the program does at its start, before any thread runs (see app/vornupdate.cpp).
    if (!std::getenv("TZ")) ::setenv("TZ", ":/etc/localtime", 0);
    const rtl::Unit units[] = {forms::controlsUnit};
    rtl::initUnits(units);
    forms::Application->setTitle(QStringLiteral("VORN Update"));
    auto& zip = *new archive::TZipMaster(forms::Application); // owned by the application
    const auto start = std::chrono::steady_clock::now();
    auto lastPass = start;
    double maxGap = 0;
    QTimer pulse;
    pulse.setInterval(0);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        maxGap = std::max(maxGap, std::chrono::duration<double>(now - lastPass).count());
        lastPass = now;
    });
    pulse.start();
    zip.setZipFileName(QString::fromLocal8Bit(argv[2]));
    int code = 0;
    if (extract) {
        zip.fSpecArgs.append(QStringLiteral("*.*"));
        zip.extrBaseDir = QString::fromLocal8Bit(argv[3]);
        zip.extrOptions = archive::TZipMaster::ExtrDirNames | archive::TZipMaster::ExtrOverWrite |
                          archive::TZipMaster::ExtrForceDirs;
        zip.unattended = true;
        code = zip.extract();
    }
    const auto end = std::chrono::steady_clock::now();
    pulse.stop();
    maxGap = std::max(maxGap, std::chrono::duration<double>(end - lastPass).count());
    const double seconds = std::chrono::duration<double>(end - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("entries %d result %d seconds %.3f peak_kib %ld max_gap_ms %.1f\n", zip.count(), code,
                seconds, usage.ru_maxrss, maxGap * 1000);
    rtl::finalizeUnits();
    return code == 0 ? 0 : 1;
}
