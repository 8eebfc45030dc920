/* sde61.h: the C interface of SDE61.DLL, the xBase table engine.
 *
 * The engine opens FoxPro-compatible .DBF tables (FoxBASE, dBASE III/IV, FoxPro 2.x, Visual FoxPro)
 * for reading, reports their header and field descriptors, serves the first physical record and the
 * tags of the table's structural compound index (.CDX). It never writes.
 *
 * Calling order:
 *   sde_open -> sde_get_table_info / sde_get_field_info / sde_get_tag_info (any order, any time)
 *            -> sde_first -> sde_get_field_bytes / sde_get_field_text
 *            -> sde_close
 *
 * Conventions:
 * - Every function except sde_version, sde_result_text and sde_close returns an sde_result.
 * - Every struct starts with `uint32_t size`, which the caller sets to sizeof the struct it was
 *   compiled with. The engine reads and writes only the bytes that size covers: fields past it read
 *   as zero/NULL and are left unwritten, so a caller built against an older header, whose structs end
 *   earlier, keeps working; of a larger struct it uses the part it knows and leaves the rest alone.
 *   A size too small for what a call cannot do without is refused with SDE_ERR_ARGUMENT: a struct
 *   smaller than its size field.
 * - Strings are NUL-terminated bytes, passed through without any character set conversion.
 * - A table handle may be used by one thread at a time; different handles are independent.
 * - Nothing the engine hands out needs to be freed by the caller except the handle (sde_close).
 */
#ifndef SDE61_H
#define SDE61_H

#include <stdint.h>

/* Marks the entry points; the library is built with SDE61_BUILDING and hidden visibility, so these
 * are the only symbols it exports. */
#if defined(SDE61_BUILDING)
#define SDE61_API __attribute__((visibility("default")))
#else
#define SDE61_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Version of this interface, as sde_version() reports it: major << 16 | minor << 8 | patch. */
#define SDE61_VERSION_MAJOR 1
#define SDE61_VERSION_MINOR 0
#define SDE61_VERSION_PATCH 0
#define SDE61_VERSION ((SDE61_VERSION_MAJOR << 16) | (SDE61_VERSION_MINOR << 8) | SDE61_VERSION_PATCH)

/* Result of an engine call. */
typedef int32_t sde_result;

enum {
    SDE_OK = 0,            /* success */
    SDE_ERR_ARGUMENT = 1,  /* a null pointer, a struct size too small or an unknown flag */
    SDE_ERR_TABLE = 2,     /* the table cannot be opened or is not a valid table (its header lies) */
    SDE_ERR_INDEX = 3,     /* the structural index is broken, or one of its tags lacks a name or key */
    SDE_ERR_MEMORY = 4,    /* out of memory */
    SDE_ERR_RANGE = 5,     /* a field or tag number past the last one */
    SDE_ERR_NO_RECORD = 6, /* there is no current record */
    SDE_ERR_BUFFER = 7,    /* the caller's buffer is too small; the needed length was reported */
    SDE_ERR_INTERNAL = 8   /* an unexpected failure inside the engine */
};

/* An open table. Opaque; made by sde_open, freed by sde_close. */
typedef struct sde_table sde_table;

/* Flags of sde_open. */
enum {
    SDE_OPEN_SHARED_READ = 0 /* shared (non-exclusive) read access; the only mode there is */
};

/* The table's header, as sde_get_table_info reports it. */
typedef struct sde_table_info {
    uint32_t size;             /* caller: sizeof(sde_table_info) */
    uint32_t version;          /* header byte 0, e.g. 0x03 dBASE III, 0x30 Visual FoxPro */
    uint32_t record_count;     /* the count the header claims; the file may hold fewer */
    uint32_t header_length;    /* where the first record starts */
    uint32_t record_length;    /* bytes per record, delete flag included */
    uint32_t field_count;      /* descriptors in the header, hidden fields such as _NullFlags included */
    uint32_t table_flags;      /* header byte 28: 0x01 structural index, 0x02 memo, 0x04 database */
    uint32_t code_page_mark;   /* header byte 29 */
    uint32_t encrypted;        /* 1 when header byte 15 is 0x01, else 0 */
    uint32_t has_first_record; /* 1 when the header claims a record and its bytes are in the file */
    uint32_t tag_count;        /* tags of the structural index; 0 without one */
} sde_table_info;

/* One field descriptor, as sde_get_field_info reports it. */
typedef struct sde_field_info {
    uint32_t size;     /* caller: sizeof(sde_field_info) */
    char name[12];     /* the name as stored (up to 11 bytes, case kept), NUL-terminated */
    uint32_t type;     /* the type character, e.g. 'C', 'N', 'D', 'L', 'M', 'I' */
    uint32_t width;    /* declared width in bytes */
    uint32_t decimals; /* declared decimals */
    uint32_t flags;    /* descriptor byte 18: 0x01 system (hidden), 0x02 nullable, 0x04 binary */
    uint32_t offset;   /* where the field starts in a record; the delete flag is at 0 */
} sde_field_info;

/* The current record, as sde_first reports it. */
typedef struct sde_record_info {
    uint32_t size;          /* caller: sizeof(sde_record_info) */
    uint32_t present;       /* 1 when there is a current record, 0 on a table without records */
    uint32_t record_number; /* 1 for the first record; 0 when there is none */
    uint32_t deleted;       /* 1 when the record is marked deleted (delete flag 0x2A) */
    uint32_t delete_flag;   /* the delete flag byte as stored (0x20, 0x2A, some writers 0x00) */
} sde_record_info;

