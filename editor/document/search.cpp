#include "editor/document/search.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "common/dialogs.h"
#include "common/run_error.h"
#include "common/screen.h"
#include "editor/document/document_keys.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "editor/text/reformat.h"
#include "editor/text/typing.h"
#include "editor/view/editor_dialogs.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

constexpr size_t kTextCapacity = 75;
constexpr int kFieldWidth = 65;

constexpr std::array<uint8_t, 256> kFold = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[size_t(c)] = uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return t;
}();

// One field of the dialogs at (8, row), in the given language, until it ends
// with another key than Tab; Tab switches the language.
uint8_t EditSearchField(EditorState& ed, std::string& text, int row, bool& hebrew) {
    for (;;) {
        ed.machine.SetCursorPosition(8, row);
        ed.textAttribute = kInputAttribute;
        FieldResult r = hebrew ? EditHebrewField(ed, text, kFieldWidth, false, true)
                               : EditField(ed, text, kFieldWidth, false, false, true);
        text = r.text.substr(0, kTextCapacity);
        if (r.scan != kScanTab) return r.scan == kScanKeypadEnter ? kScanEnter : r.scan;
        hebrew = !hebrew;
    }
}

// The cursor on the match in the found line: its last character in Hebrew
// mode, where Hebrew typing goes on leftwards; its first in English mode.
void PutCursorOnMatch(EditorState& ed) {
    const int p = FindInLine(LineAt(ed, ed.currentLine), ed.searchText, ed.config.finalMemCharacter);
    ed.cursorColumn = ed.hebrewMode ? p + int(ed.searchText.size()) - 1 : p;
}

// Looks below the cursor line; the not-found box when no line holds it.
// For a replacement a line the quoted-line lock keeps is passed over.
bool FindInDocument(EditorState& ed, bool toReplace = false) {
    auto next = [&ed](int from) {
        return FindNextLine(ed.lineTable, from, ed.lineCount, ed.searchText, ed.config.finalMemCharacter);
    };
    int n = next(ed.currentLine);
    while (toReplace && n != 0 && IsQuoteLocked(ed, n)) n = next(n);
    if (n == 0) {
        TellSearchNotFound(ed);
        return false;
    }
    GoToLine(ed, n);
    PutCursorOnMatch(ed);
    return true;
}

// Where a line's text reaches on the side it grows to in the current
// language (its first column in Hebrew mode, its last in English mode),
// the far margin there as the word wrap keeps it on the grid, and whether
// one column lies beyond another on that side.
int Reach(const EditorState& ed, const Line& line) {
    return ed.hebrewMode ? 1 + LeadingSpaces(line) : kLineWidth - TrailingSpaces(line);
}
int FarMargin(const EditorState& ed) {
    return ed.hebrewMode ? std::clamp(ed.leftMarginHe, 2, kLineWidth) : std::clamp(ed.rightMarginEn, 1, kLineWidth - 1);
}
bool Beyond(const EditorState& ed, int column, int limit) {
    return ed.hebrewMode ? column < limit : column > limit;
}

// Line n reaches past the far margin, as the word wrap tests it.
bool PastMargin(const EditorState& ed, int n) { return Beyond(ed, Reach(ed, LineAt(ed, n)), FarMargin(ed)); }

// A text longer than a line, cut into texts of at most 80 in reading order:
// the first keeps the line's anchored end (its left in English, its right in
// Hebrew), each cut falls on a blank where one is near enough, and the
// blanks at a cut go with it. Where none is, a word that would be cut
// moves into the blanks at the anchored end when they are enough (a word
// at the far edge of the line grows back towards the anchor); only a run
// of more than 80 without a blank is cut inside.
std::vector<std::string> CutIntoLines(std::string rest, bool hebrew) {
    std::vector<std::string> pieces;
    while (rest.size() > kLineWidth) {
        const size_t excess = rest.size() - kLineWidth;
        std::string piece;
        if (hebrew) {
            const size_t from = rest.size() - (kLineWidth + 1);
            const size_t cut = rest.find(' ', from);
            if (cut == std::string::npos || IsBlank(rest, int(cut) + 2, int(rest.size()))) {
                if (size_t(TrailingSpaces(rest)) >= excess) {
                    rest.resize(kLineWidth);
                    break;
                }
                piece = rest.substr(rest.size() - kLineWidth);
                rest.resize(rest.size() - kLineWidth);
            } else {
                piece = rest.substr(cut + 1);
                rest.resize(cut);
            }
            rest.erase(rest.size() - size_t(TrailingSpaces(rest)));
        } else {
            const size_t cut = rest.rfind(' ', kLineWidth);
            if (cut == std::string::npos || IsBlank(rest, 1, int(cut))) {
                if (size_t(LeadingSpaces(rest)) >= excess) {
                    rest.erase(0, excess);
                    break;
                }
                piece = rest.substr(0, kLineWidth);
                rest.erase(0, kLineWidth);
            } else {
                piece = rest.substr(0, cut);
                rest.erase(0, cut + 1);
            }
            rest.erase(0, size_t(LeadingSpaces(rest)));
        }
        pieces.push_back(std::move(piece));
    }
    pieces.push_back(std::move(rest));
    return pieces;
}

