#include "common/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/run_error.h"

namespace qm {

int DosErrorFromErrno(int err, bool writing) {
    switch (err) {
        case ENOENT: return 2;
        case ENOTDIR: return 3;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return 5;
        default: return writing ? 101 : 100;
    }
}

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

bool Exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

}  // namespace

std::string ResolvePath(std::string_view path) {
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty() || Exists(p)) return p;
    std::string out;
    size_t i = 0;
    if (p[0] == '/') {
        out = "/";
        i = 1;
    }
    bool lost = false;  // once a component is missing, the rest is kept as written
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string comp = p.substr(i, j - i);
        if (!comp.empty()) {
            std::string base = out.empty() ? "." : out;
            std::string candidate = out + comp;
            if (!lost && !Exists(candidate) && comp != "." && comp != "..") {
                std::string found;
                if (DIR* d = opendir(base.c_str())) {
                    while (dirent* e = readdir(d)) {
                        if (EqualNoCase(e->d_name, comp)) {
                            found = e->d_name;
                            break;
                        }
                    }
                    closedir(d);
                }
                if (found.empty()) lost = true;
                else candidate = out + found;
            }
            out = candidate;
        }
        if (j < p.size()) out += '/';
        i = j + 1;
    }
    return out;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return std::nullopt;
    }
    // Read into one buffer of the file's size: growing a buffer would hold
    // the old and the new at once.
    std::string data(S_ISREG(st.st_mode) && st.st_size > 0 ? size_t(st.st_size) : 0, '\0');
    size_t got = std::fread(data.data(), 1, data.size(), f);
    data.resize(got);
    char buf[4096];  // whatever is more than it was (a file still growing, a device)
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) throw RunError(100, "read error: " + path);
    return data;
}

std::string ReadFileStart(const std::string& path, size_t size) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw RunError(DosErrorFromErrno(errno, false), "cannot open " + path);
    std::string bytes(size, '\0');
    size_t got = 0;
    int err = 0;
    while (got < size) {
        ssize_t n = read(fd, bytes.data() + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    close(fd);
    if (err) throw RunError(DosErrorFromErrno(err, false), "cannot read " + path);
    bytes.resize(got);
    return bytes;
}

std::vector<std::string_view> SplitTextLineViews(std::string_view data, bool* crlf) {
    // ^Z is DOS's end-of-file mark only as the last byte; elsewhere it is text.
    if (!data.empty() && data.back() == '\x1A') data.remove_suffix(1);
    std::vector<std::string_view> lines;
    bool first = true;
    if (crlf) *crlf = false;
    const char* p = data.data();
    const size_t size = data.size();
    size_t start = 0, lf = 0, cr = 0;
    bool crFound = false;  // `cr` is the next CR at or after it, or size
    while (start < size) {
        // The next LF and the next CR, found by memchr rather than byte by
        // byte, each again only once the line start has passed it (a file
        // without CR is searched for one once).
        if (lf < start) lf = start;
        if (lf < size && p[lf] != '\n') {
            const void* at = std::memchr(p + lf, '\n', size - lf);
            lf = at ? size_t(static_cast<const char*>(at) - p) : size;
        }
        if (!crFound || cr < start) {
            const void* at = std::memchr(p + start, '\r', size - start);
            cr = at ? size_t(static_cast<const char*>(at) - p) : size;
            crFound = true;
        }
        const size_t end = std::min(cr, lf);
        if (end == size) break;  // no line end: the rest is the last line
        lines.push_back(data.substr(start, end - start));
        const bool pair = p[end] == '\r' && end + 1 < size && p[end + 1] == '\n';
        if (first && crlf) *crlf = pair;
        first = false;
        start = end + (pair ? 2 : 1);
    }
    if (start < size) lines.push_back(data.substr(start));
    return lines;
}

std::vector<std::string> SplitTextLines(std::string_view data, bool* crlf) {
    std::vector<std::string_view> views = SplitTextLineViews(data, crlf);
    return std::vector<std::string>(views.begin(), views.end());
}

namespace {

int WriteAll(int fd, std::string_view contents) {
    const char* p = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t w = write(fd, p, left);
        if (w < 0) {
            if (errno != EINTR) return errno;
        } else {
            p += w;
            left -= size_t(w);
        }
    }
    return 0;
}

int PwriteAll(const InPlaceFileOps* ops, int fd, std::string_view bytes, off_t at) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = ops && ops->write ? ops->write(fd, bytes.data() + done, bytes.size() - done, at + off_t(done))
                                      : pwrite(fd, bytes.data() + done, bytes.size() - done, at + off_t(done));
        if (w < 0) {
            if (errno != EINTR) return errno;
        } else if (w == 0) {
            return EIO;
        } else {
            done += size_t(w);
        }
    }
    return 0;
}

