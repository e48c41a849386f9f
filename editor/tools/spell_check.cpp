#include "editor/tools/spell_check.h"

#include <algorithm>
#include <cstdlib>

#include "common/dialogs.h"
#include "common/program_files.h"
#include "common/screen.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "editor/text/reformat.h"
#include "editor/text/spelling.h"
#include "editor/tools/tool_keys.h"
#include "editor/view/editor_dialogs.h"
#include "editor/text/emphasis.h"
#include "editor/view/view.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

constexpr auto kCaption = " תויא תקידב "_cp862;  // spelling check
constexpr uint8_t kWordAttribute = 0x4F;  // the word in the text while it is asked about
constexpr int kWindowLeft = 12, kWindowRight = 69;
constexpr int kWindowRows = 16;  // frame included

// A line anchored at its right end (Hebrew), told by its blanks.
bool RightAnchored(const Line& line) { return LeadingSpaces(line) > TrailingSpaces(line); }

std::string Directory(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

enum class Choice { Take, Skip, SkipAll, Add, Stop };

struct Answer {
    Choice choice = Choice::Skip;
    std::string cells;  // the correction, as it goes into the line
};

// The window that asks about one word; above the word when it stands low.
Answer AskAboutWord(EditorState& ed, const SpellWord& w, const std::vector<std::string>& suggestions, int wordRow) {
    const int top = wordRow > ed.textTopRow + (ed.textBottomRow - ed.textTopRow) / 2 ? ed.textTopRow
                                                                                       : ed.textBottomRow - kWindowRows + 1;
    const int bottom = top + kWindowRows - 1;
    const int width = kWindowRight - kWindowLeft - 1;
    std::vector<std::string> shown;
    for (const std::string& s : suggestions) {
        std::string cells = WordCells(s, w.hebrew, ed.config.finalMemCharacter);
        if (!cells.empty()) shown.push_back(cells);
    }
    const std::string wordCells = WordCells(w.word, w.hebrew, ed.config.finalMemCharacter);
    int selected = 0;
    auto right = [&](std::string_view text, int row) {  // right-aligned inside the frame
        std::string t(text.substr(0, size_t(width - 2)));
        PutText(ed, t, kWindowRight - 1 - int(t.size()), row);
    };
    auto draw = [&] {
        HideCursor(ed);
        DrawCaptionedBox(ed, kWindowLeft, top, kWindowRight, bottom, kCaption,
                         (kWindowLeft + kWindowRight) / 2 - int(kCaption.size()) / 2);
        right(wordCells + std::string(" :ןולימב אל"_cp862), top + 1);  // not in the dictionary:
        if (shown.empty()) right("תועצה ןיא"_cp862, top + 3);  // no suggestions
        for (size_t i = 0; i < shown.size(); ++i) {
            std::string entry = shown[i] + "  " + std::to_string((i + 1) % 10);
            std::string padded(size_t(width - 4), ' ');
            padded.replace(padded.size() - std::min(entry.size(), padded.size()), std::min(entry.size(), padded.size()),
                           entry.substr(0, padded.size()));
            ed.textAttribute = int(i) == selected ? kSelectedAttribute : kWindowAttribute;
            PutText(ed, padded, kWindowLeft + 2, top + 3 + int(i));
        }
        ed.textAttribute = kWindowAttribute;
        // Enter/1-0 choose, F2 correct, F3 skip
        right("גלד F3   ןוקית F2   הריחב Enter/1-0"_cp862, bottom - 2);
        // F4 skip always, F5 add to the dictionary, Esc stop
        right("רוצע Esc   ןולימל ףסוה F5   דימת גלד F4"_cp862, bottom - 1);
    };
    draw();
    for (;;) {
        const Key k = ed.machine.ReadKey();
        if (k.ch == 0x1B) return {Choice::Stop, {}};
        if (k.scan == kScanUp && selected > 0) --selected;
        else if (k.scan == kScanDown && selected + 1 < int(shown.size())) ++selected;
        else if (k.ch == 0x0D && !shown.empty()) return {Choice::Take, shown[size_t(selected)]};
        else if (k.ch >= '0' && k.ch <= '9') {
            size_t i = k.ch == '0' ? 9 : size_t(k.ch - '1');
            if (i < shown.size()) return {Choice::Take, shown[i]};
        } else if (k.scan == kScanF2) {
            ed.textAttribute = kFieldAttribute;
            ed.machine.SetCursorPosition(kWindowLeft + 2, bottom - 4);
            FieldResult r = w.hebrew ? EditHebrewField(ed, wordCells, width - 2, false, false)
                                     : EditField(ed, wordCells, width - 2, false, true, false);
            if (r.scan == 0x1C && !r.text.empty() && r.text != wordCells) return {Choice::Take, r.text};
            draw();
        } else if (k.scan == kScanF3) return {Choice::Skip, {}};
        else if (k.scan == kScanF4) return {Choice::SkipAll, {}};
        else if (k.scan == kScanF5) return {Choice::Add, {}};
        draw();
    }
}

// The words of line n in reading order: right to left on a Hebrew line.
std::vector<SpellWord> WordsInReadingOrder(const EditorState& ed, int n) {
    std::vector<SpellWord> words = LineWords(LineAt(ed, n), SpellRulesOf(ed.config));
    if (RightAnchored(LineAt(ed, n))) std::reverse(words.begin(), words.end());
    return words;
}

}  // namespace

