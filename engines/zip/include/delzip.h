/*
 * delzip.h -- the C interface of the zip engine library DelZip179.dll.
 *
 * The library is loaded at run time by its plain name (dlopen), and every entry point below is bound
 * with dlsym. Only these six symbols are exported:
 *
 *   DZ_UnzExec      extract entries of one archive (runs on the calling thread, returns when done)
 *   DZ_ZipExec      write an archive: not supported, always DZ_ERR_UNSUPPORTED
 *   DZ_Version      the interface version, DZ_INTERFACE_VERSION (179)
 *   DZ_PrivVersion  the build number of this library, for diagnostics only
 *   DZ_Abort        ask a running DZ_UnzExec, found by its context pointer, to stop
 *   DZ_Path         the file name the library was loaded from, for diagnostics only
 *
 * Conventions
 * - Every struct starts with `uint32_t size`, which the caller sets to sizeof the struct it was
 *   compiled with. The library reads and writes only the bytes that size covers: fields past it read
 *   as zero/NULL and are left unwritten, so a caller built against an older header, whose structs end
 *   earlier, keeps working; of a larger struct it uses the part it knows and leaves the rest alone.
 *   A size too small for what a call cannot do without is refused with DZ_ERR_ARGS: a request that
 *   ends before its archive name, a result smaller than its size field.
 * - Names of files and folders are bytes, passed as NUL-terminated strings without conversion.
 *   Entry names handed back are UTF-8.
 * - The library never calls back after the entry point that took the callback has returned, and it
 *   keeps no pointer into caller memory after that.
 * - No C++ exception and no signal crosses the interface. Several extractions may run at once on
 *   different threads, each with its own request; callbacks run on the thread that called DZ_UnzExec.
 * - Result codes are defined once below; DZ_ResultText turns any of them into text.
 */
#ifndef VORN_DELZIP_H
#define VORN_DELZIP_H

#include <stddef.h>
#include <stdint.h>

/* Marks the entry points; the library is built with DZ_BUILDING and hidden visibility, so these are
 * the only symbols it exports. */
#if defined(DZ_BUILDING)
#define DZ_API __attribute__((visibility("default")))
#else
#define DZ_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define DZ_INTERFACE_VERSION 179

/* ---- Result codes ----------------------------------------------------------------------------- */

/* Results of the whole call (returned by the entry points) and reasons of one entry (DZ_Problem). */
enum DZ_Result {
    DZ_OK = 0,               /* done; for DZ_UnzExec: every selected entry was extracted */
    DZ_ENTRIES_FAILED = 1,   /* the extraction ran to its end, but some entries failed (see counts) */
    DZ_ERR_ARGS = 2,         /* a NULL request, a size too small, or a missing archive name */
    DZ_ERR_UNSUPPORTED = 3,  /* the operation or one of the requested options is not supported */
    DZ_ERR_OPEN = 4,         /* the archive cannot be opened: missing, unreadable or a folder */
    DZ_ERR_NOT_ZIP = 5,      /* the file is not a zip archive (no end of central directory found) */
    DZ_ERR_DAMAGED = 6,      /* the archive's central directory is inconsistent or cut short */
    DZ_ERR_BASE_DIR = 7,     /* the base folder does not exist or is not a usable folder */
    DZ_ERR_NO_MEMORY = 8,    /* memory ran out */
    DZ_ERR_ABORTED = 9,      /* stopped by the progress callback or DZ_Abort; unfinished entries untouched */
    DZ_ERR_NOT_RUNNING = 10, /* DZ_Abort: no extraction with that context is running */
    DZ_ERR_INTERNAL = 11,    /* an unexpected failure inside the library */
    DZ_ERR_NO_SPACE = 12,    /* the target's disk has too little free space for the extraction */