/* One tag of the structural index, as sde_get_tag_info reports it. */
typedef struct sde_tag_info {
    uint32_t size;              /* caller: sizeof(sde_tag_info) */
    uint32_t key_length;        /* length of the tag's keys in bytes */
    uint32_t options;           /* tag header byte 14: 0x01 unique, 0x08 FOR clause, 0x20 compact ... */
    uint32_t descending;        /* 1 when the tag's order is descending */
    const char* name;           /* the tag name, trailing blanks removed, never empty */
    const char* key_expression; /* the key expression as stored, never empty */
    const char* for_expression; /* the FOR expression as stored; "" when the tag has none */
} sde_tag_info;

/* The version of the engine library: SDE61_VERSION of the header it was built with. May be called at
 * any time; compare the major number with the one the caller was built with. */
SDE61_API uint32_t sde_version(void);

/* A short English text for a result code. The text is static: never NULL, never freed, valid as long as
 * the library is loaded. Codes this version does not know give "unknown result code". */
SDE61_API const char* sde_result_text(sde_result code);

/* Opens the table file_name (a full or relative file name, bytes as given, used as is) for shared
 * reading. flags must be SDE_OPEN_SHARED_READ. On success *table receives a new handle, which the caller
 * owns and frees with sde_close; on failure *table is set to NULL and nothing is held.
 *
 * The open reads the header, the field descriptors and the first record; when the table flags name a
 * structural index, it also reads that index's tag directory. The index is the file beside the table
 * with the table's base name and the extension .CDX (.DCX for a database container .DBC), in any letter
 * case; when there is none the table opens without tags. Nothing else of the file is read, so the cost
 * of an open does not grow with the number of records.
 *
 * Results: SDE_OK; SDE_ERR_ARGUMENT (file_name or table NULL, unknown flags); SDE_ERR_TABLE (no such
 * regular file, no access, or a header that does not describe a table: lengths that do not fit the file
 * or each other, no 0x0D terminator, a descriptor past the header, a field past the record or of width
 * 0, no fields, an unknown version byte); SDE_ERR_INDEX (the structural index cannot be read or is
 * broken, or a tag lacks a name or a key expression); SDE_ERR_MEMORY. A record count that disagrees with
 * the file size is not an error: the first record exists only if its bytes are in the file. */
SDE61_API sde_result sde_open(const char* file_name, uint32_t flags, sde_table** table);

/* Closes the table and frees everything the engine held for it; every pointer obtained from the handle
 * becomes invalid. NULL is accepted and does nothing. */
SDE61_API void sde_close(sde_table* table);

/* Fills *info with the table's header. Results: SDE_OK; SDE_ERR_ARGUMENT. */
SDE61_API sde_result sde_get_table_info(const sde_table* table, sde_table_info* info);

/* Fills *info with the descriptor of field `index` (0 = first, in file order). Results: SDE_OK;
 * SDE_ERR_ARGUMENT; SDE_ERR_RANGE when index >= field_count. */
SDE61_API sde_result sde_get_field_info(const sde_table* table, uint32_t index, sde_field_info* info);

/* Makes the first physical record the current one. A record marked deleted is not skipped (the
 * usual SET DELETED OFF behaviour); its delete flag is reported. On a table without records there is no
 * current record, which is not an error: the call returns SDE_OK with record->present = 0. record may be
 * NULL. Results: SDE_OK; SDE_ERR_ARGUMENT. */
SDE61_API sde_result sde_first(sde_table* table, sde_record_info* record);

/* Gives the raw bytes of field `index` in the current record: *bytes points to *length bytes (the
 * declared width) owned by the handle, valid until the next sde_first or sde_close. The bytes are as
 * stored, also in an encrypted table. Results: SDE_OK; SDE_ERR_ARGUMENT; SDE_ERR_RANGE; SDE_ERR_NO_RECORD
 * before sde_first or on a table without records. */
SDE61_API sde_result sde_get_field_bytes(const sde_table* table, uint32_t index, const uint8_t** bytes,
                                         uint32_t* length);

/* Writes the value of field `index` in the current record as text into buffer (buffer_size bytes,
 * the text and a NUL) and its length without the NUL into *length. The text is the field's bytes as
 * stored over its declared width, cut at the first NUL, with trailing blanks (code 32) removed; leading
 * blanks and any other trailing character stay. A value of nothing but codes <= 32 gives "". Without a
 * current record the text is "". In an encrypted table every field reads as '*' times its width. No byte
 * is converted. When buffer_size is too small (buffer may then be NULL), nothing is written to buffer,
 * *length receives the text's length and the result is SDE_ERR_BUFFER; a buffer of 256 bytes is always
 * enough. Results: SDE_OK; SDE_ERR_ARGUMENT (length NULL); SDE_ERR_RANGE; SDE_ERR_BUFFER. */
SDE61_API sde_result sde_get_field_text(const sde_table* table, uint32_t index, char* buffer,
                                        uint32_t buffer_size, uint32_t* length);

/* Fills *info with tag `index` of the structural index, in the order of the index's tag directory. The
 * strings are owned by the handle and valid until sde_close. Results: SDE_OK; SDE_ERR_ARGUMENT;
 * SDE_ERR_RANGE when index >= tag_count. */
SDE61_API sde_result sde_get_tag_info(const sde_table* table, uint32_t index, sde_tag_info* info);

#ifdef __cplusplus
}
#endif

#endif /* SDE61_H */
