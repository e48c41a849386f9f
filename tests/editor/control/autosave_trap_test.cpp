#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "common/run_error.h"
#include "editor/control/error_trap.h"
#include "editor/control/main_loop.h"
#include "editor/message/writer.h"
#include "tests/editor/control/control_helpers.h"
#include "platform/scan_codes.h"
#include "tests/support/as_nobody.h"
#include "tests/support/key_names.h"

namespace qm::test {
namespace {

const Key kNoOp = NamedKey("Alt+Q");  // a key that does nothing

// The main loop waiting on a changed text while the fake clock runs; `stop`
// decides when to type a key that ends the wait.
struct Idle : ControlEditor {
    Idle() {
        dir.Write("msg.txt", "old\n");
        SetLines({"changed text"});
        ed.messageFileName = "msg.txt";
        ed.config.autosaveMinutes = 1;
        ed.config.screenSaverMinutes = 0;
    }
    void WaitUntil(int32_t seconds) {
        const int32_t start = machine.SecondsSinceMidnight();
        machine.onDry = [start, seconds](HeadlessMachine& m) {
            const int32_t now = m.SecondsSinceMidnight();
            if (now >= seconds && (seconds > start || now < start)) m.PushKey(kNoOp);
            return true;
        };
        MainLoopTurn(ed);
    }
};

// The copy goes to QMaster.Sav in the current directory, with or without a
// message name; the message file, the exit code and the saved mark stay.
TEST(Autosave, WritesItsCopyOneMinuteAfterTheFirstChange) {
    for (bool named : {true, false}) {
        SCOPED_TRACE(named);
        Idle t;
        if (!named) t.ed.messageFileName.clear();
        t.machine.SetTime(1000);
        t.ed.lastSaveTime = 1000;
        t.ed.documentSaved = false;
        t.WaitUntil(1059);
        EXPECT_FALSE(t.dir.Exists("QMaster.Sav"));
        t.WaitUntil(1062);
        EXPECT_EQ(t.dir.Read("QMaster.Sav"), "changed text");
        EXPECT_EQ(t.dir.Read("msg.txt"), "old\n");
        EXPECT_EQ(t.ed.exitCode, 1);
        EXPECT_FALSE(t.ed.documentSaved);
        EXPECT_EQ(t.ed.autosaveFile, t.dir / "QMaster.Sav");
        // An unchanged text is not written again ...
        t.dir.Write("QMaster.Sav", "marker");
        t.WaitUntil(1125);
        EXPECT_EQ(t.dir.Read("QMaster.Sav"), "marker");
        // ... a changed one replaces this run's own copy.
        t.SetLines({"changed again"});
        t.WaitUntil(1190);
        EXPECT_EQ(t.dir.Read("QMaster.Sav"), "changed again");
        EXPECT_FALSE(t.dir.Exists("QMaster-1.Sav"));
    }
}

TEST(Autosave, NothingWrittenForAnUnchangedText) {
    Idle t;
    t.machine.SetTime(1000);
    t.ed.documentSaved = true;
    t.WaitUntil(1200);
    EXPECT_EQ(t.dir.Read("msg.txt"), "old\n");
    EXPECT_FALSE(t.dir.Exists("QMaster.Sav"));
    EXPECT_EQ(t.ed.exitCode, 1);
}

TEST(Autosave, AnEarlierCopyIsKeptAndTheNewOneTakesAFreeName) {
    Idle t;
    t.dir.Write("qmaster.sav", "left by a crash");
    t.dir.Write("QMaster-1.Sav", "and another");
    t.machine.SetTime(1000);
    t.ed.lastSaveTime = 1000;
    t.ed.documentSaved = false;
    t.WaitUntil(1065);
    EXPECT_EQ(t.dir.Read("qmaster.sav"), "left by a crash");
    EXPECT_EQ(t.dir.Read("QMaster-1.Sav"), "and another");
    EXPECT_EQ(t.dir.Read("QMaster-2.Sav"), "changed text");
}

TEST(Autosave, StillWritesAcrossMidnight) {
    Idle t;
    t.machine.SetTime(86400 - 30);
    t.ed.lastSaveTime = 86400 - 30;
    t.ed.documentSaved = false;
    t.WaitUntil(45);  // the clock wrapped to 00:00:45
    EXPECT_EQ(t.dir.Read("QMaster.Sav"), "changed text");
}

TEST(Autosave, AFailedSaveIsTriedAgainAtTheNextWait) {
    Idle t;
    bool failing = true;
    int attempts = 0;
    t.ed.writeFileHook = [&](const std::string& path, std::string_view contents) {
        ++attempts;
        return failing ? EACCES : WriteFileAtomic(path, contents);
    };
    t.machine.SetTime(1000);
    t.ed.lastSaveTime = 1000;
    t.ed.documentSaved = false;
    // No place takes the copy: the error box; then the user's key is handled
    // before the save is tried again.
    std::string box;
    t.machine.onDry = [&](HeadlessMachine& m) {
        if (attempts > 0 && box.empty()) {
            box = m.ScreenText();
            m.PushKey(kEnterKey);  // error box
            m.PushKey(kNoOp);
        }
        return true;
    };
    MainLoopTurn(t.ed);  // waits, autosave fails, the key ends the wait
    EXPECT_NE(box.find("QMaster.Sav"), std::string::npos) << box;
    EXPECT_GE(attempts, 1);
    EXPECT_FALSE(t.dir.Exists("QMaster.Sav"));
    failing = false;
    t.machine.onDry = [&](HeadlessMachine& m) {
        if (t.dir.Exists("QMaster.Sav")) m.PushKey(kNoOp);
        return true;
    };
    MainLoopTurn(t.ed);
    EXPECT_EQ(t.dir.Read("QMaster.Sav"), "changed text");
    EXPECT_EQ(t.dir.Read("msg.txt"), "old\n");
}

// F12 after an autosave: the mail reader's file is as it gave it, the exit
// code says nothing was written, and the copy goes at the normal end. After
// a crash it stays.
TEST(Autosave, AbandonedReplyLeavesTheMessageFileAndTheCopyGoes) {
    for (bool crash : {false, true}) {
        SCOPED_TRACE(crash);
        ControlEditor t;
        ConfigRecord r = DefaultConfigRecord();
        r.autosaveMinutes = 1;
        r.screenSaverMinutes = 0;
        t.WriteConfig(r);
        t.dir.Write("golded.msg", "quoted\n");
        t.machine.SetTime(1000);
        int phase = 0;
        t.machine.onDry = [&](HeadlessMachine& m) {
            if (phase == 0) m.PushKey(Letter('x'));
            else if (phase == 1 && !t.dir.Exists("QMaster.Sav")) return true;  // the clock runs on
            else if (phase == 1 && crash) m.SimulateHangup(SIGHUP);
            else if (phase == 1) m.PushKey(kF12);
            else if (phase == 2) m.PushKey(Letter('y'));  // "leave without saving?"
            else m.PushKey(kEnterKey);
            ++phase;
            return true;
        };
        EXPECT_EQ(t.Run({t.dir / "golded.msg", "/E"}), 1);
        EXPECT_EQ(t.dir.Read("golded.msg"), "quoted\n");
        EXPECT_EQ(t.dir.Exists("QMaster.Sav"), crash);
    }
}

// F11 fails with a disk write error once: the error trap shows its window,
// waits for Enter and writes the rescue copy.
TEST(ErrorTrap, RunErrorShowsTheWindowAndRescuesTheText) {
    ControlEditor t;
    std::filesystem::create_directories(t.dir / "sub");
    t.dir.Write("sub/msg.txt", "original\n");
    bool thrown = false;
    t.ed.writeFileHook = [&](const std::string& path, std::string_view contents) -> int {
        if (!thrown) {
            thrown = true;
            throw RunError(101, "disk write error");
        }
        return WriteFileAtomic(path, contents);
    };
    t.Keys({kF11});
    std::string window;
    int keysInWindow = 0;
    t.machine.onDry = [&](HeadlessMachine& m) {
        window = m.ScreenText();
        // Only Enter closes the window.
        if (keysInWindow++ == 0) {
            m.PushKey(kEsc);
            m.PushKey(Letter('q'));
            return true;
        }
        m.PushKey(kEnterKey);
        return true;
    };
    EXPECT_EQ(t.Run({"sub/msg.txt"}), 1) << "the message file was not written";
    EXPECT_NE(window.find("תבותכב ,םושיב 101 רפסמ הלקת הערא"), std::string::npos) << window;
    EXPECT_NE(window.find("MSG.TXT ץבוקב רמשת העדוהה"), std::string::npos);
    EXPECT_EQ(keysInWindow, 2);
    EXPECT_NE(t.dir.Read("MSG.TXT").find("original"), std::string::npos) << t.dir.Read("MSG.TXT");
    EXPECT_EQ(t.dir.Read("sub/msg.txt"), "original\n");
    EXPECT_TRUE(t.machine.Blink());
}

TEST(ErrorTrap, RescueNeverReplacesTheMessageFileItself) {
    ControlEditor t;
    t.dir.Write("msg.txt", "mine\n");
    t.ed.messageFileName = "msg.txt";
    t.ed.documentLoaded = true;
    EXPECT_EQ(RescueFileName(t.ed), "QMaster.Err");  // MSG.TXT would find msg.txt
    t.ed.messageFileName = t.dir / "msg.txt";
    EXPECT_EQ(RescueFileName(t.ed), "QMaster.Err");
    t.ed.messageFileName = "/elsewhere/golded.msg";
    EXPECT_EQ(RescueFileName(t.ed), "GOLDED.MSG");
    t.ed.documentLoaded = false;  // nothing loaded yet
    EXPECT_EQ(RescueFileName(t.ed), "QMaster.Err");
    t.ed.documentLoaded = true;
    t.ed.messageFileName.clear();
    EXPECT_EQ(RescueFileName(t.ed), "QMaster.Err");
}

// A hangup writes the rescue copy at once, without a window, when the text
// is not what the message file already holds.
TEST(ErrorTrap, HangupRescuesOnlyATextTheFileDoesNotHold) {
    const Key backspace{kScanBackspace, 0x08};
    struct Case {
        const char* what;
        std::optional<std::string> file;  // none: no message file
        std::vector<Key> typed;           // before the hangup
        bool rescued;
    } cases[] = {
        {"unchanged", "line one\n", {}, false},
        {"changed", "line one\n", {Letter('x')}, true},
        {"changed and changed back", "line one\n", {Letter('x'), backspace}, false},
        {"an unchanged long line, loaded as two", std::string(100, 'a') + "\n", {}, false},
        {"a new file, nothing typed", std::nullopt, {}, false},
        {"a new file with text", std::nullopt, {Letter('x')}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlEditor t;
        if (c.file) t.dir.Write("msg.txt", *c.file);
        for (Key k : c.typed) t.machine.PushKey(k);
        t.machine.onDry = [](HeadlessMachine& m) {
            m.SimulateHangup(SIGHUP);
            return true;
        };
        EXPECT_EQ(t.Run({"msg.txt", "/E"}), 1);
        EXPECT_EQ(t.ed.rescueFile.empty(), !c.rescued);
        EXPECT_EQ(RescueNotice(t.ed).empty(), !c.rescued) << RescueNotice(t.ed);
        if (c.rescued) {
            EXPECT_NE(ReadWholeFile(t.ed.rescueFile).find('x'), std::string::npos) << t.ed.rescueFile;
        }
        if (c.file) {
            EXPECT_EQ(t.dir.Read("msg.txt"), *c.file);
        }
    }
}

// An earlier rescue copy stays; the new one takes a free name, and the
// notice says where it went.
TEST(ErrorTrap, RescueNeverReplacesAnEarlierCopy) {
    ControlEditor t;
    t.dir.Write("msg.txt", "line one\n");
    t.dir.Write("QMaster.Err", "earlier rescue");
    t.machine.PushKey(Letter('x'));
    t.machine.onDry = [](HeadlessMachine& m) {
        m.SimulateHangup(SIGHUP);
        return true;
    };
    EXPECT_EQ(t.Run({"msg.txt", "/E"}), 1);
    EXPECT_EQ(t.dir.Read("QMaster.Err"), "earlier rescue");
    EXPECT_NE(t.dir.Read("QMaster-1.Err").find("line one"), std::string::npos) << t.dir.Read("QMaster-1.Err");
    EXPECT_EQ(t.ed.rescueFile, t.dir / "QMaster-1.Err");
    EXPECT_EQ(RescueNotice(t.ed), "qmaster: the text was saved in " + (t.dir / "QMaster-1.Err") +
                                      "; the message file was not written.");
}

// A current directory that refuses the copy: the message file's directory,
// then the user's data directory, then the temporary directory.
TEST(ErrorTrap, RescueFindsAnotherDirectory) {
    ControlEditor t;
    const std::string work = t.dir / "work", mail = t.dir / "mail", tmp = t.dir / "tmp";
    for (const std::string& d : {work, mail, tmp}) std::filesystem::create_directories(d);
    t.dir.Write("mail/golded.msg", "reply text\n");
    setenv("TMPDIR", tmp.c_str(), 1);
    // A per-user directory that cannot be made (inside the read-only one).
    setenv("XDG_CONFIG_HOME", (work + "/xdg").c_str(), 1);
    ASSERT_EQ(chdir(work.c_str()), 0);
    chmod(work.c_str(), 0555);
    struct Case {
        const char* what;
        mode_t mailMode, dataMode;
        std::string expected;
    } cases[] = {
        {"the message file's directory", 0755, 0755, mail + "/GOLDED-1.MSG"},
        {"the user's data directory", 0555, 0755, t.dir / "GOLDED.MSG"},
        {"the temporary directory", 0555, 0555, tmp + "/GOLDED.MSG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chmod(mail.c_str(), c.mailMode);
        chmod(t.dir.path().c_str(), c.dataMode);
        ControlEditor u;  // its own program directory, handed to the first one's
        u.ed.programDirectory = t.dir.path() + "/";
        WriteConfigRecord(t.dir / "QMaster.Cfg", DefaultConfigRecord());
        ASSERT_EQ(chdir(work.c_str()), 0);
        u.machine.PushKey(Letter('x'));
        u.machine.onDry = [](HeadlessMachine& m) {
            m.SimulateHangup(SIGHUP);
            return true;
        };
        {
            test::AsNobody nobody({t.dir.path(), work, mail, tmp, mail + "/golded.msg", t.dir / "QMaster.Cfg"});
            ASSERT_TRUE(nobody.ok());
            EXPECT_EQ(u.Run({mail + "/golded.msg"}), 1);
        }
        EXPECT_EQ(u.ed.rescueFile, c.expected);
        EXPECT_NE(t.dir.Read(c.expected.substr(t.dir.path().size() + 1)).find("reply text"), std::string::npos);
        EXPECT_EQ(t.dir.Read("mail/golded.msg"), "reply text\n");
    }
}

// Drawing the window fails (out of memory): the copy is written all the same.
TEST(ErrorTrap, AFailureInsideTheWindowStillRescues) {
    ControlEditor t;
    t.dir.Write("msg.txt", "line one\n");
    int waits = 0;
    t.machine.onDry = [&](HeadlessMachine&) -> bool {
        if (waits++ == 0) throw RunError(100, "disk read error");  // into the trap
        throw std::bad_alloc();                                     // while its window waits
    };
    EXPECT_EQ(t.Run({"msg.txt"}), 1);
    EXPECT_EQ(waits, 2);
    EXPECT_NE(t.dir.Read("QMaster.Err").find("line one"), std::string::npos);
}

// No directory takes the copy: the window says the text could not be saved
// (never that it was), and the notice for standard error says so.
TEST(ErrorTrap, ACopyThatFitsNowhereIsNeverReportedAsSaved) {
    ControlEditor t;
    const std::string work = t.dir / "work", tmp = t.dir / "tmp";
    for (const std::string& d : {work, tmp}) std::filesystem::create_directories(d);
    t.dir.Write("work/msg.txt", "line one\n");
    setenv("TMPDIR", tmp.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (work + "/xdg").c_str(), 1);
    ASSERT_EQ(chdir(work.c_str()), 0);
    for (const std::string& d : {work, tmp, t.dir.path()}) chmod(d.c_str(), 0555);
    bool thrown = false;
    t.ed.writeFileHook = [&](const std::string&, std::string_view) -> int {
        if (!thrown) {
            thrown = true;
            throw RunError(101, "disk write error");
        }
        return EACCES;
    };
    t.Keys({Letter('x'), kF11});
    std::string window;
    t.machine.onDry = [&](HeadlessMachine& m) {
        window = m.ScreenText();
        m.PushKey(kEnterKey);
        return true;
    };
    {
        test::AsNobody nobody({t.dir.path(), work, tmp, work + "/msg.txt", t.dir / "QMaster.Cfg"});
        ASSERT_TRUE(nobody.ok());
        EXPECT_EQ(t.Run({"msg.txt", "/E"}), 1);
    }
    EXPECT_TRUE(t.ed.rescueFile.empty());
    EXPECT_EQ(window.find("ץבוקב רמשת העדוהה"), std::string::npos) << window;
    EXPECT_NE(window.find("!העדוהה תא רומשל היה ןתינ אל"), std::string::npos) << window;
    EXPECT_NE(RescueNotice(t.ed).find("could not be saved"), std::string::npos) << RescueNotice(t.ed);
    EXPECT_EQ(t.dir.Read("work/msg.txt"), "line one\n");
}

// Copies of the text are private, and never more open than the message
// file: 0600, or the message file's owner bits where they are fewer.
TEST(ErrorTrap, CopiesTakeTheMessageFilesMode) {
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0644), mode_t(0400)}) {
        SCOPED_TRACE(mode);
        ControlEditor t;
        t.dir.Write("msg.txt", "line one\n");
        chmod((t.dir / "msg.txt").c_str(), mode);
        t.ed.messageFileName = "msg.txt";
        t.SetLines({"changed"});
        t.ed.documentLoaded = true;
        const mode_t mask = umask(022);
        const std::string copy = WriteCopyInFreePlace(t.ed, "QMaster.Sav", false);
        const std::string scratch = WriteScratchFile(t.ed, "QMaster.Tmp");
        umask(mask);
        ASSERT_FALSE(copy.empty());
        ASSERT_FALSE(scratch.empty());
        for (const std::string& path : {copy, scratch}) {
            struct stat st {};
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, mode & 0600) << path;
        }
    }
}

}  // namespace
}  // namespace qm::test