// The line a wrapped text goes to, as the word wrap makes it: Hebrew text
// ends at the right margin, English text starts at the left one.
Line StartOfLine(const EditorState& ed, const std::string& text) {
    const int len = int(text.size());
    if (ed.hebrewMode) {
        const int pad = std::min(kLineWidth - std::clamp(ed.rightMarginHe, 1, kLineWidth), kLineWidth - len);
        return PadLine(std::string(size_t(kLineWidth - len - pad), ' ') + text);
    }
    const int pad = std::min(std::clamp(ed.leftMarginEn, 1, kLineWidth) - 1, kLineWidth - len);
    return PadLine(std::string(size_t(pad), ' ') + text);
}

// The cursor after the count'th non-blank byte of the paragraph from line n
// on, in reading order, and then past as many more blanks as the line has
// of them: where typing goes on after the replacement.
void PutCursorAfter(EditorState& ed, int n, int count, int blanks) {
    const bool he = ed.hebrewMode;
    const int step = he ? -1 : 1;
    for (int k = n; k <= ed.lineCount; ++k) {
        const Line& line = LineAt(ed, k);
        int c = he ? kLineWidth : 1;
        for (; c >= 1 && c <= kLineWidth; c += step)
            if (line[size_t(c - 1)] != ' ' && --count == 0) break;
        if (count > 0 && k < ed.lineCount && FlagAt(ed, k) == 0) continue;
        c += step;
        for (; blanks > 0 && c >= 1 && c <= kLineWidth && line[size_t(c - 1)] == ' '; --blanks) c += step;
        ed.currentLine = k;
        ed.cursorColumn = std::clamp(c, 1, kLineWidth);
        return;
    }
}

// The paragraph's lines from n on (to its last line) with their flags, and
// the cursor and view the replacement may move: put back when it is
// refused. The block's bounds go back with the lines.
struct ParagraphCopy {
    int first = 0;
    int lineCount = 0;
    std::vector<Line> lines;
    std::vector<uint8_t> flags;
    int currentLine = 0, topLine = 0, cursorColumn = 0;
};

ParagraphCopy CopyParagraph(EditorState& ed, int n) {
    ParagraphCopy p{n, ed.lineCount, {}, {}, ed.currentLine, ed.topLine, ed.cursorColumn};
    for (int k = n; k <= ed.lineCount; ++k) {
        p.lines.push_back(ed.lineTable[size_t(k)]);
        p.flags.push_back(ed.lineFlags[size_t(k)]);
        if (ed.lineFlags[size_t(k)] != 0) break;
    }
    return p;
}

void PutBack(EditorState& ed, const ParagraphCopy& p) {
    const int now = int(p.lines.size()) + ed.lineCount - p.lineCount;
    ReplaceLineRange(ed, p.first, now, p.lines, p.flags);
    ed.currentLine = p.currentLine;
    ed.topLine = p.topLine;
    ed.cursorColumn = p.cursorColumn;
}

}  // namespace

int FindInLine(std::string_view line, std::string_view text, uint8_t finalMem) {
    if (text.empty() || text.size() > line.size()) return 0;
    auto isFinalMem = [finalMem](uint8_t c) { return c == kFinalMem || c == finalMem; };
    // Not folded into one byte: a finalMem of "O" would make a Latin "o"
    // find the Hebrew letter too.
    auto same = [&](char a, char b) {
        const auto x = uint8_t(a), y = uint8_t(b);
        return kFold[x] == kFold[y] || (isFinalMem(x) && isFinalMem(y));
    };
    const size_t last = line.size() - text.size();
    for (size_t i = 0; i <= last; ++i) {
        size_t k = 0;
        while (k < text.size() && same(text[k], line[i + k])) ++k;
        if (k == text.size()) return int(i) + 1;
    }
    return 0;
}

int FindNextLine(std::span<const Line> lines, int current, int count, std::string_view text,
                 uint8_t finalMem) {
    const int end = std::min(count, int(lines.size()) - 1);
    for (int n = std::max(current + 1, 1); n <= end; ++n)
        if (FindInLine(lines[size_t(n)], text, finalMem)) return n;
    return 0;
}