    DZ_ENTRY_UNSAFE_NAME = 32,    /* entry name is absolute, has a drive letter or a ".." part */
    DZ_ENTRY_BAD_PATH = 33,       /* a folder on the path is another user's link, a file, or cannot be made */
    DZ_ENTRY_EXISTS = 34,         /* the target exists and overwriting was not asked for (skipped) */
    DZ_ENTRY_NO_PASSWORD = 35,    /* encrypted, and no password was given (none asked for, or cancelled) */
    DZ_ENTRY_WRONG_PASSWORD = 36, /* encrypted, and every password given was wrong */
    DZ_ENTRY_UNSUPPORTED = 37,    /* compression or encryption method the library cannot read */
    DZ_ENTRY_CHECK_FAILED = 38,   /* CRC or authentication code wrong: damaged data (or wrong password) */
    DZ_ENTRY_BAD_DATA = 39,       /* compressed data damaged or of the wrong length */
    DZ_ENTRY_READ = 40,           /* reading the archive failed */
    DZ_ENTRY_WRITE = 41           /* creating, writing or renaming the target file failed (disk full...) */
};

/* ---- Extraction ------------------------------------------------------------------------------- */

/* Option flags of DZ_UnzRequest.options. */
#define DZ_UNZ_DIR_NAMES 0x0001u /* recreate stored folder names; without it every file lands in base */
#define DZ_UNZ_OVERWRITE 0x0002u /* replace existing files without a question; without it: skip them */
#define DZ_UNZ_FRESHEN 0x0100u   /* not supported: DZ_UnzExec refuses it with DZ_ERR_UNSUPPORTED */
#define DZ_UNZ_UPDATE 0x0200u    /* not supported: DZ_UnzExec refuses it with DZ_ERR_UNSUPPORTED */
#define DZ_UNZ_TEST 0x0400u      /* not supported: DZ_UnzExec refuses it with DZ_ERR_UNSUPPORTED */

/* What a progress report is about. */
enum DZ_ProgressKind {
    DZ_PROGRESS_ENTRY = 1, /* an entry is about to be extracted; once per selected entry */
    DZ_PROGRESS_DATA = 2   /* data was written; see "Workers" below for how often */
};

/* One progress report. Valid only during the callback. */
typedef struct DZ_Progress {
    uint32_t size;         /* sizeof(DZ_Progress) */
    int32_t kind;          /* enum DZ_ProgressKind */
    const char* name;      /* the current entry's name, UTF-8 */
    uint64_t entry_number; /* 1-based number of the current entry among the selected ones */
    uint64_t entry_count;  /* number of selected entries */
    uint64_t entry_done;   /* bytes of the current entry written so far */
    uint64_t entry_total;  /* uncompressed size of the current entry */
    uint64_t all_done;     /* bytes written in this extraction so far */
    uint64_t all_total;    /* uncompressed size of all selected entries */
} DZ_Progress;

/* One entry that could not be extracted. Valid only during the callback. */
typedef struct DZ_Problem {
    uint32_t size;    /* sizeof(DZ_Problem) */
    int32_t code;     /* one of the DZ_ENTRY_* reasons */
    const char* name; /* the entry's name as stored, UTF-8 */
    const char* text; /* a line of detail in English, e.g. the system's error text */
} DZ_Problem;

/* Called at each progress point. Return 0 to go on, anything else to stop: the entries being written
 * are discarded (their old files stay), and DZ_UnzExec returns DZ_ERR_ABORTED. The caller may pump its
 * window messages here and may call DZ_Abort from inside. */
typedef int (*DZ_ProgressFn)(void* context, const DZ_Progress* progress);

/* Password answers. */
enum DZ_PasswordAnswer {
    DZ_PASSWORD_CANCEL = 0,    /* no password for this entry: it fails with DZ_ENTRY_NO_PASSWORD */
    DZ_PASSWORD_GIVEN = 1,     /* buffer holds a NUL-terminated password */
    DZ_PASSWORD_CANCEL_ALL = 2 /* as CANCEL, and ask no more for the rest of this extraction */
};

/* Called when an encrypted entry needs a password that is not yet known: attempt runs from 1 to the
 * request's password_tries. The callee writes at most buffer_size bytes, NUL included, into buffer
 * and returns an enum DZ_PasswordAnswer. A password that opened one entry is tried first, without
 * asking, on the entries after it. The library wipes the buffer after use. */
typedef int (*DZ_PasswordFn)(void* context, const char* entry_name, uint32_t attempt, char* buffer,
                             size_t buffer_size);

/* Called once for each entry that failed or was skipped. */
typedef void (*DZ_ProblemFn)(void* context, const DZ_Problem* problem);