// Copies `size` bytes from the start of `from` to the start of `to`.
int CopyContents(const InPlaceFileOps* ops, int from, int to, off_t size) {
    std::vector<char> buf(size_t(std::min<off_t>(size, 1 << 16)) + 1);
    off_t at = 0;
    while (at < size) {
        ssize_t n = pread(from, buf.data(), size_t(std::min<off_t>(off_t(buf.size()), size - at)), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;  // the file got shorter under us
        if (int err = PwriteAll(ops, to, std::string_view(buf.data(), size_t(n)), at)) return err;
        at += n;
    }
    return 0;
}

// A private copy of the old contents (mode 0600, a new file of its own) in
// the file's directory, else in the temporary directory. Returns its
// descriptor, or -1 with errno.
int KeepOldContents(const std::string& path, int fd, off_t size, std::string& keptAt) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const char* tmp = std::getenv("TMPDIR");
    const std::string tmpDir = tmp && *tmp ? tmp : "/tmp";
    int err = 0;
    for (const std::string& candidate :
         {dir + "/" + base + ".qm-old-XXXXXX", tmpDir + "/" + base + ".qm-old-XXXXXX", tmpDir + "/qm-old-XXXXXX"}) {
        std::vector<char> name(candidate.begin(), candidate.end());
        name.push_back('\0');
        const int copy = mkostemp(name.data(), O_CLOEXEC);
        if (copy < 0) {
            err = errno;
            continue;
        }
        err = CopyContents(nullptr, fd, copy, size);
        if (!err && fsync(copy) != 0) err = errno;
        if (!err) {
            keptAt = name.data();
            return copy;
        }
        close(copy);
        unlink(name.data());
    }
    errno = err;
    return -1;
}

// Signals that would end the process halfway wait until the file is whole
// again; a write past the file-size limit fails instead of killing.
class HoldSignals {
public:
    HoldSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP}) sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
        // Ignored, not blocked: a blocked one would wait and kill afterwards.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &oldXfsz_);
    }
    ~HoldSignals() {
        sigaction(SIGXFSZ, &oldXfsz_, nullptr);
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    HoldSignals(const HoldSignals&) = delete;
    HoldSignals& operator=(const HoldSignals&) = delete;

private:
    sigset_t old_;
    struct sigaction oldXfsz_ {};
};

}  // namespace

int WriteFileInPlace(const std::string& path, std::string_view contents, const InPlaceFileOps* ops) {
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISREG(st.st_mode) ? errno : EINVAL;
        close(fd);
        return err;
    }
    HoldSignals hold;
    const off_t oldSize = st.st_size, newSize = off_t(contents.size());
    const auto giveBackReserve = [&] {
        if (newSize > oldSize) fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, oldSize, newSize - oldSize);
    };
    const auto putTimesBack = [&] {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        (void)futimens(fd, times);  // only the owner may; the text is what counts
    };
    // The blocks the longer text needs, taken before a byte changes, so
    // that a full disk refuses the save rather than cutting it.
    bool reserved = newSize <= oldSize;
    if (!reserved) {
        int err = ops && ops->reserve ? ops->reserve(fd, oldSize, newSize - oldSize)
                                      : (fallocate(fd, FALLOC_FL_KEEP_SIZE, oldSize, newSize - oldSize) == 0 ? 0 : errno);
        if (err == 0) {
            reserved = true;
        } else if (err != EOPNOTSUPP && err != ENOSYS) {
            giveBackReserve();
            putTimesBack();
            close(fd);
            return err;
        }
    }
    std::string keptAt;
    const int kept = KeepOldContents(path, fd, oldSize, keptAt);
    if (kept < 0) {
        const int err = errno;
        giveBackReserve();
        putTimesBack();
        close(fd);
        return err;
    }
    int err = 0;
    // Where the blocks could not be reserved, the part past the old end is
    // written first: a full disk then stops the save before the old text changes.
    if (!reserved) err = PwriteAll(ops, fd, contents.substr(size_t(oldSize)), oldSize);
    if (!err && !reserved && fsync(fd) != 0) err = errno;
    if (!err) err = PwriteAll(ops, fd, reserved ? contents : contents.substr(0, size_t(oldSize)), 0);
    if (!err && ftruncate(fd, newSize) != 0) err = errno;
    if (!err && fsync(fd) != 0) err = errno;
    if (err) {
        // The old text back over what was written; the copy stays where
        // this fails, the user's old text in it.
        int lost = CopyContents(nullptr, kept, fd, oldSize);
        if (!lost && ftruncate(fd, oldSize) != 0) lost = errno;
        giveBackReserve();
        if (!lost && fsync(fd) != 0) lost = errno;
        putTimesBack();
        close(kept);
        if (!lost) unlink(keptAt.c_str());
        close(fd);
        return err;
    }
    close(kept);
    unlink(keptAt.c_str());
    if (close(fd) != 0) return errno;
    return 0;
}

