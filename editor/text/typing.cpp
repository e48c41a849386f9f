#include "editor/text/typing.h"

#include <algorithm>

#include "common/run_error.h"
#include "common/screen.h"
#include "editor/text/text_keys.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "editor/text/reformat.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

// The character at a column; columns off the line read as blanks.
uint8_t CharAt(const Line& l, int col) {
    return col >= 1 && col <= int(l.size()) ? uint8_t(l[size_t(col - 1)]) : uint8_t(' ');
}

uint8_t CurrentChar(EditorState& ed, int col) { return CharAt(CurrentLine(ed), col); }

bool LineBlank(const Line& l) { return IsBlank(l, 1, kLineWidth); }

bool IsClosingMark(uint8_t c) { return c == '&' || c == ',' || c == '.' || c == ':' || c == '_'; }

// The main loop puts a column off the grid back to 1 before each key.
void KeepCursorOnGrid(EditorState& ed) {
    if (ed.cursorColumn < 1 || ed.cursorColumn > kLineWidth) ed.cursorColumn = 1;
}

bool BeyondMargin(const EditorState& ed) {
    return ed.hebrewMode ? ed.cursorColumn < ed.leftMarginHe : ed.cursorColumn > ed.rightMarginEn;
}

// Hebrew insertion: column 1 goes, columns 2..col move one left and c lands
// at col; the text right of col stays.
void InsertHebrew(Line& l, int col, uint8_t c) {
    l.erase(0, 1);
    l.insert(size_t(col - 1), 1, char(c));
}

// English insertion: c lands at col, the rest moves one right, column 80 goes.
void InsertEnglish(Line& l, int col, uint8_t c) {
    l.insert(size_t(col - 1), 1, char(c));
    l.resize(kLineWidth);
}

// Deletes the character at col; Hebrew text left of it moves one right, English
// text right of it one left.
void DeleteHebrew(Line& l, int col) {
    l.erase(size_t(col - 1), 1);
    l.insert(0, 1, ' ');
}

void DeleteEnglish(Line& l, int col) {
    l.erase(size_t(col - 1), 1);
    l.push_back(' ');
}

// Hebrew: the cursor moves to the left of the left-to-right run it stands
// on; a closing mark at the cursor moves to the run's left end, where it
// belongs in reading order.
void MoveLeftOfRun(EditorState& ed) {
    Line& l = CurrentLine(ed);
    int c = ed.cursorColumn;
    int p = c;
    while (p >= 1 && IsLatinRunChar(CharAt(l, p))) --p;
    if (c >= 1 && c <= kLineWidth && IsClosingMark(CharAt(l, c))) {
        char mark = l[size_t(c - 1)];
        l.erase(size_t(c - 1), 1);
        l.insert(size_t(p), 1, mark);  // column p + 1
    }
    ed.cursorColumn = p;
}

// A new line below the current one takes the cursor to its start. It goes
// on the paragraph of the line left behind: it takes that line's flag and
// the old line now continues into it. False (and nothing changed) when the
// document is full.
bool OpenContinuationBelow(EditorState& ed) {
    const int cur = ed.currentLine;
    if (!InsertLines(ed, cur + 1, 1)) return false;
    FlagAt(ed, cur + 1) = FlagAt(ed, cur);
    FlagAt(ed, cur) = 0;
    ed.currentLine = cur + 1;
    ed.cursorColumn = LineStartColumn(ed);
    FollowCursorDown(ed);
    return true;
}

// A space typed beyond the far margin: the cursor goes to the start of the
// next line of the paragraph, or of a new line when the paragraph ends here.
void WrapOnSpace(EditorState& ed) {
    const int cur = ed.currentLine;
    const int next = cur + 1;
    bool reuse = FlagAt(ed, cur) == 0 && next <= ed.lineCount && FlagAt(ed, next) == 0 &&
                 !LineBlank(LineAt(ed, next));
    if (!reuse) {
        OpenContinuationBelow(ed);
        return;
    }
    ed.currentLine = next;
    ed.cursorColumn = LineStartColumn(ed);
    FollowCursorDown(ed);
}

// Columns from..to hold text without a single space.
bool NoSpaceBetween(const Line& l, int from, int to) {
    from = std::max(from, 1);
    to = std::min(to, kLineWidth);
    if (from > to) return false;
    for (int c = from; c <= to; ++c)
        if (l[size_t(c - 1)] == ' ') return false;
    return true;
}

// Characters that would break the line structure of the message file.
bool BreaksTextFile(uint8_t c) { return c == 0x0A || c == 0x0D || c == 0x1A; }

