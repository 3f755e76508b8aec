/*
 * Wraps POSIX calls for reading, querying and replacing files. A write goes to a locked temporary
 * beside the target, is flushed, and is then renamed over it; the clean-up recognises such
 * temporaries by their name and uses the lock to tell abandoned ones from those in use. Failures
 * come back as return values, and only the writer logs them.
 */
#include "engine/io/files.h"

#include "engine/core/log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shared by the writer and the clean-up; if the two differed, leftovers would never be found.
constexpr const char* TEMPORARY_MARK = ".tmp-";

// Owns one descriptor and closes it on every return path. A negative value means nothing is open.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

bool write_fully(int fd, const char* data, size_t size) {
    while (size > 0) {
        // write may accept fewer bytes than asked, so the loop goes on from where it stopped.
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A signal interrupted the call before anything was written; trying again is correct.
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

Files::ReadResult Files::read_all(const std::string& path, std::string& out, size_t max_bytes) {
    out.clear();
    struct stat st {};
    // ENOTDIR means a parent in the path is a plain file, so the wanted file cannot exist either.
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::MISSING : ReadResult::FAILED;
    // Only regular files: a folder, a pipe or a device must not block or flood the reader.
    if (!S_ISREG(st.st_mode)) return ReadResult::FAILED;
    if (uint64_t(st.st_size) > max_bytes) return ReadResult::TOO_LARGE;
    // Should a pipe take the file's place after the stat, O_NONBLOCK keeps open from waiting for a
    // writer.
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (f.fd < 0) return errno == ENOENT ? ReadResult::MISSING : ReadResult::FAILED;
    // Asks the open descriptor itself, because the path may by now name something else than at the
    // first stat.
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return ReadResult::FAILED;
    std::string data;
    // Running out of memory while the text grows is reported as FAILED instead of escaping as an
    // exception.
    try {
        data.reserve(size_t(st.st_size));
        char buf[65536];
        while (true) {
            ssize_t n = ::read(f.fd, buf, sizeof(buf));
            if (n < 0) {
                if (errno == EINTR) continue;
                return ReadResult::FAILED;
            }
            if (n == 0) break;
            if (data.size() + size_t(n) > max_bytes) return ReadResult::TOO_LARGE;  // it grew while read
            data.append(buf, size_t(n));
        }
    } catch (...) {
        return ReadResult::FAILED;
    }
    out = std::move(data);
    return ReadResult::OK;
}

bool Files::exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link exists here while is_file says no.
    return ::lstat(path.c_str(), &st) == 0;
}

bool Files::is_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Files::is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t Files::modified_time(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return int64_t(st.st_mtim.tv_sec) * 1000000000LL + int64_t(st.st_mtim.tv_nsec);
}

std::string Files::folder_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool Files::make_folders(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The final state decides, not the error code: a folder that was already there counts as
    // success.
    return is_folder(path);
}

int Files::remove_stale_temporaries(const std::string& folder, const std::string& ending) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string mark = ending + TEMPORARY_MARK;
    int removed = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        // mkstemp's six characters follow the mark, nothing else.
        const size_t at = name.size() >= mark.size() + 6 ? name.size() - mark.size() - 6 : std::string::npos;
        if (at == std::string::npos || at == 0 || name.compare(at, mark.size(), mark) != 0) continue;
        if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
        Fd fd(::open(e.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (fd.fd < 0 || ::flock(fd.fd, LOCK_EX | LOCK_NB) != 0) continue;  // a save is writing it
        // Removed while the lock is held, so a writer waiting for that lock then finds a link
        // count of zero and starts over.
        if (::unlink(e.path().c_str()) == 0) ++removed;
    }
    return removed;
}

bool Files::write_atomic(const std::string& path, std::string_view bytes) {
    if (path.empty() || path.back() == '/') return false;
    if (is_folder(path)) return false;
    std::string folder = folder_of(path);
    std::string tmpl;
    int fd = -1;
    // The lock tells a start's clean-up that this file is still being written. Should the clean-up
    // have removed it before the lock was taken, a new one is made.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        // Rebuilt on each attempt because mkstemp replaces the X characters in place.
        tmpl = path + TEMPORARY_MARK + "XXXXXX";
        fd = ::mkstemp(tmpl.data());
        if (fd < 0) break;
        // Where the file system has no locks, the clean-up cannot take one either and leaves it.
        ::flock(fd, LOCK_EX);
        struct stat st {};
        // A link count of zero means the name is gone, and a later rename would have nothing to
        // move.
        if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        log_warn("Datei '%s' lässt sich nicht schreiben: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Keep the old file's permissions; a new file gets the usual ones.
    struct stat old {};
    // mkstemp creates the file for its owner alone, so the mode has to be set explicitly.
    mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);
    // The flush must precede the rename, or a crash could leave the final name pointing at
    // incomplete data.
    bool ok = write_fully(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // Saved at once, since close and unlink may overwrite errno before it is logged.
    int err = errno;
    // Some file systems report a write error only on close, so the rename waits for this result.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmpl.c_str());
        log_warn("Datei '%s' lässt sich nicht schreiben: %s", path.c_str(), std::strerror(err));
        return false;
    }
    // Make the rename itself durable; a failure here no longer risks the data.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) ::fsync(dir.fd);
    return true;
}
