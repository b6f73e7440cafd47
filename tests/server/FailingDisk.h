/*
 * Wraps SQLite's default file layer under a second name, so a test that opens a database by that
 * name gets real files whose writes it can make fail. Install must run before such an open, since
 * it stores the system layer that Open later calls. Open puts the real file behind its own header
 * and hangs a forwarding method table on it; from then on SQLite's calls go through that table to
 * the real file. One process-wide flag, checked at each write, affects files that are already open
 * too.
 */
#pragma once
// A SQLite file layer over the system's that can turn into a full disk: while `full` is set every
// write of a database, journal or WAL file fails with SQLITE_FULL, as it does when the disk has
// no space left. Reads keep working.
#include <sqlite3.h>

#include <atomic>
#include <cstring>

struct FailingDisk {
    static constexpr const char* kName = "failing-disk";
    // Atomic, so a test thread can flip it while another thread is inside SQLite writing.
    static std::atomic<bool>& Full() {
        static std::atomic<bool> full{false};
        return full;
    }
    // Registers the layer once (not as the default).
    static void Install() {
        static bool done = [] {
            // Starting from a copy keeps the system layer's other entries, such as delete, access
            // and path handling, along with its private data. It is static because SQLite keeps
            // the pointer after registration.
            static sqlite3_vfs vfs = *sqlite3_vfs_find(nullptr);
            Base() = sqlite3_vfs_find(nullptr);
            vfs.zName = kName;
            // SQLite allocates this many bytes per open file, so the size must cover our header
            // and the system's own file object behind it. On a 64-bit build that is 16 bytes plus
            // the system's size.
            vfs.szOsFile = static_cast<int>(sizeof(File)) + Base()->szOsFile;
            vfs.xOpen = &Open;
            vfs.pNext = nullptr;
            sqlite3_vfs_register(&vfs, 0);
            return true;
        }();
        (void)done;
    }

  private:
    struct File {
        // Must stay the first member: SQLite passes a sqlite3_file pointer, which Real and Open
        // cast straight to File.
        sqlite3_file base;
        sqlite3_file* real;  // the system's file, placed right after this struct
    };
    static sqlite3_vfs*& Base() {
        static sqlite3_vfs* base = nullptr;
        return base;
    }
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        File* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        int rc = Base()->xOpen(Base(), name, file->real, flags, outFlags);
        // A null method table tells SQLite that there is no open file, so it will not call xClose
        // after a failed open.
        file->base.pMethods =
            rc == SQLITE_OK && file->real->pMethods ? Methods(file->real->pMethods) : nullptr;
        return rc;
    }
    static const sqlite3_io_methods* Methods(const sqlite3_io_methods* real) {
        // Built once, from the first file opened, which also fixes iVersion. The wrappers capture
        // nothing and look up the real file's table on each call, so files with different system
        // tables can share this one.
        static sqlite3_io_methods m = [real] {
            sqlite3_io_methods w{};
            w.iVersion = real->iVersion;
            w.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
            w.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
                return Real(f)->pMethods->xRead(Real(f), b, n, o);
            };
            w.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
                // Returns before the real file is touched, so a refused write leaves no partial
                // data. Truncate and sync still pass through when the flag is set.
                if (Full()) return SQLITE_FULL;
                return Real(f)->pMethods->xWrite(Real(f), b, n, o);
            };
            w.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) {
                return Real(f)->pMethods->xTruncate(Real(f), s);
            };
            w.xSync = [](sqlite3_file* f, int fl) { return Real(f)->pMethods->xSync(Real(f), fl); };
            w.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) {
                return Real(f)->pMethods->xFileSize(Real(f), s);
            };
            w.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
            w.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
            w.xCheckReservedLock = [](sqlite3_file* f, int* r) {
                return Real(f)->pMethods->xCheckReservedLock(Real(f), r);
            };
            w.xFileControl = [](sqlite3_file* f, int op, void* a) {
                return Real(f)->pMethods->xFileControl(Real(f), op, a);
            };
            w.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
            w.xDeviceCharacteristics = [](sqlite3_file* f) {
                return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
            };
            w.xShmMap = [](sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
                return Real(f)->pMethods->xShmMap(Real(f), pg, sz, ext, p);
            };
            w.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
                return Real(f)->pMethods->xShmLock(Real(f), o, n, fl);
            };
            w.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
            w.xShmUnmap = [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); };
            w.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
                return Real(f)->pMethods->xFetch(Real(f), o, n, p);
            };
            w.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
                return Real(f)->pMethods->xUnfetch(Real(f), o, p);
            };
            return w;
        }();
        return &m;
    }
};