// The line joined to the one above by Backspace at its start; cursorColumn
// has already been placed by the caller. reflowed: ReflowParagraph has
// already pulled the line's words up, so only the cases it leaves are done.
void FinishJoinAbove(EditorState& ed, bool originalBlank, bool reflowed) {
    const int cur = ed.currentLine;
    if (reflowed) return;
    if (cur < ed.lineCount && originalBlank && LineBlank(LineAt(ed, cur + 1))) {
        RemoveNextLine(ed);
        FlagAt(ed, cur) = 1;
        return;
    }
    if (LineBlank(CurrentLine(ed))) {
        DeleteLines(ed, cur, 1);
        if (ed.currentLine > ed.lineCount) ed.currentLine = ed.lineCount;
        if (ed.topLine > ed.currentLine) ed.topLine = ed.currentLine;
        return;
    }
    if (cur < ed.lineCount) {
        JoinLines(ed, cur, cur + 1);
        if (LineBlank(LineAt(ed, cur + 1))) RemoveNextLine(ed);
    }
}

// Moves the cursor up to the line above, scrolling when it leaves the view.
void CursorToLineAbove(EditorState& ed) {
    --ed.currentLine;
    if (ed.currentLine < ed.topLine) ed.topLine = ed.currentLine;
}

// Would ReflowParagraph join the current line with the next?
bool ReflowJoins(EditorState& ed) {
    const int cur = ed.currentLine;
    return cur < ed.lineCount && FlagAt(ed, cur) == 0 && !LineBlank(LineAt(ed, cur)) &&
           !LineBlank(LineAt(ed, cur + 1));
}

void JoinAboveHebrew(EditorState& ed) {
    if (ed.currentLine == 1) return;
    const bool originalBlank = LineBlank(CurrentLine(ed));
    CursorToLineAbove(ed);
    FlagAt(ed, ed.currentLine) = 0;
    NormalizeSpaces(ed, ed.currentLine);
    const bool reflowed = ReflowJoins(ed);
    ReflowParagraph(ed);
    const Line& l = CurrentLine(ed);
    int lead = LeadingSpaces(l);
    ed.cursorColumn = lead == kLineWidth ? ed.rightMarginHe : std::max(lead, 1);
    FinishJoinAbove(ed, originalBlank, reflowed);
}

void JoinAboveEnglish(EditorState& ed) {
    const bool originalBlank = LineBlank(CurrentLine(ed));
    CursorToLineAbove(ed);
    NormalizeSpaces(ed, ed.currentLine);
    const bool reflowed = ReflowJoins(ed);
    ReflowParagraph(ed);
    const Line& l = CurrentLine(ed);
    int trail = TrailingSpaces(l);
    ed.cursorColumn = trail == kLineWidth ? ed.leftMarginEn : trail == 0 ? kLineWidth : kLineWidth + 1 - trail;
    FinishJoinAbove(ed, originalBlank, reflowed);
}

}  // namespace

void SetCursorForInsertState(EditorState& ed) {
    if (ed.insertMode) NormalCursor(ed);
    else SetCursorShape(ed, 1, 16);
}

uint8_t MapKey(EditorState& ed, uint8_t c) {
    ed.hebrewKeyTargets[kFinalMemTarget] = ed.config.finalMemCharacter;
    if (ed.hebrewMode == ed.pushMode) return c;
    size_t k = kHebrewKeys.find(char(c));
    return k == std::string_view::npos ? c : ed.hebrewKeyTargets[k];
}

bool IsQuoteLocked(const EditorState& ed, int n) {
    return ed.quoteLockOn && n >= 1 && n <= ed.lineCount && IsQuotedLine(ed.lineTable[size_t(n)]);
}

void RealignPreviousLine(EditorState& ed) {
    const int n = ed.previousLine;
    if (ed.autoAlignOn && n >= 1 && n <= ed.lineCount && FlagAt(ed, n) == 0) Justify(ed, n);
}

void TidyCurrentLine(EditorState& ed) {
    if (ed.autoAlignOn && FlagAt(ed, ed.currentLine) == 0) NormalizeSpaces(ed, ed.currentLine);
}

void RemoveNextLine(EditorState& ed) {
    if (ed.currentLine + 1 <= ed.lineCount) RemoveLine(ed, ed.currentLine + 1);
}

