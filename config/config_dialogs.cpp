#include "config/config_dialogs.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/dialogs.h"
#include "common/hebrew_keyboard.h"
#include "common/line_width.h"
#include "common/screen.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

constexpr uint8_t kFrameAttribute = kWindowAttribute;  // boxes and labels (captions: kCaptionAttribute)
constexpr char kFieldDot = '\xFA';
constexpr int kItemWidth = 27;  // the colour and emphasis items

// The keys of the colour picker, as its hint shows them.
const std::string kColourKeyHint = " +  -  \x1B  \x1A ";

// A key that types a character: the keypad's digits carry the scan codes
// of the arrows and must not move.
bool Typed(Key k) { return k.ch > 0x1F && k.ch != 0xE0 && k.ch != 0x7F; }
bool IsEsc(Key k) { return k.ch == 0x1B; }
bool IsUp(Key k) { return !Typed(k) && k.scan == kScanUp; }
bool IsDown(Key k) { return !Typed(k) && k.scan == kScanDown; }
bool IsEsc(const FieldResult& r) { return r.scan == kScanEsc; }
bool IsUp(const FieldResult& r) { return r.scan == kScanUp; }
bool IsDown(const FieldResult& r) { return r.scan == kScanDown; }

void Label(ConfigState& s, std::string_view text, int column, int row) {
    s.textAttribute = kFrameAttribute;
    PutText(s, text, column, row);
}

void Caption(ConfigState& s, std::string_view text, int column, int row) {
    s.textAttribute = kCaptionAttribute;
    PutText(s, text, column, row);
}

void Value(ConfigState& s, std::string_view value, int width, int column, int row) {
    s.machine.SetCursorPosition(column, row);
    s.textAttribute = kInputAttribute;
    ShowFieldValue(s, value, width);
}

// The configuration program's text field: the proposal is kept, and Tab, Up
// and Down all end it. Shift+Tab switches its language as Tab does in the
// editor's fields: Hebrew is typed right to left through the Hebrew keyboard
// (a Hebrew system layout sends the Latin keys under its letters).
FieldResult EditText(ConfigState& s, std::string_view proposal, int width, int column, int row) {
    std::string text(proposal);
    for (;;) {
        s.machine.SetCursorPosition(column, row);
        s.textAttribute = kInputAttribute;
        NormalCursor(s);
        const uint8_t finalMem = s.config.finalMemCharacter;
        FieldResult r = s.hebrewFields
                            ? EditHebrewField(s, text, width, true, true,
                                              [finalMem](Key k) { return HebrewKeyboardLetter(k.ch, finalMem); }, false)
                            : EditField(s, text, width, true, true, true);
        if (!(r.scan == kScanTab && s.lastKey == Key{kScanTab, 0x00})) return r;
        text = r.text;
        s.hebrewFields = !s.hebrewFields;
    }
}

// Keys typed ahead stay for the next field.
FieldResult EditNumber(ConfigState& s, std::string_view proposal, int width, int column, int row) {
    s.machine.SetCursorPosition(column, row);
    s.textAttribute = kInputAttribute;
    NormalCursor(s);
    return EditNumberField(s, proposal, width, false);
}

// Digits as typed; an empty field is 0.
int Number(const std::string& digits) {
    int v = 0;
    for (char c : digits)
        if (c >= '0' && c <= '9') v = std::min(v * 10 + (c - '0'), 99999);
    return v;
}

}  // namespace

void DrawConfigBox(ConfigState& s, int left, int top, int right, int bottom) {
    DrawBox(s, left, top, right, bottom, 0xFF);
}

void ShowFieldValue(ConfigState& s, std::string_view value, int width) {
    const size_t cells = size_t(std::max(width, 0));
    std::string shown(value.substr(0, std::min(value.size(), cells)));
    shown.append(cells - shown.size(), kFieldDot);
    PutText(s, shown, s.machine.CursorColumn(), s.machine.CursorRow());
}

std::string Centred(std::string_view text, int width) {
    if (int(text.size()) >= width) return std::string(text);
    const size_t left = (size_t(width) - text.size()) / 2;
    std::string out(left, ' ');
    out += text;
    out.append(size_t(width) - out.size(), ' ');
    return out;
}

