/*
 * Runs the file helpers against a real file system and checks what is left behind: contents, mode,
 * owner, inode and stray files. Each file test builds its own temporary directory, prepares modes,
 * owners and links with plain system calls, and then calls the helper. Where permissions decide
 * the result, the call is made while a test::AsNobody object lives, because root passes permission
 * checks; the setup therefore has to come first. The last test needs no files and compares the two
 * line splitters on the same table.
 */
#include "common/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/as_nobody.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

// Follows symbolic links. The struct starts zeroed because a failed call is not reported to the
// caller.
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
        // Told by the inode number: writing in place keeps it, while an atomic save puts another
        // file under the name.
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
        // The second name goes into the parent directory, so the entry count of sub at the end is
        // 1 for the hard-link case too.
        const std::string sub = dir / "d", file = sub + "/m.msg", link = dir / "link.msg";
        std::filesystem::create_directories(sub);
        // Longer than the new text on purpose: a write in place that did not shorten the file
        // would leave "new contents that are longer".
        dir.Write("d/m.msg", "old contents that are longer");
        if (c.hardLink) {
            ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
        }
        chmod(file.c_str(), c.fileMode);
        // The paths that are to be the user's own. In the other-owner case the file is left out,
        // so it stays root's and can be written only through its group.
        std::vector<std::string> mine = {dir.path(), sub};
        if (!c.otherOwner) {
            mine.push_back(file);
        } else if (geteuid() == 0) {
            ASSERT_EQ(chown(file.c_str(), 0, 65534), 0);  // root's, group nogroup
        }
        // Only now, when everything in sub exists: mode 0555 would keep an ordinary user from
        // creating the file or the link.
        chmod(sub.c_str(), c.dirMode);
        struct stat before {};
        {
            test::AsNobody nobody(mine);
            ASSERT_TRUE(nobody.ok());
            // Taken after AsNobody is set up, so the owner and group compared below are the ones
            // the save itself found.
            before = Stat(file);
            // Without root the chown above did not happen, the file is the runner's own, and this
            // case cannot be staged.
            if (c.otherOwner && geteuid() != 0 && before.st_uid == geteuid()) GTEST_SKIP() << "needs root";
            EXPECT_EQ(WriteFileAtomic(file, "new"), 0);
        }
        const struct stat after = Stat(file);
        EXPECT_EQ(dir.Read("d/m.msg"), "new");
        EXPECT_EQ(after.st_mode & 07777, c.fileMode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
        if (c.hardLink) {
            EXPECT_EQ(dir.Read("link.msg"), "new");
        }
        // Gives back write permission on sub, without which an ordinary user could not remove the
        // file in it.
        chmod(sub.c_str(), 0755);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sub), {}), 1) << "no temporary file left";
    }
}

// Both ways of saving are closed: replacing the file needs a writable directory (0555 here), and
// writing in place needs a writable file (0444). The answer is the error number itself, and the
// old text must not have been cut before the refusal.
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
        // The name that is removed is .qm- and six letters or digits. Five characters, a ! among
        // them, or anything in front of .qm- is enough for the file to be kept.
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
        // Four cases share the name .qm-Ab3xZ9, so the flags go into the trace to tell them apart.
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
        if (c.otherUser) {
            ASSERT_EQ(lchown(left.c_str(), 65534, 65534), 0);
        }
        // Access time, then modification time, in seconds since the epoch; one billion lies long
        // before this process started.
        const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
        if (c.old) {
            // Dates the link itself. If the target were dated instead, the link would still look
            // new and would be kept for its age, not for being a link.
            ASSERT_EQ(utimensat(AT_FDCWD, left.c_str(), past, AT_SYMLINK_NOFOLLOW), 0);
        }
        EXPECT_EQ(WriteFileAtomic(dir / "m.msg", "new"), 0);
        struct stat st {};
        // lstat looks at the name and not at a link's target, so a nonzero answer means that the
        // leftover itself is gone.
        EXPECT_EQ(lstat(left.c_str(), &st) != 0, c.removed);
        EXPECT_EQ(dir.Read("m.msg"), "new");
    }
}