bool ReplaceInLine(EditorState& ed, int n, int column, int length, std::string_view replacement) {
    if (n < 1 || n > ed.lineCount || column < 1 || length < 0 || column + length > kLineWidth + 1)
        throw RunError(201, "replacement outside the line");
    const bool he = ed.hebrewMode;
    const ParagraphCopy copy = CopyParagraph(ed, n);

    // The line's text with the replacement in place of the match, from its
    // anchored end: it may be longer than a line for now.
    std::string text = LineAt(ed, n);
    text.replace(size_t(column - 1), size_t(length), replacement);
    // Where typing would go on: after the replacement in reading order,
    // counted in the bytes up to there.
    const std::string before = he ? text.substr(size_t(column - 1)) : text.substr(0, size_t(column - 1) + replacement.size());
    const auto letters = int(std::count_if(before.begin(), before.end(), [](char c) { return c != ' '; }));
    const int blanks = he ? LeadingSpaces(before) : TrailingSpaces(before);
    if (he) text.erase(0, size_t(LeadingSpaces(text)));
    else text.erase(text.size() - size_t(TrailingSpaces(text)));
    // Text grown past the far margin (or further past it than the line
    // was) first takes the room on the other side, short of that side's
    // margin: an English line in Hebrew mode grows to the right as it reads,
    // a Hebrew line in English mode to the left; a line already at its
    // anchoring margin has no such room and is wrapped.
    const int farthest = he ? std::min(FarMargin(ed), Reach(ed, copy.lines[0]))
                            : std::max(FarMargin(ed), Reach(ed, copy.lines[0]));
    if (he) {
        const int need = farthest - (kLineWidth + 1 - int(text.size()));
        const int room = TrailingSpaces(text) - (kLineWidth - std::clamp(ed.rightMarginHe, 1, kLineWidth));
        if (need > 0 && room > 0) text.resize(text.size() - size_t(std::min(need, room)));
    } else {
        const int need = int(text.size()) - farthest;
        const int room = LeadingSpaces(text) - (std::clamp(ed.leftMarginEn, 1, kLineWidth) - 1);
        if (need > 0 && room > 0) text.erase(0, size_t(std::min(need, room)));
    }

    std::vector<std::string> pieces = CutIntoLines(std::move(text), he);
    const auto added = int(pieces.size()) - 1;
    bool done = CanAddLines(ed, added);
    if (done) {
        Line& line = LineAt(ed, n);
        line = PadLine(he ? std::string(kLineWidth - pieces[0].size(), ' ') + pieces[0] : pieces[0]);
        if (added > 0) {
            InsertLines(ed, n + 1, added);
            FlagAt(ed, n + added) = FlagAt(ed, n);
            for (int i = 0; i < added; ++i) {
                FlagAt(ed, n + i) = 0;
                LineAt(ed, n + 1 + i) = StartOfLine(ed, pieces[size_t(i) + 1]);
            }
        }
    }
    // Then the word wrap of typing, when the replacement took the line
    // further past the margin than it was, on that line and on the lines
    // below it in the paragraph that the replacement or the wrap changed.
    // A line as it was keeps its layout: one loaded past the margin, or an
    // English line in Hebrew mode, is not wrapped for a replacement that
    // does not push it further. The cursor, set afterwards, stands where
    // the wrap cannot take it along; push mode's whole runs do not apply.
    const bool grew = done && (added > 0 || Beyond(ed, Reach(ed, LineAt(std::as_const(ed), n)), farthest));
    const int last = n + int(copy.lines.size()) - 1;
    auto asItWas = [&](int k) {
        const int was = k - (ed.lineCount - copy.lineCount);  // its number before, had it stayed
        return k > n && was > n && was <= last && LineAt(std::as_const(ed), k) == copy.lines[size_t(was - n)];
    };
    const bool push = ed.pushMode;
    SetPushMode(ed, false);
    for (int k = n, guard = 0; grew && k <= ed.lineCount && guard < kMaxLines; ++guard) {
        if (k > n && IsBlank(LineAt(std::as_const(ed), k), 1, kLineWidth)) break;
        if (!asItWas(k) && PastMargin(ed, k)) {
            if (!CanAddLines(ed, 1)) {
                done = false;
                break;
            }
            ed.currentLine = k;
            ed.cursorColumn = he ? kLineWidth + 1 : 0;
            WrapLine(ed);
        }
        if (FlagAt(ed, k) != 0) break;
        ++k;
    }
    SetPushMode(ed, push);
    if (!done) {
        PutBack(ed, copy);
        CheckCanAddLines(ed, kMaxLines - ed.lineCount + 1);  // the box: no room for the lines
        ed.redrawAll = true;
        return false;
    }

    if (letters == 0) {
        ed.currentLine = n;
        ed.cursorColumn = std::clamp(he ? column + length - 1 - int(replacement.size()) : column, 1, kLineWidth);
    } else {
        PutCursorAfter(ed, n, letters, blanks);
    }
    // A shorter text pulls the words below up, as after Del; with automatic
    // alignment the lines the cursor left behind are justified, as typing
    // justifies the line it wraps from.
    ReflowParagraph(ed);
    if (ed.autoAlignOn)
        for (int k = n; k < ed.currentLine; ++k) Justify(ed, k);
    const int rows = ViewRows(ed);
    if (ed.currentLine < ed.topLine) ed.topLine = ed.currentLine;
    if (ed.currentLine > ed.topLine + rows - 1) ed.topLine = ed.currentLine - rows + 1;
    MarkChanged(ed);
    ed.redrawAll = true;
    return true;
}