typedef struct DZ_UnzRequest {
    uint32_t size;               /* sizeof(DZ_UnzRequest) */
    const char* archive;         /* file name of the archive; required */
    const char* base_dir;        /* folder to extract under; NULL or "" means the current folder */
    const char* const* patterns; /* pattern_count name patterns; see below */
    size_t pattern_count;
    uint32_t options;        /* DZ_UNZ_* flags */
    uint32_t password_tries; /* times the password callback may be asked per entry; 0 means 1 */
    void* context;           /* handed to every callback, and the key for DZ_Abort */
    DZ_ProgressFn progress;  /* may be NULL */
    DZ_PasswordFn password;  /* may be NULL: encrypted entries then fail with DZ_ENTRY_NO_PASSWORD */
    DZ_ProblemFn problem;    /* may be NULL: then only the counts tell of failed entries */
} DZ_UnzRequest;
/* File name patterns: with none, or when the first one is "*.*", every entry is selected. Otherwise
 * an entry is selected when any pattern matches it, ignoring ASCII case, with "*" and "?" as
 * wildcards and "/" or "\" as separators: a pattern with a separator is matched against the
 * whole stored name, one without against the name's last part. */

typedef struct DZ_UnzResult {
    uint32_t size;          /* sizeof(DZ_UnzResult), set by the caller */
    uint64_t entries;       /* entries in the archive, folders included */
    uint64_t selected;      /* entries the patterns selected */
    uint64_t extracted;     /* selected entries written (files) or made (folders) */
    uint64_t failed;        /* selected entries that failed; each was reported to the problem callback */
    uint64_t skipped;       /* existing files left alone because DZ_UNZ_OVERWRITE was not set */
    uint64_t bytes_written; /* bytes of the extracted files */
    char detail[256];       /* for a failure of the whole call: a line of detail in English, else "" */
} DZ_UnzResult;

/* Workers: plain stored and deflated entries are read, checked and written by a pool of threads
 * inside the library, one per core and at most 16 (the environment variable VORN_ZIP_WORKERS, 1 to
 * 16, sets the number; 1 does everything on the calling thread). The files that result, the counts,
 * the problems and their order are the same for any number: problems are reported in archive order,
 * and of two entries with the same name the later one stands at the end. Every callback still runs
 * on the calling thread, which also reads encrypted entries and methods other than store and deflate
 * itself, in their turn. Progress: DZ_PROGRESS_ENTRY once per selected entry, in order, as it is
 * handed out; DZ_PROGRESS_DATA at least once per MiB of each entry (with several workers, naming the
 * entry whose MiB it is, which may run a MiB ahead meanwhile) and, with several workers, also every
 * 20 ms and after entries finish; before the first entry, while the archive's directory is read, and
 * after the last, while the library gives back what it held for the entries, also every 20 ms, as
 * entry 0 of 0 with an empty name. A callback that runs longer than a millisecond
 * (a box shown inside it) halts the workers at their next buffer until it returns. A stop ends the workers at their next buffer;
 * entries a worker had already put in place stay there (so, with several workers, an entry after
 * the one named in the detail may already be extracted).
 *
 * Extracts the selected entries of request->archive under request->base_dir.
 * - Each file is written as an unnamed file in its target folder (readable by its owner only) and
 *   renamed over the old one only when complete and its CRC (or AES authentication code) is right;
 *   otherwise it is dropped and the old file stays as it was. Where the file system has no unnamed
 *   files, a temporary name ".dz<16 hex digits>.tmp" is used, and the temporary files of this user
 *   that an interrupted extraction left are removed from each folder the next extraction writes into.
 * - An archive whose entries share their data (local header through compressed data), or whose data
 *   runs into the central directory, is refused as a whole with DZ_ERR_DAMAGED.
 * - A FIFO, device or folder as the archive is refused with DZ_ERR_OPEN without waiting on it.
 * - Before anything is written, the stated sizes of the files to write, less those of the files they
 *   replace, plus the largest of them, are compared with the space free to this user on each disk
 *   they go to; when they do not fit the result is DZ_ERR_NO_SPACE. Sizes that lie are caught while
 *   writing, as the entry's DZ_ENTRY_WRITE.
 * - Nothing is written outside the base folder but through links to folders that root or the running
 *   user made: unsafe names, and folders on the path that are links of any other user,
 *   are refused per entry. No symbolic link is created: a link entry becomes a file holding its text.
 * - Returns DZ_OK, DZ_ENTRIES_FAILED, DZ_ERR_ABORTED, or a failure of the whole extraction (nothing
 *   extracted). result may be NULL; when given it is filled in whatever the outcome, also when the
 *   call is refused for a short request.
 * - The request and every string it points to must stay valid until the call returns; the library
 *   copies nothing it needs later. */