std::string Marked(std::string_view text, int width) {
    return "\x10" + Centred(text, width - 2) + "\x11";
}

Key PickColour(ConfigState& s, uint8_t& attribute, std::string_view shown, int column, int row) {
    int foreground = attribute & 0x0F;
    int background = attribute >> 4;
    for (;;) {
        attribute = uint8_t(foreground + 16 * background);
        s.textAttribute = attribute;
        PutText(s, shown, column, row);
        const Key k = s.ReadKey();
        if (k.ch == '+') background = (background + 1) % 16;
        else if (k.ch == '-') background = (background + 15) % 16;
        else if (!Typed(k) && k.scan == kScanRight) foreground = (foreground + 1) % 16;
        else if (!Typed(k) && k.scan == kScanLeft) foreground = (foreground + 15) % 16;
        else if (IsEsc(k) || k.ch == 0x0D || IsUp(k) || IsDown(k) || (!Typed(k) && k.scan == kScanTab)) return k;
    }
}

// --- Margins ---

void MarginsDialog(ConfigState& s) {
    HideCursor(s);
    s.textAttribute = kFrameAttribute;
    DrawConfigBox(s, 20, 10, 59, 17);
    Caption(s, " םיילושה ןוויכ "_cp862, 33, 10);  // setting the margins

    ConfigRecord& c = s.config;
    struct Row {
        int row;
        std::string_view label;
        uint8_t ConfigRecord::*field;
    };
    static const Row rows[4] = {
        {12, ": תירבעב םיינימי םיילוש"_cp862, &ConfigRecord::hebrewRightMargin},  // right margins in Hebrew
        {13, ": תירבעב םיילאמש םיילוש"_cp862, &ConfigRecord::hebrewLeftMargin},   // left margins in Hebrew
        {14, ":תילגנאב םיילאמש םיילוש"_cp862, &ConfigRecord::englishLeftMargin},  // left margins in English
        {15, ":תילגנאב םיינימי םיילוש"_cp862, &ConfigRecord::englishRightMargin}, // right margins in English
    };
    auto range = [&c](int i) {
        switch (i) {
            case 0: return "(" + std::to_string(c.hebrewLeftMargin + 1) + "-" + std::to_string(kLineWidth - 1) + ") ";
            case 1: return "(2-" + std::to_string(c.hebrewRightMargin - 1) + ") ";
            case 2: return "(1-" + std::to_string(c.englishRightMargin - 1) + ") ";
            default: return "(" + std::to_string(c.englishLeftMargin + 1) + "-" + std::to_string(kLineWidth - 1) + ") ";
        }
    };
    auto accepted = [&c](int i, int v) {
        switch (i) {
            case 0: return v > c.hebrewLeftMargin && v < kLineWidth;
            case 1: return v >= 2 && v < c.hebrewRightMargin;
            case 2: return v >= 1 && v < c.englishRightMargin;
            default: return v > c.englishLeftMargin && v < kLineWidth;
        }
    };

    int i = 0;
    std::string proposal = std::to_string(c.*rows[0].field);
    for (;;) {
        for (int j = 0; j < 4; ++j) {
            // Padded over the cells up to the field: a shorter range leaves none of a longer one.
            std::string shown = range(j);
            if (shown.size() < 8) shown.append(8 - shown.size(), '\xFF');
            Label(s, shown, 23, rows[j].row);
            Label(s, rows[j].label, 34, rows[j].row);
            if (j != i) Value(s, std::to_string(c.*rows[j].field), 2, 31, rows[j].row);
        }
        const FieldResult r = EditNumber(s, proposal, 2, 31, rows[i].row);
        proposal = r.text;
        const int v = Number(r.text);
        // Edited again, whatever the key, until the value is accepted.
        if (!accepted(i, v)) continue;
        c.*rows[i].field = uint8_t(v);
        if (IsEsc(r)) break;
        if (IsUp(r)) {
            if (i == 0) continue;
            --i;
        } else {
            if (i == 3) continue;
            ++i;
        }
        proposal = std::to_string(c.*rows[i].field);
    }
    HideCursor(s);
}

