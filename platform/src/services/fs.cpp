// File system calls on device paths, mapped onto the host's romfs and SD folders.
#include "platform/fs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/files.h"
#include "core/folders.h"
#include "core/handles.h"
#include "core/results.h"

using platform::DeviceFs;
using platform::Folders;

namespace {

// The single archive handle in use: opening hands it out, and the other archive calls compare
// against it.
constexpr FS_Archive SDMC_ARCHIVE = 0x5D;

std::string archivePath(FS_Path const& path) {
    if (path.type == PATH_EMPTY || path.data == nullptr) {
        return "/";
    }
    char const* s = static_cast<char const*>(path.data);
    // The copy ends at the first NUL or at the given size, whichever comes first, so data without
    // a terminator is not read past its end.
    return std::string(s, strnlen(s, path.size));
}

// The host path of a device path on the SD card, or empty with errno set.
std::string writablePath(char const* path) {
    platform::HostPath host = Folders::get().resolve(path != nullptr ? path : "");
    if (host.fs == DeviceFs::None) {
        errno = ENOENT;
        return {};
    }
    // Romfs paths are refused here, before any host call, so the callers below cannot change that
    // folder even where the host's permissions would allow it.
    if (host.fs == DeviceFs::Romfs) {
        errno = EROFS;
        return {};
    }
    return host.path;
}

} // namespace

FS_Path fsMakePath(FS_PathType type, void const* path) {
    // Path types other than ASCII, and a null path, keep this placeholder of one byte, the
    // terminator.
    FS_Path out{type, 1, ""};
    if (type == PATH_ASCII && path != nullptr) {
        out.data = path;
        // The size includes the terminator, so "/a" has size 3. The characters are not copied: the
        // caller's string must outlive the returned path.
        out.size = u32(std::strlen(static_cast<char const*>(path)) + 1);
    }
    return out;
}

Result FSUSER_OpenArchive(FS_Archive* archive, FS_ArchiveID id, FS_Path) {
    if (archive == nullptr || id != ARCHIVE_SDMC) {
        return platform::RESULT_INVALID;
    }
    *archive = SDMC_ARCHIVE;
    return 0;
}

Result FSUSER_OpenDirectory(Handle* handle, FS_Archive archive, FS_Path path) {
    if (handle == nullptr || archive != SDMC_ARCHIVE) {
        return platform::RESULT_INVALID;
    }
    std::string host = Folders::get().resolveSdmcArchive(archivePath(path));
    struct stat st {};
    // The directory must exist now, since nothing is opened on the host. The handle's object
    // records just its kind, not the path.
    if (host.empty() || stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return platform::RESULT_NOT_FOUND;
    }
    auto dir = std::make_shared<platform::KernelObject>();
    dir->kind = platform::KernelObject::Kind::Directory;
    *handle = platform::Handles::get().add(std::move(dir));
    return 0;
}

Result FSDIR_Close(Handle handle) {
    auto object = platform::Handles::get().find(handle);
    // The kind is checked so that a handle to some other object is refused here rather than
    // closed.
    if (!object || object->kind != platform::KernelObject::Kind::Directory) {
        return platform::RESULT_INVALID;
    }
    platform::Handles::get().close(handle);
    return 0;
}

Result FSUSER_CreateDirectory(FS_Archive archive, FS_Path path, u32) {
    if (archive != SDMC_ARCHIVE) {
        return platform::RESULT_INVALID;
    }
    std::string host = Folders::get().resolveSdmcArchive(archivePath(path));
    if (host.empty()) {
        return platform::RESULT_INVALID;
    }
    // Trailing slashes go before mkdir, so "/a/b//" creates "/a/b"; a lone "/" is left as it is.
    while (host.size() > 1 && host.back() == '/') {
        host.pop_back();
    }
    if (mkdir(host.c_str(), 0777) != 0) {
        // One level is created per call. A name already taken, by a folder or a file, is reported
        // as existing; other failures, such as a missing parent, all read as not found.
        return errno == EEXIST ? platform::RESULT_EXISTS : platform::RESULT_NOT_FOUND;
    }
    return 0;
}