uint8_t TypeCharacter(EditorState& ed, const KeyPress& press) {
    KeepCursorOnGrid(ed);
    if (press.ch == 0 && press.previousScan != kScanT) return press.ch;
    if (BreaksTextFile(press.ch)) return press.ch;
    MarkChanged(ed);
    if (IsQuoteLocked(ed, ed.currentLine)) return press.ch;
    TidyCurrentLine(ed);

    const bool he = ed.hebrewMode;
    const uint8_t key = press.ch;

    // A space ends a left-to-right run: it is typed left of the run.
    if (he && key == ' ' && !ed.pushMode && IsLatinRunChar(CurrentChar(ed, ed.cursorColumn - 1)) &&
        IsLatinRunChar(press.previousChar))
        MoveLeftOfRun(ed);

    if (key == ' ' && BeyondMargin(ed)) {
        WrapOnSpace(ed);
        return press.ch;
    }

    // A line without a single space between the margins cannot wrap: typing
    // goes on on a new line below, which stays in the paragraph when the
    // line continues it, so that the lines after it are not cut off.
    {
        const Line& l = CurrentLine(ed);
        bool full = he ? (ed.insertMode || ed.cursorColumn < ed.leftMarginHe) &&
                             NoSpaceBetween(l, ed.leftMarginHe, ed.rightMarginHe)
                       : ed.insertMode && NoSpaceBetween(l, ed.leftMarginEn, ed.rightMarginEn);
        if (full) {
            const int cur = ed.currentLine;
            if (!InsertLines(ed, cur + 1, 1)) return press.ch;
            ed.currentLine = cur + 1;
            FlagAt(ed, ed.currentLine) = FlagAt(ed, cur);
            ed.cursorColumn = LineStartColumn(ed);
            FollowCursorDown(ed);
        }
    }

    // The character stored, and the one whose class decides the cursor: a
    // final mem counts as the Hebrew letter it is.
    const bool mapped = ed.hebrewMode != ed.pushMode && press.previousScan != kScanT;
    uint8_t stored = mapped ? MapKey(ed, key) : key;
    // A final mem that comes as itself (pasted, or from a Hebrew keyboard
    // layout) is stored as the typed one: 8Dh is FidoNet's soft line break.
    const bool finalMemItself = key == 0x8D && press.previousScan != kScanT;
    if (finalMemItself) stored = ed.config.finalMemCharacter;
    const uint8_t kind = (mapped || finalMemItself) && stored == ed.config.finalMemCharacter ? kFinalMem : stored;

    if (ed.insertMode) {
        // A letter typed after a number goes to the left of the number.
        if (he && !ed.pushMode && !IsLatinRunChar(kind) && IsNumberChar(press.previousChar)) {
            while (ed.cursorColumn >= 1 && IsLatinRunChar(CurrentChar(ed, ed.cursorColumn))) --ed.cursorColumn;
            ed.cursorColumn = std::max(ed.cursorColumn, 1);
        }
        if (key == ' ' && BeyondMargin(ed)) {
            OpenContinuationBelow(ed);
            return press.ch;
        }
        // The column the insertion pushes off the line must be blank: when
        // it holds text the line wraps first, and when it cannot wrap (the
        // document is full) the key is refused rather than lose a character.
        const int edge = he ? 1 : kLineWidth;
        if (CurrentChar(ed, edge) != ' ') WrapLine(ed);
        if (CurrentChar(ed, edge) != ' ') return press.ch;
        KeepCursorOnGrid(ed);
        if (he) InsertHebrew(CurrentLine(ed), ed.cursorColumn, stored);
        else InsertEnglish(CurrentLine(ed), ed.cursorColumn, stored);
                WrapLine(ed);
    } else {
        KeepCursorOnGrid(ed);
        CurrentLine(ed)[size_t(ed.cursorColumn - 1)] = char(stored);
            }

    // Cursor advance: digits and capitals in Hebrew build a run at the cursor.
    const uint8_t now = kind;
    bool stays = ed.pushMode || (he && IsNumberChar(now)) ||
                 (he && IsLatinRunChar(now) && IsNumberChar(press.previousChar));
    if (!stays) ed.cursorColumn += he ? -1 : 1;

    // Margin check. A cursor past column 1 counts as column 1 for the test,
    // but keeps its column 0 for WrapLine: it stands left of the words the
    // wrap carries off and must follow them there (overwrite at column 1).
    const int tested = std::max(ed.cursorColumn, 1);
    bool past = he ? tested < ed.leftMarginHe - 1 : ed.cursorColumn > ed.rightMarginEn + 1;
    if (past && (CanAddLines(ed, 1) || !ed.insertMode)) WrapLine(ed);

    RealignPreviousLine(ed);
    return kind;
}