void LoadLinuxSettings(EditorState& ed) {
    ed.settingsPath = FindProgramFile(ed.programDirectory, kSettingsFileName);
    SettingsRead r = ReadSettings(ed.settingsPath);
    ed.settings = r.settings;
    if (!r.problems.empty()) {
        std::string lines;
        for (const std::string& p : r.problems) lines += (lines.empty() ? "" : "; ") + p;
        // A line of the settings file was ignored:
        ErrorBox(ed, kSettingsFileName + std::string(" :ולש הרוש המלעתה"_cp862), lines.substr(0, 60));
    }
    if (ed.settings.spellMarking) OpenSpeller(ed);
}

void OpenSpeller(EditorState& ed) {
    if (ed.speller) return;
    Speller::Options o;
    o.folders = DictionaryFolders(std::getenv("DICPATH"));
    o.englishName = ed.settings.englishDictionary;
    if (!ed.programDirectory.empty())
        o.personalDirectory = Directory(UserProgramFile(ed.programDirectory, kSettingsFileName));
    ed.speller = std::make_shared<Speller>(std::move(o));
}

bool ReplaceWord(EditorState& ed, int n, const SpellWord& w, const std::string& cells) {
    const Line old = LineAt(ed, n);
    const bool rightAnchored = RightAnchored(old);
    std::string text = old.substr(0, size_t(w.first - 1)) + cells + old.substr(size_t(w.last));
    const int grow = int(text.size()) - int(old.size());
    if (grow > 0) {
        // The room comes from the blanks at the line's free end.
        int room = rightAnchored ? LeadingSpaces(text) : TrailingSpaces(text);
        if (room < grow) return false;
        text = rightAnchored ? text.substr(size_t(grow)) : text.substr(0, old.size());
    } else if (grow < 0) {
        text = rightAnchored ? std::string(size_t(-grow), ' ') + text : text + std::string(size_t(-grow), ' ');
    }
    LineAt(ed, n) = PadLine(text);
    // Typing's wrap, in the direction the line is written in.
    const bool hebrew = ed.hebrewMode;
    const int line = ed.currentLine, column = ed.cursorColumn;
    SetHebrewMode(ed, rightAnchored);
    ed.currentLine = n;
    ed.cursorColumn = rightAnchored ? w.last - int(w.last - w.first + 1) + 1 - grow : w.first;
    WrapLine(ed);
    SetHebrewMode(ed, hebrew);
    ed.currentLine = std::min(line, ed.lineCount);
    ed.cursorColumn = column;
    ed.redrawAll = true;
    return true;
}