// --- Colours ---

void ColoursDialog(ConfigState& s) {
    HideCursor(s);
    s.textAttribute = kFrameAttribute;
    DrawConfigBox(s, 24, 7, 54, 18);
    Caption(s, " םיעבצה ןוויכ "_cp862, 33, 7);  // setting the colours
    Caption(s, kColourKeyHint, 35, 18);

    struct Item {
        std::string_view caption;
        uint8_t ConfigRecord::*field;
    };
    static const Item items[8] = {
        {"ליגר טסקט"_cp862, &ConfigRecord::colorText},                      // ordinary text
        {"טטוצמ טסקט"_cp862, &ConfigRecord::colorQuote},                    // quoted text
        {"ןייל-גט"_cp862, &ConfigRecord::colorTagline},                     // tagline
        {"(Origin) רוקמ תרוש"_cp862, &ConfigRecord::colorOrigin},           // origin line
        {"(Tear-Line) העמד תרוש"_cp862, &ConfigRecord::colorTearline},      // tearline
        {"הנותחתו הנוילע הרוש"_cp862, &ConfigRecord::colorStatusLines},     // top and bottom line
        {"יקפוא לגרס"_cp862, &ConfigRecord::colorHorizontalRuler},          // horizontal ruler
        {"יכנא לגרס"_cp862, &ConfigRecord::colorVerticalRuler},             // vertical ruler
    };
    int i = 0;
    for (;;) {
        for (int j = 0; j < 8; ++j) {
            s.textAttribute = s.config.*items[j].field;
            PutText(s, Centred(items[j].caption, kItemWidth), 26, 9 + j);
        }
        const Key k = PickColour(s, s.config.*items[i].field, Marked(items[i].caption, kItemWidth), 26, 9 + i);
        if (IsEsc(k)) break;
        if (IsUp(k)) i = std::max(i - 1, 0);
        else i = std::min(i + 1, 7);
    }
}

// --- General settings ---

namespace {

struct GeneralField {
    int column, row, width;
    bool number;
    std::function<std::string(const ConfigRecord&)> get;
    // False when the value is refused and the field is edited again.
    std::function<bool(ConfigRecord&, const std::string&)> set;
};

GeneralField CharacterField(int column, int row, uint8_t ConfigRecord::*field) {
    return {column, row, 1, false,
            [field](const ConfigRecord& c) { return std::string(1, char(c.*field)); },
            [field](ConfigRecord& c, const std::string& t) {
                if (t.empty()) return false;
                c.*field = uint8_t(t[0]);
                return true;
            }};
}

GeneralField TextField(int column, int row, int width, size_t capacity, std::string ConfigRecord::*field) {
    return {column, row, width, false, [field](const ConfigRecord& c) { return c.*field; },
            [field, capacity](ConfigRecord& c, const std::string& t) {
                c.*field = t.substr(0, capacity);
                return true;
            }};
}

GeneralField MinutesField(int column, int row, uint8_t ConfigRecord::*field) {
    return {column, row, 2, true, [field](const ConfigRecord& c) { return std::to_string(c.*field); },
            [field](ConfigRecord& c, const std::string& t) {
                c.*field = uint8_t(std::min(Number(t), 255));
                return true;
            }};
}

}  // namespace

