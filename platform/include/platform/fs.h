// Device file systems: "romfs:/..." (read-only assets) and "sdmc:/..." (the SD card).
// The game never builds host paths: it passes device paths to the calls below, which
// the layer maps to the host's folders (--romfs and --sdmc).
#pragma once

#include <cstdio>
#include <dirent.h>
#include <vector>

#include "platform/types.h"

// ---- archive-level calls, as the log uses them to create its directories ----

typedef u64 FS_Archive;

enum FS_ArchiveID { ARCHIVE_SDMC = 9 };
enum FS_PathType { PATH_EMPTY = 1, PATH_ASCII = 3 };

struct FS_Path {
    FS_PathType type;
    u32 size;
    void const* data;
};

// Builds a path record over `path` (not copied; must outlive the call it is used in).
FS_Path fsMakePath(FS_PathType type, void const* path);
// Opens the SD archive; fails for any other archive.
Result FSUSER_OpenArchive(FS_Archive* archive, FS_ArchiveID id, FS_Path path);
// Opens a directory of the archive ("/3ds/"); fails when it does not exist.
Result FSUSER_OpenDirectory(Handle* handle, FS_Archive archive, FS_Path path);
Result FSDIR_Close(Handle handle);
// Creates one directory level; fails when the parent is missing or it exists.
Result FSUSER_CreateDirectory(FS_Archive archive, FS_Path path, u32 attributes);
Result FSUSER_CloseArchive(FS_Archive archive);

// ---- the read-only asset file system ----

// "romfs:/" is readable whether mounted or not; these keep the device's call order.
// name is null on the device's default mount.
Result romfsMount(char const* name);
Result romfsUnmount(char const* name);

// ---- stdio-level wrappers over device paths ----

// access(2) on a device path (F_OK, R_OK, W_OK).
int devAccess(char const* path, int mode);
// opendir on a device path; entries are read with readdir/closedir as usual.
DIR* devOpendir(char const* path);
// rename(2) between two paths of the same device file system.
int devRename(char const* from, char const* to);
// remove(3) on a device path.
int devRemove(char const* path);

// ---- whole files, and replacing a file so that it survives a crash or a power cut ----

// Reads a whole file into `out` when it is a regular file (symlinks followed) of at most
// maxBytes bytes; a FIFO, a device or a folder is refused without blocking. 0 on success;
// otherwise -1 with errno set (EINVAL: not a regular file, EFBIG: larger than maxBytes) and
// `out` empty.
int devReadFile(char const* path, size_t maxBytes, std::vector<char>& out);
// Opens for writing ("w" or "wb", plus "x": the name must be free, and a symlink there is not
// followed) onto a regular file or none: a FIFO or a device there is refused without blocking
// (null, errno EINVAL). "romfs:/" is read-only: refused (null, errno EROFS).
FILE* devFopenWrite(char const* path, char const* mode);
// fflush then fsync: once it returns 0, the file's bytes are on the storage (power cut safe).
int devSyncFile(FILE* file);
// Flushes a folder's entries (a rename into it, a new name) to the storage; 0 on success.
int devSyncDir(char const* path);
// Gives the entry at `from` (of any kind; a symlink itself, not its target) the further name
// `to` in the same folder, never replacing what is there (errno EEXIST): a hard link where
// the file system has them (both names then stay), a rename otherwise (only `to` stays).
// Needs no free space.
int devKeepAs(char const* from, char const* to);

// ---- sharing the card with another copy of the program ----

// Takes an advisory lock on the file at `path` (created when missing; a regular file only,
// a symlink not followed), shared by every process that locks the same file and excluding
// any other holder, another thread of this process included. Waits for it at most timeoutMs
// milliseconds of real time (negative: however long it takes; 0: not at all). A handle (>= 0)
// to pass to devUnlock, or -1 with errno set (EWOULDBLOCK: held elsewhere all that time).
int devLock(char const* path, int timeoutMs);
// Releases a lock taken with devLock; -1 is ignored.
void devUnlock(int lock);
// Opens a file (truncated, created when missing; a regular file only, never blocking on a
// FIFO) for appending: each devAppend lands whole at the file's end, whoever else appends to
// it. A handle (>= 0), or -1 with errno set.
int devOpenAppend(char const* path);
// Writes the bytes in one call (the rest again only if the system took part of them).
// 0 when all were written.
int devAppend(int file, char const* data, size_t size);
void devCloseAppend(int file);
// A number that no other running copy of the program has (its process id): for names of its
// own on a shared card.
unsigned devRunTag();
