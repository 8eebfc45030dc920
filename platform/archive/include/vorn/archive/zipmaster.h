#pragma once
// The archive component: reads a zip archive's directory itself and has the zip engine library
// extract it.
#include "vorn/component/component.h"
#include "vorn/forms/dialogs.h"

#include <QStringList>
#include <vector>

namespace vorn::archive {

// One file entry of the directory read last.
// What extract() returns when the component itself stops; otherwise it returns the engine's result
// (DZ_OK, DZ_ENTRIES_FAILED or a failure of the whole extraction, see delzip.h).
enum TZipMasterError {
    zmBusy = -1,       // another operation is running: nothing done, nothing shown
    zmNoArchive = -2,  // no archive name
    zmBaseFolder = -3, // the base folder cannot be made or accepts no new file
    zmEngine = -4      // the engine library is missing, incomplete or of a version not supported
};

class TZipMaster : public component::TComponent {
    Q_OBJECT
public:
    enum ExtrOpt {
        ExtrDirNames = 0x01,
        ExtrOverWrite = 0x02,
        ExtrFreshen = 0x04,
        ExtrUpdate = 0x08,
        ExtrTest = 0x10,
        ExtrForceDirs = 0x20
    };
    Q_DECLARE_FLAGS(ExtrOpts, ExtrOpt)
    Q_FLAG(ExtrOpts)
    enum AddOpt {
        AddDirNames = 0x01,
        AddRecurseDirs = 0x02,
        AddMove = 0x04,
        AddFreshen = 0x08,
        AddUpdate = 0x10,
        AddHiddenFiles = 0x20,
        AddEncrypt = 0x40,
        AddZipTime = 0x80
    };
    Q_DECLARE_FLAGS(AddOpts, AddOpt)
    Q_FLAG(AddOpts)
    // Suffixes of files that are stored without compression when added.
    enum AddStoreExt {
        assGIF = 1 << 0,
        assPNG = 1 << 1,
        assZ = 1 << 2,
        assZIP = 1 << 3,
        assZOO = 1 << 4,
        assARC = 1 << 5,
        assLZH = 1 << 6,
        assARJ = 1 << 7,
        assTAZ = 1 << 8,
        assTGZ = 1 << 9,
        assLHA = 1 << 10,
        assRAR = 1 << 11,
        assACE = 1 << 12,
        assCAB = 1 << 13,
        assGZ = 1 << 14,
        assGZIP = 1 << 15,
        assJAR = 1 << 16,
        assEXE = 1 << 17,
        assJPG = 1 << 18,
        assJPEG = 1 << 19,
        ass7Zp = 1 << 20,
        assMP3 = 1 << 21,
        assWMV = 1 << 22,
        assWMA = 1 << 23,
        assDVR = 1 << 24,
        assAVI = 1 << 25,
        assEXT = 1 << 26
    };
    Q_DECLARE_FLAGS(AddStoreExts, AddStoreExt)
    Q_FLAG(AddStoreExts)
    enum SpanOpt { spNoVolumeName = 0x01, spCompatName = 0x02, spWipeFiles = 0x04, spTryFormat = 0x08 };
    Q_DECLARE_FLAGS(SpanOpts, SpanOpt)
    Q_FLAG(SpanOpts)
    enum SFXOpt {
        SFXAskCmdLine = 0x01,
        SFXAskFiles = 0x02,
        SFXAutoRun = 0x04,
        SFXHideOverWriteBox = 0x08,
        SFXCheckSize = 0x10,
        SFXNoSuccessMsg = 0x20
    };
    Q_DECLARE_FLAGS(SFXOpts, SFXOpt)
    Q_FLAG(SFXOpts)
    enum OvrOpts { OvrConfirm, OvrAlways, OvrNever };
    Q_ENUM(OvrOpts)

private:
    Q_PROPERTY(QString ZipFileName READ zipFileName WRITE setZipFileName)
    Q_PROPERTY(ExtrOpts ExtrOptions READ getExtrOptions WRITE setExtrOptions)
    Q_PROPERTY(AddOpts AddOptions READ getAddOptions WRITE setAddOptions)
    Q_PROPERTY(AddStoreExts AddStoreSuffixes READ getAddStoreSuffixes WRITE setAddStoreSuffixes)
    Q_PROPERTY(bool Dll_Load MEMBER dllLoad)
    Q_PROPERTY(int PasswordReqCount READ passwordReqCount WRITE setPasswordReqCount)
    Q_PROPERTY(bool Trace MEMBER trace)
    Q_PROPERTY(bool Unattended MEMBER unattended)
    Q_PROPERTY(bool Verbose MEMBER verbose)
    Q_PROPERTY(QString Version READ version WRITE ignoreVersion)
    Q_PROPERTY(QString VersionInfo READ version WRITE ignoreVersion)
    Q_PROPERTY(int KeepFreeOnAllDisks MEMBER keepFreeOnAllDisks)
    Q_PROPERTY(int KeepFreeOnDisk1 MEMBER keepFreeOnDisk1)
    Q_PROPERTY(int MaxVolumeSize MEMBER maxVolumeSize)
    Q_PROPERTY(SpanOpts SpanOptions READ getSpanOptions WRITE setSpanOptions)
    Q_PROPERTY(QString SFXCaption MEMBER sfxCaption)
    Q_PROPERTY(SFXOpts SFXOptions READ getSFXOptions WRITE setSFXOptions)
    Q_PROPERTY(OvrOpts SFXOverWriteMode MEMBER sfxOverWriteMode)
    Q_PROPERTY(QString SFXPath MEMBER sfxPath)
    Q_PROPERTY(bool Active MEMBER active)
    Q_PROPERTY(QString DLLDirectory MEMBER dllDirectory)
    Q_PROPERTY(bool UseDirOnlyEntries MEMBER useDirOnlyEntries)
    Q_PROPERTY(QString Password MEMBER password)
    Q_PROPERTY(QString Language MEMBER language)
    Q_PROPERTY(QStringList FSpecArgs MEMBER fSpecArgs)
    Q_PROPERTY(QString ExtrBaseDir MEMBER extrBaseDir)
    // Events a form may bind. The component raises none of them: nothing here is meant to be
    // decided by a handler, and none is assigned in the dialog; with no handler for the cancel
    // check, the component lets window messages through at each progress report.
    Q_PROPERTY(vorn::component::TNotifyEvent OnCheckTerminate MEMBER onCheckTerminate)
    Q_PROPERTY(vorn::component::TNotifyEvent OnMessage MEMBER onMessage)
    Q_PROPERTY(vorn::component::TNotifyEvent OnProgress MEMBER onProgress)

public:
    Q_INVOKABLE explicit TZipMaster(vorn::component::TComponent* owner);
    ExtrOpts getExtrOptions() const { return extrOptions; }
    void setExtrOptions(ExtrOpts v) { extrOptions = v; }
    AddOpts getAddOptions() const { return addOptions; }
    void setAddOptions(AddOpts v) { addOptions = v; }
    AddStoreExts getAddStoreSuffixes() const { return addStoreSuffixes; }
    void setAddStoreSuffixes(AddStoreExts v) { addStoreSuffixes = v; }
    SpanOpts getSpanOptions() const { return spanOptions; }
    void setSpanOptions(SpanOpts v) { spanOptions = v; }
    SFXOpts getSFXOptions() const { return sfxOptions; }
    void setSFXOptions(SFXOpts v) { sfxOptions = v; }

