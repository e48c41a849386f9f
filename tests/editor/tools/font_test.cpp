// Alt+H and the handwriting font at start-up: the file handed to the screen,
// the switch saved, the missing and short files, and a screen that cannot
// show a font of its own.
#include "editor/tools/font.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "editor/tools/tool_keys.h"
#include "tests/editor/control/control_helpers.h"

namespace qm::test {
namespace {

// Each byte depends on its position, so a shifted or damaged copy shows up. The values wrap at
// 256: positions 0, 1 and 37 hold 3, 10 and 6. A shorter result is always the beginning of a
// longer one, which lets the tests compare the start of a 5000-byte file with FontBytes(4096).
std::string FontBytes(size_t size) {
    std::string f(size, '\0');
    for (size_t i = 0; i < size; ++i) f[i] = char(i * 7 + 3);
    return f;
}

// Editor fixture that answers message boxes from a prepared list and keeps a picture of the screen
// for each answer. The callback holds a pointer to the fixture, so a Font must stay where it was
// built.
struct Font : ControlEditor {
    std::deque<Key> answers;
    std::vector<std::string> boxes;  // the screen at each wait for a key
    explicit Font(int rows = 25) : ControlEditor(rows) {
        machine.onDry = [this](HeadlessMachine& m) {
            if (answers.empty()) return false;
            // The picture is taken before the key goes in, while the box is still on the screen.
            boxes.push_back(m.ScreenText());
            m.PushKey(answers.front());
            answers.pop_front();
            return true;
        };
    }
    void AltH(std::initializer_list<Key> keys = {}) {
        answers = keys;
        // Calls the key's handler directly, without the main loop. An answer left over afterwards
        // means that an expected box never asked for a key.
        KeyHandwritingFont(ed, {});
        EXPECT_TRUE(answers.empty());
    }
    // Reads the file again instead of the editor's memory, so it shows what was really written.
    int Saved() const { return ReadConfigRecord(ed.configPath).handwritingFont; }
};

TEST(HandwritingFont, AltHHandsTheFileToTheScreenAndBackAndSavesTheSwitch) {
    // 4096 bytes are a complete font; whatever follows them in a longer file is ignored.
    for (size_t size : {size_t(4096), size_t(5000)}) {
        Font f(50);
        f.ed.textBottomRow = 49;
        f.dir.Write("HandFont.Bin", FontBytes(size));
        f.AltH();
        EXPECT_EQ(std::string(f.machine.font.begin(), f.machine.font.end()), FontBytes(4096)) << size;
        EXPECT_EQ(f.Saved(), 1);
        EXPECT_EQ(f.ed.textBottomRow, 24);  // the font gives 25 rows
        EXPECT_NE(f.machine.RowText(25).find("F1"), std::string::npos);
        EXPECT_EQ(f.machine.RowText(26), std::string(kColumns, ' '));
        f.AltH();
        // Switching off empties the font and leaves video mode 3, but the screen stays at 25 rows
        // and does not return to the 50 it started with.
        EXPECT_TRUE(f.machine.font.empty());
        EXPECT_EQ(f.machine.VideoMode(), 3);
        EXPECT_EQ(f.Saved(), 0);
        EXPECT_EQ(f.ed.textBottomRow, 24);
    }
}

TEST(HandwritingFont, AMissingOrShortFileIsToldAndSwitchesTheFontOff) {
    struct Case {
        const char* what;
        int size;  // -1: no file
        const char* message;
    };
    // 4095 is one byte short of a complete font. The messages are written as the cells show them
    // from left to right, so the Hebrew stands in reverse order.
    for (const Case& c : std::vector<Case>{{"missing", -1, "!רסח ןפוגה ץבוק"}, {"short", 4095, "!ידמ רצק ןפוגה ץבוק"}}) {
        Font f;
        if (c.size >= 0) f.dir.Write("HandFont.Bin", FontBytes(size_t(c.size)));
        f.AltH({kEnterKey});
        ASSERT_EQ(f.boxes.size(), 1u) << c.what;
        EXPECT_NE(f.boxes[0].find(c.message), std::string::npos) << c.what;
        EXPECT_NE(f.boxes[0].find(f.dir.path() + "/HandFont.Bin"), std::string::npos) << c.what;
        EXPECT_EQ(f.Saved(), 0) << c.what;
        // The switch has to be off in memory as well as in the file.
        EXPECT_EQ(f.ed.config.handwritingFont, 0) << c.what;
        EXPECT_TRUE(f.machine.font.empty()) << c.what;
    }
}

TEST(HandwritingFont, AScreenThatCannotShowItKeepsTheSwitchAndSaysSoOnce) {
    Font f(50);
    f.ed.textBottomRow = 49;
    f.machine.fontShown = false;
    f.dir.Write("HandFont.Bin", FontBytes(4096));
    f.AltH({kEnterKey});
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_NE(f.boxes[0].find(".ולשמ םינפוג ןעוט וניא הזה ףוסמה"), std::string::npos);
    EXPECT_EQ(f.Saved(), 1);
    EXPECT_EQ(f.ed.textBottomRow, 49);  // nothing changed on the screen
    // The switch is on after the first Alt+H although the screen shows no font, so this press
    // turns it off and the next turns it on again, which is why 1 is saved at the end.
    f.AltH();
    f.AltH();
    EXPECT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.Saved(), 1);
}

TEST(HandwritingFont, StartUpLoadsItWhileTheSwitchIsOnAndTheEndGivesItBack) {
    Font f(50);
    ConfigRecord r = DefaultConfigRecord();
    r.handwritingFont = 1;
    // Start-up takes the switch from the config file, so the record and the font must be on disk
    // before Run.
    f.WriteConfig(r);
    f.dir.Write("HandFont.Bin", FontBytes(4096));
    f.dir.Write("m.txt", "text\n");
    std::vector<uint8_t> during;
    int bottom = 0;
    // Replaces the fixture's own callback. Leaving the editor gives the font back, so the font and
    // the bottom row are copied at the first wait, before Esc ends the run.
    f.machine.onDry = [&](HeadlessMachine& m) {
        if (!during.empty()) return false;
        during = m.font;
        bottom = f.ed.textBottomRow;
        m.PushKey(kEsc);
        return true;
    };
    f.Run({f.dir.path() + "/m.txt"});
    EXPECT_EQ(std::string(during.begin(), during.end()), FontBytes(4096));
    EXPECT_EQ(bottom, 24);
    EXPECT_TRUE(f.machine.font.empty());
}

}  // namespace
}  // namespace qm::test
