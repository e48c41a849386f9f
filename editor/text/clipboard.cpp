#include "editor/text/clipboard.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "common/dialogs.h"
#include "editor/state/editor_state.h"
#include "editor/text/bidi_layout.h"
#include "editor/text/line_store.h"
#include "editor/text/quote_prefix.h"
#include "editor/text/reformat.h"
#include "editor/text/text_keys.h"
#include "editor/text/typing.h"
#include "platform/cp862.h"

namespace qm {

namespace {

constexpr char32_t kRlm = 0x200F, kLrm = 0x200E;
constexpr int kTabWidth = 8;

// The working margins; `textFrom` keeps the text right of a quote prefix.
BidiOptions LayoutOptions(const EditorState& ed, BidiDirection direction, int textFrom = 1) {
    BidiOptions o;
    o.rightMarginHe = ed.rightMarginHe;
    o.leftMarginHe = std::max(ed.leftMarginHe, textFrom);
    o.leftMarginEn = std::max(ed.leftMarginEn, textFrom);
    o.rightMarginEn = ed.rightMarginEn;
    o.direction = direction;
    o.finalMem = ed.config.finalMemCharacter;
    o.unshown = '?';
    return o;
}

std::u32string WithoutMark(std::u32string s) {
    if (!s.empty() && (s[0] == kRlm || s[0] == kLrm)) s.erase(0, 1);
    return s;
}

// The pasted text as paragraphs: CR LF, CR and LF end one; a tab becomes
// blanks to the next multiple of eight; other control characters go; what
// the code page cannot hold becomes "?" and is counted.
std::vector<std::u32string> PastedParagraphs(std::string_view utf8, int& replaced) {
    std::vector<std::u32string> out(1);
    const std::u32string text = DecodeUtf8(utf8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\r' || c == U'\n') {
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            out.emplace_back();
        } else if (c == U'\t') {
            out.back().append(size_t(kTabWidth - int(out.back().size() % kTabWidth)), U' ');
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == kRlm || c == kLrm) {
            // Control characters and direction marks have no cell.
        } else if (c < 0x80 || UnicodeToCp862(c) >= 0x80) {
            out.back() += c;
        } else {
            out.back() += U'?';
            ++replaced;
        }
    }
    return out;
}

struct Cells {
    int first = 0, last = 0;  // non-blank columns, 0 when none
};

Cells TextIn(const Line& line, int from, int to) {
    Cells c;
    for (int k = std::max(from, 1); k <= std::min(to, kLineWidth); ++k) {
        if (line[size_t(k - 1)] == ' ') continue;
        if (!c.first) c.first = k;
        c.last = k;
    }
    return c;
}

bool BlankLines(const EditorState& ed, int first, int last) {
    for (int n = first; n <= last; ++n)
        if (!IsBlank(LineAt(ed, n), 1, kLineWidth)) return false;
    return true;
}

// Pasted text without a letter of either direction (digits, signs) takes
// the direction of what it is pasted into.
bool HasStrongLetter(std::u32string_view s) {
    for (char32_t c : s)
        if ((c < 0x80 && std::isalpha(int(c))) || (c >= 0x5D0 && c <= 0x5EA) || (c >= 0xC0 && c <= 0x24F) ||
            (c >= 0x370 && c <= 0x3FF))
            return true;
    return false;
}

// The direction the lines are read in: the one whose reading is the
// layout's own; where both read alike (a mark aside), the first letter's.
// The final mem character is a Latin letter standing in a Hebrew word.
bool ReadsRightToLeft(const EditorState& ed, const std::vector<std::string>& lines, int textFrom) {
    // Letters of one language alone say it.
    bool hebrew = false, latin = false;
    for (const std::string& l : lines)
        for (char ch : l) {
            const auto b = uint8_t(ch);
            hebrew = hebrew || (b >= 0x80 && b <= 0x9A);
            latin = latin || (b < 0x80 && std::isalpha(b));
        }
    if (hebrew != latin) return hebrew;
    auto read = [&](BidiDirection d) { return WithoutMark(VisualToLogical32(lines, LayoutOptions(ed, d, textFrom))); };
    const std::u32string a = read(BidiDirection::Auto);
    const bool he = a == read(BidiDirection::Hebrew);
    const bool en = a == read(BidiDirection::English);
    if (he != en) return he;
    for (char32_t c : a)
        if (HasStrongLetter(std::u32string_view(&c, 1))) return c >= 0x5D0 && c <= 0x5EA;
    // No letter at all: where the text stands says it.
    for (const std::string& l : lines) {
        const Cells t = TextIn(l, 1, kLineWidth);
        if (t.first) return t.last >= ed.rightMarginHe && t.first > ed.leftMarginEn;
    }
    return ed.hebrewMode;
}


// Refuses (with the box) a paste that would take the document past the
// line limit when lines first..last become `lines` lines.
bool Fits(EditorState& ed, int first, int last, size_t lines) {
    if (long(ed.lineCount) - (last - first + 1) + long(lines) <= kMaxLines) return true;
    // "Cannot paste:" / "the document would pass 6000 lines."
    ErrorBox(ed, ":קיבדהל ןתינ אל"_cp862, ".תורוש 6000 רובעי ךמסמה"_cp862);
    ed.redrawAll = true;
    return false;
}

struct Piece {
    std::u32string text;
    BidiDirection direction = BidiDirection::Auto;
};

std::string ParagraphKey(const EditorState& ed, int first, int last) {
    std::string key;
    for (int n = first; n <= last; ++n) AppendToParagraphKey(key, LineAt(ed, n));
    return key;
}

// The text a UTF-8 file gave the paragraph first..last, where the user left
// it as loaded: a paragraph of characters the screen cannot show is copied
// as it was read, not as its markers. Paragraphs that look alike take the
// file's texts in the order they stand, as the writer gives them back.
std::optional<std::string> LoadedText(const EditorState& ed, int first, int last) {
    if (!ed.utf8File || ed.utf8Originals.empty()) return std::nullopt;
    const std::string key = ParagraphKey(ed, first, last);
    const Utf8Originals::Group found = ed.utf8Originals.Find(key);
    if (!found) return std::nullopt;
    size_t before = 0;
    for (int j = 1; j < first;) {
        const int end = ParagraphAround(ed, j).second;
        if (end - j == last - first && ParagraphKey(ed, j, end) == key) ++before;
        j = end + 1;
    }
    size_t k = found.first;
    for (; before > 0 && k != Utf8Originals::npos; --before) k = ed.utf8Originals.Next(k);
    if (k == Utf8Originals::npos) return std::nullopt;
    return std::string(ed.utf8Originals.Text(k));
}

}  // namespace

