#include "editor/document/import.h"

#include <algorithm>
#include <cerrno>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/run_error.h"
#include "common/screen.h"
#include "editor/document/document_keys.h"
#include "editor/document/load.h"
#include "editor/document/utf8_file.h"
#include "editor/state/editor_state.h"
#include "editor/text/clipboard.h"
#include "editor/text/line_store.h"
#include "editor/view/file_chooser.h"
#include "editor/view/view.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

void TellCannotRead(EditorState& ed, const std::string& name) {
    // "The file cannot be read:"
    ErrorBox(ed, ":ץבוקה תא אורקל ןתינ אל"_cp862, name);
}

void TellNotFound(EditorState& ed, const std::string& name) {
    // "File not found:"
    ErrorBox(ed, ":אצמנ אל ץבוק"_cp862, name);
}

// Lines 1..lineCount become one blank line; the view and the cursor go to
// the top in the language's start column; the block is cleared, so that
// its bounds never point past the new document.
void EmptyDocument(EditorState& ed) {
    DeleteLines(ed, 1, ed.lineCount);
    FlagAt(ed, 1) = 1;
    ed.topLine = 1;
    ed.currentLine = 1;
    SetMessageFile(ed, "");
    ed.cursorColumn = ed.hebrewMode ? ed.rightMarginHe : ed.leftMarginEn;
    SetPushMode(ed, false);
    ClearBlockBounds(ed);
    ed.redrawAll = true;
}

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = uint8_t(s[i]);
        const size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || (len == 2 && b < 0xC2) || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((uint8_t(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// "(confirming loses the changes to the present document!)"
const std::string_view kLoseChanges = "(!םייקה ךמסמב םייונישה דוביאל םורגי רושיא)"_cp862;
const std::string_view kWarning = " הרהזא "_cp862;  // warning

}  // namespace

std::optional<std::vector<std::string>> ReadTextFileLines(const std::string& path, size_t maxLines, bool* more,
                                                          int filler) {
    if (more) *more = false;
    std::optional<DocumentText> text = ReadDocumentText(path, maxLines, filler, false);
    if (!text) return std::nullopt;
    if (more) *more = text->more;
    return std::move(text->lines);
}

Line ImportedLine(const EditorState& ed, std::string_view text) {
    Line l = PadLine(text);
    const auto finalMem = ed.config.finalMemCharacter;
    if (finalMem != 0x8D)
        for (char& c : l)
            if (uint8_t(c) == 0x8D) c = char(finalMem);
    const auto first = uint8_t(l[0]);
    if (first == ed.config.hebrewMarginFiller || first == 0xFF) l[0] = ' ';
    return l;
}

std::string ReplaceFileMarker(std::string_view text, std::string_view shortName) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '@' && i + 1 < text.size() && (text[i + 1] == 'F' || text[i + 1] == 'f')) {
            out += shortName;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

Line MarkerLine(std::string_view text, std::string_view fileName) {
    // A name on disk in UTF-8 is put into the text in its code page, as the
    // chooser shows it; other bytes are taken as they are.
    const bool ascii = std::all_of(fileName.begin(), fileName.end(), [](char c) { return uint8_t(c) < 0x80; });
    const std::string name = ascii || !ValidUtf8(fileName) ? std::string(fileName) : Utf8ToCp862(fileName);
    return PadLine(ReplaceFileMarker(text, ShortName(name)));
}

void TellDocumentFull(EditorState& ed) {
    // "The lines cannot be inserted:" / "the document would pass 6000 lines."
    ErrorBox(ed, ":תורושה תא סינכהל ןתינ אל"_cp862, ".תורוש 6000 רבוע היה ךמסמה"_cp862);
}

bool InsertDocumentLines(EditorState& ed, int at, const std::vector<Line>& lines) {
    const int n = int(lines.size());
    if (n == 0) return true;
    if (!CanAddLines(ed, n)) {
        TellDocumentFull(ed);
        return false;
    }
    if (!InsertLines(ed, at, n)) return false;
    for (int k = 0; k < n; ++k) {
        LineAt(ed, at + k) = PadLine(lines[size_t(k)]);
        FlagAt(ed, at + k) = 1;
    }
    MarkChanged(ed);
    ed.redrawAll = true;
    return true;
}

namespace {

// The file's lines as an import takes them: by the loader's rules, with
// the record's final mem. Nothing after an error box when the file cannot
// be read; `more` when it holds more than maxLines. `replaced` counts the
// characters of a UTF-8 file that a CP862 document took as "?".
std::optional<DocumentText> ReadForDocument(EditorState& ed, const std::string& file, int maxLines, bool dropKludge,
                                            int& replaced) {
    ShowReadingBox(ed);
    // A UTF-8 file comes in laid out: in a UTF-8 document as the loader
    // takes a message, in a CP862 one as a paste is taken.
    if (std::optional<DocumentText> utf8 =
            Utf8FileForDocument(ed, LocateFile(file), size_t(std::max(maxLines, 0)), dropKludge, &replaced))
        return utf8;
    std::optional<DocumentText> text =
        ReadDocumentText(LocateFile(file), size_t(std::max(maxLines, 0)), ed.config.hebrewMarginFiller, dropKludge);
    if (!text) {
        TellCannotRead(ed, file);
        return std::nullopt;
    }
    const auto finalMem = ed.config.finalMemCharacter;
    if (finalMem != 0x8D)
        for (Line& l : text->lines)
            for (char& c : l)
                if (uint8_t(c) == 0x8D) c = char(finalMem);
    return text;
}

// The pieces of a long line continue their paragraph, as when loaded.
void TakeFlags(EditorState& ed, int at, const std::vector<uint8_t>& flags) {
    for (size_t k = 0; k < flags.size(); ++k)
        if (!flags[k]) FlagAt(ed, at + int(k)) = 0;
}

}  // namespace

void TellReplacedOverTheText(EditorState& ed, int replaced) {
    if (replaced <= 0) return;
    ed.redrawAll = true;
    RefreshView(ed);
    TellReplacedCharacters(ed, replaced);
}

std::optional<std::vector<Line>> ReadFileForInsert(EditorState& ed, const std::string& file, int room) {
    int replaced = 0;
    std::optional<DocumentText> text = ReadForDocument(ed, file, room, false, replaced);
    if (!text) return std::nullopt;
    if (text->more) {
        TellDocumentFull(ed);
        return std::nullopt;
    }
    TellReplacedOverTheText(ed, replaced);
    return std::move(text->lines);
}

bool InsertTextFile(EditorState& ed, const std::string& file, int at) {
    int replaced = 0;
    std::optional<DocumentText> text = ReadForDocument(ed, file, kMaxLines - ed.lineCount, false, replaced);
    if (!text) return false;
    if (text->more) {
        TellDocumentFull(ed);
        return false;
    }
    if (!InsertDocumentLines(ed, at, text->lines)) return false;
    TakeFlags(ed, at, text->flags);
    TellReplacedOverTheText(ed, replaced);
    return true;
}

FileNameAnswer AskFileName(EditorState& ed, std::string_view caption, int captionColumn, std::string_view prompt,
                           int promptColumn, std::string_view proposal) {
    FileNameAnswer a;
    uint8_t last = kScanEsc;
    for (;;) {
        // Drawn on every turn: the chooser or its error box may have covered it.
        NormalCursor(ed);
        FieldResult r = FileNameBox(ed, caption, captionColumn, prompt, promptColumn, proposal);
        a.field = r.text;
        a.name = r.text;
        last = r.scan;
        if (last == kScanEnter && (a.name.empty() || !FileExists(a.name))) a.name = ChooseFile(ed, a.name);
        if (a.name.empty()) last = kScanEsc;
        if (last == kScanEsc || FileExists(a.name)) break;
    }
    a.confirmed = last == kScanEnter && !a.name.empty();
    ed.redrawAll = true;
    return a;
}

std::string AskImportName(EditorState& ed, std::string_view caption, int captionColumn, std::string_view prompt,
                          int promptColumn) {
    FileNameAnswer a = AskFileName(ed, caption, captionColumn, prompt, promptColumn, ed.lastImportName);
    ed.redrawAll = true;
    // Kept whole: a path cut short would propose another file.
    ed.lastImportName = a.confirmed ? a.name : a.field;
    if (!a.confirmed) return std::string();
    if (!FileExists(a.name)) {
        TellNotFound(ed, a.name);
        return std::string();
    }
    return a.name;
}

void KeyImportFile(EditorState& ed, const KeyPress&) {
    // "Import" / "type the name of the file you wish to import:"
    const std::string name = AskImportName(ed, " אובי "_cp862, 38, ":אביל ךנוצרבש ץבוקה םש תא בותכ"_cp862, 43);
    if (name.empty()) return;
    // The markers count against the line limit too: all or nothing.
    int replaced = 0;
    std::optional<DocumentText> text = ReadForDocument(ed, name, kMaxLines - ed.lineCount - 2, false, replaced);
    if (!text) return;
    if (text->more) {
        TellDocumentFull(ed);
        return;
    }
    std::vector<Line>& lines = text->lines;
    lines.insert(lines.begin(), MarkerLine(ed.config.importFileBegin, name));
    lines.push_back(MarkerLine(ed.config.importFileEnd, name));
    const int at = ed.currentLine;
    if (!InsertDocumentLines(ed, at, lines)) return;
    TakeFlags(ed, at + 1, text->flags);
    TellReplacedOverTheText(ed, replaced);
}

void KeyLoadFile(EditorState& ed, const KeyPress&) {
    // "Load a file" / "type the name of the file you wish to load:"
    const std::string name =
        AskImportName(ed, " ץבוק תניעט "_cp862, 35, ":ןועטל ךנוצרבש ץבוקה םש תא בותכ"_cp862, 43);
    if (name.empty()) return;
    if (!ed.documentSaved &&
        ConfirmBox(ed, "?ךמסמה תא ןועטל"_cp862, kLoseChanges, kWarning, false) != 1)  // load the document?
        return;
    // Read before the document goes: a file that cannot be read leaves it.
    // A load for editing, by the message loader's rules: our own kludge
    // line goes, and a file longer than the document takes comes in as far
    // as it goes, the user told, and marked so that saving over it asks.
    int replaced = 0;
    std::optional<DocumentText> text = ReadForDocument(ed, name, kMaxLoadedLines, true, replaced);
    if (!text) return;
    EmptyDocument(ed);
    InsertDocumentLines(ed, 1, text->lines);
    TakeFlags(ed, 1, text->flags);
    MarkSaved(ed);
    SetLoadedInPart(ed, text->more);
    SetPartlyLoadedFile(ed, text->more ? StampOf(LocateFile(name)) : FileStamp{});
    if (text->more) TellLinesLeftUnread(ed);
    TellReplacedOverTheText(ed, replaced);
}

void KeyNewDocument(EditorState& ed, const KeyPress&) {
    const int answer = ConfirmBox(ed, "?שדח ךמסמ ליחתהל"_cp862, kLoseChanges, kWarning, false);  // start a new document?
    ed.redrawAll = true;
    if (answer != 1) return;
    EmptyDocument(ed);
}

}  // namespace qm