void GeneralDialog(ConfigState& s) {
    HideCursor(s);
    s.textAttribute = kFrameAttribute;
    DrawConfigBox(s, 7, 2, 73, 23);
    Caption(s, " םייללכ םינוויכ "_cp862, 33, 2);  // general settings

    const std::vector<GeneralField> fields = {
        CharacterField(51, 4, &ConfigRecord::finalMemCharacter),
        CharacterField(16, 4, &ConfigRecord::hebrewMarginFiller),
        TextField(10, 7, 61, 61, &ConfigRecord::externalCommand),
        TextField(10, 9, 50, 55, &ConfigRecord::tearline),
        {41, 12, 2, true, [](const ConfigRecord& c) { return std::to_string(c.startLine); },
         [](ConfigRecord& c, const std::string& t) {
             const int v = Number(t);
             if (v == 0) return false;
             c.startLine = uint16_t(v);
             return true;
         }},
        MinutesField(48, 14, &ConfigRecord::screenSaverMinutes),
        MinutesField(54, 15, &ConfigRecord::autosaveMinutes),
        MinutesField(44, 17, &ConfigRecord::linesPerPage),
        TextField(10, 20, 40, 40, &ConfigRecord::nodelistDirectory),
        TextField(10, 21, 39, 39, &ConfigRecord::goldedDirectory),
    };
    struct Text {
        std::string_view text;
        int column, row;
    };
    static const Text labels[] = {
        {"(O)", 47, 4},
        {":תיפוס-םמ םוקמב ות"_cp862, 53, 4},  // character in place of final mem
        {"(255)", 10, 4},
        {":תירבעב םיילוש ןוקיתל ות"_cp862, 18, 4},  // character for correcting margins in Hebrew
        // command line to run with ALT+R (@F = the file name)
        {"(ץבוקה םש = @F) :ALT+R תועצמאב הצרהל הדוקפ תרוש"_cp862, 24, 6},
        {":ןייל-ריט"_cp862, 62, 9},  // tearline
        // leave this field empty so as not to add a tearline, @V = the editor's version
        {"(\"הצונה\" תסריג = @V .ןייל-ריט ףיסוהל אל ידכ קיר הז הדש ראשה)"_cp862, 11, 10},
        {":תינכותה תלעפהב הנושאר הרוש"_cp862, 44, 12},  // first line when the program starts
        {"(תמייק םא)"_cp862, 30, 12},                   // (if it exists)
        {"רחאל ךסמה רמוש תלעפה"_cp862, 51, 14},         // start the screen saver after
        {"(ךסמה רמוש לוטיב - 0) .תוקד"_cp862, 20, 14},  // minutes (0 = no screen saver)
        {"לכ ךמסמה תרימש"_cp862, 57, 15},               // save the document every
        {"(תיטמוטואה הרימשה לוטיב - 0) .תוקד"_cp862, 19, 15},  // minutes (0 = no automatic saving)
        {":(הספדהב) ףדב תורוש רפסמ"_cp862, 47, 17},     // lines per page when printing
        {"(הפוצר הספדה - 0)"_cp862, 26, 17},            // (0 = continuous printing)
        // for points and systems only (except points that work with TerMail):
        {":(ליימרטב םידבועה םיטניופמ ץוח) דבלב תוכרעמו םיטניופל"_cp862, 18, 19},
        {":תוכרעמה תמישר תירפס"_cp862, 51, 20},  // directory of the systems list
        {":GoldED-ה תנכות תירפס"_cp862, 50, 21},  // directory of the GoldED program
    };

    const int last = int(fields.size()) - 1;
    int i = 0;
    std::string proposal = fields[0].get(s.config);
    for (;;) {
        for (const Text& l : labels) Label(s, l.text, l.column, l.row);
        for (int j = 0; j <= last; ++j)
            if (j != i) Value(s, fields[size_t(j)].get(s.config), fields[size_t(j)].width, fields[size_t(j)].column,
                              fields[size_t(j)].row);
        const GeneralField& f = fields[size_t(i)];
        const FieldResult r = f.number ? EditNumber(s, proposal, f.width, f.column, f.row)
                                       : EditText(s, proposal, f.width, f.column, f.row);
        proposal = r.text;
        if (!f.set(s.config, r.text)) continue;
        int next = i;
        if (i == last) {
            // The last field is left only with Esc, or Up to the one before.
            if (IsEsc(r)) break;
            if (IsUp(r)) next = i - 1;
        } else if (IsEsc(r)) {
            break;
        } else if (IsUp(r)) {
            if (i > 0) next = i - 1;
        } else {
            next = i + 1;
        }
        if (next != i) {
            i = next;
            proposal = fields[size_t(i)].get(s.config);
        }
    }
    HideCursor(s);
}

// --- Emphases ---