void PasteText(EditorState& ed, std::string_view utf8) {
    if (utf8.empty() || IsQuoteLocked(ed, ed.currentLine)) return;
    int replaced = 0;
    std::vector<std::u32string> pasted = PastedParagraphs(utf8, replaced);
    if (pasted.size() == 1 && pasted[0].empty()) return;  // nothing but control characters

    // The paragraph at the cursor, split at the cursor's place in its
    // reading: the cell under the cursor comes after the pasted text.
    // A quoted line is a paragraph of its own: its prefix stays where it
    // is, on every line the paste makes of it, and the text goes beside it.
    const Line& quoted = LineAt(ed, ed.currentLine);
    const std::string prefix = quoted.substr(0, QuotePrefixLength(quoted));
    const int textFrom = prefix.empty() ? 1 : int(prefix.size()) + 2;
    auto [first, last] = ParagraphAround(ed, ed.currentLine);
    if (!prefix.empty()) first = last = ed.currentLine;
    std::vector<std::string> lines;
    for (int n = first; n <= last; ++n) lines.push_back(LineAt(ed, n));
    if (!prefix.empty()) std::fill_n(lines[0].begin(), prefix.size(), ' ');
    // Each pasted paragraph takes a line at least: past the limit already,
    // the paste is refused before it is laid out.
    if (!Fits(ed, first, last, pasted.size())) return;
    const bool blank = BlankLines(ed, first, last);
    const bool rtl = blank || ReadsRightToLeft(ed, lines, textFrom);
    const BidiDirection own = blank ? BidiDirection::Auto : rtl ? BidiDirection::Hebrew : BidiDirection::English;
    const BidiOptions options = LayoutOptions(ed, rtl ? BidiDirection::Hebrew : BidiDirection::English, textFrom);

    // The cursor may stand just past either end of the line.
    const int c = std::clamp(ed.cursorColumn, 0, kLineWidth + 1);
    const size_t at = size_t(ed.currentLine - first);
    const Line& cur = lines[size_t(ed.currentLine - first)];
    // Columns read before the cursor, and after it.
    const int beforeFrom = rtl ? c + 1 : 1, beforeTo = rtl ? kLineWidth : c - 1;
    const int afterFrom = rtl ? 1 : c, afterTo = rtl ? c : kLineWidth;
    const Cells before = TextIn(cur, beforeFrom, beforeTo), after = TextIn(cur, afterFrom, afterTo);

    std::vector<std::string> head(lines.begin(), lines.begin() + long(at) + 1);
    std::vector<std::string> tail(lines.begin() + long(at), lines.end());
    Line& headLine = head.back();
    Line& tailLine = tail.front();
    for (int k = std::max(afterFrom, 1); k <= std::min(afterTo, kLineWidth); ++k) headLine[size_t(k - 1)] = ' ';
    for (int k = std::max(beforeFrom, 1); k <= std::min(beforeTo, kLineWidth); ++k) tailLine[size_t(k - 1)] = ' ';
    if (!rtl && after.first) {
        // The rest of an English line is read as a line of its own, not
        // indented by the text that stood before it.
        Line moved = BlankLine();
        for (int k = after.first; k <= kLineWidth; ++k) {
            const int to = options.leftMarginEn + (k - after.first);
            if (to >= 1 && to <= kLineWidth) moved[size_t(to - 1)] = tailLine[size_t(k - 1)];
        }
        tailLine = moved;
    }
    std::u32string front = WithoutMark(VisualToLogical32(head, options));
    std::u32string back = WithoutMark(VisualToLogical32(tail, options));
    if (before.first) {
        // Blanks between the text before the cursor and the cursor are
        // text, and so are those from the cursor to the text after it.
        const int gapBefore = std::max(rtl ? before.first - c - 1 : c - 1 - before.last, 0);
        front.append(size_t(gapBefore), U' ');
        if (after.first) back.insert(0, size_t(std::max(rtl ? c - after.last : after.first - c, 0)), U' ');
        else if (gapBefore == 0 && !back.empty()) back.insert(back.begin(), U' ');  // the lines' join
    } else if (!front.empty() && !back.empty()) {
        front += U' ';  // where the lines of the paragraph meet
    }

    const BidiDirection around = !blank ? own : ed.hebrewMode ? BidiDirection::Hebrew : BidiDirection::English;
    std::vector<Piece> pieces;
    for (size_t i = 0; i < pasted.size(); ++i) {
        Piece p;
        p.text = pasted[i];
        if (!HasStrongLetter(p.text)) p.direction = around;
        if (i == 0 && !front.empty()) {
            p.text = front + p.text;
            p.direction = own;
        }
        if (i + 1 == pasted.size() && !back.empty()) {
            p.text += back;
            p.direction = own;
        }
        pieces.push_back(std::move(p));
    }

    std::vector<Line> out;
    std::vector<uint8_t> flags;
    int cursorLine = 0, cursorColumn = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const BidiOptions o = LayoutOptions(ed, pieces[i].direction, textFrom);
        VisualParagraph v = LogicalToVisual(std::u32string_view(pieces[i].text), o);
        if (i + 1 == pieces.size()) {
            // The cursor goes where the pasted text ends: the end of the
            // last line of what came before it, laid out alone.
            const std::u32string upTo = pieces[i].text.substr(0, pieces[i].text.size() - back.size());
            VisualParagraph h = LogicalToVisual(std::u32string_view(upTo), o);
            cursorLine = int(out.size()) + std::min(int(h.lines.size()), int(v.lines.size())) - 1;
            const Cells end = TextIn(h.lines.back().cells, 1, kLineWidth);
            // Blanks the text ends with are text too, on its last line.
            const int blanks = int(upTo.size() - std::min(upTo.size(), upTo.find_last_not_of(U' ') + 1));
            if (upTo.empty() || !end.first) cursorColumn = v.hebrew ? o.rightMarginHe : o.leftMarginEn;
            else cursorColumn = v.hebrew ? end.first - 1 - blanks : end.last + 1 + blanks;
        }
        for (VisualLine& l : v.lines) {
            out.push_back(std::move(l.cells));
            std::copy(prefix.begin(), prefix.end(), out.back().begin());
            flags.push_back(l.continues ? 0 : 1);
        }
    }

    if (!Fits(ed, first, last, out.size())) return;
    MarkChanged(ed);
    ReplaceLineRange(ed, first, last - first + 1, out, flags);
    GoToLine(ed, first + cursorLine);
    ed.cursorColumn = std::clamp(cursorColumn, 1, kLineWidth);
    ed.redrawAll = true;
    TellReplacedCharacters(ed, replaced);
}

