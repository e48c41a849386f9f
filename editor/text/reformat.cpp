#include "editor/text/reformat.h"

#include <algorithm>

#include "common/config_record.h"
#include "common/dialogs.h"
#include "common/run_error.h"
#include "editor/text/text_keys.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_ops.h"
#include "editor/text/line_store.h"
#include "editor/state/typing_state.h"
#include "platform/cp862.h"

namespace qm {

namespace {

// The margins as the reformatting uses them: a record may hold anything, so
// each is kept on the grid with at least one column beyond the far margin.
struct Margins {
    int rightHe, leftHe, leftEn, rightEn;
};

Margins WorkingMargins(const EditorState& ed) {
    return {std::clamp(ed.rightMarginHe, 1, kLineWidth), std::clamp(ed.leftMarginHe, 2, kLineWidth),
            std::clamp(ed.leftMarginEn, 1, kLineWidth), std::clamp(ed.rightMarginEn, 1, kLineWidth - 1)};
}

std::string Spaces(int n) { return std::string(size_t(std::max(n, 0)), ' '); }

// Text that must fit a line: a longer one would lose characters.
Line Fit80Left(const std::string& s) {  // padded on the left (right-anchored)
    if (s.size() > kLineWidth) throw RunError(201, "line text longer than 80");
    return Spaces(kLineWidth - int(s.size())) + s;
}

Line Fit80Right(const std::string& s) {  // padded on the right
    if (s.size() > kLineWidth) throw RunError(201, "line text longer than 80");
    return s + Spaces(kLineWidth - int(s.size()));
}

bool LineBlank(const Document& ed, int n) { return IsBlank(LineAt(ed, n), 1, kLineWidth); }

// Pulls words from the lines below into line k and onwards while the lines
// continue their paragraph. A line emptied into the one above goes; the
// reflow then keeps filling the same line, and stops at the paragraph's end.
// After a deletion (stopWhenUnchanged) each line is tidied first and the
// reflow ends at the first line that takes no word; after a wrap it runs to
// the end of the paragraph.
void PullUp(EditorState& ed, int k, bool stopWhenUnchanged) {
    // With automatic alignment a line that took words is justified once no
    // more come into it (the cursor's line after a deletion only at the end).
    bool filled = false;
    auto justifyFilled = [&] {
        if (filled && ed.autoAlignOn && (!stopWhenUnchanged || k != ed.currentLine)) Justify(ed, k);
        filled = false;
    };
    while (k < ed.lineCount && FlagAt(ed, k) == 0 && !LineBlank(ed, k) && !LineBlank(ed, k + 1)) {
        if (stopWhenUnchanged && ed.autoAlignOn) NormalizeSpaces(ed, k);
        Line before = LineAt(ed, k);
        JoinLines(ed, k, k + 1);
        if (stopWhenUnchanged && LineAt(ed, k) == before) {
            justifyFilled();
            if (ed.autoAlignOn) Justify(ed, ed.currentLine);
            return;
        }
        ed.redrawAll = true;
        filled = true;
        if (LineBlank(ed, k + 1)) {
            bool ended = FlagAt(ed, k + 1) != 0;
            if (ended) FlagAt(ed, k) = 1;
            RemoveLine(ed, k + 1);
            if (ended) return;
            continue;  // line k may take words of the next line too
        }
        justifyFilled();
        ++k;
    }
    justifyFilled();
}

}  // namespace

bool IsQuotedLine(const std::string& line) {
    size_t n = std::min<size_t>(line.size(), 7);
    return line.substr(0, n).find('>') != std::string::npos;
}

std::string CollapseSpaces(EditorState& ed, std::string text, int line, int reference, bool adjust) {
    text.erase(0, size_t(LeadingSpaces(text)));
    bool track = adjust && line == ed.currentLine;
    std::string out;
    out.reserve(text.size());
    int total = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != ' ') {
            out += text[i++];
            continue;
        }
        out += ' ';
        int count = 0;
        for (; i < text.size() && text[i] == ' '; ++i) {
            int pos = int(i) + 1;
            if (track && (ed.hebrewMode ? pos > reference : pos < reference)) ++count;
        }
        if (count > 1) total += count - 1;
    }
    if (track) ed.cursorColumn += ed.hebrewMode ? total : -total;
    return out;
}