void KeySwitchLanguage(EditorState& ed, const KeyPress&) {
    ed.hebrewMode = !ed.hebrewMode;
    ed.cursorColumn = ParagraphStartColumn(ed);
}

void KeySwitchPush(EditorState& ed, const KeyPress&) {
    KeepCursorOnGrid(ed);
    ed.pushMode = !ed.pushMode;
    if (ed.pushMode) return;
    // Push mode off: the cursor jumps past the run typed in it.
    const Line& l = CurrentLine(ed);
    int c = ed.cursorColumn;
    if (ed.hebrewMode) {
        c = std::max(c - 1, 1);
        while (!IsHebrewLetter(CharAt(l, c)) && c > 1) --c;
        if (c == 1) {
            int lead = LeadingSpaces(l);
            c = lead == kLineWidth ? ed.rightMarginHe : std::max(lead, 1);
        }
    } else {
        // A final mem of the Hebrew run, held as a Latin letter, is no end.
        auto latin = [&](int col) {
            return IsLatinLetter(CharAt(l, col)) && !IsFinalMemAt(l, col, ed.config.finalMemCharacter);
        };
        c = std::min(c + 1, kLineWidth);
        while (!latin(c) && c < kLineWidth) ++c;
        if (c == kLineWidth) {
            int trail = TrailingSpaces(l);
            c = trail == kLineWidth ? ed.leftMarginEn : trail == 0 ? kLineWidth : kLineWidth + 1 - trail;
        }
    }
    ed.cursorColumn = c;
}

void KeyInsert(EditorState& ed, const KeyPress&) {
    ed.insertMode = !ed.insertMode;
    SetCursorForInsertState(ed);
}

void KeyBackspace(EditorState& ed, const KeyPress& key) {
    KeepCursorOnGrid(ed);
    MarkChanged(ed);
    if (IsQuoteLocked(ed, ed.currentLine)) return;
    const int c = ed.cursorColumn;

    if (ed.hebrewMode) {
        const bool inRun = IsLatinRunChar(key.previousChar) && IsLatinRunChar(CurrentChar(ed, c));
        if (c >= ed.rightMarginHe && !ed.pushMode && IsBlank(CurrentLine(ed), c + 1, kLineWidth) && !inRun) {
            JoinAboveHebrew(ed);
            return;
        }
        if (c >= kLineWidth) return;
        if (ed.pushMode || inRun) {
            TidyCurrentLine(ed);
            KeepCursorOnGrid(ed);
            DeleteHebrew(CurrentLine(ed), ed.cursorColumn);
            RealignPreviousLine(ed);
        } else {
            // Left of the margin the line is not tidied, but the character
            // still goes.
            if (c + 1 >= ed.leftMarginHe) TidyCurrentLine(ed);
            KeepCursorOnGrid(ed);
            if (ed.cursorColumn < kLineWidth) {
                DeleteHebrew(CurrentLine(ed), ed.cursorColumn + 1);
                ++ed.cursorColumn;
            }
            if (ed.cursorColumn >= ed.leftMarginHe) RealignPreviousLine(ed);
        }
        ReflowParagraph(ed);
        return;
    }

    if (c <= ed.leftMarginEn && !ed.pushMode && IsBlank(CurrentLine(ed), 1, c - 1) && ed.currentLine > 1) {
        JoinAboveEnglish(ed);
        return;
    }
    if (c <= 1 && !ed.pushMode) return;
    TidyCurrentLine(ed);
    KeepCursorOnGrid(ed);
    if (!ed.pushMode && ed.cursorColumn > 1) --ed.cursorColumn;
    DeleteEnglish(CurrentLine(ed), ed.cursorColumn);
    RealignPreviousLine(ed);
    ReflowParagraph(ed);
}

void KeyDelete(EditorState& ed, const KeyPress&) {
    KeepCursorOnGrid(ed);
    if (IsQuoteLocked(ed, ed.currentLine)) return;
    MarkChanged(ed);
    const int cur = ed.currentLine;
    const int c = ed.cursorColumn;

    if (LineBlank(CurrentLine(ed))) {
        DeleteLines(ed, cur, 1);
        if (ed.currentLine > ed.lineCount) ed.currentLine = ed.lineCount;
        if (ed.topLine > ed.currentLine) ed.topLine = ed.currentLine;
        return;
    }
    bool atEnd = ed.hebrewMode ? IsBlank(CurrentLine(ed), 1, c) : IsBlank(CurrentLine(ed), c, kLineWidth);
    if (atEnd && cur < ed.lineCount) {
        if (LineBlank(LineAt(ed, cur + 1))) {
            RemoveNextLine(ed);
            return;
        }
        JoinLines(ed, cur, cur + 1);
        if (LineBlank(LineAt(ed, cur + 1))) RemoveNextLine(ed);
        ReflowParagraph(ed);
        return;
    }
    TidyCurrentLine(ed);
    KeepCursorOnGrid(ed);
    if (ed.hebrewMode) DeleteHebrew(CurrentLine(ed), ed.cursorColumn);
    else DeleteEnglish(CurrentLine(ed), ed.cursorColumn);
    RealignPreviousLine(ed);
    ReflowParagraph(ed);
}

