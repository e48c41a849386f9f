#include "common/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/as_nobody.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

struct stat Stat(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
}

// A saved file keeps its mode, owner and group; where a new file cannot
// have them, or the directory takes no temporary file, or another name
// links to it, it is written in place.
TEST(WriteFileAtomic, KeepsModeOwnerAndGroupAndWritesInPlaceWhereItMust) {
    struct Case {
        const char* what;
        mode_t dirMode, fileMode;
        bool otherOwner;  // the file belongs to root, its group may write it (as nobody)
        bool hardLink;
        bool inPlace;
    } cases[] = {
        {"an ordinary save is atomic", 0755, 0640, false, false, false},
        {"a read-only directory: in place", 0555, 0644, false, false, true},
        {"another owner: in place", 0775, 0664, true, false, true},
        {"a second hard link: in place, both names see it", 0755, 0600, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir(false);
        const std::string sub = dir / "d", file = sub + "/m.msg", link = dir / "link.msg";
        std::filesystem::create_directories(sub);
        dir.Write("d/m.msg", "old contents that are longer");
        if (c.hardLink) ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
        chmod(file.c_str(), c.fileMode);
        std::vector<std::string> mine = {dir.path(), sub};
        if (!c.otherOwner) mine.push_back(file);
        else if (geteuid() == 0) ASSERT_EQ(chown(file.c_str(), 0, 65534), 0);  // root's, group nogroup
        chmod(sub.c_str(), c.dirMode);
        struct stat before {};
        {
            test::AsNobody nobody(mine);
            ASSERT_TRUE(nobody.ok());
            before = Stat(file);
            if (c.otherOwner && geteuid() != 0 && before.st_uid == geteuid()) GTEST_SKIP() << "needs root";
            EXPECT_EQ(WriteFileAtomic(file, "new"), 0);
        }
        const struct stat after = Stat(file);
        EXPECT_EQ(dir.Read("d/m.msg"), "new");
        EXPECT_EQ(after.st_mode & 07777, c.fileMode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
        if (c.hardLink) EXPECT_EQ(dir.Read("link.msg"), "new");
        chmod(sub.c_str(), 0755);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sub), {}), 1) << "no temporary file left";
    }
}

TEST(WriteFileAtomic, RefusesWhatTheUserMayNotWrite) {
    test::TempDir dir(false);
    const std::string sub = dir / "d";
    std::filesystem::create_directories(sub);
    dir.Write("d/ro.msg", "old");
    chmod((sub + "/ro.msg").c_str(), 0444);
    chmod(sub.c_str(), 0555);
    test::AsNobody nobody({dir.path(), sub, sub + "/ro.msg"});
    ASSERT_TRUE(nobody.ok());
    EXPECT_EQ(WriteFileAtomic(sub + "/ro.msg", "new"), EACCES);
    EXPECT_EQ(WriteFileAtomic(sub + "/new.msg", "new"), EACCES) << "no new file in a read-only directory";
    EXPECT_EQ(dir.Read("d/ro.msg"), "old");
}

// A save killed halfway leaves its temporary file; the next save in that
// directory removes it, and nothing that is not surely such a leftover.
TEST(WriteFileAtomic, RemovesTheTemporaryFileAKilledSaveLeft) {
    struct Case {
        const char* name;
        bool old;         // written long before this process started
        bool symlink;
        bool otherUser;
        bool removed;
    } cases[] = {
        {".qm-Ab3xZ9", true, false, false, true},
        {".qm-Ab3xZ9", false, false, false, false},  // a save running beside us
        {".qm-Ab3xZ", true, false, false, false},
        {".qm-Ab3xZ!", true, false, false, false},
        {"m.msg.qm-Ab3xZ9", true, false, false, false},
        {".qm-old-Ab3xZ9", true, false, false, false},
        {".qm-Ab3xZ9", true, true, false, false},
        {".qm-Ab3xZ9", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.old ? " old" : " new") + (c.symlink ? " link" : "") +
                     (c.otherUser ? " another user's" : ""));
        if (c.otherUser && geteuid() != 0) continue;
        test::TempDir dir(false);
        const std::string left = dir / c.name;
        if (c.symlink) {
            dir.Write("target", "x");
            ASSERT_EQ(symlink((dir / "target").c_str(), left.c_str()), 0);
        } else {
            dir.Write(c.name, "half a message");
        }
        if (c.otherUser) ASSERT_EQ(lchown(left.c_str(), 65534, 65534), 0);
        const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
        if (c.old) ASSERT_EQ(utimensat(AT_FDCWD, left.c_str(), past, AT_SYMLINK_NOFOLLOW), 0);
        EXPECT_EQ(WriteFileAtomic(dir / "m.msg", "new"), 0);
        struct stat st {};
        EXPECT_EQ(lstat(left.c_str(), &st) != 0, c.removed);
        EXPECT_EQ(dir.Read("m.msg"), "new");
    }
}

TEST(SplitTextLines, EveryKindOfLineEnd) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::string text;
        Lines lines;
        bool crlf;
    };
    const Case cases[] = {
        {"", {}, false},
        {"one", {"one"}, false},
        {"one\n", {"one"}, false},
        {"one\ntwo", {"one", "two"}, false},
        {"one\r\ntwo\r\n", {"one", "two"}, true},
        {"one\rtwo\r", {"one", "two"}, false},
        {"one\ntwo\r\n", {"one", "two"}, false},  // the first line end tells
        {"\r\n\r\n", {"", ""}, true},
        {"\n\n\n", {"", "", ""}, false},
        {"a\r\r\nb", {"a", "", "b"}, false},
        {"a\rb\rc\nd", {"a", "b", "c", "d"}, false},
        {"a\n\rb", {"a", "", "b"}, false},
        {"text\n\x1A", {"text"}, false},  // DOS's end-of-file mark
        {"a\x1A" "b\n", {"a\x1A" "b"}, false},  // inside, it is text
        {"\x1A", {}, false},
        {"last\r", {"last"}, false},
    };
    for (const Case& c : cases) {
        bool crlf = !c.crlf;
        EXPECT_EQ(SplitTextLines(c.text, &crlf), c.lines) << testing::PrintToString(c.text);
        EXPECT_EQ(crlf, c.crlf) << testing::PrintToString(c.text);
        std::vector<std::string_view> views = SplitTextLineViews(c.text);
        EXPECT_EQ(Lines(views.begin(), views.end()), c.lines) << testing::PrintToString(c.text);
    }
}

}  // namespace
}  // namespace qm
