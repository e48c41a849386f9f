#include "editor/control/macros.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/screen.h"
#include "editor/control/main_loop.h"
#include "tests/editor/control/control_helpers.h"
#include "tests/support/as_nobody.h"
#include "tests/support/text_notation.h"
#include "platform/scan_codes.h"
#include "tests/support/key_names.h"

namespace qm::test {
namespace {

const Key kAltEquals = NamedKey("Alt+=");
Key AltDigit(int n) { return Key{uint8_t(n == 0 ? 0x81 : 0x77 + n), 0x00}; }

// An English document with its cursor at the start of line 1.
struct MacroEditor : TestEditor {
    MacroEditor() {
        ed.hebrewMode = false;
        SetDoc(ed, {"|", "", ""});
    }
    // Keys typed on the keyboard; each is handled with every key it queues.
    void Type(const std::vector<Key>& keys) {
        for (Key k : keys) {
            machine.PushKey(k);
            MainLoopTurn(ed);
            while (ed.queuedKeyCount > 0) MainLoopTurn(ed);
        }
    }
    // Alt+= twice around `keys`, and the save dialog answered with `answer`.
    void Record(const std::vector<Key>& keys, Key answer) {
        Type({kAltEquals});
        EXPECT_TRUE(ed.macroRecording);
        Type(keys);
        machine.PushKey(kAltEquals);
        machine.PushKey(answer);
        MainLoopTurn(ed);
        EXPECT_FALSE(ed.macroRecording);
        EXPECT_EQ(ed.recordedKeyCount, 0);
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
};

TEST(Macros, RecordSaveUnderAltOneAndReplayElsewhere) {
    MacroEditor t;
    t.Record(Keys("ab"), AltDigit(1));
    // Newest key first: b, then a.
    EXPECT_EQ(t.dir.Read("QMaster.Al1"), std::string("\x30" "b" "\x1e" "a", 4));
    EXPECT_EQ(ShowDoc(t.ed), Doc({"ab|", "", ""}));
    t.Type(Keys("{Down}{Home}"));
    t.Type({AltDigit(1)});
    EXPECT_EQ(ShowDoc(t.ed), Doc({"ab", "ab|", ""}));
    EXPECT_FALSE(t.ed.macroRecording);
}

TEST(Macros, TheDialogKeyNamesTheFile) {
    struct Case {
        const char* what;
        Key answer;
        std::string file;
    };
    const Case cases[] = {
        {"Alt+0", AltDigit(0), "QMaster.Al0"},
        {"Alt+9", AltDigit(9), "QMaster.Al9"},
        {"Alt+S: the start macro", NamedKey("Alt+S"), "QMaster.Bgn"},
        {"S without Alt", NamedKey("s"), "QMaster.Bgn"},
        {"E: the end macro", NamedKey("e"), "QMaster.End"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MacroEditor t;
        t.dir.Write(c.file, "old");
        t.Record(Keys("x"), c.answer);
        EXPECT_EQ(t.dir.Read(c.file), std::string("\x2d" "x", 2));
    }
}

TEST(Macros, AnEndMacroRecordedWithETypesBeforeF10Saves) {
    MacroEditor t;
    t.ed.messageFileName = "msg.txt";
    t.Record(Keys("z"), NamedKey("Alt+E"));
    t.Type({kF10});
    EXPECT_TRUE(t.ed.endMacroPlayed);
    EXPECT_EQ(t.ed.exitCode, 0);
    EXPECT_EQ(t.dir.Read("msg.txt").substr(0, 3), "zz\n");
}

TEST(Macros, OtherKeysWaitEscDropsAndAnEmptyRecordingRemoves) {
    MacroEditor t;
    t.dir.Write("QMaster.Al3", "keep");
    // Keys that are none of the answers are read and ignored, then Esc.
    t.Type({kAltEquals, Letter('q')});
    t.machine.PushKey(kAltEquals);
    t.machine.PushKey(Letter('z'));
    t.machine.PushKey(NamedKey("F1"));
    t.machine.PushKey(kEsc);
    MainLoopTurn(t.ed);
    EXPECT_EQ(t.dir.Read("QMaster.Al3"), "keep");
    EXPECT_EQ(t.ed.recordedKeyCount, 0);

    t.Record({}, AltDigit(3));
    EXPECT_FALSE(t.Exists("QMaster.Al3"));
    t.Record({}, AltDigit(4));  // nothing there to remove
    EXPECT_FALSE(t.Exists("QMaster.Al4"));
}

TEST(Macros, AFailedSaveSaysSoAndAsksAgain) {
    MacroEditor t;
    std::filesystem::create_directory(t.dir / "QMaster.Al1");  // cannot be replaced by a file
    bool told = false;
    t.machine.onDry = [&](HeadlessMachine& m) {
        if (told) return false;
        told = m.ScreenText().find("ץבוק רומשל ןתינ אל") != std::string::npos;  // stored order
        m.PushKey(kEnterKey);   // closes the error box
        m.PushKey(AltDigit(2)); // the dialog again: another key
        return true;
    };
    t.Record(Keys("k"), AltDigit(1));
    EXPECT_TRUE(told);
    EXPECT_EQ(t.dir.Read("QMaster.Al2"), std::string("\x25" "k", 2));
}

TEST(Macros, AMacroThatPlaysItselfStops) {
    MacroEditor t;
    // Typed: x, then Alt+1 (newest first in the file).
    t.dir.Write("QMaster.Al1", std::string("\x78\x00\x2d" "x", 4));
    t.Type({AltDigit(1)});
    EXPECT_EQ(t.ed.queuedKeyCount, 0);
    int xs = 0;
    for (int n = 1; n <= t.ed.lineCount; ++n)
        for (char c : t.ed.lineTable[size_t(n)]) xs += c == 'x';
    EXPECT_EQ(xs, kMacroPlayLimit);
    // The count starts again with the next key from the keyboard.
    t.Type(Keys("{Ctrl+End}{End}"));
    t.Type({AltDigit(1)});
    xs = 0;
    for (int n = 1; n <= t.ed.lineCount; ++n)
        for (char c : t.ed.lineTable[size_t(n)]) xs += c == 'x';
    EXPECT_EQ(xs, 2 * kMacroPlayLimit);
}

TEST(Macros, PlayingWhileRecordingRecordsThePlayingKey) {
    MacroEditor t;
    t.dir.Write("QMaster.Al2", std::string("\x30" "b", 2));
    t.Record({Letter('a'), AltDigit(2), Letter('c')}, AltDigit(1));
    EXPECT_EQ(t.dir.Read("QMaster.Al1"), std::string("\x10" "c" "\x79\x00\x10" "a", 6));
    EXPECT_EQ(t.Text(1), "abc");
    // Saved under its own key it plays itself: bounded, as above.
    t.Record({AltDigit(1)}, AltDigit(1));
    EXPECT_EQ(t.ed.queuedKeyCount, 0);
}

// A recording holds keys, a paste is text: the paste is refused with a box
// whose key is not recorded either, and a paste key in a macro file (which
// has no text to give) types nothing rather than the last paste again.
TEST(Macros, APasteIsRefusedWhileRecordingAndNoMacroPastes) {
    MacroEditor t;
    t.Type({kAltEquals, Letter('a')});
    t.machine.PushPaste("xyz");
    t.machine.PushKey(Key{0x1C, 0x0D});  // closes the box
    t.machine.PushKey(Letter('b'));
    MainLoopTurn(t.ed);
    EXPECT_TRUE(t.ed.macroRecording);
    t.machine.PushKey(kAltEquals);
    t.machine.PushKey(AltDigit(1));
    MainLoopTurn(t.ed);
    EXPECT_EQ(t.dir.Read("QMaster.Al1"), std::string("\x10" "b" "\x10" "a", 4));
    EXPECT_EQ(ShowDoc(t.ed), Doc({"ab|", "", ""}));

    t.machine.PushPaste("zz");
    MainLoopTurn(t.ed);
    t.dir.Write("QMaster.Al2", std::string("\x30" "b" "\xFF\x00" "\x1e" "a", 6));
    t.Type({AltDigit(2)});
    EXPECT_EQ(ShowDoc(t.ed), Doc({"abzzab|", "", ""}));
}

TEST(LoadMacro, AFileLargerThanTheStackGivesItsFirstTypedKeys) {
    MacroEditor t;
    // 1000 keys typed as 0, 1, 2, ... (file newest first) and an odd byte.
    std::string bytes;
    for (int i = 999; i >= 0; --i) bytes += {char(0x10), char(i % 256)};
    bytes += '\x7f';
    t.dir.Write("QMaster.Al5", bytes);
    PushKey(t.ed, 0x10, 'p');
    LoadMacro(t.ed, "QMaster.Al5");
    ASSERT_EQ(t.ed.queuedKeyCount, kQueueSize);
    for (int i = 0; i < kQueueSize - 1; ++i) ASSERT_EQ(t.ed.ReadKey(), (Key{0x10, uint8_t(i)})) << i;
    EXPECT_EQ(t.ed.ReadKey().ch, 'p');
}

TEST(LoadMacro, AFileThatCannotBeOpenedPlaysNothing) {
    MacroEditor t;
    t.dir.Write("QMaster.Al6", std::string("\x30" "b", 2));
    ASSERT_EQ(chmod((t.dir / "QMaster.Al6").c_str(), 0), 0);
    AsNobody user({t.dir.path(), t.dir / "QMaster.Al6"});
    ASSERT_TRUE(user.ok());
    t.Type({AltDigit(6)});
    EXPECT_EQ(t.ed.queuedKeyCount, 0);
    EXPECT_EQ(t.Text(1), "");
}

constexpr uid_t kOtherUser = 65534;

// A macro file is played only when it is the user's own: someone else's
// (or one others may change) in a shared directory would type into this
// user's editor. The refused file is named in one notice.
TEST(LoadMacro, OnlyTheUsersOwnFilesArePlayed) {
    struct Case {
        const char* what;
        std::function<bool(const std::string& path)> make;  // false: cannot be set up here
        bool played, told;
    };
    const std::string keys("\x30" "b", 2);
    auto file = [keys](const std::string& p, mode_t mode) {
        std::ofstream(p, std::ios::binary) << keys;
        return chmod(p.c_str(), mode) == 0;
    };
    const Case cases[] = {
        {"the user's own", [&](const std::string& p) { return file(p, 0644); }, true, false},
        {"another user's", [&](const std::string& p) { return file(p, 0644) && chown(p.c_str(), kOtherUser, kOtherUser) == 0; }, false, true},
        {"the group may write it", [&](const std::string& p) { return file(p, 0664); }, false, true},
        {"anyone may write it", [&](const std::string& p) { return file(p, 0646); }, false, true},
        {"another user's link to the user's file",
         [&](const std::string& p) {
             return file(p + ".real", 0644) && symlink((p + ".real").c_str(), p.c_str()) == 0 &&
                    lchown(p.c_str(), kOtherUser, kOtherUser) == 0;
         },
         false, true},
        {"a FIFO, which must not hang the start", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MacroEditor t;
        if (!c.make(t.dir / "QMaster.Bgn")) {
            ADD_FAILURE() << "cannot set up this case here";
            continue;
        }
        std::string notice;
        t.machine.onDry = [&notice](HeadlessMachine& m) {
            if (!notice.empty()) return false;
            notice = m.ScreenText();
            m.PushKey(kEnterKey);
            return true;
        };
        LoadMacro(t.ed, "QMaster.Bgn");
        EXPECT_EQ(t.ed.queuedKeyCount, c.played ? 1 : 0);
        if (!c.told) {
            EXPECT_EQ(notice, "");
        } else {
            EXPECT_NE(notice.find("QMaster.Bgn"), std::string::npos) << notice;
            EXPECT_NE(notice.find(Cp862ToUtf8(":שומיש וב השענ אל ;ותונשל םיאשר םירחא םגש וא ךלש וניא ץבוקה"_cp862)),
                      std::string::npos)
                << notice;
        }
    }
}

// Saving a macro never writes through a link someone planted under its
// name, nor over another user's file: the save fails and the dialog asks
// again.
TEST(Macros, ASaveLeavesLinksAndOtherUsersFilesAlone) {
    struct Case {
        const char* what;
        std::function<bool(MacroEditor&)> make;
        std::function<void(MacroEditor&)> check;
    };
    const Case cases[] = {
        {"a link to the user's own file",
         [](MacroEditor& t) {
             t.dir.Write("victim", "precious");
             return symlink("victim", (t.dir / "QMaster.Al1").c_str()) == 0;
         },
         [](MacroEditor& t) {
             EXPECT_EQ(t.dir.Read("victim"), "precious");
             EXPECT_TRUE(std::filesystem::is_symlink(t.dir / "QMaster.Al1"));
         }},
        {"another user's file",
         [](MacroEditor& t) {
             t.dir.Write("QMaster.Al1", "theirs");
             return chown((t.dir / "QMaster.Al1").c_str(), kOtherUser, kOtherUser) == 0;
         },
         [](MacroEditor& t) {
             EXPECT_EQ(t.dir.Read("QMaster.Al1"), "theirs");
             struct stat st {};
             EXPECT_EQ(lstat((t.dir / "QMaster.Al1").c_str(), &st), 0);
             EXPECT_EQ(st.st_uid, kOtherUser);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MacroEditor t;
        if (!c.make(t)) {
            ADD_FAILURE() << "cannot set up this case here";
            continue;
        }
        bool told = false;
        t.machine.onDry = [&](HeadlessMachine& m) {
            if (told) return false;
            told = m.ScreenText().find("ץבוק רומשל ןתינ אל") != std::string::npos;  // stored order
            m.PushKey(kEnterKey);  // closes the error box
            m.PushKey(AltDigit(2));
            return true;
        };
        t.Record(Keys("k"), AltDigit(1));
        EXPECT_TRUE(told);
        c.check(t);
        EXPECT_EQ(t.dir.Read("QMaster.Al2"), std::string("\x25" "k", 2));
        struct stat st {};
        ASSERT_EQ(stat((t.dir / "QMaster.Al2").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "a macro is the user's alone";
    }
}

}  // namespace
}  // namespace qm::test
