/*
 * Runs a star animation in the idle editor and then puts the text screen back. ScreenSaverIfDue
 * decides when to start and hands over to a loop that steps the star field once per pass until
 * input arrives. Each star keeps a fixed x and y while its z grows, and the perspective division
 * turns that into outward motion. The loop leaves the stopping key unread for ScreenSaverIfDue to
 * consume.
 */
#include "editor/control/screen_saver.h"

#include <numbers>

#include "common/mouse.h"
#include "common/rounding.h"
#include "common/screen.h"
#include "editor/control/read_key.h"
#include "editor/state/editor_state.h"
#include "editor/text/emphasis.h"
#include "editor/view/view.h"

namespace qm {

namespace {

constexpr int kWidth = 320, kHeight = 200;
// The frame waits for the vertical retrace of a 70 Hz screen.
constexpr int kFrameMs = 14;

int CircleX(int i) { return int(RoundToLong(Sine(2.0 * i * std::numbers::pi / kStarCount) * 40.0)); }
int CircleY(int i) { return int(RoundToLong(Cosine(2.0 * i * std::numbers::pi / kStarCount) * 40.0)); }

struct Place {
    int x, y;
};

Place Project(const StarField& s, int i) {
    // StepStars keeps z below 280, so the divisor stays above 40. A star at x = 40 lands on column
    // 180 at z = 0 and on column 240 at z = 240.
    const int depth = 320 - s.z[size_t(i)];
    return {160 * s.x[size_t(i)] / depth + 160, 100 - 160 * s.y[size_t(i)] / depth};
}

bool Visible(Place p) { return p.x > 0 && p.x < kWidth - 1 && p.y >= 0 && p.y < kHeight; }

// The place must have passed Visible, as no bounds are checked here.
uint8_t& Pixel(std::span<uint8_t> pixels, Place p) { return pixels[size_t(p.y) * kWidth + size_t(p.x)]; }

bool MouseMoved(const MouseState& start, const MouseState& now) {
    return now.column != start.column || now.row != start.row || now.buttons != start.buttons;
}

void RunScreenSaver(EditorState& ed) {
    Machine& m = ed.machine;
    MouseState start;
    if (ed.mousePresent) start = m.ReadMouse();

    StarField stars = StartStars(ed.randomGenerator);
    m.SetVideoMode(0x13);
    // The brightest colour drawn is 139 (z = 279), which becomes grey level 46.
    for (int c = 1; c <= 255; ++c) m.SetPaletteEntry(c, uint8_t(c / 3), uint8_t(c / 3), uint8_t(c / 3));

    for (;;) {
        if (ed.releaseTimeSlices) ReleaseTimeSlice(ed);
        StepStars(stars, m.Graphics());
        // Sleeps until the next retrace, or less when input arrives.
        m.WaitForInput(kFrameMs);
        if (m.KeyAvailable()) break;
        if (ed.mousePresent && MouseMoved(start, m.ReadMouse())) break;
    }
    m.SetVideoMode(3);
}

}  // namespace

StarField StartStars(std::mt19937& random) {
    StarField s;
    for (int i = 1; i <= kStarCount; ++i) {
        s.x[size_t(i)] = CircleX(i);
        s.y[size_t(i)] = CircleY(i);
        s.z[size_t(i)] = -int(random() % 320);
    }
    return s;
}

void StepStars(StarField& s, std::span<uint8_t> pixels) {
    if (pixels.size() < size_t(kWidth) * kHeight) return;
    for (int i = 1; i <= kStarCount; ++i) {
        // Only a place a star could have been drawn on is cleared.
        if (const Place old = Project(s, i); Visible(old)) Pixel(pixels, old) = 0;
        int& z = s.z[size_t(i)];
        z += 3;
        if (z >= 280) {
            s.x[size_t(i)] = CircleX(i);
            s.y[size_t(i)] = CircleY(i);
            z = -20;
        }
        if (const Place now = Project(s, i); Visible(now)) Pixel(pixels, now) = uint8_t(z <= 10 ? 10 : z / 2);
    }
}

void ScreenSaverIfDue(EditorState& ed) {
    const int minutes = ed.config.screenSaverMinutes;
    // Zero minutes turns the saver off.
    if (minutes == 0 || SecondsElapsed(ed.lastKeyTime, ed.clockSeconds) < minutes * 60) return;
    RunScreenSaver(ed);
    ed.redrawAll = true;
    // Read straight from the machine, so the key enters neither the text nor a macro recording.
    if (ed.machine.KeyAvailable()) ed.machine.ReadKey();
    // A click that stopped the saver is not a click on the text.
    if (ed.mousePresent) {
        ReadMouseState(ed);
        ed.mouseHeld = ed.mouseButtons != 0;
    }
    // Without this the next idle pass would start the saver again.
    ed.lastKeyTime = ed.machine.SecondsSinceMidnight();
    DrawScreenFrame(ed);
    MarkEmphasisBlanks(ed, RefreshView(ed));
    if (ed.insertMode) NormalCursor(ed);
    else SetCursorShape(ed, 1, 16);
}

}  // namespace qm
