// An editor for the document operations: keys through the main loop, with
// every key a dialog reads and every key a handler queues.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "editor/control/main_loop.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "editor/text/emphasis.h"
#include "editor/view/view.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/text_notation.h"

namespace qm::test {

struct DocEditor : TestEditor {
    explicit DocEditor(bool hebrew = false) {
        ed.hebrewMode = hebrew;
        DefaultMargins();
    }
    void Press(std::string_view keys) { Press({keys}); }
    // Groups of keys: the first at once, each further one when the editor
    // waits with nothing left to read (a yes/no box and the Hebrew field
    // throw type-ahead away).
    void Press(std::initializer_list<std::string_view> groups) {
        std::vector<std::string> rest(groups.begin(), groups.end());
        size_t next = 1;
        if (rest.size() > 1) {
            machine.onDry = [&rest, &next](HeadlessMachine& m) {
                if (next >= rest.size()) return false;
                for (Key k : Keys(rest[next++])) m.PushKey(k);
                return true;
            };
        }
        for (Key k : Keys(rest[0])) machine.PushKey(k);
        while (!machine.ScriptEmpty() || ed.queuedKeyCount > 0) {
            MainLoopTurn(ed);
            EXPECT_EQ(CheckDocument(ed), "") << "after key " << int(ed.key.scan);
        }
        if (rest.size() > 1) machine.onDry = nullptr;
        MarkEmphasisBlanks(ed, RefreshView(ed));  // as the next turn begins
    }
    // Lines "L1".."Ln", the cursor on line `at`.
    void Numbered(int n, int at = 1) {
        std::vector<std::string> rows;
        for (int i = 1; i <= n; ++i) rows.push_back("L" + std::to_string(i));
        SetDoc(ed, rows);
        ed.currentLine = at;
        ed.previousLine = at;
    }
    // The document's lines without trailing blanks, as UTF-8.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (int n = 1; n <= ed.lineCount; ++n) out.push_back(TextUtf8(n));
        return out;
    }
    // Lines a..b of the document, joined with blanks (UTF-8).
    std::string Range(int a, int b) const {
        std::string s;
        for (int n = a; n <= b; ++n) s += (n > a ? " " : "") + TextUtf8(n);
        return s;
    }
};

}  // namespace qm::test