Result FSUSER_CloseArchive(FS_Archive archive) {
    return archive == SDMC_ARCHIVE ? 0 : platform::RESULT_INVALID;
}

// The romfs folder is always readable; mounting only keeps the device's call order.
Result romfsMount(char const*) {
    return 0;
}
Result romfsUnmount(char const*) {
    return 0;
}

int devAccess(char const* path, int mode) {
    platform::HostPath host = Folders::get().resolve(path != nullptr ? path : "");
    if (host.fs == DeviceFs::None) {
        errno = ENOENT;
        return -1;
    }
    // Asking for write access to romfs fails whatever the host's own permissions say; read and
    // existence checks go on to the host.
    if (host.fs == DeviceFs::Romfs && (mode & W_OK) != 0) {
        errno = EROFS;
        return -1;
    }
    return access(host.path.c_str(), mode);
}

DIR* devOpendir(char const* path) {
    platform::HostPath host = Folders::get().resolve(path != nullptr ? path : "");
    if (host.fs == DeviceFs::None) {
        errno = ENOENT;
        return nullptr;
    }
    return opendir(host.path.c_str());
}

int devRename(char const* from, char const* to) {
    platform::HostPath a = Folders::get().resolve(from != nullptr ? from : "");
    platform::HostPath b = Folders::get().resolve(to != nullptr ? to : "");
    if (a.fs == DeviceFs::None || b.fs == DeviceFs::None) {
        errno = ENOENT;
        return -1;
    }
    // Moving between romfs and the SD card is refused as a move across devices, even if both
    // folders share one host file system. Past this check the two sides match, so testing one of
    // them for romfs is enough.
    if (a.fs != b.fs) {
        errno = EXDEV;
        return -1;
    }
    if (a.fs == DeviceFs::Romfs) {
        errno = EROFS;
        return -1;
    }
    // An existing target file is replaced, unlike in devKeepAs.
    return std::rename(a.path.c_str(), b.path.c_str());
}

int devRemove(char const* path) {
    platform::HostPath host = Folders::get().resolve(path != nullptr ? path : "");
    if (host.fs == DeviceFs::None) {
        errno = ENOENT;
        return -1;
    }
    if (host.fs == DeviceFs::Romfs) {
        errno = EROFS;
        return -1;
    }
    return std::remove(host.path.c_str());
}

int devReadFile(char const* path, size_t maxBytes, std::vector<char>& out) {
    // Cleared first, so a path that does not resolve leaves no old contents behind.
    out.clear();
    platform::HostPath host = Folders::get().resolve(path != nullptr ? path : "");
    if (host.fs == DeviceFs::None) {
        errno = ENOENT;
        return -1;
    }
    // The reader returns an errno value, or 0 on success, which is turned here into the -1 and
    // errno form of the other calls.
    int error = platform::readRegularFile(host.path, maxBytes, out);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return 0;
}

