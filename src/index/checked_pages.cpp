#include "index/checked_pages.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "index/index_schema.h"

namespace wurlo::index {
namespace {

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint32_t checksumOf(const unsigned char* page, int size) {
    return static_cast<uint32_t>(crc32_z(0, page, static_cast<z_size_t>(size - kChecksumBytes)));
}

// A database file as this VFS holds it: the system's file follows it in
// the same block of memory.
struct CheckedFile {
    sqlite3_file base;
    int pageSize = 0;        // from the header, once seen
    bool checked = false;    // the header says the pages carry checksums
    bool badHeader = false;  // an index of checked pages whose header says otherwise

    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

// The size of CheckedFile rounded up, so the system's file is aligned.
constexpr int kCheckedFileSize = static_cast<int>((sizeof(CheckedFile) + 15) / 16 * 16);

CheckedFile* checkedFile(sqlite3_file* file) {
    return reinterpret_cast<CheckedFile*>(file);
}

sqlite3_vfs* realVfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

// What the first 100 bytes of the file say: the page size, whether the
// pages carry checksums, and whether that agrees with the index's version.
void readHeader(CheckedFile* f, const unsigned char* header) {
    const int size = (header[16] << 8) | header[17];
    f->pageSize = size == 1 ? 65536 : size;
    const int reserved = header[20];
    const uint32_t version = bigEndian32(header + 60);
    const uint32_t application = bigEndian32(header + 68);
    f->checked = reserved == kChecksumBytes;
    f->badHeader = application == static_cast<uint32_t>(kApplicationId) &&
                   version >= static_cast<uint32_t>(kFirstCheckedVersion) && !f->checked;
}

bool isWholePage(const CheckedFile* f, int amount, sqlite3_int64 offset) {
    return f->checked && f->pageSize > 0 && amount == f->pageSize && offset % f->pageSize == 0;
}

int fileClose(sqlite3_file* file) {
    sqlite3_file* real = checkedFile(file)->real();
    return real->pMethods->xClose(real);
}

int fileRead(sqlite3_file* file, void* into, int amount, sqlite3_int64 offset) {
    CheckedFile* f = checkedFile(file);
    const int rc = f->real()->pMethods->xRead(f->real(), into, amount, offset);
    if (rc != SQLITE_OK) return rc;
    const auto* bytes = static_cast<const unsigned char*>(into);
    if (offset == 0 && amount >= 100) readHeader(f, bytes);
    if (f->badHeader) return SQLITE_IOERR_DATA;
    if (isWholePage(f, amount, offset) &&
        checksumOf(bytes, amount) != bigEndian32(bytes + amount - kChecksumBytes))
        return SQLITE_IOERR_DATA;
    return SQLITE_OK;
}

int fileWrite(sqlite3_file* file, const void* from, int amount, sqlite3_int64 offset) {
    CheckedFile* f = checkedFile(file);
    if (offset == 0 && amount >= 100) readHeader(f, static_cast<const unsigned char*>(from));
    if (isWholePage(f, amount, offset)) {
        // The reserved bytes belong to no one but this layer: the page's
        // buffer takes its checksum in place, as it goes to the file.
        auto* page = static_cast<unsigned char*>(const_cast<void*>(from));
        const uint32_t sum = checksumOf(page, amount);
        unsigned char* at = page + amount - kChecksumBytes;
        at[0] = static_cast<unsigned char>(sum >> 24);
        at[1] = static_cast<unsigned char>(sum >> 16);
        at[2] = static_cast<unsigned char>(sum >> 8);
        at[3] = static_cast<unsigned char>(sum);
    }
    return f->real()->pMethods->xWrite(f->real(), from, amount, offset);
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
    sqlite3_file* real = checkedFile(file)->real();
    return real->pMethods->xTruncate(real, size);
}
int fileSync(sqlite3_file* file, int flags) {
    sqlite3_file* real = checkedFile(file)->real();
    return real->pMethods->xSync(real, flags);
}
int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* real = checkedFile(file)->real();
    return real->pMethods->xFileSize(real, size);
}
int fileLock(sqlite3_file* file, int level) {
    sqlite3_file* real = checkedFile(file)->real();
    return real->pMethods->xLock(real, level);
}
int fileUnlock(sqlite3_file* file, int level) {
    sqlite3_file* real = checkedFile(file)->real();
    return real->pMethods->xUnlock(real, level);
}
int fileCheckReservedLock(sqlite3_file* file, int* out) {
    sqlite3_file* real = checkedFile(file)->real();
    return real->pMethods->xCheckReservedLock(real, out);
}
int fileControl(sqlite3_file* file, int op, void* arg) {
    sqlite3_file* real = checkedFile(file)->real();
    return real->pMethods->xFileControl(real, op, arg);
}
int fileSectorSize(sqlite3_file* file) {
    sqlite3_file* real = checkedFile(file)->real();
    return real->pMethods->xSectorSize(real);
}
int fileDeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* real = checkedFile(file)->real();
    return real->pMethods->xDeviceCharacteristics(real);
}
int fileShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    sqlite3_file* real = checkedFile(file)->real();
    return real->pMethods->xShmMap(real, region, size, extend, out);
}
int fileShmLock(sqlite3_file* file, int offset, int n, int flags) {
    sqlite3_file* real = checkedFile(file)->real();
    return real->pMethods->xShmLock(real, offset, n, flags);
}
void fileShmBarrier(sqlite3_file* file) {
    sqlite3_file* real = checkedFile(file)->real();
    real->pMethods->xShmBarrier(real);
}
int fileShmUnmap(sqlite3_file* file, int deleteFlag) {
    sqlite3_file* real = checkedFile(file)->real();
    return real->pMethods->xShmUnmap(real, deleteFlag);
}