namespace {

int WriteInPlace(const std::string& path, std::string_view contents) { return WriteFileInPlace(path, contents); }

}  // namespace

namespace {

// When this process started, in wall-clock seconds.
double ProcessStartTime() {
    std::optional<std::string> stat = ReadWholeFile("/proc/self/stat");
    if (!stat) return 0;
    // The fields after the command's name, which ends at the last ")".
    size_t at = stat->rfind(')');
    if (at == std::string::npos) return 0;
    std::string rest = stat->substr(at + 2);
    unsigned long long ticks = 0;
    int field = 3;
    for (size_t i = 0; i < rest.size() && field <= 22; ++field) {
        size_t end = rest.find(' ', i);
        if (field == 22) ticks = std::strtoull(rest.c_str() + i, nullptr, 10);
        if (end == std::string::npos) break;
        i = end + 1;
    }
    struct timespec real {}, boot {};
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double sinceBoot = double(ticks) / double(sysconf(_SC_CLK_TCK));
    return double(real.tv_sec) + real.tv_nsec / 1e9 - (double(boot.tv_sec) + boot.tv_nsec / 1e9 - sinceBoot);
}

bool IsTemporaryName(std::string_view name) {
    constexpr std::string_view prefix = ".qm-";
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

}  // namespace

void RemoveLeftTemporaries(const std::string& directory) {
    DIR* d = opendir(directory.c_str());
    if (!d) return;
    const double started = ProcessStartTime();
    const int dirFd = dirfd(d);
    while (dirent* e = readdir(d)) {
        if (!IsTemporaryName(e->d_name)) continue;
        struct stat st;
        if (fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Only a file this user's editor made and dropped before this one
        // started: a save running beside us is newer.
        if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1) continue;
        if (double(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9 >= started) continue;
        unlinkat(dirFd, e->d_name, 0);
    }
    closedir(d);
}

int WriteFileAtomic(const std::string& path, std::string_view contents) {
    // The rename would get past a read-only file: a file the user may not
    // write is not replaced.
    struct stat st;
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return EISDIR;
    // A FIFO, a device or a socket is never replaced by a regular file.
    if (exists && !S_ISREG(st.st_mode)) return EINVAL;
    if (exists && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    std::string dir = ".";
    if (size_t slash = path.rfind('/'); slash != std::string::npos) dir = slash == 0 ? "/" : path.substr(0, slash);
    RemoveLeftTemporaries(dir);
    // Another name for the same file would be cut off by a rename.
    if (exists && S_ISREG(st.st_mode) && st.st_nlink > 1) return WriteInPlace(path, contents);
    std::string tmpl = dir + "/.qm-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        const int err = errno;
        // The directory takes no new file, but the file itself may be written.
        if (exists && S_ISREG(st.st_mode) && (err == EACCES || err == EPERM || err == EROFS))
            return WriteInPlace(path, contents);
        return err;
    }
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
        // A new file that cannot have the old one's owner and group would
        // change them: the old file is written in place instead.
        if ((st.st_uid != geteuid() || st.st_gid != getegid()) && fchown(fd, st.st_uid, st.st_gid) != 0 &&
            S_ISREG(st.st_mode)) {
            close(fd);
            unlink(name.data());
            return WriteInPlace(path, contents);
        }
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    int err = WriteAll(fd, contents);
    if (!err && fchmod(fd, mode) != 0) err = errno;
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    if (!err && rename(name.data(), path.c_str()) != 0) err = errno;
    if (err) unlink(name.data());
    return err;
}

namespace {

std::string DirectoryPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool OwnUid(uid_t uid) { return uid == geteuid() || uid == 0; }

}  // namespace

std::string WriteTarget(const std::string& path) {
    std::string p = path;
    bool followed = false;
    // As many links as the system itself follows.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = readlink(p.c_str(), buf.data(), buf.size());
        if (n <= 0 || size_t(n) >= buf.size()) break;
        std::string to(buf.data(), size_t(n));
        p = to[0] == '/' ? to : DirectoryPart(p) + "/" + to;
        followed = true;
    }
    if (!followed) return path;
    if (char* real = realpath(p.c_str(), nullptr)) {
        p = real;
        std::free(real);
    }
    return p;
}

bool IsSpecialFile(const std::string& path, std::string* kind) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return false;
    if (kind) {
        *kind = S_ISDIR(st.st_mode)    ? "a directory"
                : S_ISFIFO(st.st_mode) ? "a FIFO"
                : S_ISCHR(st.st_mode)  ? "a character device"
                : S_ISBLK(st.st_mode)  ? "a block device"
                : S_ISSOCK(st.st_mode) ? "a socket"
                                       : "not a regular file";
    }
    return true;
}