FILE* devFopenWrite(char const* path, char const* mode) {
    // Modes must start with w. Of the remaining letters x alone has an effect, making the call
    // fail when the file already exists.
    if (mode == nullptr || mode[0] != 'w') {
        errno = EINVAL;
        return nullptr;
    }
    std::string host = writablePath(path);
    if (host.empty()) {
        return nullptr;
    }
    bool exclusive = std::strchr(mode, 'x') != nullptr;
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no reader; that fails at once
    // instead.
    int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (exclusive ? O_EXCL : 0);
    // Not truncated before it is known to be a regular file.
    int fd = open(host.c_str(), flags, 0666);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    // Now known to be a regular file, it can be emptied, and the non-blocking flag needed just for
    // the open is taken off again.
    if (ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    // On success the stream owns the descriptor and fclose closes it. On failure it is still ours
    // to close, with errno saved because close may overwrite it.
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

int devSyncFile(FILE* file) {
    if (file == nullptr) {
        errno = EINVAL;
        return -1;
    }
    // Data still in the stream's own buffer is unknown to the kernel, so it must be flushed before
    // fsync can put it on disk.
    if (std::fflush(file) != 0) {
        return -1;
    }
    return fsync(fileno(file));
}

int devSyncDir(char const* path) {
    std::string host = writablePath(path);
    if (host.empty()) {
        return -1;
    }
    int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // Syncing a folder makes its entries durable: after a file is created or renamed, syncing the
    // file alone need not save its name.
    int result = fsync(fd);
    int error = errno;
    close(fd);
    errno = error;
    return result;
}

// Gives the entry a second name without overwriting anything. When the link works, both names
// remain; when a rename has to stand in, the old name is gone, so callers must accept either
// outcome.
int devKeepAs(char const* from, char const* to) {
    std::string a = writablePath(from);
    std::string b = writablePath(to);
    if (a.empty() || b.empty()) {
        return -1;
    }
    // A hard link of the entry itself (not what a symlink names); it never replaces.
    if (linkat(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), 0) == 0) {
        return 0;
    }
    // The target is taken, or the source or a parent folder is missing: a rename would not help,
    // so these errors are final.
    if (errno == EEXIST || errno == ENOENT) {
        return -1;
    }
    // Folders, and file systems without links: a rename that must not replace either.
#if defined(RENAME_NOREPLACE)
    if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // These two errors mean the flag is not supported here, so the plain check and rename below
    // are tried. Others, a taken target included, are returned.
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
#endif
    // (C libraries without renameat2 have only the check and then the rename.)
    struct stat st {};
    // lstat rather than stat, so that a symlink pointing nowhere also counts as a taken name.
    if (lstat(b.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(a.c_str(), b.c_str());
}

namespace {

// A regular file at the SD path, opened (created when missing) without following a symlink
// or blocking on a FIFO; -1 with errno set otherwise.
int openRegular(char const* path, int flags) {
    std::string host = writablePath(path);
    if (host.empty()) {
        return -1;
    }
    int fd = open(host.c_str(), flags | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

} // namespace

// Returns the descriptor that holds the lock, to be given to devUnlock, or -1. A negative timeout
// waits inside flock for as long as it takes, and zero tries once. The lock is advisory: it holds
// back just those who also call flock on the file.
int devLock(char const* path, int timeoutMs) {
    int fd = openRegular(path, O_RDWR);
    if (fd < 0) {
        return -1;
    }
    // A bounded wait polls, once a millisecond.
    int result = 0;
    for (int waited = 0;; ++waited) {
        result = flock(fd, LOCK_EX | (timeoutMs < 0 ? 0 : LOCK_NB));
        if (result == 0 || errno == EINTR) {
            if (result == 0) {
                break;
            }
            continue;
        }
        // With a timeout of 3, a lock held elsewhere is tried at counts 0, 1, 2 and 3 with a sleep
        // between tries, then given up with EWOULDBLOCK.
        if (errno != EWOULDBLOCK || waited >= timeoutMs) {
            break;
        }
        usleep(1000);
    }
    if (result != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

void devUnlock(int lock) {
    if (lock >= 0) {
        close(lock); // the lock goes with the last descriptor of its open file
    }
}

int devOpenAppend(char const* path) {
    int fd = openRegular(path, O_WRONLY | O_APPEND);
    // In spite of the append mode the file starts out empty. O_APPEND then places each write at
    // the current end of the file.
    if (fd >= 0 && ftruncate(fd, 0) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int devAppend(int file, char const* data, size_t size) {
    while (size > 0) {
        // A write may take part of the data: if 4 of 10 bytes go out, the loop continues with the
        // other 6. On a failure, what was written before stays in the file.
        ssize_t n = write(file, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as a failure too, since retrying without progress could loop forever.
        if (n <= 0) {
            return -1;
        }
        data += n;
        size -= size_t(n);
    }
    return 0;
}

unsigned devRunTag() {
    // The process id differs between processes running at the same time, but the system may reuse
    // it after one ends.
    return unsigned(getpid());
}

void devCloseAppend(int file) {
    // A -1 from a failed devOpenAppend may be passed in and is ignored.
    if (file >= 0) {
        close(file);
    }
}