void EmphasisDialog(ConfigState& s) {
    HideCursor(s);
    s.textAttribute = kFrameAttribute;
    DrawConfigBox(s, 4, 4, 75, 23);
    Caption(s, " תושגדהה ןוויכ "_cp862, 33, 4);  // setting the emphases
    Caption(s, kColourKeyHint + std::string(":עבצה יוניש"_cp862), 29, 23);  // change colour:
    Label(s, ":השגדה תריצע יוות"_cp862, 57, 21);  // emphasis stop characters

    auto itemText = [&s](int n) {
        const std::string& marker = s.config.emphasis[size_t(n - 1)].marker;
        return marker + std::string("השגדה"_cp862) + ReverseText(marker);  // emphasis
    };
    constexpr int kStopItem = 16;
    int i = 1;
    std::string stopProposal = s.config.emphasisStopChars;
    for (;;) {
        for (int n = 1; n <= 15; ++n) {
            s.textAttribute = s.config.emphasis[size_t(n - 1)].attribute;
            PutText(s, Centred(itemText(n), kItemWidth), 27, n + 5);
        }
        if (i != kStopItem) Value(s, s.config.emphasisStopChars, 50, 6, 21);
        bool esc = false, up = false;
        if (i < kStopItem) {
            HideCursor(s);
            const Key k =
                PickColour(s, s.config.emphasis[size_t(i - 1)].attribute, Marked(itemText(i), kItemWidth), 27, i + 5);
            esc = IsEsc(k);
            up = IsUp(k);
        } else {
            const FieldResult r = EditText(s, stopProposal, 50, 6, 21);
            s.config.emphasisStopChars = r.text;
            stopProposal = r.text;
            HideCursor(s);
            if (IsDown(r)) continue;
            esc = IsEsc(r);
            up = IsUp(r);
        }
        if (esc) break;
        if (up) i = std::max(i - 1, 1);
        else i = std::min(i + 1, kStopItem);
        if (i == kStopItem) stopProposal = s.config.emphasisStopChars;
    }
    HideCursor(s);
}

// --- Import strings ---

void ImportStringsDialog(ConfigState& s) {
    HideCursor(s);
    s.textAttribute = kFrameAttribute;
    DrawConfigBox(s, 7, 9, 73, 20);
    Caption(s, " םיצבק אוביל תוזורחמ ינוויכ "_cp862, 27, 9);  // setting the strings for importing files

    struct Row {
        int row;
        std::string_view label;
        int labelColumn;
        std::string ConfigRecord::*field;
    };
    static const Row rows[6] = {
        {11, ":אבוימ ץבוק תליחת"_cp862, 54, &ConfigRecord::importFileBegin},   // start of an imported file
        {12, ":אבוימ ץבוק ףוס"_cp862, 56, &ConfigRecord::importFileEnd},       // end of an imported file
        {14, ":ץבוקמ עטק תליחת"_cp862, 55, &ConfigRecord::importBlockBegin},   // start of an extract from a file
        {15, ":ץבוקמ עטק ףוס"_cp862, 57, &ConfigRecord::importBlockEnd},       // end of an extract from a file
        {17, ":דדוקמ ץבוק תליחת"_cp862, 54, &ConfigRecord::encodedFileBegin},  // start of an encoded file
        {18, ":דדוקמ ץבוק ףוס"_cp862, 56, &ConfigRecord::encodedFileEnd},      // end of an encoded file
    };
    constexpr int kWidth = 43;
    constexpr size_t kCapacity = 50;
    int i = 0;
    for (;;) {
        for (int j = 0; j < 6; ++j) {
            Label(s, rows[j].label, rows[j].labelColumn, rows[j].row);
            if (j != i) Value(s, s.config.*rows[j].field, kWidth, 10, rows[j].row);
        }
        const FieldResult r = EditText(s, s.config.*rows[i].field, kWidth, 10, rows[i].row);
        s.config.*rows[i].field = r.text.substr(0, kCapacity);
        if (IsEsc(r)) break;
        if (IsUp(r)) i = std::max(i - 1, 0);
        else i = std::min(i + 1, 5);
    }
    HideCursor(s);
}

}  // namespace qm