void KeyEnter(EditorState& ed, const KeyPress& key) {
    KeepCursorOnGrid(ed);
    // A full document takes no new line; nothing changes.
    if (!CheckCanAddLines(ed, 1)) return;
    MarkChanged(ed);
    const bool he = ed.hebrewMode;

    // A quoted line keeps its prefix (" AB>") on both halves.
    std::string prefix;
    {
        Line& l = CurrentLine(ed);
        size_t q = l.find('>');
        if (q != std::string::npos && q < 7 && !ed.quoteLockOn) {
            int qc = int(q) + 1;
            int len = kLineWidth - TrailingSpaces(l) - (he ? 1 : 0);
            size_t sp = l.find(' ', q + 1);
            if (ed.cursorColumn >= qc + 1 && ed.cursorColumn <= len && sp != std::string::npos &&
                !IsBlank(l, int(sp) + 1, kLineWidth)) {
                prefix = l.substr(0, sp);
                std::fill(l.begin(), l.begin() + long(sp), ' ');
            }
        }
    }
    const int plen = int(prefix.size());

    if (he && IsLatinRunChar(CurrentChar(ed, ed.cursorColumn)) && IsLatinRunChar(key.previousChar))
        MoveLeftOfRun(ed);

    const Line old = CurrentLine(ed);
    const int cur = ed.currentLine;
    Line first(kLineWidth, ' ');
    Line second(kLineWidth, ' ');
    int c = ed.cursorColumn;  // may be 0: the cursor stood left of column 1
    // The part that moves, and where its text may go: clear of the prefix and
    // within the line, so that no character is lost.
    const int minStart = plen ? plen + 2 : 1;
    auto place = [&](int from, int to, int shift) {
        int f = from, l = to;
        while (f <= to && old[size_t(f - 1)] == ' ') ++f;
        while (l >= f && old[size_t(l - 1)] == ' ') --l;
        if (f > l) return shift;  // nothing but blanks moves
        shift = std::min(std::max(shift, minStart - f), kLineWidth - l);
        for (int x = std::max(from, 1); x <= to; ++x) {
            int y = x + shift;
            if (y >= 1 && y <= kLineWidth) second[size_t(y - 1)] = old[size_t(x - 1)];
        }
        return shift;
    };
    if (he) {
        if (IsLatinRunChar(key.previousChar) && IsLatinRunChar(CharAt(old, c - 1))) c = 1;
        for (int x = c + 1; x <= kLineWidth; ++x) first[size_t(x - 1)] = old[size_t(x - 1)];
        int end = ParagraphStartColumn(ed);
        if (plen && !LineBlank(first)) end = kLineWidth - TrailingSpaces(first);
        int shift = place(1, c, end - c);
        ed.cursorColumn = std::clamp(c + shift, 1, kLineWidth);
    } else {
        c = std::max(c, 1);
        for (int x = 1; x < c; ++x) first[size_t(x - 1)] = old[size_t(x - 1)];
        int start = ParagraphStartColumn(ed);
        if (plen) start = LineBlank(first) ? plen + 2 : LeadingSpaces(first) + 1;
        int shift = place(c, kLineWidth, start - c);
        ed.cursorColumn = std::clamp(c + shift, 1, kLineWidth);
    }
    // The new line goes in below, or above when all the text moves down, so
    // that the line keeps its place among its neighbours (and in a block).
    InsertLines(ed, LineBlank(first) && !LineBlank(second) ? cur : cur + 1, 1);  // room checked above
    if (plen) {
        first.replace(0, size_t(plen), prefix);
        second.replace(0, size_t(plen), prefix);
    }
    LineAt(ed, cur) = first;
    LineAt(ed, cur + 1) = second;
    FlagAt(ed, cur) = 1;
    FlagAt(ed, cur + 1) = 1;
    ed.currentLine = cur + 1;
    FollowCursorDown(ed);
}

}  // namespace qm