SearchInput AskSearchText(EditorState& ed, bool replace) {
    const int bottom = replace ? 17 : 15;
    NormalCursor(ed);
    ed.textAttribute = kWindowAttribute;
    DrawBox(ed, 5, 10, 75, bottom);
    ed.textAttribute = kCaptionAttribute;
    if (replace) PutText(ed, " \x19 הפלחהו שופיח "_cp862, 33, 10);  // search and replace
    else PutText(ed, " \x19 שופיח "_cp862, 36, 10);                // search
    PutText(ed, " הפש תפלחה - TAB "_cp862, 32, bottom);            // TAB - switch language
    ed.textAttribute = kWindowAttribute;
    if (replace) PutText(ed, " :תזורחמה תא ףילחהל"_cp862, 54, 12);  // replace the text:
    else PutText(ed, " :שופיחל תזורחמה תא בותכ"_cp862, 49, 12);    // type the text to search for:
    PutText(ed, "[", 7, 13);
    PutText(ed, "]", 73, 13);
    if (replace) {
        PutText(ed, " :תזורחמב"_cp862, 64, 14);  // with the text:
        PutText(ed, "[", 7, 15);
        PutText(ed, "]", 73, 15);
        ed.textAttribute = kInputAttribute;
        PutText(ed, std::string(65, '\xFA'), 8, 15);
        const std::string shown = ed.replaceText.substr(0, kFieldWidth);
        PutText(ed, shown, ed.hebrewMode ? 73 - int(shown.size()) : 8, 15);
    }
    SearchInput in;
    in.hebrew = ed.hebrewMode;
    in.scan = EditSearchField(ed, ed.searchText, 13, in.hebrew);
    if (ed.searchText.empty()) in.scan = kScanEsc;
    return in;
}

void TellSearchNotFound(EditorState& ed) {
    // "The search string was not found:"
    ErrorBox(ed, ":שופיחל תזורחמה האצמנ אל"_cp862, "\"" + ed.searchText + "\"");
}

void KeySearch(EditorState& ed, const KeyPress&) {
    const SearchInput in = AskSearchText(ed, false);
    ed.redrawAll = true;
    if (in.scan != kScanEnter) return;
    FindInDocument(ed);
    ed.redrawAll = true;
}

void KeySearchReplace(EditorState& ed, const KeyPress&) {
    SearchInput in = AskSearchText(ed, true);
    uint8_t last = in.scan;
    if (last == kScanEnter) last = EditSearchField(ed, ed.replaceText, 15, in.hebrew);
    ed.redrawAll = true;
    if (last != kScanEnter) return;
    if (!FindInDocument(ed, true)) return;
    const int column = FindInLine(CurrentLine(ed), ed.searchText, ed.config.finalMemCharacter);
    ReplaceInLine(ed, ed.currentLine, column, int(ed.searchText.size()), ed.replaceText);
    ed.redrawAll = true;
}

void KeyGoToLine(EditorState& ed, const KeyPress&) {
    ed.textAttribute = kWindowAttribute;
    DrawBox(ed, 30, 10, 50, 15);
    ed.textAttribute = kCaptionAttribute;
    PutText(ed, " הרושל רבעמ "_cp862, 35, 10);  // go to line
    ed.textAttribute = kWindowAttribute;
    PutText(ed, ":הרושה רפסמ"_cp862, 35, 12);  // line number:
    PutText(ed, "[", 38, 13);
    PutText(ed, "]", 43, 13);
    ed.machine.SetCursorPosition(39, 13);
    ed.textAttribute = kInputAttribute;
    FieldResult f = EditNumberField(ed, "", 4);
    ed.redrawAll = true;
    if (f.text.empty() || (f.scan != kScanEnter && f.scan != kScanKeypadEnter)) return;
    const int n = std::stoi(f.text);
    if (n >= 1 && n <= ed.lineCount) GoToLine(ed, n);
}

}  // namespace qm
