// An editor on the headless machine, in a private directory that is both the
// program directory and the current directory, with the default record.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/config_record.h"
#include "editor/control/main_loop.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "platform/cp862.h"
#include "platform/headless.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_notation.h"

namespace qm::test {

struct TestEditor {
    explicit TestEditor(int rows = 25) : machine(rows), ed(machine) {
        ed.config = DefaultConfigRecord();
        ed.programDirectory = dir.path() + "/";
        ed.configPath = ed.programDirectory + "QMaster.Cfg";
        ed.textBottomRow = rows == 50 ? 49 : 24;
    }

    // The record's default margins in force: Hebrew 64..7, English 1..75.
    void DefaultMargins() {
        ed.rightMarginHe = 64;
        ed.leftMarginHe = 7;
        ed.leftMarginEn = 1;
        ed.rightMarginEn = 75;
    }
    // Keys through the main loop, with every key they queue; after each the
    // document keeps the line store's rules.
    void Press(std::string_view keys) {
        for (Key k : Keys(keys)) machine.PushKey(k);
        while (!machine.ScriptEmpty() || ed.queuedKeyCount > 0) {
            MainLoopTurn(ed);
            EXPECT_EQ(CheckDocument(ed), "") << "after key " << int(ed.key.scan);
        }
    }

    // Answers the first wait for a key with Enter, the screen then kept in
    // `box`; a later wait ends the script.
    void EnterOnFirstBox(std::string& box) {
        machine.onDry = [&box](HeadlessMachine& m) {
            if (!box.empty()) return false;
            box = m.ScreenText();
            m.PushKey(NamedKey("Enter"));
            return true;
        };
    }

    // Replaces the document with these lines (CP862 bytes, padded or cut to
    // 80), each ending its paragraph; the cursor goes to line 1.
    void SetLines(const std::vector<std::string>& lines) {
        // Blank lines first, then each text copied into its line's own bytes,
        // as SetDoc does.
        ReplaceDocument(ed, std::vector<Line>(lines.empty() ? 1 : lines.size(), Line(kLineWidth, ' ')));
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line l = PadLine(lines[i]);
            LineAt(ed, int(i) + 1) = l;
        }
        ed.currentLine = 1;
        ed.topLine = 1;
    }
    // Line n without its trailing blanks, as CP862 bytes.
    std::string Text(int n) const {
        std::string s = ed.lineTable.at(size_t(n));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    // Line n without its trailing blanks, as UTF-8.
    std::string TextUtf8(int n) const { return Cp862ToUtf8(Text(n)); }

    TempDir dir;
    HeadlessMachine machine;
    EditorState ed;
};

}  // namespace qm::test