void KeySpellCheck(EditorState& ed, const KeyPress&) {
    OpenSpeller(ed);
    Speller& sp = *ed.speller;
    const std::vector<std::string> missing = sp.Missing();
    if (!missing.empty()) {
        std::string names, packages;
        for (const std::string& name : missing) {
            names += (names.empty() ? "" : ", ") + name;
            packages += " " + (name.starts_with("he") ? std::string("hunspell-he")
                                                      : "hunspell-" + LowerCase(name.substr(0, 2)) + "-" +
                                                            LowerCase(name.substr(std::min<size_t>(3, name.size()))));
        }
        // The dictionary was not found: NAMES
        ErrorBox(ed, names + std::string(" :ןולימ אצמנ אל"_cp862),
                 // the package that brings it:
                 "apt-get install" + packages + std::string(" :ותוא האיבמ הליבחה"_cp862));
    }
    if (missing.size() == 2) return;

    const int startLine = ed.currentLine, startColumn = ed.cursorColumn;
    bool wrapped = false;
    int n = startLine;
    // On the cursor's line, the words the cursor stands before in reading order.
    auto fromCursor = [&](const SpellWord& w) {
        return RightAnchored(LineAt(ed, n)) ? w.first <= startColumn : w.last >= startColumn;
    };
    for (;;) {
        if (n > ed.lineCount) {
            if (wrapped || startLine == 1) break;
            // The check reached the end of the message. / Go on from the top?
            if (ConfirmBox(ed, ".בתכמה ףוסל העיגה הקידבה"_cp862, "?בתכמה תליחתמ ךישמהל"_cp862, kCaption, true) != 1) {
                ed.redrawAll = true;
                return;
            }
            wrapped = true;
            n = 1;
        }
        if (wrapped && n > startLine) break;
        bool again = false;
        for (const SpellWord& w : WordsInReadingOrder(ed, n)) {
            if (n == startLine && !wrapped && !fromCursor(w)) continue;
            if (wrapped && n == startLine && fromCursor(w)) continue;
            if (sp.Known(w)) continue;
            GoToLine(ed, n);
            ed.cursorColumn = w.first;
            ed.redrawAll = true;
            MarkEmphasisBlanks(ed, RefreshView(ed));
            const int row = ed.textTopRow + n - ed.topLine;
            ed.textAttribute = kWordAttribute;
            PutText(ed, std::string_view(LineAt(ed, n)).substr(size_t(w.first - 1), size_t(w.last - w.first + 1)),
                    w.first, row);
            Answer a = AskAboutWord(ed, w, sp.Suggest(w), row);
            ed.redrawAll = true;
            if (a.choice == Choice::Stop) return;
            if (a.choice == Choice::SkipAll) sp.Ignore(w);
            if (a.choice == Choice::Add && !sp.AddPersonal(w))
                // The word could not be added to the personal dictionary:
                ErrorBox(ed, ":ישיאה ןולימל הלימה תא ףיסוהל ןתינ אל"_cp862, sp.PersonalFile(w.hebrew));
            if (a.choice == Choice::Take) {
                if (!ReplaceWord(ed, n, w, a.cells)) {
                    ErrorBox(ed, ".הרושב סנכנ וניא ןוקיתה"_cp862, "");  // the correction does not fit the line
                    continue;
                }
                if (ed.undoRecordNow) ed.undoRecordNow();
                // The line changed: its remaining words are read again.
                again = true;
                break;
            }
            if (a.choice == Choice::SkipAll || a.choice == Choice::Add) {
                again = true;  // later occurrences on this line are known now
                break;
            }
        }
        if (!again) ++n;
    }
    ed.redrawAll = true;
    MarkEmphasisBlanks(ed, RefreshView(ed));
    InfoBox(ed, kCaption, "המייתסה הקידבה"_cp862, "");  // the check is finished
}

void KeyToggleSpellMarking(EditorState& ed, const KeyPress&) {
    ed.settings.spellMarking = !ed.settings.spellMarking;
    if (ed.settings.spellMarking) OpenSpeller(ed);
    RedrawSpellMarks(ed);
    const std::string path = UserProgramFile(ed.programDirectory, kSettingsFileName);
    if (WriteSettings(path, ed.settings) == 0) ed.settingsPath = path;
    else ErrorBox(ed, ":ץבוקה תא רומשל ןתינ אל"_cp862, path);  // the file could not be saved:
    InfoBox(ed, " הדלקהה ןמזב תויא "_cp862,  // spelling while typing
            ed.settings.spellMarking ? "לעופ תויאה תואיגש ןומיס"_cp862    // marking of spelling mistakes is on
                                     : "לטוב תויאה תואיגש ןומיס"_cp862,  // ... was cancelled
            "");
    ed.redrawAll = true;
}

}  // namespace qm