// Version 2: no memory-mapped pages (xFetch), so every page passes xRead.
const sqlite3_io_methods kCheckedMethods = {
    2,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    nullptr,
    nullptr,
};

int vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* real = realVfs(vfs);
    // Journals, logs and temporary files are the system's own files.
    if ((flags & SQLITE_OPEN_MAIN_DB) == 0) return real->xOpen(real, name, file, flags, outFlags);
    auto* f = new (file) CheckedFile();
    const int rc = real->xOpen(real, name, f->real(), flags, outFlags);
    f->base.pMethods = rc == SQLITE_OK ? &kCheckedMethods : nullptr;
    return rc;
}

int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return realVfs(vfs)->xDelete(realVfs(vfs), name, syncDir);
}
int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return realVfs(vfs)->xAccess(realVfs(vfs), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return realVfs(vfs)->xFullPathname(realVfs(vfs), name, size, out);
}
void* vfsDlOpen(sqlite3_vfs* vfs, const char* name) {
    return realVfs(vfs)->xDlOpen(realVfs(vfs), name);
}
void vfsDlError(sqlite3_vfs* vfs, int size, char* out) {
    realVfs(vfs)->xDlError(realVfs(vfs), size, out);
}
void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return realVfs(vfs)->xDlSym(realVfs(vfs), handle, symbol);
}
void vfsDlClose(sqlite3_vfs* vfs, void* handle) {
    realVfs(vfs)->xDlClose(realVfs(vfs), handle);
}
int vfsRandomness(sqlite3_vfs* vfs, int size, char* out) {
    return realVfs(vfs)->xRandomness(realVfs(vfs), size, out);
}
int vfsSleep(sqlite3_vfs* vfs, int microseconds) {
    return realVfs(vfs)->xSleep(realVfs(vfs), microseconds);
}
int vfsCurrentTime(sqlite3_vfs* vfs, double* out) {
    return realVfs(vfs)->xCurrentTime(realVfs(vfs), out);
}
int vfsGetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return realVfs(vfs)->xGetLastError(realVfs(vfs), size, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return realVfs(vfs)->xCurrentTimeInt64(realVfs(vfs), out);
}

sqlite3_vfs* registerCheckedVfs() {
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    if (real == nullptr) return nullptr;
    static sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    vfs.szOsFile = kCheckedFileSize + real->szOsFile;
    vfs.mxPathname = real->mxPathname;
    vfs.zName = "wurlo-checked-pages";
    vfs.pAppData = real;
    vfs.xOpen = vfsOpen;
    vfs.xDelete = vfsDelete;
    vfs.xAccess = vfsAccess;
    vfs.xFullPathname = vfsFullPathname;
    vfs.xDlOpen = vfsDlOpen;
    vfs.xDlError = vfsDlError;
    vfs.xDlSym = vfsDlSym;
    vfs.xDlClose = vfsDlClose;
    vfs.xRandomness = vfsRandomness;
    vfs.xSleep = vfsSleep;
    vfs.xCurrentTime = vfsCurrentTime;
    vfs.xGetLastError = vfsGetLastError;
    vfs.xCurrentTimeInt64 =
        real->iVersion >= 2 && real->xCurrentTimeInt64 != nullptr ? vfsCurrentTimeInt64 : nullptr;
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) return nullptr;
    return &vfs;
}

}  // namespace

const char* checkedPagesVfs() {
    static sqlite3_vfs* const vfs = registerCheckedVfs();
    return vfs != nullptr ? vfs->zName : nullptr;
}

bool reserveChecksumBytes(sqlite3* db) {
    int bytes = kChecksumBytes;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &bytes) == SQLITE_OK;
}

bool pagesCarryChecksums(sqlite3* db) {
    int bytes = -1;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &bytes) == SQLITE_OK &&
           bytes == kChecksumBytes;
}

}  // namespace wurlo::index
