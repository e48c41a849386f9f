#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "common/run_error.h"
#include "editor/control/error_trap.h"
#include "editor/control/main_loop.h"
#include "tests/editor/control/control_helpers.h"
#include "platform/scan_codes.h"

namespace qm::test {
namespace {

constexpr Key kNoOp{kScanQ, 0x00};  // Alt+Q: a key that does nothing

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

TEST(Autosave, WritesOneMinuteAfterTheFirstChange) {
    Idle t;
    t.machine.SetTime(1000);
    t.ed.lastSaveTime = 1000;
    t.ed.documentSaved = false;
    t.WaitUntil(1059);
    EXPECT_EQ(t.dir.Read("msg.txt"), "old\n");
    t.ed.documentSaved = false;
    t.WaitUntil(1062);
    EXPECT_EQ(t.dir.Read("msg.txt"), "changed text");
    EXPECT_EQ(t.ed.exitCode, 0);
    EXPECT_TRUE(t.ed.documentSaved);
}

TEST(Autosave, NothingWrittenForAnUnchangedText) {
    Idle t;
    t.machine.SetTime(1000);
    t.ed.documentSaved = true;
    t.WaitUntil(1200);
    EXPECT_EQ(t.dir.Read("msg.txt"), "old\n");
    EXPECT_EQ(t.ed.exitCode, 1);
}

TEST(Autosave, WithoutANameGoesToQMasterSav) {
    Idle t;
    t.ed.messageFileName.clear();
    t.machine.SetTime(1000);
    t.ed.lastSaveTime = 1000;
    t.ed.documentSaved = false;
    t.WaitUntil(1065);
    EXPECT_EQ(t.dir.Read("QMaster.Sav"), "changed text");
}

TEST(Autosave, StillWritesAcrossMidnight) {
    Idle t;
    t.machine.SetTime(86400 - 30);
    t.ed.lastSaveTime = 86400 - 30;
    t.ed.documentSaved = false;
    t.WaitUntil(45);  // the clock wrapped to 00:00:45
    EXPECT_EQ(t.dir.Read("msg.txt"), "changed text");
}

TEST(Autosave, AFailedSaveIsTriedAgainAtTheNextWait) {
    Idle t;
    int attempts = 0;
    t.ed.writeFileHook = [&](const std::string& path, std::string_view contents) {
        return ++attempts == 1 ? EACCES : WriteFileAtomic(path, contents);
    };
    t.machine.SetTime(1000);
    t.ed.lastSaveTime = 1000;
    t.ed.documentSaved = false;
    // The failure shows the error box and the save-as dialog; then the user's
    // key is handled before the save is tried again.
    int phase = 0;
    t.machine.onDry = [&](HeadlessMachine& m) {
        if (phase == 0 && attempts == 1) {
            m.PushKey(kEnterKey);  // error box
            m.PushKey(kEsc);       // save-as dialog
            m.PushKey(kNoOp);
            phase = 1;
        }
        return true;
    };
    t.machine.SetTime(1000);
    MainLoopTurn(t.ed);  // waits, autosave fails, the key ends the wait
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(t.dir.Read("msg.txt"), "old\n");
    t.machine.onDry = [&](HeadlessMachine& m) {
        if (attempts >= 2) m.PushKey(kNoOp);
        return true;
    };
    MainLoopTurn(t.ed);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(t.dir.Read("msg.txt"), "changed text");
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
    EXPECT_EQ(t.Run({"sub/msg.txt"}), 0);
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

TEST(ErrorTrap, HangupWritesTheRescueCopyAtOnce) {
    ControlEditor t;
    t.dir.Write("msg.txt", "line one\n");
    t.machine.onDry = [](HeadlessMachine& m) {
        m.SimulateHangup(SIGHUP);
        return true;
    };
    const int code = t.Run({"msg.txt"});
    EXPECT_EQ(code, 0);
    // The rescue copy holds the text; no window waited for a key.
    ASSERT_TRUE(t.dir.Exists("QMaster.Err"));
    EXPECT_NE(t.dir.Read("QMaster.Err").find("line one"), std::string::npos) << t.dir.Read("QMaster.Err");
    EXPECT_EQ(t.dir.Read("msg.txt"), "line one\n");
}

}  // namespace
}  // namespace qm::test