int OpenOwnFile(const std::string& path, bool* refused) {
    if (refused) *refused = false;
    auto refuse = [refused](int fd) {
        if (fd >= 0) close(fd);
        if (refused) *refused = true;
        errno = EPERM;
        return -1;
    };
    struct stat link;
    if (lstat(path.c_str(), &link) != 0) return -1;
    if (S_ISLNK(link.st_mode) && !OwnUid(link.st_uid)) return refuse(-1);
    // Non-blocking: a FIFO planted under the name must not hang the open.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !OwnUid(st.st_uid) || (st.st_mode & (S_IWGRP | S_IWOTH)))
        return refuse(fd);
    return fd;
}

std::optional<std::string> ReadOwnFile(const std::string& path, bool* refused) {
    const int fd = OpenOwnFile(path, refused);
    if (fd < 0) return std::nullopt;
    std::string data;
    char buf[8192];
    int err = 0;
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        data.append(buf, size_t(n));
    }
    close(fd);
    if (err) throw RunError(DosErrorFromErrno(err, false), "read error: " + path);
    return data;
}

bool InCurrentDirectory(const std::string& path) {
    struct stat dir, here;
    return stat(DirectoryPart(path).c_str(), &dir) == 0 && stat(".", &here) == 0 && dir.st_dev == here.st_dev &&
           dir.st_ino == here.st_ino;
}

mode_t SideFileMode(const std::string& messagePath) {
    struct stat st;
    if (messagePath.empty() || stat(messagePath.c_str(), &st) != 0) return 0600;
    return (st.st_mode & 0600) | S_IRUSR;
}

int OpenSideFile(const std::string& path, mode_t mode) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

namespace {

int WriteAndClose(int fd, std::string_view contents) {
    int err = WriteAll(fd, contents);
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    return err;
}

// A side file of the user's own (`st`, one link) replaced by a new one; where
// the directory takes no new file, written in place once it is sure to be
// that very file.
int ReplaceOwnSideFile(const std::string& path, const struct stat& st, std::string_view contents, mode_t mode) {
    std::string tmpl = DirectoryPart(path) + "/.qm-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd >= 0) {
        mode_t mask = umask(0);
        umask(mask);
        int err = fchmod(fd, mode & ~mask) != 0 ? errno : 0;
        const int written = WriteAndClose(fd, contents);
        if (!err) err = written;
        if (!err && rename(name.data(), path.c_str()) != 0) err = errno;
        if (err) unlink(name.data());
        return err;
    }
    if (errno != EACCES && errno != EPERM && errno != EROFS) return errno;
    fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ELOOP ? EEXIST : errno;
    struct stat now;
    if (fstat(fd, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino || !S_ISREG(now.st_mode) ||
        now.st_uid != geteuid() || now.st_nlink != 1) {
        close(fd);
        return EEXIST;
    }
    if (ftruncate(fd, 0) != 0) {
        const int err = errno;
        close(fd);
        return err;
    }
    return WriteAndClose(fd, contents);
}

}  // namespace

int CreateSideFile(const std::string& path, std::string_view contents, mode_t mode) {
    for (int tries = 0; tries < 3; ++tries) {
        struct stat st;
        if (lstat(path.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1) return EEXIST;
            return ReplaceOwnSideFile(path, st, contents, mode);
        }
        if (errno != ENOENT) return errno;
        const int fd = OpenSideFile(path, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;  // taken meanwhile: looked at again
            return errno;
        }
        const int err = WriteAndClose(fd, contents);
        if (err) unlink(path.c_str());
        return err;
    }
    return EEXIST;
}

std::string NumberedName(const std::string& name, int n) {
    if (n == 0) return name;
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string stem = hasExt ? name.substr(0, dot) : name;
    return stem + "-" + std::to_string(n) + (hasExt ? name.substr(dot) : std::string());
}

int CreateSideFileFree(const std::string& name, std::string_view contents, mode_t mode, std::string& written) {
    written.clear();
    for (int n = 0; n < 100; ++n) {
        const std::string candidate = NumberedName(name, n);
        const int err = CreateSideFile(candidate, contents, mode);
        if (err == 0) written = candidate;
        if (err != EEXIST) return err;
    }
    return EEXIST;
}

FileStamp StampOf(const std::string& path) {
    FileStamp f;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return f;
    f.exists = true;
    f.device = st.st_dev;
    f.inode = st.st_ino;
    f.size = st.st_size;
    f.modifiedNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    return f;
}

long long FileSize(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

std::string ExecutableDirectory() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string p(buf, size_t(n));
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "./" : p.substr(0, slash + 1);
}

}  // namespace qm
