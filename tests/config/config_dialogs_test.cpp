/*
 * Drives the configuration dialogs on a headless screen with scripted keys and checks what they
 * leave in the record, where the cursor stands and what is drawn. The keys are queued before a
 * dialog starts; it then either returns, or runs out of keys and throws ScriptExhausted, which
 * tells that it was still waiting. RunDialog turns both endings into an Outcome, while tests that
 * look at the screen keep the machine and call the dialog themselves. Accepted fields reach the
 * record one by one, so it can be read after either ending.
 */
#include "config/config_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "platform/cp862.h"
#include "platform/headless.h"
#include "tests/support/key_names.h"
#include "tests/support/screen_rows.h"

namespace qm {
namespace {

using test::NamedKey;
const Key kEnter = NamedKey("Enter"), kKeypadEnter = NamedKey("keypad Enter"), kEsc = NamedKey("Esc"),
    kTab = NamedKey("Tab");
const Key kUp = NamedKey("Up"), kDown = NamedKey("Down"), kLeft = NamedKey("Left"), kRight = NamedKey("Right");
const Key kBackspace = NamedKey("Backspace");
// The cast keeps the byte of a character above 7Fh where char is signed, and the braces would not
// take a plain char for a uint8_t.
Key Ch(char c) { return Key{0x10, uint8_t(c)}; }

// What a dialog left behind: whether it returned (else it waited for another
// key in the field the cursor is in), and the record.
struct Outcome {
    bool left = false;
    // Columns and rows count from 1. Tests compare them only when left is false.
    int column = 0, row = 0;
    ConfigRecord config;
};

// Runs one dialog over the default record, which setUp may change first. The machine and the state
// end with the call, so what the tests need is copied into the Outcome.
Outcome RunDialog(void (*dialog)(ConfigState&), const std::vector<Key>& keys,
            const std::function<void(ConfigRecord&)>& setUp = {}) {
    HeadlessMachine m;
    ConfigState s(m);
    s.config = DefaultConfigRecord();
    if (setUp) setUp(s.config);
    for (Key k : keys) m.PushKey(k);
    Outcome o;
    try {
        dialog(s);
        // Skipped when the keys run out, which for many cases is the expected way to stop at a
        // field.
        o.left = true;
    } catch (const ScriptExhausted&) {
    }
    o.column = m.CursorColumn();
    o.row = m.CursorRow();
    o.config = s.config;
    return o;
}

std::vector<Key> Typed(const std::string& text) {
    std::vector<Key> keys;
    for (char c : text) keys.push_back(Ch(c));
    return keys;
}

// The left side is taken by value, so a shared list such as clear or down4 is copied and stays as
// it is.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// --- Margins: the field rules (value fields at column 31, rows 12..15) ---

TEST(MarginsDialog, FieldsAreEditedAgainUntilTheirValueIsAccepted) {
    // Two Backspaces empty a field of one or two digits; on the 7 or the 1 the second finds
    // nothing to delete.
    const std::vector<Key> clear = {kBackspace, kBackspace};
    // The cases start from margins 64, 7, 1 and 75. Hebrew right must lie above Hebrew left and at
    // most at 79, Hebrew left between 2 and one below Hebrew right; the English pair is alike, but
    // its left margin may be 1. Enter, Tab and Esc all check the field: 80 and then Esc stays in
    // row 12, while 80, Enter, Backspace, Esc leaves with 8, just above the left margin's 7.
    struct Case {
        const char* what;
        std::vector<Key> keys;
        bool left;
        int row;  // the field the cursor stays in when not left
        int rightHe, leftHe, leftEn, rightEn;
    } cases[] = {
        {"a valid value and Esc leave", clear + Typed("60") + std::vector<Key>{kEsc}, true, 0, 60, 7, 1, 75},
        {"80 is refused, Esc too", clear + Typed("80") + std::vector<Key>{kEnter, kEsc}, false, 12, 64, 7, 1, 75},
        {"an empty field is refused", clear + std::vector<Key>{kEsc}, false, 12, 64, 7, 1, 75},
        {"the refused text is the next proposal", clear + Typed("80") + std::vector<Key>{kEnter, kBackspace, kEsc},
         true, 0, 8, 7, 1, 75},
        {"Hebrew left equal to the right is refused", std::vector<Key>{kDown} + clear + Typed("64") +
                                                          std::vector<Key>{kEnter},
         false, 13, 64, 7, 1, 75},
        {"Hebrew left 1 is refused", std::vector<Key>{kDown} + clear + Typed("1") + std::vector<Key>{kTab}, false,
         13, 64, 7, 1, 75},
        {"Hebrew left 2 is taken", std::vector<Key>{kDown} + clear + Typed("2") + std::vector<Key>{kEsc}, true, 0,
         64, 2, 1, 75},
        {"English left 0 is refused", std::vector<Key>{kDown, kDown} + clear + Typed("0") + std::vector<Key>{kEnter},
         false, 14, 64, 7, 1, 75},
        {"English left equal to the right is refused",
         std::vector<Key>{kDown, kDown} + clear + Typed("75") + std::vector<Key>{kEnter}, false, 14, 64, 7, 1, 75},
        {"English right 79 is taken", std::vector<Key>{kDown, kDown, kDown} + clear + Typed("79") +
                                          std::vector<Key>{kEsc},
         true, 0, 64, 7, 1, 79},
        {"Up on the first field stays", {kUp}, false, 12, 64, 7, 1, 75},
        {"Down, Enter and Tab on the last field stay", {kDown, kEnter, kTab, kDown, kEnter, kTab}, false, 15, 64, 7,
         1, 75},
        {"Up goes back", {kDown, kDown, kUp}, false, 13, 64, 7, 1, 75},
        {"keypad Enter moves on", {kKeypadEnter}, false, 13, 64, 7, 1, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = RunDialog(MarginsDialog, c.keys);
        EXPECT_EQ(o.left, c.left);
        if (!c.left) {
            EXPECT_EQ(o.row, c.row);
        }
        // All four are compared in each case: a refused value must not reach the record, and an
        // edit must not touch the other margins.
        EXPECT_EQ(o.config.hebrewRightMargin, c.rightHe);
        EXPECT_EQ(o.config.hebrewLeftMargin, c.leftHe);
        EXPECT_EQ(o.config.englishLeftMargin, c.leftEn);
        EXPECT_EQ(o.config.englishRightMargin, c.rightEn);
    }
}

TEST(MarginsDialog, RangesFollowTheValuesOfTheOtherMargins) {
    HeadlessMachine m;
    ConfigState s(m);
    s.config = DefaultConfigRecord();
    // Hebrew right goes from 64 to 9. Enter accepts it and moves to the next row, where the upper
    // end for Hebrew left is now 9 - 1 = 8, drawn as (2-8). The lower end for Hebrew right stays 7
    // + 1 = 8.
    for (Key k : {kBackspace, kBackspace, Ch('9'), kEnter}) m.PushKey(k);
    EXPECT_THROW(MarginsDialog(s), ScriptExhausted);
    EXPECT_EQ(s.config.hebrewRightMargin, 9);
    // Margins setup: Hebrew right and left margin, English left and right
    // margin. The ranges are drawn over the longer ones they replace.
    EXPECT_EQ(test::ScreenRows(m, 10, 17), R"(
                   ┌──────────── םיילושה ןוויכ ───────────┐
                   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
                   │␣␣(8-79) ␣9·␣: תירבעב םיינימי םיילוש␣␣│
                   │␣␣(2-8) ␣␣7·␣: תירבעב םיילאמש םיילוש␣␣│
                   │␣␣(1-74) ␣1·␣:תילגנאב םיילאמש םיילוש␣␣│
                   │␣␣(2-79) ␣75␣:תילגנאב םיינימי םיילוש␣␣│
                   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
                   └──────────────────────────────────────┘)");
    // Column 31 is the first cell of the field and column 34 the colon of its label, so the input
    // colour must end between them.
    EXPECT_EQ(m.Attr(31, 12), kInputAttribute);
    EXPECT_EQ(m.Attr(34, 12), kWindowAttribute);
    EXPECT_EQ(m.Attr(33, 10), kCaptionAttribute);
    // The open-box sign in the picture stands for this byte. The picture gives the cells from left
    // to right, so a Hebrew word has its last letter first.
    EXPECT_EQ(m.Char(21, 11), 0xFF) << "the box is filled with FFh";
    EXPECT_FALSE(m.CursorHidden());
}

// --- General settings ---

TEST(GeneralDialog, FieldRules) {
    // The fields are, in order: final mem, margin filler, command, tearline, start line, screen
    // saver, autosave, lines per page and the two directories. Four Downs therefore land on the
    // start line in row 12, and nine on the last field in row 21.
    const std::vector<Key> down4 = {kDown, kDown, kDown, kDown};
    struct Case {
        const char* what;
        std::vector<Key> keys;
        bool left;
        int column, row;  // where the cursor waits when not left
        std::function<bool(const ConfigRecord&)> check;
    } cases[] = {
        {"final mem emptied: Esc edits it again", {kBackspace, kEsc}, false, 51, 4,
         [](const ConfigRecord& c) { return c.finalMemCharacter == 'O'; }},
        {"final mem takes its one character", {kBackspace, Ch('Q'), kEnter}, false, 16, 4,
         [](const ConfigRecord& c) { return c.finalMemCharacter == 'Q'; }},
        {"Up in the first field stays", {kUp}, false, 51, 4, [](const ConfigRecord&) { return true; }},
        {"the filler cannot be left empty", {kEnter, kBackspace, kUp}, false, 16, 4,
         [](const ConfigRecord& c) { return c.hebrewMarginFiller == 0xFF; }},
        {"the proposal is kept when typing", {kEnter, kEnter, Ch('x'), kEsc}, true, 0, 0,
         [](const ConfigRecord& c) { return c.externalCommand == "x"; }},
        {"a start line of 0 is refused", down4 + std::vector<Key>{kBackspace, Ch('0'), kEnter}, false, 41, 12,
         [](const ConfigRecord& c) { return c.startLine == 1; }},
        {"a start line of 12 is taken", down4 + std::vector<Key>{kBackspace} + Typed("123") + std::vector<Key>{kEsc},
         true, 0, 0, [](const ConfigRecord& c) { return c.startLine == 12; }},
        {"a cleared screen saver field stores 0", down4 + std::vector<Key>{kDown, kBackspace, kEnter}, false, 54, 15,
         [](const ConfigRecord& c) { return c.screenSaverMinutes == 0; }},
        {"lines per page 0 is taken", down4 + std::vector<Key>{kDown, kDown, kDown, kBackspace, kBackspace, kEsc},
         true, 0, 0, [](const ConfigRecord& c) { return c.linesPerPage == 0; }},
        {"the last field stays on Enter, Down and Tab",
         down4 + down4 + std::vector<Key>{kDown, kEnter, kDown, kTab}, false, 10, 21,
         [](const ConfigRecord&) { return true; }},
        {"Up from the last field goes to the one before", down4 + down4 + std::vector<Key>{kDown, kUp}, false, 10,
         20, [](const ConfigRecord&) { return true; }},
        {"Esc leaves from the last field", down4 + down4 + std::vector<Key>{kDown, kEsc}, true, 0, 0,
         [](const ConfigRecord&) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = RunDialog(GeneralDialog, c.keys);
        EXPECT_EQ(o.left, c.left);
        if (!c.left) {
            EXPECT_EQ(o.row, c.row);
            // The cursor stands in the field, after the proposal it kept.
            EXPECT_GE(o.column, c.column);
        }
        EXPECT_TRUE(c.check(o.config));
    }
}

TEST(GeneralDialog, TearlineIsTypedIntoFiftyColumnsOfItsFiftyFiveAndStoredWhole) {
    const std::string long55(55, 't');
    // With 55 characters the text is already over the 50 columns of its field: the x is refused,
    // and Esc must not cut the text to 50.
    const Outcome full = RunDialog(GeneralDialog, {kEnter, kEnter, kEnter, Ch('x'), kEsc},
                             [&](ConfigRecord& c) { c.tearline = long55; });
    EXPECT_EQ(full.config.tearline, long55) << "a longer tearline is kept, nothing is added";

    // Three Enters reach the tearline. The default has 15 characters, so 35 of the 60 typed fit
    // into the 50 columns and 25 are dropped.
    const Outcome typed = RunDialog(GeneralDialog, std::vector<Key>{kEnter, kEnter, kEnter} + Typed(std::string(60, 'y')) +
                                                 std::vector<Key>{kEsc});
    EXPECT_EQ(typed.config.tearline, "Quillmaster v@V" + std::string(35, 'y'));
}

TEST(GeneralDialog, LabelsAndValuesAreWhereTheyBelong) {
    HeadlessMachine m;
    ConfigState s(m);
    s.config = DefaultConfigRecord();
    // No key is queued, so the dialog draws itself and throws at its first wait.
    EXPECT_THROW(GeneralDialog(s), ScriptExhausted);
    // General settings: the character that corrects Hebrew margins (its
    // field shows the filler FFh itself, in column 16) and the one standing
    // for final mem; the command line of Alt+R (@F = the file name); the
    // tearline, typed into 50 columns (empty: none; @V = the version); the
    // first line at start-up (if there is one); the screen saver and the
    // autosave after so many minutes (0: never); lines per printed page (0:
    // continuous); for points and systems only (not points that work
    // through Termail): the node list's and GoldED's directories, 39
    // columns with the label at column 50.
    EXPECT_EQ(test::ScreenRows(m, 2, 23), R"(
      ┌───────────────────────── םייללכ םינוויכ ────────────────────────┐
      │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
      │␣␣(255)␣␣␣:תירבעב םיילוש ןוקיתל ות␣␣␣␣␣(O)␣O␣:תיפוס-םמ םוקמב ות␣␣│
      │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
      │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣(ץבוקה םש = @F) :ALT+R תועצמאב הצרהל הדוקפ תרוש␣␣│
      │␣␣·····························································␣␣│
      │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
      │␣␣Quillmaster v@V···································␣␣:ןייל-ריט␣␣│
      │␣␣␣("הצונה" תסריג = @V .ןייל-ריט ףיסוהל אל ידכ קיר הז הדש ראשה)␣␣│
      │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
      │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣(תמייק םא)␣1·␣:תינכותה תלעפהב הנושאר הרוש␣␣│
      │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
      │␣␣␣␣␣␣␣␣␣␣␣␣(ךסמה רמוש לוטיב - 0) .תוקד␣1·␣רחאל ךסמה רמוש תלעפה␣␣│
      │␣␣␣␣␣␣␣␣␣␣␣(תיטמוטואה הרימשה לוטיב - 0) .תוקד␣1·␣לכ ךמסמה תרימש␣␣│
      │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
      │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣(הפוצר הספדה - 0)␣57␣:(הספדהב) ףדב תורוש רפסמ␣␣│
      │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
      │␣␣␣␣␣␣␣␣␣␣:(ליימרטב םידבועה םיטניופמ ץוח) דבלב תוכרעמו םיטניופל␣␣│
      │␣␣C:\Fd\NodeList··························␣:תוכרעמה תמישר תירפס␣␣│
      │␣␣C:\Fd\GoldED···························␣:GoldED-ה תנכות תירפס␣␣│
      │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
      └─────────────────────────────────────────────────────────────────┘)");
    // The tearline's field starts in column 10, as the directory fields do. Those have 39 columns
    // and end at 48, so column 50 already has the window's colour.
    EXPECT_EQ(m.Attr(10, 9), kInputAttribute);
    EXPECT_EQ(m.Attr(50, 21), kWindowAttribute);
}

// --- Colours and the colour picker ---

TEST(ColourPicker, StepsWrapAroundAndTheCaptionShowsTheAttribute) {
    // An attribute byte has the foreground in its low four bits and the background in the high
    // four. Right and Left step the foreground, + and - the background, each within its own half
    // and without a carry: 4Eh goes by two Rights to 4Fh and 40h, then by + to 50h. A plain letter
    // and keypad 6 change nothing and do not end the picker.
    struct Case {
        uint8_t start;
        std::vector<Key> keys;
        uint8_t result;
    } cases[] = {
        {0x0F, {kRight}, 0x00},  {0x00, {kLeft}, 0x0F},       {0xF0, {Ch('+')}, 0x00}, {0x00, {Ch('-')}, 0xF0},
        {0x4E, {kRight, kRight, Ch('+')}, 0x50},              {0x12, {Ch('x'), NamedKey("keypad 6")}, 0x12},
    };
    // The keys that end the picker. Each is handed back as the result, so a caller can tell moving
    // on from leaving, and none of them may alter the colour.
    const std::vector<Key> endings = {kEsc, kTab, kEnter, kKeypadEnter, kUp, kDown};
    for (const Case& c : cases) {
        for (Key end : endings) {
            HeadlessMachine m;
            ConfigState s(m);
            for (Key k : c.keys) m.PushKey(k);
            m.PushKey(end);
            uint8_t attribute = c.start;
            const Key got = PickColour(s, attribute, "\x10 caption \x11", 26, 9);
            EXPECT_EQ(attribute, c.result);
            EXPECT_EQ(got, end);
            // The caption has 11 characters, from column 26 to 36, and both ends must carry the
            // new colour. The row's bytes count from 0, so column 26 is offset 25.
            EXPECT_EQ(m.Attr(26, 9), c.result);
            EXPECT_EQ(m.Attr(36, 9), c.result);
            EXPECT_EQ(m.RowBytes(9).substr(25, 11), "\x10 caption \x11");
        }
    }
}

TEST(ColoursDialog, ItemsShowTheirColoursAndTheCurrentOneIsMarked) {
    HeadlessMachine m;
    ConfigState s(m);
    s.config = DefaultConfigRecord();
    // Right on the second item steps quoted text to 0Fh. The third Up comes on the first item and
    // must not wrap to the last.
    for (Key k : {kDown, kRight, kDown, kUp, kUp, kUp}) m.PushKey(k);
    EXPECT_THROW(ColoursDialog(s), ScriptExhausted);
    EXPECT_EQ(s.config.colorQuote, 0x0F);
    // Colours setup: plain text (marked), quoted text, tagline, origin line,
    // tearline, top and bottom rows, horizontal ruler, vertical ruler; the
    // keys that change a colour in the frame.
    EXPECT_EQ(test::ScreenRows(m, 7, 18), R"(
                       ┌──────── םיעבצה ןוויכ ───────┐
                       │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
                       │␣►        ליגר טסקט        ◄␣│
                       │␣        טטוצמ טסקט         ␣│
                       │␣          ןייל-גט          ␣│
                       │␣    (Origin) רוקמ תרוש     ␣│
                       │␣   (Tear-Line) העמד תרוש   ␣│
                       │␣    הנותחתו הנוילע הרוש    ␣│
                       │␣        יקפוא לגרס         ␣│
                       │␣         יכנא לגרס         ␣│
                       │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
                       └────────── +  -  ←  → ───────┘)");
    // Item n stands in row 8 + n and is drawn in its own colour: quoted text, the second, in row
    // 10, and the status lines, the sixth, in row 14.
    EXPECT_EQ(m.Attr(26, 10), 0x0F);
    EXPECT_EQ(m.Attr(26, 14), 0x4E) << "the status lines' colour";
    EXPECT_TRUE(m.CursorHidden());
}

// --- Emphases ---

TEST(EmphasisDialog, ColoursOfTheEntriesAndTheStopCharacters) {
    // Entry 1 one foreground up, Up on it stays, then on to item 16.
    std::vector<Key> toStops = {kRight, kUp, kEnter};
    // Enter has already moved to entry 2; these 14 Tabs go from there to item 16, the stop
    // characters.
    for (int i = 2; i <= 15; ++i) toStops.push_back(kTab);
    const std::string stops = DefaultConfigRecord().emphasisStopChars;

    // Both characters must land behind the default ones, although Down comes between them: the
    // field is entered again with its text kept and typing goes on at its end.
    const Outcome downAgain = RunDialog(EmphasisDialog, toStops + std::vector<Key>{Ch('!'), kDown, Ch('?'), kTab, kEnter});
    EXPECT_FALSE(downAgain.left);
    EXPECT_EQ(downAgain.row, 21) << "Down, Tab and Enter keep the stop characters' field";
    EXPECT_EQ(downAgain.config.emphasis[0].attribute, 0x0D);
    EXPECT_EQ(downAgain.config.emphasisStopChars, stops + "!?");

    const Outcome back = RunDialog(EmphasisDialog, toStops + std::vector<Key>{kUp, kLeft, kEsc});
    EXPECT_TRUE(back.left);
    // Index 14 is entry 15. Its colour is 1Fh less one foreground step, so Left went to the entry
    // and not to the text field.
    EXPECT_EQ(back.config.emphasis[14].attribute, 0x1E) << "Up went to entry 15";

    HeadlessMachine m;
    ConfigState s(m);
    s.config = DefaultConfigRecord();
    m.PushKey(kDown);
    EXPECT_THROW(EmphasisDialog(s), ScriptExhausted);
    // Emphases setup: each entry is the word "emphasis" in its marks, the
    // second one current; the emphasis stop characters; "change colour:"
    // with its keys in the frame.
    EXPECT_EQ(test::ScreenRows(m, 4, 23), R"box(
   ┌──────────────────────────── תושגדהה ןוויכ ───────────────────────────┐
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣          *השגדה*          ␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣►         _השגדה_         ◄␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣          /השגדה/          ␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣          #השגדה#          ␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣         /*השגדה*/         ␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣         _*השגדה*_         ␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣        _/*השגדה*/_        ␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣         /_השגדה_/         ␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣         *#השגדה#*         ␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣        /*#השגדה#*/        ␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣        _*#השגדה#*_        ␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣       _/*#השגדה#*/_       ␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣         /#השגדה#/         ␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣        _/#השגדה#/_        ␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣         _#השגדה#_         ␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   │␣ !\"$%&()+.,:;<=>@[\]^`{|}~·······················␣:השגדה תריצע יוות␣│
   │␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣␣│
   └──────────────────────── +  -  ←  → :עבצה יוניש───────────────────────┘)box");
    // Entry n stands in row 5 + n and starts in column 27, so these are entries 1 and 13 in their
    // default colours.
    EXPECT_EQ(m.Attr(27, 6), 0x0C);
    EXPECT_EQ(m.Attr(27, 18), 0x14);
}

// --- Import strings ---

TEST(ImportStringsDialog, SixFieldsOfFortyThreeColumns) {
    // Backspace takes the last character off the first text and [ replaces it. Five Downs reach
    // the sixth field; the sixth Down and Enter must stay there.
    const Outcome o = RunDialog(ImportStringsDialog, std::vector<Key>{kBackspace} + Typed("[") +
                                                   std::vector<Key>{kDown, kDown, kDown, kDown, kDown, kDown, kEnter});
    EXPECT_FALSE(o.left);
    EXPECT_EQ(o.row, 18) << "the last field keeps the cursor";
    const ConfigRecord d = DefaultConfigRecord();
    EXPECT_EQ(o.config.importFileBegin, d.importFileBegin.substr(0, d.importFileBegin.size() - 1) + "[");

    // The text starts empty, so of the 60 characters typed the 43 that fit are kept. Up on the
    // first field stays there, and Esc then leaves.
    const Outcome longer = RunDialog(ImportStringsDialog, Typed(std::string(60, 'z')) + std::vector<Key>{kUp, kEsc},
                               [](ConfigRecord& c) { c.importFileBegin = ""; });
    EXPECT_TRUE(longer.left);
    EXPECT_EQ(longer.config.importFileBegin, std::string(43, 'z'));
}

// Shift+Tab switches a text field to Hebrew as Tab does in the editor's
// fields: the Latin keys (a Hebrew system layout sends the key under each
// letter) type Hebrew letters right to left, the key o the record's
// final-mem character; Shift+Tab again switches back. Tab still moves on.
TEST(TextFields, ShiftTabSwitchesToHebrewTypedRightToLeft) {
    const Key kShiftTab = NamedKey("Shift+Tab");
    struct Case {
        const char* what;
        void (*dialog)(ConfigState&);
        std::vector<Key> keys;
        std::function<void(ConfigRecord&)> setUp;
        std::function<std::string(const ConfigRecord&)> field;
        // The stored bytes from left to right. After a, k, u, o the letters stand in the reverse
        // order of typing, with the final-mem character leftmost; the x typed after the second
        // Shift+Tab goes to the right of the Hebrew.
        std::string want;
    };
    const Case cases[] = {
        {"an import marker", ImportStringsDialog, std::vector<Key>{kShiftTab} + Typed("akuo") + std::vector<Key>{kEsc},
         [](ConfigRecord& c) { c.importFileBegin = ""; }, [](const ConfigRecord& c) { return c.importFileBegin; },
         "O" + std::string("ולש"_cp862)},
        {"Hebrew, then English again", ImportStringsDialog,
         std::vector<Key>{kShiftTab} + Typed("ak") + std::vector<Key>{kShiftTab} + Typed("x") + std::vector<Key>{kEsc},
         [](ConfigRecord& c) { c.importFileBegin = ""; }, [](const ConfigRecord& c) { return c.importFileBegin; },
         std::string("לש"_cp862) + "x"},
        {"Tab still moves on in English", ImportStringsDialog, Typed("ab") + std::vector<Key>{kTab} + Typed("c") + std::vector<Key>{kEsc},
         [](ConfigRecord& c) { c.importFileBegin = c.importFileEnd = ""; },
         [](const ConfigRecord& c) { return c.importFileBegin + "|" + c.importFileEnd; }, "ab|c"},
        {"the tearline, with another final-mem character", GeneralDialog,
         std::vector<Key>{kDown, kDown, kDown, kShiftTab} + Typed("akuo") + std::vector<Key>{kEsc},
         [](ConfigRecord& c) {
             c.tearline = "";
             // Differs from the default O, which shows that the key o takes its character from the
             // record.
             c.finalMemCharacter = '#';
         },
         [](const ConfigRecord& c) { return c.tearline; }, "#" + std::string("ולש"_cp862)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = RunDialog(c.dialog, c.keys, c.setUp);
        EXPECT_EQ(c.field(o.config), c.want);
    }
}

}  // namespace
}  // namespace qm