// A side file is written only where nothing but the user's own regular file
// stands: a link, another user's file, a second name of a file or a
// directory is left as it was.
TEST(CreateSideFile, WritesOnlyOverTheUsersOwnFile) {
    struct Case {
        const char* what;
        std::function<bool(test::TempDir&)> make;  // false: cannot be set up here
        int err;
    };
    const Case cases[] = {
        {"no file yet", [](test::TempDir&) { return true; }, 0},
        {"the user's own file", [](test::TempDir& d) { d.Write("side", "old"); return true; }, 0},
        {"a link to the user's file",
         [](test::TempDir& d) { d.Write("victim", "old"); return symlink("victim", (d / "side").c_str()) == 0; },
         EEXIST},
        {"a dangling link", [](test::TempDir& d) { return symlink("victim", (d / "side").c_str()) == 0; }, EEXIST},
        {"another user's file",
         [](test::TempDir& d) {
             d.Write("side", "old");
             // Without root this is false before chown is tried, and the loop skips the case.
             return geteuid() == 0 && chown((d / "side").c_str(), 65534, 65534) == 0;
         },
         EEXIST},
        {"a second name of another file",
         [](test::TempDir& d) { d.Write("victim", "old"); return link((d / "victim").c_str(), (d / "side").c_str()) == 0; },
         EEXIST},
        {"a directory", [](test::TempDir& d) { return mkdir((d / "side").c_str(), 0700) == 0; }, EEXIST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        if (!c.make(dir)) continue;
        EXPECT_EQ(CreateSideFile(dir / "side", "new", 0640), c.err);
        if (c.err == 0) {
            EXPECT_EQ(dir.Read("side"), "new");
            // Checked for both successful cases, so a file that already stood there must end with
            // the requested mode too. A umask of 0022 takes nothing from 0640.
            EXPECT_EQ(Stat(dir / "side").st_mode & 0777, 0640u & ~0022u);
        }
        // For the dangling link no victim exists at first. Following the link would create one
        // holding "new", and this check would catch it.
        if (dir.Exists("victim")) {
            EXPECT_EQ(dir.Read("victim"), "old");
        }
    }
}

// A directory the user may not create files in: the user's own side file is
// written in place, a link of anyone's is not followed.
TEST(CreateSideFile, InADirectoryThatTakesNoNewFile) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    test::TempDir dir, mine(false);
    dir.Write("own", "old");
    const std::string victim = mine / "victim";
    { std::ofstream(victim) << "precious"; }
    ASSERT_EQ(symlink(victim.c_str(), (dir / "planted").c_str()), 0);
    // The directory is not in the list handed to AsNobody, so with 0755 the second user can look
    // names up in it but not create any.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    // The link's target is listed as the user's own, so permissions would let a write through; the
    // EEXIST below must come from the link itself.
    test::AsNobody user({dir / "own", mine.path(), victim});
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(CreateSideFile(dir / "own", "new", 0600), 0);
    EXPECT_EQ(CreateSideFile(dir / "planted", "new", 0600), EEXIST);
    EXPECT_EQ(CreateSideFile(dir / "fresh", "new", 0600), EACCES);
    EXPECT_EQ(dir.Read("own"), "new");
    EXPECT_EQ(test::ReadWholeFile(victim), "precious");
}

TEST(CreateSideFile, FreeNamesAndModes) {
    test::TempDir dir;
    // A dangling link still occupies the name, so the free-name search has to move on to number 1
    // and must not create the target.
    ASSERT_EQ(symlink("elsewhere", (dir / "QMaster.Tmp").c_str()), 0);
    std::string written;
    EXPECT_EQ(CreateSideFileFree(dir / "QMaster.Tmp", "x", 0600, written), 0);
    EXPECT_EQ(written, dir / "QMaster-1.Tmp");
    EXPECT_FALSE(dir.Exists("elsewhere"));
    // The number goes before the extension of the last path component only; the dot in the
    // directory a.b does not count. Number 0 leaves the name unchanged.
    EXPECT_EQ(NumberedName("a.b/c", 2), "a.b/c-2");
    EXPECT_EQ(NumberedName("QMaster.Del", 0), "QMaster.Del");

    struct {
        // The side file gets the owner's read and write bits of the message, with read always
        // added, and nothing for group or others: 0644 gives 0600, 0200 gives 0600, and 0 gives
        // 0400.
        mode_t message, side;
    } modes[] = {{0644, 0600}, {0600, 0600}, {0400, 0400}, {0200, 0600}, {0, 0400}};
    for (const auto& m : modes) {
        dir.Write("m.msg", "");
        ASSERT_EQ(chmod((dir / "m.msg").c_str(), m.message), 0);
        EXPECT_EQ(SideFileMode(dir / "m.msg"), m.side) << std::oct << m.message;
    }
    EXPECT_EQ(SideFileMode(dir / "missing.msg"), 0600u);
}

// A final line end closes the last line without opening an empty one. Only \r directly before \n
// forms a pair: a\r\r\nb has a lone \r and then a pair, while a\n\rb has two separate ends, and
// both give an empty line in the middle.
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
        // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
        // fails, also for text without any line end.
        bool crlf = !c.crlf;
        EXPECT_EQ(SplitTextLines(c.text, &crlf), c.lines) << testing::PrintToString(c.text);
        EXPECT_EQ(crlf, c.crlf) << testing::PrintToString(c.text);
        std::vector<std::string_view> views = SplitTextLineViews(c.text);
        // The views are copied into strings only to compare them; they must cut the text at the
        // same places.
        EXPECT_EQ(Lines(views.begin(), views.end()), c.lines) << testing::PrintToString(c.text);
    }
}

}  // namespace
}  // namespace qm
