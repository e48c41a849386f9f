// The key source of the whole editor. Keys come from the pending-key stack,
// then the keyboard, then the mouse; while none is there the reader does the
// idle work and blocks in the machine until input arrives or the clock is
// due to change, so an idle editor costs no processor time.
#include "editor/control/read_key.h"

#include <string>

#include "common/dialogs.h"
#include "common/mouse.h"
#include "common/screen.h"
#include "editor/control/error_trap.h"
#include "editor/control/screen_saver.h"
#include "editor/state/editor_state.h"
#include "editor/message/writer.h"
#include "editor/text/spelling.h"
#include "editor/text/typing.h"
#include "editor/text/emphasis.h"
#include "editor/view/view.h"
#include "platform/cp862.h"

namespace qm {

namespace {

// The reader sleeps until the clock is due to change (or input arrives),
// so an idle editor wakes once a second.
constexpr int kSecondMs = 1000;

void GiveUpSlice(EditorState& ed) {
    if (ed.releaseTimeSlices) ReleaseTimeSlice(ed);
}

// FNV-1a over the lines and their flags: whether the text changed since the
// last autosave copy.
uint64_t TextFingerprint(const EditorState& ed) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    for (int n = 1; n <= ed.lineCount && size_t(n) < ed.lineTable.size(); ++n) {
        for (char c : ed.lineTable[size_t(n)]) mix(uint8_t(c));
        mix(size_t(n) < ed.lineFlags.size() ? ed.lineFlags[size_t(n)] : 2);
    }
    return h;
}

void Autosave(EditorState& ed) {
    const int minutes = ed.config.autosaveMinutes;
    if (minutes == 0 || ed.autosaveFailedTurn == ed.mainLoopTurns) return;
    if (SecondsElapsed(ed.lastSaveTime, ed.clockSeconds) < minutes * 60) return;
    // The copy already holds this text: nothing to write until it changes.
    const uint64_t text = TextFingerprint(ed);
    if (!ed.autosaveFile.empty() && text == ed.autosaveFingerprint) {
        ed.lastSaveTime = ed.clockSeconds;
        return;
    }
    // The copy goes to a side file, never to the message file: a mail reader
    // takes a changed message file as the reply, even one the user abandons.
    bool ok = !ed.autosaveFile.empty() && WriteDocumentCopy(ed, ed.autosaveFile, false, true) == 0;
    if (!ok) {
        ed.autosaveFile = WriteCopyInFreePlace(ed, kAutosaveFileName, true);
        ok = !ed.autosaveFile.empty();
        // "Cannot save a file by the name:"
        if (!ok) ErrorBox(ed, ":םשב ץבוק רומשל ןתינ אל"_cp862, kAutosaveFileName);
    }
    if (ok) {
        ed.lastSaveTime = ed.clockSeconds;
        ed.autosaveFingerprint = text;
    }
    // A failed save is tried again at the main loop's next wait, so that the
    // key the user answers the error with is handled first.
    ed.autosaveFailedTurn = ok ? -1 : ed.mainLoopTurns;
    ed.redrawAll = true;
    MarkEmphasisBlanks(ed, RefreshView(ed));
    SetCursorForInsertState(ed);
}

void IdleWork(EditorState& ed, bool allowAutosave, bool allowSaver) {
    GiveUpSlice(ed);
    UpdateClock(ed);
    GiveUpSlice(ed);
    PutText(ed, ed.documentSaved || ed.drawingMode ? " " : "*", 1, ed.textBottomRow + 1);
    GiveUpSlice(ed);
    if (ed.documentSaved) ed.lastSaveTime = ed.clockSeconds;
    GiveUpSlice(ed);
    if (allowAutosave) Autosave(ed);
    GiveUpSlice(ed);
    if (allowSaver) ScreenSaverIfDue(ed);
    // The dictionaries were read in the background: the marks are due now,
    // not at the next key.
    if (allowAutosave && ed.settings.spellMarking && !ed.spellMarksDrawn && ed.speller && ed.speller->Ready())
        MarkEmphasisBlanks(ed, RedrawTextRows(ed));
}

// A press reported once: after a click the reader waits for the buttons to
// be released before it reports the mouse again.
bool MouseClicked(EditorState& ed) {
    if (!ed.mousePresent) return false;
    if (ed.mouseHeld) {
        const MouseState state = ed.machine.ReadMouse();
        ed.mouseHeld = state.buttons != 0;
        if (ed.mouseHeld) return false;
    }
    ReadMouseState(ed);
    return ed.mouseButtons > 0;
}

// A recording holds keys, and a paste is text: a replay could not give it
// back, so the paste is refused, wherever it came (the text or a field).
// The box's own key is no part of the recording.
void RefusePasteInRecording(EditorState& ed) {
    ed.machine.TakePaste();
    ed.macroRecording = false;
    // "A paste cannot be recorded:" / "a macro records keys only."
    ErrorBox(ed, ":הקבדה טילקהל ןתינ אל"_cp862, ".דבלב םישקמ טילקמ ורקאמה"_cp862);
    ed.macroRecording = true;
    ed.redrawAll = true;
}

Key NextKey(EditorState& ed, bool allowAutosave, bool allowSaver) {
    Machine& m = ed.machine;
    for (;;) {
        if (ed.queuedKeyCount > 0) {
            ed.mouseButtons = 0;
            const Key k = ed.keyQueue[size_t(ed.queuedKeyCount--)];
            // A paste key from a macro file has no text of its own: it would
            // paste whatever the terminal pasted last.
            if (k == kPasteKey) continue;
            return k;
        }
        if (m.KeyAvailable()) {
            const Key k = m.ReadKey();
            ed.macroPlays = 0;
            if (k == kPasteKey && ed.macroRecording) {
                RefusePasteInRecording(ed);
                continue;
            }
            if (ed.macroRecording && ed.recordedKeyCount < kMacroSize && k.scan != kScanRecordMacro)
                ed.macroBuffer[size_t(++ed.recordedKeyCount)] = k;
            ed.mouseButtons = 0;
            return k;
        }
        if (MouseClicked(ed)) {
            ed.mouseHeld = true;
            return Key{0, 0};
        }
        IdleWork(ed, allowAutosave, allowSaver);
        if (ed.queuedKeyCount > 0) continue;
        // A millisecond past the next change of second, so the clock has
        // moved on when the wait ends.
        m.WaitForInput(int(kSecondMs - m.MillisecondsSinceMidnight() % kSecondMs) + 1);
    }
}

}  // namespace

int32_t SecondsElapsed(int32_t since, int32_t now) {
    int32_t d = now - since;
    if (d < 0) d += 86400;
    return d;
}

void UpdateClock(EditorState& ed) {
    ed.textAttribute = ed.config.colorStatusLines;
    const int32_t now = ed.machine.SecondsSinceMidnight();
    if (now == ed.clockSeconds) return;
    ed.clockSeconds = now;
    DrawClockAndMemory(ed, now);
}

Key EditorState::ReadKey(bool allowAutosave, bool allowSaver) {
    const uint8_t attribute = textAttribute;
    const Key k = NextKey(*this, allowAutosave, allowSaver);
    textAttribute = attribute;
    return k;
}

}  // namespace qm
