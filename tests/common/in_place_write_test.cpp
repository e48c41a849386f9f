// Writing a file over its own bytes (another name links to it, the
// directory is read-only, its owner cannot be given to a new file) must
// leave the old or the new text whole, whatever fails on the way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "tests/support/small_tmpfs.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The message and a second name for it, so that the save must go in
// place; TMPDIR points into the test's own directory, where a copy of the
// old text that had no room beside the file goes.
struct LinkedMessage {
    test::TempDir dir{false};
    std::string sub = dir / "d", file = sub + "/m.msg", tmp = dir / "tmp";
    std::string oldTmpdir;
    bool hadTmpdir = false;

    LinkedMessage() {
        fs::create_directories(sub);
        fs::create_directories(tmp);
        if (const char* t = std::getenv("TMPDIR")) {
            hadTmpdir = true;
            oldTmpdir = t;
        }
        setenv("TMPDIR", tmp.c_str(), 1);
    }
    ~LinkedMessage() {
        if (hadTmpdir) setenv("TMPDIR", oldTmpdir.c_str(), 1);
        else unsetenv("TMPDIR");
    }
    void Create(const std::string& text) {
        dir.Write("d/m.msg", text);
        ASSERT_EQ(link(file.c_str(), (sub + "/link.msg").c_str()), 0);
        // A time in the past, so that a touched file shows.
        const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
    long long ModifiedSeconds() const {
        struct stat st {};
        stat(file.c_str(), &st);
        return st.st_mtim.tv_sec;
    }
    // The copies of old text left anywhere.
    std::vector<std::string> Copies() const {
        std::vector<std::string> found;
        for (const std::string& d : {sub, tmp})
            for (const auto& e : fs::directory_iterator(d))
                if (e.path().filename().string().find(".qm-old-") != std::string::npos ||
                    e.path().filename().string().starts_with("qm-old-"))
                    found.push_back(e.path());
        return found;
    }
};

const std::string kOld(3000, 'o');
const std::string kLonger(9000, 'L');
const std::string kShorter(1000, 's');
const std::string kSameSize(3000, 'S');
const std::string kEmpty;

// A failure at each step of the write, for a text longer and shorter than
// the old one: the old text and its time come back, no copy is left.
TEST(WriteFileInPlace, AFailureAnywherePutsTheOldTextBack) {
    struct Case {
        const char* what;
        const std::string& old;
        const std::string& text;
        int reserveError;       // what taking the blocks answers
        long long failAt;       // the write fails once this many bytes went (-1: never)
        int writeError;
        int result;
    } cases[] = {
        {"no room for the longer text", kOld, kLonger, ENOSPC, -1, 0, ENOSPC},
        {"disk full halfway", kOld, kLonger, 0, 4500, ENOSPC, ENOSPC},
        {"disk full halfway, shorter", kOld, kShorter, 0, 500, ENOSPC, ENOSPC},
        {"disk full halfway, the same size", kOld, kSameSize, 0, 1500, ENOSPC, ENOSPC},
        {"disk full halfway, an empty old file", kEmpty, kLonger, 0, 4500, ENOSPC, ENOSPC},
        {"read-only medium at once", kOld, kShorter, 0, 0, EIO, EIO},
        {"no reservation on this file system, full past the old end", kOld, kLonger, EOPNOTSUPP, 0, ENOSPC, ENOSPC},
        {"no reservation, full over the old text", kOld, kLonger, EOPNOTSUPP, 7000, EIO, EIO},
        {"everything works, longer", kOld, kLonger, 0, -1, 0, 0},
        {"everything works, shorter", kOld, kShorter, 0, -1, 0, 0},
        {"everything works, the old file empty", kEmpty, kShorter, 0, -1, 0, 0},
        {"everything works, the new text empty", kOld, kEmpty, 0, -1, 0, 0},
        {"no reservation, everything works", kOld, kLonger, EOPNOTSUPP, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkedMessage m;
        m.Create(c.old);
        long long written = 0;
        InPlaceFileOps ops;
        ops.reserve = [&](int, long long, long long) { return c.reserveError; };
        ops.write = [&](int fd, const void* p, size_t n, long long at) -> long {
            if (c.failAt >= 0 && written + (long long)n > c.failAt) {
                // What got through before the failure, as a real disk does.
                long part = long(c.failAt - written);
                if (part > 0) part = long(pwrite(fd, p, size_t(part), at));
                written = c.failAt + 1;
                if (part > 0) return part;
                errno = c.writeError;
                return -1;
            }
            written += (long long)n;
            return long(pwrite(fd, p, n, at));
        };
        EXPECT_EQ(WriteFileInPlace(m.file, c.text, &ops), c.result);
        const std::string now = m.dir.Read("d/m.msg");
        EXPECT_EQ(now.size(), (c.result ? c.old : c.text).size());
        EXPECT_TRUE(now == (c.result ? c.old : c.text)) << "the file is one text whole";
        EXPECT_EQ(m.dir.Read("d/link.msg"), now);
        if (c.result) {
            EXPECT_EQ(m.ModifiedSeconds(), 1000000000) << "the time is the old one";
        }
        EXPECT_TRUE(m.Copies().empty());
    }
}

// The process killed halfway through: the copy of the old text stays,
// private to the user.
TEST(WriteFileInPlace, AKilledSaveLeavesTheOldTextInACopy) {
    LinkedMessage m;
    m.Create(kOld);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InPlaceFileOps ops;
        ops.write = [](int fd, const void* p, size_t n, long long at) -> long {
            (void)!pwrite(fd, p, n / 2, at);
            raise(SIGKILL);
            return -1;
        };
        WriteFileInPlace(m.file, kLonger, &ops);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<std::string> copies = m.Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(fs::path(copies[0]).parent_path(), fs::path(m.sub)) << "beside the file";
    EXPECT_TRUE(test::ReadWholeFile(copies[0]) == kOld);
    struct stat st {};
    stat(copies[0].c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Signals that would end the editor, and the file-size limit, arrive while
// the text is written: the write finishes (or is undone) before the process goes.
TEST(WriteFileInPlace, SignalsAndTheSizeLimitNeverCutTheText) {
    struct Case {
        const char* what;
        int signal;               // raised halfway through the write (0: none)
        long long sizeLimit;      // RLIMIT_FSIZE (0: none)
        bool newText;             // what the file holds afterwards
    } cases[] = {
        {"SIGTERM halfway", SIGTERM, 0, true},
        {"SIGHUP halfway", SIGHUP, 0, true},
        {"the file-size limit between the old and the new size", 0, 6000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkedMessage m;
        m.Create(kOld);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (c.sizeLimit) {
                const struct rlimit limit = {rlim_t(c.sizeLimit), rlim_t(c.sizeLimit)};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            InPlaceFileOps ops;
            bool raised = false;
            ops.write = [&](int fd, const void* p, size_t n, long long at) -> long {
                if (c.signal && !raised) {
                    raised = true;
                    long part = long(pwrite(fd, p, n / 2, at));
                    raise(c.signal);
                    return part;
                }
                return long(pwrite(fd, p, n, at));
            };
            _exit(WriteFileInPlace(m.file, kLonger, &ops) == 0 ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.signal) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal);
        }
        else EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
        EXPECT_TRUE(m.dir.Read("d/m.msg") == (c.newText ? kLonger : kOld));
        EXPECT_TRUE(m.Copies().empty());
    }
}

TEST(WriteFileInPlace, AFullDiskKeepsTheOldTextWhole) {
    struct Case {
        const char* what;
        const std::string& text;
        int result;
    } cases[] = {
        {"a longer text does not fit: the old one stays, time and all", kLonger, ENOSPC},
        {"a shorter text fits in the old blocks; the copy goes to the temporary directory", kShorter, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkedMessage m;
        test::SmallTmpfs disk(m.sub, "64k");
        if (!disk.mounted()) GTEST_SKIP() << test::SmallTmpfs::kSkip;
        m.Create(kOld);
        disk.Fill();
        EXPECT_EQ(WriteFileAtomic(m.file, c.text), c.result);
        EXPECT_TRUE(m.dir.Read("d/m.msg") == (c.result ? kOld : c.text));
        EXPECT_EQ(m.dir.Read("d/link.msg"), m.dir.Read("d/m.msg"));
        if (c.result) {
            EXPECT_EQ(m.ModifiedSeconds(), 1000000000);
        }
        EXPECT_TRUE(m.Copies().empty());
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m.sub)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"filler", "link.msg", "m.msg"})) << "nothing else left on the disk";
    }
}

}  // namespace
}  // namespace qm