DZ_API int32_t DZ_UnzExec(const DZ_UnzRequest* request, DZ_UnzResult* result);

/* The library never writes archives: always returns DZ_ERR_UNSUPPORTED. request is not read. */
DZ_API int32_t DZ_ZipExec(const void* request);

/* The interface version: DZ_INTERFACE_VERSION. Callers refuse a library outside the range they know. */
DZ_API int32_t DZ_Version(void);

/* The library's build number (interface version * 10000 + revision); for diagnostics only. */
DZ_API int32_t DZ_PrivVersion(void);

/* Asks the running DZ_UnzExec whose request has this context to stop at its next progress point.
 * Safe from any thread and from inside a callback. Returns DZ_OK when one was found, else
 * DZ_ERR_NOT_RUNNING. A NULL context matches an extraction whose context is NULL. */
DZ_API int32_t DZ_Abort(void* context);

/* The file name the library was loaded from; a static string that lives as long as the library is
 * loaded. "" when it cannot be found out. */
DZ_API const char* DZ_Path(void);

/* ---- Entry point types, for dlsym ------------------------------------------------------------- */

typedef int32_t (*DZ_UnzExecFn)(const DZ_UnzRequest*, DZ_UnzResult*);
typedef int32_t (*DZ_ZipExecFn)(const void*);
typedef int32_t (*DZ_VersionFn)(void);
typedef int32_t (*DZ_PrivVersionFn)(void);
typedef int32_t (*DZ_AbortFn)(void*);
typedef const char* (*DZ_PathFn)(void);

/* ---- Code to text (in the header, so it needs no export) --------------------------------------- */

static inline const char* DZ_ResultText(int32_t code) {
    switch (code) {
    case DZ_OK:
        return "Done";
    case DZ_ENTRIES_FAILED:
        return "Some entries could not be extracted";
    case DZ_ERR_ARGS:
        return "Invalid request";
    case DZ_ERR_UNSUPPORTED:
        return "Operation not supported";
    case DZ_ERR_OPEN:
        return "The archive cannot be opened";
    case DZ_ERR_NOT_ZIP:
        return "The file is not a zip archive";
    case DZ_ERR_DAMAGED:
        return "The archive is damaged";
    case DZ_ERR_BASE_DIR:
        return "The target folder cannot be used";
    case DZ_ERR_NO_MEMORY:
        return "Out of memory";
    case DZ_ERR_ABORTED:
        return "Extraction stopped";
    case DZ_ERR_NOT_RUNNING:
        return "No extraction is running";
    case DZ_ERR_INTERNAL:
        return "Internal error";
    case DZ_ERR_NO_SPACE:
        return "Not enough free space on the target's disk";
    case DZ_ENTRY_UNSAFE_NAME:
        return "Unsafe name: absolute, with a drive or with \"..\"";
    case DZ_ENTRY_BAD_PATH:
        return "A folder on the path is a link or a file, or cannot be made";
    case DZ_ENTRY_EXISTS:
        return "The file exists and was not overwritten";
    case DZ_ENTRY_NO_PASSWORD:
        return "No password given";
    case DZ_ENTRY_WRONG_PASSWORD:
        return "Wrong password";
    case DZ_ENTRY_UNSUPPORTED:
        return "Compression or encryption method not supported";
    case DZ_ENTRY_CHECK_FAILED:
        return "CRC or authentication check failed";
    case DZ_ENTRY_BAD_DATA:
        return "Compressed data damaged";
    case DZ_ENTRY_READ:
        return "Reading the archive failed";
    case DZ_ENTRY_WRITE:
        return "Writing the file failed";
    default:
        return "Unknown result";
    }
}

#ifdef __cplusplus
}
#endif

#endif /* VORN_DELZIP_H */