int PastedLines(const EditorState& ed, std::string_view utf8, std::vector<std::string>& lines,
                std::vector<uint8_t>& flags) {
    int replaced = 0;
    for (std::u32string_view p : PastedParagraphs(utf8, replaced)) {
        // A quote keeps its prefix at the left on every line, its text
        // beside it, as the UTF-8 loader lays a quote out and copy-out reads it.
        const size_t q = QuotePrefixLength(p);
        std::string prefix;
        if (q) {
            BidiOptions head = LayoutOptions(ed, BidiDirection::English);
            head.leftMarginEn = 1;
            head.rightMarginEn = kLineWidth;
            prefix = LogicalToVisual(p.substr(0, q), head).lines[0].cells.substr(0, q);
            p.remove_prefix(q);
            if (!p.empty() && p[0] == U' ') p.remove_prefix(1);
        }
        const BidiDirection d = HasStrongLetter(p) ? BidiDirection::Auto
                                : ed.hebrewMode    ? BidiDirection::Hebrew
                                                   : BidiDirection::English;
        VisualParagraph v = LogicalToVisual(p, LayoutOptions(ed, d, q ? int(q) + 2 : 1));
        for (VisualLine& l : v.lines) {
            std::copy(prefix.begin(), prefix.end(), l.cells.begin());
            lines.push_back(std::move(l.cells));
            flags.push_back(l.continues ? 0 : 1);
        }
    }
    return replaced;
}