std::string StretchLine(EditorState& ed, std::string text, int width, int line, int offset) {
    int length = int(text.size());
    if (length > width) return text;
    if (!ed.hebrewMode) offset = kLineWidth - length - offset;
    text = CollapseSpaces(ed, text, line, ed.cursorColumn - offset, true);
    int extra = width - int(text.size());
    bool track = line == ed.currentLine;
    // The cursor's place in the collapsed text. A Hebrew text keeps its right
    // end, so its start moved right by the spaces taken out.
    int start = ed.hebrewMode ? offset + (length - int(text.size())) : offset;
    int cursorPos = ed.cursorColumn - start;

    int gaps = int(std::count(text.begin(), text.end(), ' '));
    std::string out;
    out.reserve(size_t(width));
    for (int i = int(text.size()) - 1; i >= 0; --i) {
        char ch = text[size_t(i)];
        if (ch == ' ') {
            --gaps;  // now the gaps before this one
            if (extra > 0) {
                int e = extra / (1 + gaps);
                out.append(size_t(e), ' ');
                extra -= e;
                int pos = i + 1;
                if (track) {
                    if (ed.hebrewMode && pos > cursorPos) ed.cursorColumn -= e;
                    if (!ed.hebrewMode && pos < cursorPos) ed.cursorColumn += e;
                }
            }
        }
        out += ch;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

void Justify(EditorState& ed, int n) {
    if (n < 1 || n > ed.lineCount) return;
    Line& line = LineAt(ed, n);
    if (IsBlank(line, 1, kLineWidth) || IsQuotedLine(line)) return;
    int lead = LeadingSpaces(line);
    int trail = TrailingSpaces(line);
    std::string text = line.substr(size_t(lead), size_t(kLineWidth - lead - trail));

    // A cursor well clear of the text keeps its column (also column 0, where
    // Hebrew typing leaves it after column 1).
    const int column = ed.cursorColumn;
    const bool keep = ed.hebrewMode ? column < lead : column > kLineWidth + 1 - trail;

    // The last line of a paragraph is never stretched.
    if (text.find(' ') == std::string::npos || FlagAt(ed, n) != 0 || n == ed.lineCount || LineBlank(ed, n + 1))
        return;

    Margins m = WorkingMargins(ed);
    Line result;
    if (ed.hebrewMode) {
        text = StretchLine(ed, text, kLineWidth + 1 - m.leftHe - trail, n, lead);
        result = Fit80Left(text + Spaces(trail));
    } else {
        text = StretchLine(ed, text, m.rightEn - lead, n, trail);
        result = Fit80Right(Spaces(lead) + text);
    }
    LineAt(ed, n) = result;
    if (keep) ed.cursorColumn = column;
}

void NormalizeSpaces(EditorState& ed, int n) {
    if (n < 1 || n > ed.lineCount) return;
    const Line& line = LineAt(ed, n);
    if (IsBlank(line, 1, kLineWidth) || IsQuotedLine(line)) return;
    int lead = LeadingSpaces(line);
    int trail = TrailingSpaces(line);
    std::string text = line.substr(size_t(lead), size_t(kLineWidth - lead - trail));
    text = CollapseSpaces(ed, text, n, ed.cursorColumn - lead, true);
    LineAt(ed, n) = ed.hebrewMode ? Fit80Left(text + Spaces(trail)) : Fit80Right(Spaces(lead) + text);
}

void JoinLines(EditorState& ed, int upper, int lower) {
    Margins m = WorkingMargins(ed);
    std::string up = LineAt(ed, upper);
    std::string lo = LineAt(ed, lower);
    lo.erase(0, size_t(LeadingSpaces(lo)));
    lo.erase(lo.size() - size_t(TrailingSpaces(lo)));
    // An empty upper line takes the words at the start column of a line.
    bool empty = IsBlank(up, 1, kLineWidth);

    if (ed.hebrewMode) {
        up = empty ? Spaces(kLineWidth - m.rightHe) : up.substr(size_t(LeadingSpaces(up)));
        while (!lo.empty()) {
            size_t sp = lo.rfind(' ');
            std::string w = sp == std::string::npos ? lo : lo.substr(sp + 1);
            if (int(w.size() + up.size()) >= kLineWidth + 1 - m.leftHe) break;
            up = empty ? w + up : w + " " + up;
            empty = false;
            lo.erase(sp == std::string::npos ? 0 : sp);
            lo.erase(lo.size() - size_t(TrailingSpaces(lo)));
        }
        LineAt(ed, upper) = Fit80Left(up);
        // The rest ends at the right margin, or further right when it is too
        // long to end there.
        int pad = std::min(kLineWidth - m.rightHe, kLineWidth - int(lo.size()));
        LineAt(ed, lower) = Fit80Left(lo + Spaces(pad));
    } else {
        up = empty ? Spaces(m.leftEn - 1) : up.substr(0, up.size() - size_t(TrailingSpaces(up)));
        while (!lo.empty()) {
            size_t sp = lo.find(' ');
            std::string w = sp == std::string::npos ? lo : lo.substr(0, sp);
            if (int(w.size() + up.size()) >= m.rightEn) break;
            up = empty ? up + w : up + " " + w;
            empty = false;
            lo.erase(0, w.size());
            lo.erase(0, size_t(LeadingSpaces(lo)));
        }
        LineAt(ed, upper) = Fit80Right(up);
        int pad = std::min(m.leftEn - 1, kLineWidth - int(lo.size()));
        LineAt(ed, lower) = Fit80Right(Spaces(pad) + lo);
    }
}

void WrapLine(EditorState& ed) {
    Margins m = WorkingMargins(ed);
    const int cur = ed.currentLine;
    Line& line = LineAt(ed, cur);
    int from, to;  // the overflow columns
    bool wholeRun = false;  // a push-mode run goes down with the cursor at its end
    if (ed.hebrewMode) {
        if (IsBlank(line, 1, m.leftHe - 1)) return;
        int s = 0;
        for (int c = m.leftHe; c <= kLineWidth && !s; ++c)
            if (line[size_t(c - 1)] == ' ') s = c;
        // When the overflow would take all the line's text, the words still
        // go whole; only a word wider than the room between the margins,
        // which no line can hold, is broken at the margin.
        if (s == 0 || IsBlank(line, s, kLineWidth)) {
            const int end = s == 0 ? kLineWidth : s - 1;
            int start = end;
            while (start > 1 && line[size_t(start - 2)] != ' ') --start;
            if (end - start + 1 > m.rightHe - m.leftHe + 1) s = m.leftHe;
            else if (s == 0) s = kLineWidth + 1;
        }
        from = 1;
        to = s - 1;
        // Push mode: the Latin run grows leftwards from the fixed cursor, so
        // the words past the margin are the ones typed first. Cutting the
        // run there would put them on the line below the ones typed after
        // them; the run goes down whole with the cursor instead.
        const int c = ed.cursorColumn;
        auto foreign = [&](int col) { return !IsHebrewLetter(uint8_t(line[size_t(col - 1)])); };
        if (ed.pushMode && c > to && c <= kLineWidth && (c == kLineWidth || line[size_t(c)] == ' ') && foreign(to)) {
            bool run = true;
            // One run of words: no Hebrew letter and no double blank.
            for (int x = to + 1; x <= c && run; ++x)
                run = foreign(x) && !(line[size_t(x - 1)] == ' ' && line[size_t(x - 2)] == ' ');
            if (run && c - LeadingSpaces(line.substr(0, size_t(c))) <= m.rightHe - m.leftHe + 1) {
                to = c;
                wholeRun = true;
            }
        }
    } else {
        if (IsBlank(line, m.rightEn + 1, kLineWidth)) return;
        int s = 1;
        for (int c = 1; c <= m.rightEn; ++c)
            if (line[size_t(c - 1)] == ' ') s = c + 1;
        // As in Hebrew: all the text goes down whole unless its first word is
        // wider than the room between the margins.
        if (IsBlank(line, 1, s - 1)) {
            int end = s;
            while (end < kLineWidth && line[size_t(end)] != ' ') ++end;
            if (end - s + 1 > m.rightEn - m.leftEn + 1) s = m.rightEn + 1;
        }
        from = s;
        to = kLineWidth;
        // Push mode: the Hebrew run grows rightwards from the fixed cursor;
        // as in Hebrew mode it goes down whole rather than be cut.
        const int c = ed.cursorColumn;
        auto foreign = [&](int col) {
            return !IsLatinLetter(uint8_t(line[size_t(col - 1)])) || IsFinalMemAt(line, col, ed.config.finalMemCharacter);
        };
        if (ed.pushMode && c >= 1 && c < from && (c == 1 || line[size_t(c - 2)] == ' ') && foreign(from)) {
            bool run = true;
            for (int x = c; x < from && run; ++x)
                run = foreign(x) && !(line[size_t(x - 1)] == ' ' && line[size_t(x)] == ' ');
            if (run && kLineWidth + 1 - c - TrailingSpaces(line) <= m.rightEn - m.leftEn + 1) {
                from = c;
                wholeRun = true;
            }
        }
    }
    std::string overflow = line.substr(size_t(from - 1), size_t(to - from + 1));
    // The overflow's text columns; a whole run keeps the blank the cursor
    // may stand on at its end.
    int first = from + LeadingSpaces(overflow);
    int last = to - TrailingSpaces(overflow);
    if (wholeRun) {
        if (ed.hebrewMode) last = to;
        else first = from;
    }
    std::string words = overflow.substr(size_t(first - from), size_t(std::max(last - first + 1, 0)));
    int len = int(words.size());

    // A cursor inside the overflow (or just past it, where typing goes on)
    // follows the words.
    const int c = ed.cursorColumn;
    const bool follows = ed.hebrewMode ? (c >= 0 && c <= to) : (c >= from && c <= kLineWidth + 1);
    // All the text goes and the cursor with it: the words take their new
    // place on this same line, so that no empty line is left inside the
    // paragraph.
    const bool inPlace = follows && IsBlank(line, 1, from - 1) && IsBlank(line, to + 1, kLineWidth);
    if (!inPlace && !CheckCanAddLines(ed, 1)) return;

    std::fill(line.begin() + (from - 1), line.begin() + to, ' ');
    const int target = inPlace ? cur : cur + 1;
    if (!inPlace) {
        InsertLines(ed, cur + 1, 1);  // room checked above
        FlagAt(ed, cur + 1) = FlagAt(ed, cur);
        FlagAt(ed, cur) = 0;
    }

    // The words go to the start of the new line: Hebrew text ends at the
    // right margin, English text starts at the left one; a text too long
    // for that keeps all its characters nearer the edge.
    int shift;
    if (ed.hebrewMode) {
        int pad = std::min(kLineWidth - m.rightHe, kLineWidth - len);
        LineAt(ed, target) = Fit80Left(words + Spaces(pad));
        shift = (kLineWidth - pad) - last;
    } else {
        int pad = std::min(m.leftEn - 1, kLineWidth - len);
        LineAt(ed, target) = Fit80Right(Spaces(pad) + words);
        shift = (pad + 1) - first;
    }

    if (follows) {
        ed.cursorColumn = std::clamp(c + shift, 0, kLineWidth + 1);
        ed.currentLine = target;
    }

    PullUp(ed, target, false);
    ed.redrawAll = true;
    FollowCursorDown(ed);
}

void ReflowParagraph(EditorState& ed) { PullUp(ed, ed.currentLine, true); }

// F9 and Shift+F9: the block's lines, or the current line. Changed text
// marks the document as unsaved.
namespace {
void ForLinesOfKey(EditorState& ed, void (*op)(EditorState&, int)) {
    auto apply = [&](int n) {
        Line before = LineAt(ed, n);
        op(ed, n);
        if (LineAt(ed, n) != before) MarkChanged(ed);
    };
    if (ed.blockMarked) {
        int last = std::min(ed.blockEnd, ed.lineCount);
        for (int n = std::max(ed.blockStart, 1); n <= last; ++n) apply(n);
        ClearBlockBounds(ed);
        ed.redrawAll = true;
    } else {
        apply(ed.currentLine);
    }
}
}  // namespace

void KeyJustify(EditorState& ed, const KeyPress&) { ForLinesOfKey(ed, Justify); }

void KeyRemoveSpaces(EditorState& ed, const KeyPress&) { ForLinesOfKey(ed, NormalizeSpaces); }

void KeyToggleAutoAlign(EditorState& ed, const KeyPress&) {
    ed.autoAlignOn = !ed.autoAlignOn;
    ed.config.autoAlignment = ed.autoAlignOn ? 1 : 0;
    SaveConfigNow(ed);
    InfoBox(ed, " יטמוטוא רושי "_cp862,  // automatic alignment
            // "the automatic alignment is now on" : "the automatic alignment was cancelled"
            ed.autoAlignOn ? std::string_view("תעכ לעפומ יטמוטואה רושיה"_cp862) : "לטוב יטמוטואה רושיה"_cp862, "");
    ed.redrawAll = true;
}

void KeyToggleQuoteLock(EditorState& ed, const KeyPress&) {
    ed.quoteLockOn = !ed.quoteLockOn;
    ed.config.lockQuotedLines = ed.quoteLockOn ? 1 : 0;
    SaveConfigNow(ed);
    InfoBox(ed, " תוטטוצמ תורוש תליענ "_cp862,  // locking of quoted lines
            // "locking of the quoted lines is now on" : "... was cancelled"
            ed.quoteLockOn ? std::string_view("תעכ תלעפומ תוטטוצמה תורושה תליענ"_cp862) : "הלטוב תוטטוצמה תורושה תליענ"_cp862,
            "");
    ed.redrawAll = true;
}

void KeyJoinParagraph(EditorState& ed, const KeyPress&) {
    auto join = [&](int k) {
        if (k >= 1 && k < ed.lineCount && !LineBlank(ed, k + 1)) FlagAt(ed, k) = 0;
    };
    if (ed.blockMarked) {
        int last = std::min(ed.blockEnd, ed.lineCount);
        for (int k = std::max(ed.blockStart, 1); k <= last; ++k) join(k);
        ClearBlockBounds(ed);
        ed.redrawAll = true;
    } else {
        join(ed.currentLine);
    }
}

void KeySetIndent(EditorState& ed, const KeyPress&) {
    if (ed.hebrewMode)
        ed.indentHe = ed.rightMarginHe - ed.cursorColumn;
    else
        ed.indentEn = ed.cursorColumn - ed.leftMarginEn;
    ed.config.hebrewIndent = int8_t(std::clamp(ed.indentHe, -128, 127));
    ed.config.englishIndent = int8_t(std::clamp(ed.indentEn, -128, 127));
    SaveConfigNow(ed);
}

}  // namespace qm