    QString zipFileName() const { return zipFileName_; }
    // While idle: takes the name and reads the archive's directory at once, letting pending events
    // through as it goes. While a description is read: only stores the name. While busy: nothing.
    void setZipFileName(const QString& name);
    int passwordReqCount() const { return passwordReqCount_; }
    void setPasswordReqCount(int n);
    QString version() const { return QStringLiteral("1.79.08.07"); }
    void ignoreVersion(const QString&) {}
    // The directory of the stored name is read once the description is complete.
    void loaded() override;

    // The number of file entries in the directory; 0 while the name is empty.
    int count() const { return zipFileName_.isEmpty() ? 0 : fileEntries_; }
    // From the start to the end of a directory read or an extraction.
    bool busy() const { return busy_; }

    // Extracts what FSpecArgs names under ExtrBaseDir with the zip engine, on the calling thread;
    // returns the engine's result or a TZipMasterError. Failures are shown in the component's box.
    int extract();

    ExtrOpts extrOptions;
    AddOpts addOptions;
    AddStoreExts addStoreSuffixes = AddStoreExts(((1 << 27) - 1) & ~assEXT);
    bool dllLoad = false, trace = false, unattended = false, verbose = false;
    int keepFreeOnAllDisks = 0, keepFreeOnDisk1 = 0, maxVolumeSize = 0;
    SpanOpts spanOptions;
    QString sfxCaption = QStringLiteral("Self-extracting Archive");
    SFXOpts sfxOptions;
    OvrOpts sfxOverWriteMode = OvrConfirm;
    QString sfxPath = QStringLiteral("DZSFXUS.BIN");
    bool active = true;
    QString dllDirectory;
    bool useDirOnlyEntries = false;
    QString password, language;
    QStringList fSpecArgs;
    QString extrBaseDir;
    component::TNotifyEvent onCheckTerminate, onMessage, onProgress;

    // The component's own box: the text under the application title, stop icon, one OK; none when
    // Unattended. Once the end of the run is asked for it closes at once, unless told to wait.
    void showError(const QString& text, forms::Ending ending = forms::Ending::Cancels) const;
    // The password box for an encrypted entry; false when it was cancelled or the end was asked for.
    bool askPassword(const QString& entryName, QString& password) const;

private:
    friend class BusyState;
    void readDirectory();
    QString caption() const;

    QString zipFileName_;
    int passwordReqCount_ = 1;
    // The entries of the directory read last that have a file part (all of them with
    // UseDirOnlyEntries); only their number is ever asked for.
    int fileEntries_ = 0;
    bool busy_ = false;
};

} // namespace vorn::archive

Q_DECLARE_OPERATORS_FOR_FLAGS(vorn::archive::TZipMaster::ExtrOpts)