void TellReplacedCharacters(EditorState& ed, int replaced) {
    if (replaced <= 0) return;
    // "Replaced by a question mark:" / "N characters the code page does not hold."
    ErrorBox(ed, ":הלאש ןמיסב ופלחוה"_cp862, std::string(".862 דוקב םניאש םיוות "_cp862) + std::to_string(replaced));
    ed.redrawAll = true;
}

std::string CopyOutText(const EditorState& ed) {
    int from = 0, to = 0;
    if (ed.blockMarked && ed.blockStart >= 1 && ed.blockStart <= ed.lineCount) {
        from = ed.blockStart;
        to = std::clamp(ed.blockEnd >= ed.blockStart ? ed.blockEnd : ed.blockStart, from, ed.lineCount);
    } else {
        std::tie(from, to) = ParagraphAround(ed, ed.currentLine);
    }
    const BidiOptions options = LayoutOptions(ed, BidiDirection::Auto);
    std::string out;
    std::vector<std::string> group;
    bool firstPiece = true;
    auto emit = [&](const std::string& text) {
        if (!firstPiece) out += '\n';
        firstPiece = false;
        out += text;
    };
    auto flush = [&] {
        if (group.empty()) return;
        emit(VisualToLogical(group, options));
        group.clear();
    };
    for (int n = from; n <= to; ++n) {
        const Line& line = LineAt(ed, n);
        if (group.empty()) {
            // A whole paragraph as the file gave it, where it is unchanged.
            const auto [first, last] = ParagraphAround(ed, n);
            const std::optional<std::string> loaded = first == n && last <= to ? LoadedText(ed, first, last) : std::nullopt;
            if (loaded) {
                emit(*loaded);
                n = last;
                continue;
            }
        }
        if (const size_t q = QuotePrefixLength(line)) {
            // The prefix, the quoted text beside it read on its own, as the
            // UTF-8 writer reads a quote.
            flush();
            std::string rest = BlankLine();
            std::copy(line.begin() + long(q), line.end(), rest.begin() + long(q));
            const std::u32string prefix = QuotePrefixText(line, q, ed.config.finalMemCharacter);
            std::u32string text = WithoutMark(VisualToLogical32({rest}, LayoutOptions(ed, BidiDirection::Auto, int(q) + 2)));
            text.erase(0, std::min(text.size(), text.find_first_not_of(U' ')));
            emit(EncodeUtf8(text.empty() ? prefix : prefix + U" " + text));
            continue;
        }
        group.push_back(line);
        if (ed.lineFlags[size_t(n)] != 0 || n == to) flush();
    }
    flush();
    return out;
}

void KeyPaste(EditorState& ed, const KeyPress&) { PasteText(ed, ed.machine.TakePaste()); }

void KeyCopyOut(EditorState& ed, const KeyPress&) {
    if (!ed.machine.CopyToClipboard(CopyOutText(ed))) {
        // "Cannot copy out:" / "the terminal has no clipboard."
        ErrorBox(ed, ":הצוחה קיתעהל ןתינ אל"_cp862, ".םיריזג חול ןיא ףוסמל"_cp862);
        ed.redrawAll = true;
    }
}

}  // namespace qm
